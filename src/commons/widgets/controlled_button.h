#pragma once

#include <QCheckBox>

#include <functional>
#include <type_traits>

// A checkable button whose state belongs to a controller. It shows only what the
// controller holds, and every way of changing it (mouse, Space, click(), toggle(),
// setChecked(), the accessibility "press" and "toggle" actions) becomes a request
// to the controller, after which the button is drawn from the controller again.
template<typename Button>
class ControlledButton : public Button {
public:
    // What the controller holds.
    using State = std::function<Qt::CheckState()>;
    // The user asks for the button to be checked, or not.
    using Request = std::function<void(bool checked)>;

    explicit ControlledButton(QWidget *parent = nullptr)
        : Button(parent)
    {
        this->setCheckable(true);
    }

    void control(State state, Request request)
    {
        m_state = std::move(state);
        m_request = std::move(request);
        render();
    }

    // Draws the controller's state; called whenever it changes.
    void render()
    {
        if (!m_state)
            return;
        const Qt::CheckState state = m_state();
        m_rendering = true;
        if constexpr (std::is_base_of_v<QCheckBox, Button>)
            this->setCheckState(state);
        else
            this->setChecked(state == Qt::Checked);
        m_rendering = false;
    }

protected:
    // A click, Space or the "press" action; a partly checked box becomes checked.
    void nextCheckState() override
    {
        if constexpr (std::is_base_of_v<QCheckBox, Button>)
            ask(this->checkState() != Qt::Checked);
        else
            ask(!this->isChecked());
    }

    // setChecked() or toggle() from anywhere but render(): the new state is a wish.
    void checkStateSet() override
    {
        if (m_rendering)
            Button::checkStateSet();
        else
            ask(this->isChecked());
    }

private:
    void ask(bool checked)
    {
        if (m_request)
            m_request(checked);
        render();
    }

    State m_state;
    Request m_request;
    bool m_rendering = false;
};
