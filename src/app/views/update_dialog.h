#pragma once

#include "app/update_prompter.h"

#include <QPointer>
#include <QWidget>

// Asks about updates with the toolkit's standard alert dialog.
class QtUpdatePrompter : public UpdatePrompter {
public:
    explicit QtUpdatePrompter(QWidget *window)
        : m_window(window)
    {
    }
    QCoro::Task<std::optional<UpdateChoice>> ask(UpdateOffer offer) override;

private:
    QPointer<QWidget> m_window;
};
