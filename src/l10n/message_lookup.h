#pragma once

#include <QHash>
#include <QString>

#include <optional>

// One locale's catalogue: message key to text, placeholders {0}, {1} left in.
class MessageLookup {
public:
    MessageLookup(QString localeName, QHash<QString, QString> messages);

    const QString &localeName() const { return m_localeName; }
    std::optional<QString> lookup(const QString &key) const;

    // The English catalogue, built on first use.
    static const MessageLookup &english();

private:
    QString m_localeName;
    QHash<QString, QString> m_messages;
};
