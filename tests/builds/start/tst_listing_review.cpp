// What the start makes of the project's listing before packing: why it cannot pack it,
// and the question about links that lead outside the project.

#include "builds/start/listing_review.h"
#include "fake_platform.h"
#include "project_fixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// Builds links numbered from 0, with the same number in the link and in what it leads to, so a
// test can spell out the expected text. For 2 it gives lib/l0 and lib/l1; for 0 the list is empty.
QList<OutsideLink> linksTo(int count)
{
    QList<OutsideLink> links;
    for (int index = 0; index < count; ++index)
        links.append({QStringLiteral("lib/l%1").arg(index), QStringLiteral("/home/dev/shared/%1").arg(index)});
    return links;
}

} // namespace

class TestListingReview : public QObject {
    Q_OBJECT

private:
    // Replaced by init(), which QtTest runs before each test function and each data row, so the
    // dialogs recorded by one row are not counted in the next.
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void init() { m_platform = std::make_unique<FakePlatform>(); }

    void listingProblem_namesWhatStopsPacking_data()
    {
        QTest::addColumn<qint64>("entryLimit");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("problem");
        QTest::newRow("complete") << qint64(1'000'000) << true << "";
        // The test writes three files, so a limit of 2 is passed. The number goes through QLocale
        // so the expected text follows the locale the test runs in.
        QTest::newRow("past the entry limit")
            << qint64(2) << true
            << "The project folder holds more than " + QLocale().toString(2)
                   + " files and folders, so listing stopped there. List what the build does not need in "
                     ".tarnixignore.";
        // The system's own words for a folder that is not there follow.
        QFile missing(QDir(ProjectFixture().inProject("gone")).filePath("file"));
        // errorString() describes the last failed operation, so the open has to fail before the
        // row can borrow its text. Taking the words from the system avoids fixing one platform's
        // wording here.
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QTest::newRow("unreadable") << qint64(1'000'000) << false
                                    << "Part of the project could not be read: Could not read the project folder: "
                                           + missing.errorString();
    }

    void listingProblem_namesWhatStopsPacking()
    {
        QFETCH(qint64, entryLimit);
        QFETCH(bool, readable);
        QFETCH(QString, problem);
        ProjectFixture project;
        for (const char *file : {"lib/main.dart", "lib/app.dart", "pubspec.yaml"})
            ProjectFixture::writeFile(project.inProject(file), "x");
        ListingOptions options;
        options.entryLimit = entryLimit;
        // "gone" is never created, so listing it fails on the folder itself.
        const QString folder = readable ? project.folder() : project.inProject("gone");

        const std::optional<QString> found = listingProblem(*listProject(folder, {}, options));

        // No problem is compared as an empty string, which is what the "complete" row expects.
        QCOMPARE(found.value_or(QString()), problem);
    }

    void outsideLinks_askBeforePacking_onlyContinueGoesOn_data()
    {
        QTest::addColumn<int>("links");
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("accepted");
        // The queued answer is a refusal, yet the row expects acceptance: if the question were
        // asked after all, the result would turn false.
        QTest::newRow("none: not asked") << 0 << std::optional<bool>(false) << true;
        QTest::newRow("Continue") << 2 << std::optional<bool>(true) << true;
        QTest::newRow("Cancel") << 2 << std::optional<bool>(false) << false;
        QTest::newRow("dismissed") << 2 << std::optional<bool>() << false;
    }

    void outsideLinks_askBeforePacking_onlyContinueGoesOn()
    {
        QFETCH(int, links);
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, accepted);
        // The answer has to be queued first, because waitFor() below returns only once the
        // coroutine has finished, question included.
        m_platform->dialogs->setNextAnswer(answer);

        QCOMPARE(QCoro::waitFor(outsideLinksAccepted(linksTo(links))), accepted);

        QCOMPARE(m_platform->dialogs->requests.size(), links ? 1 : 0);
        if (!links)
            return;
        const ConfirmationRequest &question = m_platform->dialogs->requests.first();
        QCOMPARE(question.title, QStringLiteral("Links leading outside the project"));
        // The text is fixed for two links, which is the count in each row that gets this far.
        QCOMPARE(question.content, QStringLiteral("These links lead outside the project folder, and what they lead "
                                                  "to would be uploaded with the project:\n\n"
                                                  "lib/l0 → /home/dev/shared/0\nlib/l1 → /home/dev/shared/1\n\n"
                                                  "Do you want to continue?"));
        QCOMPARE(question.cancelText, QStringLiteral("Cancel"));
        QCOMPARE(question.confirmText, QStringLiteral("Continue"));
    }

    void manyOutsideLinks_theQuestionNamesTwenty_andCountsTheRest()
    {
        // No answer is queued and the result is ignored, since only the wording matters here. Of
        // 25 links, l0 to l19 are named and 5 are counted.
        QCoro::waitFor(outsideLinksAccepted(linksTo(25)));

        const QString content = m_platform->dialogs->requests.first().content;
        QVERIFY(content.contains(QStringLiteral("lib/l19 → /home/dev/shared/19\nand 5 more\n\n")));
        // lib/l20 is the twenty-first link, the first one that must be left out.
        QVERIFY(!content.contains(QStringLiteral("lib/l20")));
    }
};

QTEST_GUILESS_MAIN(TestListingReview)
#include "tst_listing_review.moc"
