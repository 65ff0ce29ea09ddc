/*
 * Checks the process-wide locator that hands out shared objects by type: creation on demand,
 * replacement, removal, and the registrations made at start-up. Since all tests share that one
 * object, init() empties it before each of them.
 */
#include "app/app_router.h"
#include "commons/locator.h"
#include "app/setup_locator.h"
#include "l10n/l10n.h"

#include <QTest>

namespace {
struct Counter {
    int value = 0;
};
} // namespace

class TestLocator : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function, so no registration leaks from one test into
    // the next.
    void init() { locator().reset(); }

    void lazySingleton_isCreatedOnFirstLookupOnly()
    {
        int created = 0;
        // The factory counts its own calls through a reference, which shows that registering alone
        // creates nothing and that the second lookup reuses the first object.
        locator().registerLazySingleton<Counter>([&created] {
            ++created;
            return std::make_shared<Counter>();
        });
        QCOMPARE(created, 0);
        Counter &first = locator().get<Counter>();
        Counter &second = locator().get<Counter>();
        QCOMPARE(created, 1);
        QCOMPARE(&first, &second);
    }

    void secondRegistration_replacesTheFirst()
    {
        locator().setAllowReassignment(true);
        locator().registerSingleton(std::make_shared<Counter>(Counter{1}));
        locator().registerSingleton(std::make_shared<Counter>(Counter{2}));
        QCOMPARE(locator().get<Counter>().value, 2);
    }

    void unregister_forgetsTheType()
    {
        locator().registerSingleton(std::make_shared<Counter>());
        locator().unregister<Counter>();
        QVERIFY(!locator().isRegistered<Counter>());
    }

    void setupLocator_registersAccessorAndRouter_allowingReassignment()
    {
        setupLocator();
        QVERIFY(locator().isRegistered<L10n>());
        QVERIFY(locator().isRegistered<AppRouter>());
        QCOMPARE(locator().get<AppRouter>().top(), AppRouter::Route::SplashRoute);
        // The interface and the router must be one object; otherwise a view navigating through
        // Navigation would move a different stack from the one displayed.
        QCOMPARE(&locator().get<Navigation>(), static_cast<Navigation *>(&locator().get<AppRouter>()));
        // The second registration works without a call to setAllowReassignment() here, because
        // setupLocator() has already allowed it.
        locator().registerSingleton(std::make_shared<Counter>(Counter{1}));
        locator().registerSingleton(std::make_shared<Counter>(Counter{2}));
        QCOMPARE(locator().get<Counter>().value, 2);
    }
};

QTEST_GUILESS_MAIN(TestLocator)
#include "tst_locator.moc"
