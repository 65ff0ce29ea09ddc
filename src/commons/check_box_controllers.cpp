/*
 * Keeps the values of check boxes and the errors of a list of them, and signals when either is
 * set; the list does not relay its boxes' signals.
 */
#include "commons/check_box_controllers.h"

CheckBoxController::CheckBoxController(std::optional<bool> initialValue, bool isLocked,
                                       std::optional<QString> isLockedMessage, QObject *parent)
    : QObject(parent)
    , m_initialValue(initialValue)
    , m_value(initialValue)
    , m_isLocked(isLocked)
    , m_isLockedMessage(std::move(isLockedMessage))
{
}

void CheckBoxController::setValue(std::optional<bool> value)
{
    m_value = value;
    // Emitted even when the value is the same, so a listener that always sets it again would loop.
    emit changed();
}

// The errors are sized from the member because the parameter has already been moved from; the
// members' declaration order matters.
CheckBoxListViewController::CheckBoxListViewController(std::vector<std::unique_ptr<CheckBoxController>> controllers,
                                                       QObject *parent)
    : QObject(parent)
    , m_controllers(std::move(controllers))
    , m_itemErrors(qsizetype(m_controllers.size()))
{
}

void CheckBoxListViewController::setItemError(qsizetype index, std::optional<QString> error)
{
    // The index must be within the list; none clears the error.
    m_itemErrors[index] = std::move(error);
    emit changed();
}

QList<bool> CheckBoxListViewController::controllersHasChanged() const
{
    QList<bool> changed;
    for (const auto &controller : m_controllers)
        changed.append(controller->hasChanged());
    return changed;
}

bool CheckBoxListViewController::hasErrors() const
{
    return std::any_of(m_itemErrors.begin(), m_itemErrors.end(), [](const auto &error) { return error.has_value(); });
}
