#include "app/shared_holders.h"

#include <QTest>

namespace {

// Stands in for the signed-in user holder.
class Source : public QObject {
    Q_OBJECT
public:
    bool signedIn = false;
    void notify() { emit changed(); }
signals:
    void changed();
};

// Stands in for a list holder that fetches while a user is signed in.
class Follower : public QObject {
    Q_OBJECT
public:
    int fetches = 0;
signals:
    void changed();
};

// Follows both, like the applications follow the user and the developer accounts.
class SecondFollower : public QObject {
    Q_OBJECT
public:
    int updates = 0;
signals:
    void changed();
};

// Defines the three holders with their factories and update steps. The type arguments after the
// first name what a holder follows, and these are passed to both functions.
void defineAll(SharedHolders &holders)
{
    holders.define<Source>([] { return std::make_unique<Source>(); });
    // The follower fetches just while the source is signed in, so its counter tells apart an
    // update that ran from one that had a reason to fetch.
    holders.define<Follower, Source>([](Source &) { return std::make_unique<Follower>(); },
                                     [](Follower &follower, Source &source) {
                                         if (source.signedIn)
                                             ++follower.fetches;
                                     });
    holders.define<SecondFollower, Source, Follower>(
        [](Source &, Follower &) { return std::make_unique<SecondFollower>(); },
        [](SecondFollower &holder, Source &, Follower &) { ++holder.updates; });
}

} // namespace

class TestSharedHolders : public QObject {
    Q_OBJECT

private slots:
    void holderNoScreenAskedFor_isNeverCreated()
    {
        SharedHolders holders;
        defineAll(holders);
        // exists() is used for the final check because get() would create the very holder whose
        // absence is being tested.
        holders.get<Source>().signedIn = true;
        holders.get<Source>().notify();
        QVERIFY(!holders.exists<Follower>());
    }

    void holder_isUpdatedAtCreation_andOnEveryNotification()
    {
        SharedHolders holders;
        defineAll(holders);
        Source &source = holders.get<Source>();
        source.signedIn = true;

        Follower &follower = holders.get<Follower>();
        // Creation already runs one update, and the user is signed in, so the count starts at 1;
        // two notifications make it 3. After signing out, another notification leaves it there.
        QCOMPARE(follower.fetches, 1);
        source.notify();
        source.notify();
        QCOMPARE(follower.fetches, 3);
        source.signedIn = false;
        source.notify();
        QCOMPARE(follower.fetches, 3);
        QCOMPARE(&holders.get<Follower>(), &follower);
    }

    void holderFollowingTwo_isUpdatedWhenEitherNotifies_andCreatesWhatItFollows()
    {
        SharedHolders holders;
        defineAll(holders);
        SecondFollower &second = holders.get<SecondFollower>();
        // Nobody asked for the follower directly; it exists because the second follower needs it.
        QVERIFY(holders.exists<Follower>());
        QCOMPARE(second.updates, 1);
        holders.get<Source>().notify();
        emit holders.get<Follower>().changed();
        // One update at creation, one from the source and one from the follower. The follower's
        // own update emits no signal, so the source's notification counts once here.
        QCOMPARE(second.updates, 3);
    }
};

QTEST_GUILESS_MAIN(TestSharedHolders)
#include "tst_shared_holders.moc"
