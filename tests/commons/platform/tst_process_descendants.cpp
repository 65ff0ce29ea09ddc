// Which processes a program started, out of a snapshot of the system's processes:
// how a tree is ended on Windows when it could not be kept in a job. Ids that
// Windows gave again to later processes must adopt nobody.

#include "commons/platform/process_descendants.h"

#include <QTest>

using Entries = std::vector<ProcessEntry>;
Q_DECLARE_METATYPE(Entries)

class TestProcessDescendants : public QObject {
    Q_OBJECT

private slots:
    void descendantsOf_findsWhatTheTreeStartedAndNothingElse_data()
    {
        QTest::addColumn<Entries>("tree");
        QTest::addColumn<Entries>("running");
        QTest::addColumn<Entries>("expected");
        // The program: id 100, created at time 1000.
        const ProcessEntry program{100, 90, 1000};
        const ProcessEntry shell{200, 100, 1010}; // cmd running the batch file
        const ProcessEntry dart{300, 200, 1020}; // what the batch file started
        const ProcessEntry worker{400, 300, 1030};
        const ProcessEntry explorer{50, 4, 10};
        QTest::addRow("children and grandchildren, parents first")
            << Entries{program} << Entries{explorer, worker, dart, shell, program} << Entries{shell, dart, worker};
        QTest::addRow("orphans of the ended program")
            << Entries{program} << Entries{explorer, worker, dart, shell} << Entries{shell, dart, worker};
        QTest::addRow("orphans of an ended middle found at an earlier look")
            << Entries{program, shell, dart} << Entries{explorer, worker, {301, 200, 1025}}
            << Entries{{301, 200, 1025}, worker};
        QTest::addRow("nothing started") << Entries{program} << Entries{explorer, program} << Entries{};
        QTest::addRow("older process naming the program's id as parent")
            << Entries{program} << Entries{{200, 100, 900}, {300, 200, 950}} << Entries{};
        QTest::addRow("created in the same tick")
            << Entries{program} << Entries{{200, 100, 1000}} << Entries{{200, 100, 1000}};
        // The program ended and a stranger got id 100 at time 2000.
        QTest::addRow("id of the ended program taken again")
            << Entries{program} << Entries{{100, 7, 2000}, {500, 100, 2500}, shell} << Entries{shell};
        QTest::addRow("id of an ended middle taken again")
            << Entries{program, shell} << Entries{{200, 7, 2000}, {500, 200, 2100}, dart} << Entries{dart};
        QTest::addRow("own id as its parent's")
            << Entries{program} << Entries{{200, 200, 1010}, {300, 200, 1020}} << Entries{};
    }

    void descendantsOf_findsWhatTheTreeStartedAndNothingElse()
    {
        QFETCH(Entries, tree);
        QFETCH(Entries, running);
        QFETCH(Entries, expected);
        const Entries found = descendantsOf(tree, running);
        QCOMPARE(found.size(), expected.size());
        for (std::size_t index = 0; index < found.size(); ++index) {
            QCOMPARE(found[index].id, expected[index].id);
            QCOMPARE(found[index].createdAt, expected[index].createdAt);
        }
    }
};

QTEST_GUILESS_MAIN(TestProcessDescendants)
#include "tst_process_descendants.moc"
