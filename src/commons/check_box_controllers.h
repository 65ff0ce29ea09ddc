#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The value of one check box (checked, unchecked or none) beside its initial
// value; a locked box keeps its value.
class CheckBoxController : public QObject {
    Q_OBJECT
public:
    explicit CheckBoxController(std::optional<bool> initialValue, bool isLocked = false,
                                std::optional<QString> isLockedMessage = std::nullopt, QObject *parent = nullptr);

    std::optional<bool> value() const { return m_value; }
    void setValue(std::optional<bool> value);
    std::optional<bool> initialValue() const { return m_initialValue; }
    bool hasChanged() const { return m_value != m_initialValue; }
    bool isLocked() const { return m_isLocked; }
    const std::optional<QString> &isLockedMessage() const { return m_isLockedMessage; }

signals:
    void changed();

private:
    const std::optional<bool> m_initialValue;
    std::optional<bool> m_value;
    const bool m_isLocked;
    const std::optional<QString> m_isLockedMessage;
};

// One controller per item of a check-box list, and the error of each item after
// a failed save.
class CheckBoxListViewController : public QObject {
    Q_OBJECT
public:
    explicit CheckBoxListViewController(std::vector<std::unique_ptr<CheckBoxController>> controllers,
                                        QObject *parent = nullptr);

    const std::vector<std::unique_ptr<CheckBoxController>> &value() const { return m_controllers; }
    CheckBoxController &at(qsizetype index) const { return *m_controllers.at(size_t(index)); }
    qsizetype size() const { return qsizetype(m_controllers.size()); }

    const std::optional<QString> &itemError(qsizetype index) const { return m_itemErrors.at(index); }
    void setItemError(qsizetype index, std::optional<QString> error);
    QList<bool> controllersHasChanged() const;
    bool hasErrors() const;

signals:
    void changed();

private:
    std::vector<std::unique_ptr<CheckBoxController>> m_controllers;
    QList<std::optional<QString>> m_itemErrors;
};
