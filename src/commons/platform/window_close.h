#pragma once

#include <QObject>

// Intercepts the window's close button; registered in the locator. While closing
// is prevented, a click on it becomes closeRequested() and the window stays.
class WindowCloseInterception : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Closes the window whatever is prevented, which ends the program.
    virtual void closeForGood() = 0;

signals:
    void closeRequested();
};
