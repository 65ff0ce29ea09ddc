// The fetch and delete that every shared list holder runs.

#include "commons/list_provider.h"
#include "fake_platform.h"

#include <QTest>
#include <QTimer>

#include <QCoroTimer>

namespace {

// Runs the list holder against answers that arrive after chosen delays, to check what it shows
// when fetches overlap and after a delete. Each test starts its fetches in one order and lets them
// finish in another, then looks at the list, the loading state and the toasts recorded by the fake
// platform. The comparison lets whole lists of records be checked at once.
struct Record {
    QString key;
    QString text;
    bool operator==(const Record &) const = default;
};

// The using lines make the two functions callable from the tests.
class Records : public ListProvider<Record> {
public:
    using ListProvider::deleteFromList;
    using ListProvider::fetchList;
};

using ListAnswer = APIResponse<QList<Record>>;

// An answer that arrives after `delay`.
QCoro::Task<ListAnswer> answerAfter(std::chrono::milliseconds delay, ListAnswer answer)
{
    // The timer and the answer live in the coroutine, so both last until it resumes.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return answer;
}

} // namespace

class TestListProvider : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    // A new platform for each test, so that no toast is left over from the one before.
    void init() { m_platform = std::make_unique<FakePlatform>(); }

    void overlappingFetches_theOneStartedLastHasTheLastWord()
    {
        using namespace std::chrono_literals;
        Records records;
        const QList<Record> before{{"a", "kept"}, {"d", "deleted since"}};
        const QList<Record> after{{"a", "kept"}};
        auto earlier = records.fetchList([&] { return answerAfter(150ms, ListAnswer::success(before)); }, {});
        auto later = records.fetchList([&] { return answerAfter(10ms, ListAnswer::success(after)); }, {});

        // The later fetch ends after 10 ms, with the earlier one still on its way until 150 ms;
        // loading must be over by then all the same.
        QCoro::waitFor(std::move(later));
        QCOMPARE(records.list(), std::optional(after));
        QVERIFY(!records.loading());
        const auto earlierAnswer = QCoro::waitFor(std::move(earlier));
        QCOMPARE(earlierAnswer.data, std::optional(before)); // handed to its caller all the same
        QCOMPARE(records.list(), std::optional(after));
    }

    void overlappingFetches_anEarlierFailureIsNotShown()
    {
        using namespace std::chrono_literals;
        Records records;
        auto earlier = records.fetchList([] { return answerAfter(100ms, ListAnswer::failure("Gone away")); }, "x ");
        QCoro::waitFor(records.fetchList([] { return answerAfter(0ms, ListAnswer::success({{"a", "one"}})); }, "x "));
        // Let the failure arrive before looking, or the missing toast would prove nothing.
        QCoro::waitFor(std::move(earlier));
        QVERIFY(records.hasItems());
        QVERIFY(m_platform->toasts->toasts.isEmpty());
    }

    void delete_dropsEveryRecordWithTheKey_withoutFetching()
    {
        using namespace std::chrono_literals;
        Records records;
        QCoro::waitFor(records.fetchList(
            [] {
                return answerAfter(0ms, ListAnswer::success({{"a", "1"}, {"b", "2"}, {"a", "3"}}));
            },
            {}));
        int requests = 0;
        QCoro::waitFor(records.deleteFromList("a",
                                              [&requests]() -> QCoro::Task<APIResponse<bool>> {
                                                  ++requests;
                                                  co_return APIResponse<bool>::success(true);
                                              },
                                              {}));
        QCOMPARE(requests, 1);
        // Both records with the key "a" are gone and "b" stays, though no second fetch was made.
        QCOMPARE(records.list(), std::optional(QList<Record>{{"b", "2"}}));
        QCOMPARE(m_platform->toasts->toasts.last().title, QStringLiteral("Delete completed"));
    }
};

QTEST_GUILESS_MAIN(TestListProvider)
#include "tst_list_provider.moc"
