// The ignore file: how its lines become directory and file patterns, and the fixed list.

#include "builds/archive/ignore_rules.h"
#include "project_fixture.h"

#include <QTest>

namespace {

QStringList texts(const QList<IgnorePattern> &patterns)
{
    QStringList texts;
    for (const IgnorePattern &pattern : patterns)
        texts.append(pattern.pattern);
    return texts;
}

} // namespace

class TestIgnoreRules : public QObject {
    Q_OBJECT

private slots:
    void parse_turnsEachLineIntoPatternsAsWritten_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("directories");
        QTest::addColumn<QStringList>("files");

        QTest::newRow("slash: a directory and a file pattern")
            << "assets/" << QStringList{"assets"} << QStringList{"assets/"};
        QTest::newRow("slash star: a directory pattern only") << "assets/*" << QStringList{"assets"} << QStringList{};
        QTest::newRow("plain name: a file pattern only") << "assets" << QStringList{} << QStringList{"assets"};
        QTest::newRow("star inside is an ordinary character") << "*.log" << QStringList{} << QStringList{"*.log"};
        QTest::newRow("two characters ending with star: the empty pattern") << "x*" << QStringList{""} << QStringList{};
        QTest::newRow("a lone star: the empty pattern as well") << "*" << QStringList{""} << QStringList{};
        QTest::newRow("star slash") << "*/" << QStringList{"*"} << QStringList{"*/"};
        QTest::newRow("backslash: as a slash") << "assets\\" << QStringList{"assets"} << QStringList{"assets\\"};
        QTest::newRow("backslash star: as slash star") << "assets\\*" << QStringList{"assets"} << QStringList{};
        QTest::newRow("backslash inside: an ordinary character")
            << "lib\\gen" << QStringList{} << QStringList{"lib\\gen"};
        QTest::newRow("not trimmed") << " notes.txt \t" << QStringList{} << QStringList{" notes.txt \t"};
        QTest::newRow("comments and empty lines skipped")
            << "# build/\n\n#assets\nlib2/" << QStringList{"lib2"} << QStringList{"lib2/"};
        QTest::newRow("a hash after a space is no comment") << " #x" << QStringList{} << QStringList{" #x"};
        QTest::newRow("LF, CR LF and CR line ends")
            << "a/\r\nb/*\rc\nd" << QStringList{"a", "b"} << QStringList{"a/", "c", "d"};
        QTest::newRow("a final line end adds nothing") << "a\n" << QStringList{} << QStringList{"a"};
        QTest::newRow("UTF-8") << QString::fromUtf8("données/") << QStringList{QString::fromUtf8("données")}
                               << QStringList{QString::fromUtf8("données/")};
    }

    void parse_turnsEachLineIntoPatternsAsWritten()
    {
        QFETCH(QString, content);
        const IgnoreRules rules = IgnoreRules::parse(content);
        QTEST(texts(rules.directoryPatterns), "directories");
        QTEST(texts(rules.filePatterns), "files");
    }

    void parse_remembersTheLineOfEachPattern()
    {
        const IgnoreRules rules = IgnoreRules::parse(QStringLiteral("# generated\r\n\r\nassets/\r\nnotes.txt"));
        QCOMPARE(rules.directoryPatterns, (QList<IgnorePattern>{{"assets", 3, "assets/"}}));
        QCOMPARE(rules.filePatterns, (QList<IgnorePattern>{{"assets/", 3, "assets/"}, {"notes.txt", 4, "notes.txt"}}));
    }

    void withFixedPatterns_appendsTheFixedListInItsOrder()
    {
        const IgnoreRules rules = IgnoreRules::parse(QStringLiteral("docs/\n")).withFixedPatterns();
        QCOMPARE(texts(rules.directoryPatterns), (QStringList{"docs", "build", "windows", "linux", ".dart_tool",
                                                              ".pub-cache", ".pub", ".git", ".gradle"}));
        QCOMPARE(texts(rules.filePatterns), (QStringList{"docs/", "source.zip", ".app.zip", "tarnix.patch"}));
        QVERIFY(rules.directoryPatterns.last().isFixed());
        QVERIFY(!rules.directoryPatterns.first().isFixed());
    }

    void ruleFor_matchesAnyPartOfTheName()
    {
        const IgnoreRules rules = IgnoreRules().withFixedPatterns();
        QCOMPARE(rules.directoryRuleFor(QStringLiteral("buildSrc"))->pattern, QStringLiteral("build"));
        QCOMPARE(rules.directoryRuleFor(QStringLiteral(".pub-cache"))->pattern, QStringLiteral(".pub-cache"));
        QVERIFY(!rules.directoryRuleFor(QStringLiteral("lib")));
        QCOMPARE(rules.fileRuleFor(QStringLiteral("old-source.zip"))->pattern, QStringLiteral("source.zip"));
        QVERIFY(!rules.fileRuleFor(QStringLiteral("pubspec.yaml")));
    }

    void read_withoutIgnoreFile_givesNoPatterns()
    {
        ProjectFixture project;
        const IgnoreRules rules = IgnoreRules::read(project.folder());
        QVERIFY(rules.directoryPatterns.isEmpty());
        QVERIFY(rules.filePatterns.isEmpty());
        QVERIFY(rules.error.isEmpty());
    }

    void read_takesTheFileOfTheFolder()
    {
        ProjectFixture project;
        ProjectFixture::writeFile(project.inProject(".tarnixignore"), "assets/*\r\nsecrets.json\r\n");
        const IgnoreRules rules = IgnoreRules::read(project.folder());
        QCOMPARE(texts(rules.directoryPatterns), QStringList{"assets"});
        QCOMPARE(texts(rules.filePatterns), QStringList{"secrets.json"});
    }

    void read_unreadableIgnoreFile_isAnError_notAnEmptyList()
    {
        ProjectFixture project;
        ProjectFixture::makeDirectory(project.inProject(".tarnixignore"));
        const IgnoreRules rules = IgnoreRules::read(project.folder());
        QVERIFY(rules.error.startsWith(QStringLiteral("Could not read .tarnixignore")));
    }
};

QTEST_GUILESS_MAIN(TestIgnoreRules)
#include "tst_ignore_rules.moc"
