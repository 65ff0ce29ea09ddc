// The reader of the links a patch leaves, and the check of where they lead:
// entries as git writes them, entries as an attacker could write them, and
// input that is no patch at all.

#include "builds/results/patch_links.h"
#include "system_traits.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A created link, as `git diff` writes it.
QByteArray newLink(const QByteArray &path, const QByteArray &target)
{
    return "diff --git a/" + path + " b/" + path
           + "\nnew file mode 120000\nindex 0000000..3fed63e\n--- /dev/null\n+++ b/" + path + "\n@@ -0,0 +1 @@\n+"
           + target + "\n\\ No newline at end of file\n";
}

const QByteArray changedFile = "diff --git a/lib/main.dart b/lib/main.dart\n"
                               "index 1b2c3d4..5e6f7a8 100644\n"
                               "--- a/lib/main.dart\n"
                               "+++ b/lib/main.dart\n"
                               "@@ -1,2 +1,2 @@\n"
                               " import 'app.dart';\n"
                               "-void main() {}\n"
                               "+void main() => run();\n";

// One line per link: where it is, where it comes from when renamed or copied,
// and its target as read.
QString describe(const PatchLink &link)
{
    QString text = link.ifSourceIsLink ? QStringLiteral("if link: ") : QString();
    text += link.path;
    if (!link.source.isEmpty() && link.source != link.path)
        text += " <- " + link.source;
    switch (link.how) {
    case PatchLink::Target::stated:
        return text + " -> " + link.target;
    case PatchLink::Target::kept:
        return text + " (kept)" + (link.target.isEmpty() ? QString() : " -> " + link.target);
    case PatchLink::Target::unreadable:
        break;
    }
    return text + " (unreadable)";
}

QStringList describe(const QList<PatchLink> &links)
{
    QStringList lines;
    for (const PatchLink &link : links)
        lines.append(describe(link));
    return lines;
}

} // namespace

class TestPatchLinks : public QObject {
    Q_OBJECT

private slots:
    void readPatchLinks_findsEveryLinkThePatchLeaves_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QStringList>("links");

        QTest::newRow("created link inside") << newLink("lib/x", "../assets") << QStringList{"lib/x -> ../assets"};
        QTest::newRow("created link, absolute target")
            << changedFile + newLink("lib/x", "/outside/folder") << QStringList{"lib/x -> /outside/folder"};
        QTest::newRow("created link climbing out") << newLink("lib/x", "../../up") << QStringList{"lib/x -> ../../up"};
        QTest::newRow("file turned into a link, as git diff writes it")
            << "diff --git a/lib/f b/lib/f\ndeleted file mode 100644\nindex 6a69f92..0000000\n--- a/lib/f\n+++ "
               "/dev/null\n@@ -1 +0,0 @@\n-f\n"
                   + newLink("lib/f", "../../up")
            << QStringList{"lib/f -> ../../up"};
        QTest::newRow("file turned into a link by its mode") << QByteArray(
            "diff --git a/f b/f\nold mode 100644\nnew mode 120000\n--- a/f\n+++ b/f\n@@ -1 +1 @@\n-x\n+/etc\n"
            "\\ No newline at end of file\n") << QStringList{"f -> /etc"};
        QTest::newRow("deleted link") << QByteArray(
            "diff --git a/lib/old b/lib/old\ndeleted file mode 120000\nindex dc598c5..0000000\n--- "
            "a/lib/old\n+++ /dev/null\n@@ -1 +0,0 @@\n-../lib\n\\ No newline at end of file\n")
                                      << QStringList();
        QTest::newRow("changed link target")
            << QByteArray("diff --git a/lib/l b/lib/l\nindex dc598c5..0c1d2e3 120000\n--- a/lib/l\n+++ b/lib/l\n"
                          "@@ -1 +1 @@\n-../lib\n\\ No newline at end of file\n+/etc\n\\ No newline at end of file\n")
            << QStringList{"lib/l -> /etc"};
        QTest::newRow("renamed without changes: keeps what is there")
            << QByteArray("diff --git a/lib/l b/l\nsimilarity index 100%\nrename from lib/l\nrename to l\n")
            << QStringList{"if link: l <- lib/l (kept)"};
        QTest::newRow("renamed link with a new target")
            << QByteArray("diff --git a/lib/l b/lib/deep/l\nsimilarity index 50%\nrename from lib/l\nrename to "
                          "lib/deep/l\nindex dc598c5..0c1d2e3 120000\n--- a/lib/l\n+++ b/lib/deep/l\n@@ -1 +1 @@\n"
                          "-../lib\n\\ No newline at end of file\n+../../../x\n\\ No newline at end of file\n")
            << QStringList{"lib/deep/l <- lib/l -> ../../../x"};
        QTest::newRow("copied link made earlier in the patch")
            << newLink("a", "../x") + "diff --git a/a b/deep/b\nsimilarity index 100%\ncopy from a\ncopy to deep/b\n"
            << QStringList{"a -> ../x", "deep/b <- a -> ../x"};
        QTest::newRow("change without a mode, in the traditional format")
            << QByteArray("--- a/l2\n+++ b/l2\n@@ -1 +1 @@\n-inside\n\\ No newline at end of file\n+/etc\n"
                          "\\ No newline at end of file\n")
            << QStringList{"if link: l2 -> /etc"};
        // Git guesses from a first traditional entry without folders that no
        // folder is to be taken off the names, for the whole patch.
        QTest::newRow("traditional entry first, without folders")
            << QByteArray("--- x\n+++ x\n@@ -1 +1 @@\n-a\n+b\n") + newLink("lib/y", "../z")
            << QStringList{"if link: x (unreadable)", "b/lib/y -> ../z"};
        QTest::newRow("quoted name") << QByteArray(
            "diff --git \"a/lib/\\303\\251 \\\"x\\\"\" \"b/lib/\\303\\251 \\\"x\\\"\"\n"
            "new file mode 120000\n--- /dev/null\n+++ \"b/lib/\\303\\251 \\\"x\\\"\"\n"
            "@@ -0,0 +1 @@\n+/etc\n\\ No newline at end of file\n")
                                     << QStringList{QString::fromUtf8("lib/\xc3\xa9 \"x\" -> /etc")};
        QTest::newRow("CRLF line ends") << QByteArray(newLink("lib/x", "/outside")).replace("\n", "\r\n")
                                        << QStringList{"lib/x -> /outside"};
        QTest::newRow("binary link") << QByteArray(
            "diff --git a/lib/x b/lib/x\nnew file mode 120000\nindex 0000000..3fed63e\nGIT binary patch\n"
            "literal 8\nPcmZ?wbaHlOWMBXQ3m^da\n\nliteral 0\nHcmV?d00001\n\n")
                                     << QStringList{"lib/x (unreadable)"};
        QTest::newRow("missing target line")
            << QByteArray("diff --git a/lib/x b/lib/x\nnew file mode 120000\nindex 0000000..e69de29\n")
            << QStringList{"lib/x (unreadable)"};
        QTest::newRow("hunk cut short") << QByteArray(
                                               "diff --git a/lib/x b/lib/x\nnew file mode 120000\n--- /dev/null\n"
                                               "+++ b/lib/x\n@@ -0,0 +1,2 @@\n+/etc\n")
                                               + changedFile
                                        << QStringList{"lib/x (unreadable)"};
        QTest::newRow("two hunks on a link")
            << QByteArray("diff --git a/lib/l b/lib/l\nindex dc598c5..0c1d2e3 120000\n--- a/lib/l\n+++ b/lib/l\n"
                          "@@ -1 +1 @@\n-a\n+b\n@@ -3 +3 @@\n-c\n+d\n")
            << QStringList{"lib/l (unreadable)"};
        QTest::newRow("regular files only") << changedFile + changedFile << QStringList();
        static const char noPatch[] = "Subject: [PATCH] \0\xff\xfe diff --git\n@@ -1 +1 @@\n+x\n";
        QTest::newRow("no patch at all") << QByteArray(noPatch, sizeof(noPatch) - 1) << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
    }

    void readPatchLinks_findsEveryLinkThePatchLeaves()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QStringList, links);
        const PatchLinks read = readPatchLinks(patch);
        QCOMPARE(describe(read.links), links);
        QVERIFY(read.complete);
    }

    void leadsOutsideProject_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("outside");
        QTest::newRow("sibling folder") << "lib/x"
                                        << "../assets" << false;
        QTest::newRow("framework layout") << "ios/A.framework/Headers"
                                          << "Versions/Current/Headers" << false;
        QTest::newRow("its own folder") << "lib/x"
                                        << "." << false;
        QTest::newRow("up to the project folder") << "lib/x"
                                                  << ".." << false;
        QTest::newRow("empty names and dots") << "lib/./x"
                                              << ".//../y" << false;
        QTest::newRow("above the project") << "lib/x"
                                           << "../../up" << true;
        QTest::newRow("above, from the top") << "x"
                                             << ".." << true;
        QTest::newRow("absolute") << "lib/x"
                                  << "/outside/folder" << true;
        QTest::newRow("drive") << "lib/x"
                               << "C:\\Windows" << true;
        QTest::newRow("other slashes") << "lib/x"
                                       << "..\\..\\up" << true;
        QTest::newRow("up after a name") << "lib/x"
                                         << "a/../.." << true;
        QTest::newRow("no target") << "lib/x" << QString() << true;
        QTest::newRow("link path climbing out") << "../x"
                                                << "y" << true;
        QTest::newRow("absolute link path") << "/tmp/x"
                                            << "y" << true;
        QTest::newRow("link path that is the project") << "lib/.."
                                                       << "y" << true;
    }

    void leadsOutsideProject()
    {
        QFETCH(QString, path);
        QFETCH(QString, target);
        QFETCH(bool, outside);
        QCOMPARE(::leadsOutsideProject(path, target), outside);
    }

    void linksLeavingProject_readsWhatTheProjectHolds_forLinksThatKeepIt_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QStringList>("leaving");
        QTest::newRow("link moved up: its target now climbs out")
            << QByteArray("diff --git a/lib/l b/l\nsimilarity index 100%\nrename from lib/l\nrename to l\n")
            << QStringList{"if link: l <- lib/l (kept) -> ../assets"};
        QTest::newRow("link moved down: its target still inside") << QByteArray(
            "diff --git a/lib/l b/lib/deep/l\nsimilarity index 100%\nrename from lib/l\nrename to lib/deep/l\n")
                                                                  << QStringList();
        QTest::newRow("file moved: no link")
            << QByteArray("diff --git a/lib/f b/f\nsimilarity index 100%\nrename from lib/f\nrename to f\n")
            << QStringList();
        QTest::newRow("link changed without a mode")
            << QByteArray("--- a/lib/l\n+++ b/lib/l\n@@ -1 +1 @@\n-../assets\n\\ No newline at end of file\n+/etc\n"
                          "\\ No newline at end of file\n")
            << QStringList{"if link: lib/l -> /etc"};
        QTest::newRow("file changed without a mode")
            << QByteArray("--- a/lib/f\n+++ b/lib/f\n@@ -1 +1 @@\n-f\n+/etc\n") << QStringList();
        QTest::newRow("link created with an unreadable target")
            << QByteArray("diff --git a/lib/x b/lib/x\nnew file mode 120000\n") << QStringList{"lib/x (unreadable)"};
    }

    void linksLeavingProject_readsWhatTheProjectHolds_forLinksThatKeepIt()
    {
        if (const QString why = SystemTraits::withoutSymbolicLinks(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QFETCH(QByteArray, patch);
        QFETCH(QStringList, leaving);
        QTemporaryDir project;
        const QDir folder(project.path());
        QVERIFY(folder.mkpath("lib") && folder.mkpath("assets"));
        QFile file(folder.filePath("lib/f"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("f\n") == 2);
        file.close();
        QVERIFY(QFile::link("../assets", folder.filePath("lib/l")));

        QCOMPARE(describe(linksLeavingProject(readPatchLinks(patch), project.path())), leaving);
    }

    // A patch whose only link leads outside, cut anywhere: read without fault,
    // and when cut at a line end, its link is either not there yet or refused,
    // never taken for one that stays inside. (Cut inside the target line, the
    // link git would make is another one: `+..` makes a link named "..\n".)
    void readPatchLinks_onEveryCutOfALeavingLink_neverSeesItInside()
    {
        const QByteArray patch = changedFile + newLink("lib/x", "../../up");
        for (qsizetype length = 0; length <= patch.size(); ++length) {
            const PatchLinks read = readPatchLinks(QByteArrayView(patch).first(length));
            QVERIFY(read.links.size() <= 1);
            if (length > 0 && patch[length - 1] != '\n')
                continue;
            for (const PatchLink &link : read.links) {
                QVERIFY2(link.how == PatchLink::Target::unreadable || ::leadsOutsideProject(link.path, link.target),
                         qPrintable(QString::number(length) + ": " + describe(link)));
            }
        }
    }

    void readPatchLinks_onNoise_findsNothing_andStaysWithinItsInput()
    {
        QRandomGenerator random(16);
        for (int round = 0; round < 200; ++round) {
            QByteArray noise(int(random.bounded(1, 4096)), Qt::Uninitialized);
            for (char &byte : noise)
                byte = char(random.bounded(256));
            // Patch words spliced in, so that the reader goes past its first checks.
            for (const char *word : {"\ndiff --git a/x b/x\n", "\nnew file mode 120000\n", "\n@@ -0,0 +1 @@\n+",
                                     "\n--- a/x\n+++ b/x\n@@ -1 +1 @@\n", "\n\\ No newline\n", "\"\\3"})
                noise.insert(random.bounded(noise.size()), word);
            const PatchLinks read = readPatchLinks(noise);
            QVERIFY(read.complete);
            for (const PatchLink &link : read.links)
                QVERIFY(link.target.size() <= noise.size());
        }
    }

    void readPatchLinks_pastItsBounds_saysItIsIncomplete_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<bool>("complete");
        const QByteArray entry = "diff --git a/f b/f\nold mode 100644\nnew mode 100755\n";
        QTest::newRow("entries at the bound") << entry.repeated(patchLinksMaxEntries) << true;
        QTest::newRow("entries past the bound") << entry.repeated(patchLinksMaxEntries + 1) << false;
        QTest::newRow("lines at the bound") << QByteArray("x\n").repeated(patchLinksMaxLines) << true;
        QTest::newRow("lines past the bound") << QByteArray("x\n").repeated(patchLinksMaxLines + 1) << false;
    }

    void readPatchLinks_pastItsBounds_saysItIsIncomplete()
    {
        QFETCH(QByteArray, patch);
        QFETCH(bool, complete);
        QCOMPARE(readPatchLinks(patch).complete, complete);
    }
};

QTEST_GUILESS_MAIN(TestPatchLinks)
#include "tst_patch_links.moc"
