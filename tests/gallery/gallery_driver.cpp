#include "gallery_driver.h"

#include "app/app.h"
#include "app/views/splash_view.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "commons/widgets/custom_radio.h"
#include "commons/widgets/text_form_input.h"
#include "local_service.h"
#include "user/user_provider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

constexpr int stepTimeoutMilliseconds = 15000;
// Longer than the section fade (300 ms) and the toast fade (250 ms).
constexpr int animationsMilliseconds = 400;

// Clicks from inside a running event loop, where a user's click arrives: a dialog
// that the click closes is deleted only after the answer it queued has been
// delivered, which is not so when the click comes from outside any loop.
void clickAsAUserWould(QAbstractButton *button)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [target = QPointer(button), &loop] {
        if (target)
            target->click();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
}

QList<QDialog *> openDialogs()
{
    QList<QDialog *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

// The answer that changes least: the update is ignored (so that it is not offered
// again in this run), a question is cancelled, a notice without a cancel button closed.
void answer(QDialog *dialog)
{
    for (const char *name : {"ignoreButton", "cancelDialogButton", "closeDialogButton"}) {
        if (auto *button = dialog->findChild<QAbstractButton *>(name)) {
            clickAsAUserWould(button);
            return;
        }
    }
    dialog->reject();
}

} // namespace

const QString GalleryDriver::demoEmail = QStringLiteral("demo@tarnix.local");
const QString GalleryDriver::demoPassword = QStringLiteral("tarnix-demo");

GalleryDriver::GalleryDriver(App &app, LocalService &service)
    : m_app(app)
    , m_service(service)
{
}

AppRouter &GalleryDriver::router() const
{
    return locator().get<AppRouter>();
}

QWidget *GalleryDriver::find(const QString &name) const
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        for (QWidget *widget : top->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
    }
    return nullptr;
}

bool GalleryDriver::waitUntil(const QString &what, const std::function<bool()> &condition)
{
    if (QTest::qWaitFor(condition, stepTimeoutMilliseconds))
        return true;
    qWarning().noquote() << "gallery: still waiting for" << what;
    return false;
}

bool GalleryDriver::waitFor(const QString &name)
{
    return waitUntil(name, [this, name] { return find(name) != nullptr; });
}

bool GalleryDriver::waitForRoute(Route route)
{
    return waitUntil(QVariant::fromValue(route).toString(), [this, route] { return router().top() == route; });
}

bool GalleryDriver::click(const QString &name)
{
    if (!waitFor(name))
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(find(name)))
        clickAsAUserWould(button);
    else
        QTest::mouseClick(find(name), Qt::LeftButton);
    return true;
}

bool GalleryDriver::type(const QString &name, const QString &text)
{
    if (!waitFor(name))
        return false;
    auto *input = qobject_cast<TextFormInput *>(find(name));
    if (!input) {
        qWarning().noquote() << "gallery:" << name << "is not a text input";
        return false;
    }
    input->lineEdit()->clear();
    QTest::keyClicks(input->lineEdit(), text);
    return true;
}

bool GalleryDriver::showSplash()
{
    m_service.pause();
    // A splash already shown is still checking; replacing it would abandon its check.
    if (router().top() != Route::SplashRoute)
        router().replaceAll({Route::SplashRoute});
    return waitUntil(QStringLiteral("the splash screen"), [this] {
        const auto splashes = m_app.window()->findChildren<SplashView *>();
        return std::any_of(splashes.begin(), splashes.end(), [](SplashView *splash) { return splash->isVisible(); });
    });
}

bool GalleryDriver::showUpdateDialog()
{
    m_service.resume();
    if (!find(QStringLiteral("updateDialog")) && router().top() != Route::SplashRoute)
        router().replaceAll({Route::SplashRoute});
    return waitFor(QStringLiteral("updateDialog"));
}

bool GalleryDriver::signedOut()
{
    const auto decided = [this] { return router().top() == Route::LoginRoute || router().top() == Route::HomeRoute; };
    if (!decided()) {
        if (router().top() != Route::SplashRoute)
            router().replaceAll({Route::SplashRoute});
        if (!waitUntil(QStringLiteral("the splash screen's decision"), decided))
            return false;
    }
    if (router().top() == Route::HomeRoute && !click(QStringLiteral("logoutRailItem")))
        return false;
    return waitForRoute(Route::LoginRoute) && waitFor(QStringLiteral("loginButton"));
}

bool GalleryDriver::registering()
{
    if (router().top() == Route::RegisterRoute)
        return waitFor(QStringLiteral("registerButton"));
    return signedOut() && click(QStringLiteral("signUpLink")) && waitFor(QStringLiteral("registerButton"));
}

bool GalleryDriver::onboarding()
{
    if (router().top() == Route::OnboardingFormRoute)
        return waitFor(QStringLiteral("questionCard"));
    const QString name = QStringLiteral("gallery%1").arg(++m_registrations);
    const QString password = QStringLiteral("a gallery password");
    return registering() && type(QStringLiteral("usernameInput"), name)
           && type(QStringLiteral("emailInput"), name + QStringLiteral("@example.com"))
           && type(QStringLiteral("passwordInput"), password)
           && type(QStringLiteral("passwordConfirmationInput"), password) && click(QStringLiteral("registerButton"))
           && waitForRoute(Route::OnboardingFormRoute) && waitFor(QStringLiteral("questionCard"));
}

bool GalleryDriver::signedIn()
{
    return signedInAs(demoEmail, demoPassword);
}

bool GalleryDriver::signedInAs(const QString &email, const QString &password)
{
    const auto &user = m_app.holders().get<UserProvider>().connectedUser();
    if (router().top() == Route::HomeRoute && user && user->email == email)
        return true;
    return signedOut() && type(QStringLiteral("emailInput"), email) && type(QStringLiteral("passwordInput"), password)
           && click(QStringLiteral("loginButton")) && waitForRoute(Route::HomeRoute);
}

bool GalleryDriver::signedInAsNewUser()
{
    const auto &user = m_app.holders().get<UserProvider>().connectedUser();
    if (router().top() == Route::HomeRoute && user && user->email.startsWith(u"gallery"))
        return true;
    if (!onboarding())
        return false;
    for (QWidget *question : m_app.window()->findChildren<QWidget *>(QStringLiteral("questionCard"))) {
        if (auto *choice = question->findChild<CustomRadio *>())
            clickAsAUserWould(choice);
    }
    return click(QStringLiteral("onboardingSubmitButton")) && waitForRoute(Route::HomeRoute);
}

bool GalleryDriver::isSectionPage(Route route)
{
    if (AppRouter::sectionOf(route))
        return true;
    qWarning().noquote() << "gallery:" << QVariant::fromValue(route).toString() << "is not a page of a section";
    return false;
}

bool GalleryDriver::show(Route route, const QVariant &arguments)
{
    return isSectionPage(route) && signedIn() && open(route, arguments);
}

bool GalleryDriver::showAsMember(Route route, const QVariant &arguments)
{
    return isSectionPage(route) && signedInAs(LocalService::memberEmail, LocalService::memberPassword)
           && open(route, arguments);
}

bool GalleryDriver::showAsNewUser(Route route)
{
    return isSectionPage(route) && signedInAsNewUser() && open(route, {});
}

bool GalleryDriver::open(Route route, const QVariant &arguments)
{
    const AppRouter::Section section = *AppRouter::sectionOf(route);
    router().navigate(route, arguments);
    return waitUntil(QVariant::fromValue(route).toString(), [this, route, section] {
        return router().activeSection() == section && router().sectionStack(section).last().route == route;
    });
}

std::optional<QJsonObject> GalleryDriver::firstRecord(const QString &path,
                                                      const std::function<bool(const QJsonObject &)> &wanted)
{
    if (!signedIn())
        return std::nullopt;
    const auto response = QCoro::waitFor(APIRequest::get(path));
    for (const QJsonValue &record : response.data.value_or(QJsonValue()).toArray()) {
        if (!wanted || wanted(record.toObject()))
            return record.toObject();
    }
    qWarning().noquote() << "gallery: no such record in" << path;
    return std::nullopt;
}

QImage GalleryDriver::capture()
{
    QTest::qWait(animationsMilliseconds);
    m_pagesCaptured.insert(router().top());
    if (router().top() == Route::HomeRoute)
        m_pagesCaptured.insert(router().sectionStack(router().activeSection()).last().route);

    QWidget *window = m_app.window();
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    const QPoint origin = window->mapToGlobal(QPoint());
    for (QDialog *dialog : openDialogs())
        painter.drawPixmap(dialog->mapToGlobal(QPoint()) - origin, dialog->grab());
    painter.end();
    return shot.toImage();
}

void GalleryDriver::settle()
{
    m_service.resume();
    for (QDialog *dialog : openDialogs())
        answer(dialog);
    waitUntil(QStringLiteral("the dialogs to close"), [] { return openDialogs().isEmpty(); });
}
