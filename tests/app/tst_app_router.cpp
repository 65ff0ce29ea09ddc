/*
 * Checks the router's two levels of history: a root stack of full screens, and a separate stack
 * for each section of the home screen. The tests drive push, replace, navigate and pop on a fresh
 * router, then compare whole stacks, so a leftover or missing entry fails as well as a wrong top.
 * No window is needed, since the router is tested apart from any view.
 */
#include "app/app_router.h"

#include <QSignalSpy>
#include <QTest>

using Route = AppRouter::Route;
using Section = AppRouter::Section;

namespace {
// Reduces entries to their routes, so that a stack can be compared in one step without regard to
// arguments.
QList<Route> routes(const QList<AppRouter::Entry> &entries)
{
    QList<Route> result;
    for (const auto &entry : entries)
        result.append(entry.route);
    return result;
}
} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    void startsOnSplash_andHomeOpensOnBuildsList()
    {
        AppRouter router;
        QCOMPARE(routes(router.stack()), QList{Route::SplashRoute});
        router.replace(Route::HomeRoute);
        QCOMPARE(router.activeSection(), Section::builds);
        QCOMPARE(routes(router.sectionStack(Section::builds)), QList{Route::BuildsListRoute});
        // Home is the sole root entry and the builds section holds just its list, so neither level
        // has anything to go back to.
        QVERIFY(!router.canPop());
    }

    void signInPushesHome_logoutLeavesOnlySplash()
    {
        AppRouter router;
        router.replace(Route::LoginRoute);
        router.push(Route::HomeRoute);
        // Build detail lands on the builds section's stack, not on the root stack. The last check
        // of this test shows that replaceAll() also resets that section to its list.
        router.push(Route::BuildDetailRoute);
        router.replaceAll({Route::SplashRoute});
        QCOMPARE(routes(router.stack()), QList{Route::SplashRoute});
        QVERIFY(!router.canPop());
        QCOMPARE(routes(router.sectionStack(Section::builds)), QList{Route::BuildsListRoute});
    }

    void switchingTabs_keepsEachSectionsStack()
    {
        AppRouter router;
        router.replace(Route::HomeRoute);
        router.push(Route::BuildDetailRoute, 42);
        router.setActiveSection(Section::team);
        // Without an argument, canPop() looks at the active section: team is at its first page,
        // although builds still holds two.
        QVERIFY(!router.canPop());
        QVERIFY(router.canPop(Section::builds)); // what the builds page's back arrow asks
        router.setActiveSection(Section::builds);
        QCOMPARE(routes(router.sectionStack(Section::builds)),
                 (QList{Route::BuildsListRoute, Route::BuildDetailRoute}));
        QCOMPARE(router.sectionStack(Section::builds).last().arguments, QVariant(42));
        QVERIFY(router.canPop());
        router.pop();
        QCOMPARE(routes(router.sectionStack(Section::builds)), QList{Route::BuildsListRoute});
    }

    void navigate_acrossSections_activatesTheTab()
    {
        AppRouter router;
        router.replace(Route::HomeRoute);
        QSignalSpy activated(&router, &AppRouter::activeSectionChanged);
        // The apple home route opens the section without adding a page, so its stack stays at the
        // list. The create route further down adds its page on top of the list instead.
        router.navigate(Route::AppleHomeRoute);
        QCOMPARE(router.activeSection(), Section::apple);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(routes(router.sectionStack(Section::apple)), QList{Route::AppleListRoute});

        router.navigate(Route::ApplicationsCreateRoute);
        QCOMPARE(router.activeSection(), Section::applications);
        QCOMPARE(routes(router.sectionStack(Section::applications)),
                 (QList{Route::ApplicationsListRoute, Route::ApplicationsCreateRoute}));
    }

    void replace_sectionPage_replacesTheTopOfItsSection()
    {
        AppRouter router;
        router.replace(Route::HomeRoute);
        router.navigate(Route::ApplicationsCreateRoute);
        // The spy is created after navigate(), so the count of one belongs to replace() alone; a
        // pop followed by a push would have signalled twice.
        QSignalSpy changed(&router, &AppRouter::sectionStackChanged);
        router.replace(Route::ApplicationsImportRoute);
        QCOMPARE(routes(router.sectionStack(Section::applications)),
                 (QList{Route::ApplicationsListRoute, Route::ApplicationsImportRoute}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(routes(router.stack()), QList{Route::HomeRoute});
        router.pop();
        QCOMPARE(routes(router.sectionStack(Section::applications)), QList{Route::ApplicationsListRoute});
    }

    void paths_followTheRouteTable()
    {
        QCOMPARE(AppRouter::path(Route::SplashRoute), QStringLiteral("/"));
        QCOMPARE(AppRouter::path(Route::OnboardingFormRoute), QStringLiteral("/onboarding_form"));
        QCOMPARE(AppRouter::path(Route::BuildDetailRoute), QStringLiteral("build/:build"));
        QCOMPARE(AppRouter::sectionOf(Route::TeamDetailRoute), std::optional(Section::team));
        // Login covers the whole window and belongs to no section, hence the empty optional.
        QVERIFY(!AppRouter::sectionOf(Route::LoginRoute));
    }
};

QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
