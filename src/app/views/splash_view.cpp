#include "app/views/splash_view.h"

#include "app/view_models/splash_view_model.h"
#include "commons/detached.h"
#include "commons/widgets/spinner.h"

#include <QVBoxLayout>

SplashView::SplashView(UserProvider &userProvider, QWidget *parent)
    : QWidget(parent)
{
    auto *viewModel = new SplashViewModel(userProvider, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new Spinner(100, 3, this), 0, Qt::AlignCenter);
    startDetached(viewModel->load(), this);
}
