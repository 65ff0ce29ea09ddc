/*
 * Shows a centred spinner and starts the view model's load() without waiting for it, so the
 * constructor returns while the start-up work goes on.
 */
#include "app/views/splash_view.h"

#include "commons/settings.h"
#include "app/view_models/splash_view_model.h"
#include "commons/detached.h"
#include "commons/widgets/spinner.h"

#include <QCoreApplication>
#include <QVBoxLayout>

// m_preferences is declared before m_updateCheck, so it exists before the check takes a reference
// to it and is destroyed after it.
SplashView::SplashView(UserProvider &userProvider, QWidget *parent)
    : QWidget(parent)
    , m_updateCheck(m_preferences, SystemInfo::current(), QCoreApplication::applicationVersion(), isLocalEnvironment())
{
    auto *viewModel = new SplashViewModel(userProvider, m_updateCheck, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new Spinner(100, 3, this), 0, Qt::AlignCenter);
    startDetached(viewModel->load(), this);
}
