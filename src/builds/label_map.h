#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

// An ordered table from the values sent to the service to the labels the form
// shows; the order is the order of the form's menu.
class LabelMap {
public:
    struct Entry {
        QString value;
        QString label;
    };

    LabelMap(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {
    }

    const QList<Entry> &entries() const { return m_entries; }
    bool containsValue(const QString &value) const { return label(value).has_value(); }
    std::optional<QString> label(const QString &value) const;
    // The first value with this label.
    std::optional<QString> valueOf(const QString &label) const;

private:
    QList<Entry> m_entries;
};

// Build types: "configuration" -> "Configuration", ..., in the start form's order.
const LabelMap &buildTypeMap();
// Modes: "debug" -> "Debug", "profile" -> "Profile", "release" -> "Release".
const LabelMap &modeMap();
