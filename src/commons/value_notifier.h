#pragma once

#include <QObject>

// The signal of a ValueNotifier.
class ValueNotifierBase : public QObject {
    Q_OBJECT
signals:
    void changed();

protected:
    using QObject::QObject;
};

// One observable value: views that show it redraw when it is set.
template<typename T>
class ValueNotifier : public ValueNotifierBase {
public:
    explicit ValueNotifier(T value = {}, QObject *parent = nullptr)
        : ValueNotifierBase(parent)
        , m_value(std::move(value))
    {
    }

    const T &value() const { return m_value; }
    void setValue(T value)
    {
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};
