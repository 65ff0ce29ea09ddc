// The project file `.tarnix` and the version in `pubspec.yaml`, line by line.

#include "app/setup_locator.h"
#include "builds/project/form_texts.h"
#include "builds/project/pubspec_file.h"
#include "builds/project/tarnix_file.h"
#include "dev_log_capture.h"
#include "system_traits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Fields = QMap<QString, QString>;

namespace {

// The fourth value is derived from the key, abc123 giving io.tarnix.abc123, so two applications
// with different keys differ there too.
Application application(const QString &name, const QString &key)
{
    return Application{key, name, name, QStringLiteral("io.tarnix.") + key, nullptr};
}

// A form with a choice made earlier: the Weather application, Flutter 3.19.6 from fvm.
StartFormValues formBefore(bool listsLoaded)
{
    StartFormValues values;
    values.setApplications(QList<Application>{application("Demo", "abc123"), application("Weather", "def456")});
    values.setFlutterVersions(QStringList{"3.24.5", "3.19.6"});
    values.selectApplication(values.applications()->last());
    values.selectFlutterVersion("3.19.6");
    // A source other than tarnixFile, so that a row can tell a version taken from the text from
    // one that was left alone.
    values.flutterVersionSource = FlutterVersionSource::fvm;
    // The lists are taken away only after the choices were made from them. This gives a form that
    // still shows Weather and 3.19.6 but has nothing to check a new key or version against.
    if (!listsLoaded) {
        values.setApplications(std::nullopt);
        values.setFlutterVersions(std::nullopt);
    }
    return values;
}

QString sourceText(const StartFormValues &values)
{
    return values.flutterVersionSource ? enumText(*values.flutterVersionSource) : QStringLiteral("none");
}

// The form's fields by the names the tables use.
Fields fieldsOf(const StartFormValues &values)
{
    // A missing choice becomes "none", which keeps it apart from an empty text when two maps are
    // compared.
    return {{"application", values.applicationText()},
            {"selectedApplication", values.selectedApplication() ? values.selectedApplication()->key : "none"},
            {"buildType", values.buildTypeText()},
            {"selectedBuildType", values.selectedBuildType()},
            {"flutter", values.flutterVersionText()},
            {"selectedFlutter", values.selectedFlutterVersion().value_or("none")},
            {"source", sourceText(values)},
            {"minimalIos", values.minimalIosVersion},
            {"appVersion", values.appVersion},
            {"buildNumber", values.buildNumber},
            {"mode", values.modeText()},
            {"selectedMode", values.selectedMode()},
            {"target", values.target},
            {"flavor", values.flavor},
            {"tunnelPort", values.tunnelPort},
            {"tunnelHost", values.tunnelHost},
            {"tunnelRemotePort", values.tunnelRemotePort}};
}

// A failing QVERIFY returns from this helper only: the test is marked as failed but its next lines
// still run. The file is closed, and its content flushed, when `file` goes out of scope.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that cannot be opened gives the same empty result as an empty file, so a comparison with
// non-empty content fails for both.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Where a slot has a partner ending in _data, Qt Test runs it once per row of that table. The
// class has no members, and each run builds its own form, so rows do not depend on each other's
// values.
class TestProjectFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the locator's setup is shared by the tests
    // that follow.
    void initTestCase() { setupLocator(); }

    // Each row applies its text to the form of formBefore, whose build type is Configuration and
    // mode Release. A field that a row leaves out of `expected` has to keep its earlier value.
    void tarnixLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("listsLoaded");
        QTest::addColumn<Fields>("expected"); // only the fields named
        QTest::addColumn<QString>("logged"); // empty: nothing logged

        QTest::newRow("build type, mode and flavor")
            << QByteArray("build-type=publication\nmode=profile\nflavor=prod\n") << true
            << Fields{{"buildType", "Publication"},
                      {"selectedBuildType", "publication"},
                      {"mode", "Profile"},
                      {"selectedMode", "profile"},
                      {"flavor", "prod"}}
            << "";
        // The file holds the lower-case keys, not the labels the form shows: "Publication" and
        // "Debug" match no key, so the earlier choices stay, without a message.
        QTest::newRow("label instead of key ignored")
            << QByteArray("build-type=Publication\nmode=Debug\n") << true
            << Fields{{"buildType", "Configuration"}, {"mode", "Release"}} << "";
        // A line has to split into exactly one key and one value. With a second equals sign the
        // whole line is refused, and flavor does not become "a" or "a=b".
        QTest::newRow("value holding an equals sign") << QByteArray("flavor=a=b\n") << true << Fields{{"flavor", ""}}
                                                      << R"(Error: "flavor=a=b" should be KEY=VALUE)";
        QTest::newRow("comment with an equals sign")
            << QByteArray("   # flavor=x\n") << true << Fields{{"flavor", ""}} << "";
        // The check for KEY=VALUE covers comments as well, so this one is logged while the comment
        // in the row before is not. The message quotes the line with its leading spaces, before
        // trimming.
        QTest::newRow("comment without an equals sign")
            << QByteArray("  # just words\n") << true << Fields() << R"(Error: "  # just words" should be KEY=VALUE)";
        // An empty key is passed over silently, unlike an unknown one such as 'Mode' further down,
        // which gets a warning.
        QTest::newRow("nothing before the equals sign")
            << QByteArray(" =prod\n") << true << Fields{{"flavor", ""}} << "";
        // The form keeps the text as it was typed. The number becomes decimal only when the file
        // is written, as the rows of tarnixText show.
        QTest::newRow("hexadecimal build number")
            << QByteArray("build-number=0x1A\n") << true << Fields{{"buildNumber", "0x1A"}} << "";
        // The number must cover the whole text: the leading 12 of "12abc" is not taken, and the
        // field stays empty with nothing logged.
        QTest::newRow("build number not an integer")
            << QByteArray("build-number=12abc\n") << true << Fields{{"buildNumber", ""}} << "";
        QTest::newRow("app version of two numbers")
            << QByteArray("app-version=1.2\n") << true << Fields{{"appVersion", ""}} << "";
        QTest::newRow("app version of three numbers")
            << QByteArray("app-version=1.2.3\n") << true << Fields{{"appVersion", "1.2.3"}} << "";
        // A lone CR ends a line. Were it not recognised, the text would be one line with two
        // equals signs and would be refused.
        QTest::newRow("CR line ends") << QByteArray("mode=debug\rflavor=x\r") << true
                                      << Fields{{"mode", "Debug"}, {"selectedMode", "debug"}, {"flavor", "x"}} << "";
        // CR LF counts as one line end. Counted as two, it would leave an empty line in between,
        // and that would be logged as in the next row.
        QTest::newRow("CR LF line ends") << QByteArray("mode=debug\r\nflavor=x\r\n") << true
                                         << Fields{{"mode", "Debug"}, {"selectedMode", "debug"}, {"flavor", "x"}} << "";
        // An empty line between two settings is logged, but the nothing after a final line end is
        // not, as the rows above show. The last line counts even without a line end.
        QTest::newRow("empty line, no final line end")
            << QByteArray("mode=debug\n\nflavor=x") << true
            << Fields{{"mode", "Debug"}, {"selectedMode", "debug"}, {"flavor", "x"}}
            << R"(Error: "" should be KEY=VALUE)";
        QTest::newRow("white space around key and value")
            << QByteArray("  mode  =  debug  \n\ttarget\t= lib/main_dev.dart\n") << true
            << Fields{{"mode", "Debug"}, {"selectedMode", "debug"}, {"target", "lib/main_dev.dart"}} << "";
        QTest::newRow("keys are case-sensitive") << QByteArray("Mode=debug\n") << true << Fields{{"mode", "Release"}}
                                                 << "Warning: unknown option 'Mode' in .tarnix";
        QTest::newRow("later line wins") << QByteArray("flavor=a\nflavor=b\n") << true << Fields{{"flavor", "b"}} << "";
        // These names are known, so no warning appears, but they match no field of the form and
        // change nothing in it.
        QTest::newRow("options of the command line")
            << QByteArray("no-progress=1\nno-flutter-warning=true\n") << true << Fields() << "";
        // Reading does not check ports: 70000 is above 65535 and still reaches the form. The range
        // is enforced later, by saveProblem and write.
        QTest::newRow("tunnel settings copied as written")
            << QByteArray("tunnel-port=0x1F90\ntunnel-host= 192.168.1.10 \ntunnel-remote-port=70000\n") << true
            << Fields{{"tunnelPort", "0x1F90"}, {"tunnelHost", "192.168.1.10"}, {"tunnelRemotePort", "70000"}} << "";
        QTest::newRow("minimal iOS version copied")
            << QByteArray("minimal-ios-version=anything\n") << true << Fields{{"minimalIos", "anything"}} << "";
        QTest::newRow("known application")
            << QByteArray("app-key=abc123\n") << true
            << Fields{{"application", "Demo (abc123)"}, {"selectedApplication", "abc123"}} << "";
        // With the list at hand, an unknown key removes the earlier choice of Weather; keeping it
        // would build a different application from the one the file names.
        QTest::newRow("unknown application clears the choice")
            << QByteArray("app-key=zzz\n") << true << Fields{{"application", ""}, {"selectedApplication", "none"}}
            << "Applications with key zzz not found";
        // Without a list the key can be neither confirmed nor refused, so the earlier choice stays
        // and nothing is logged, although abc123 would be valid once the list is there.
        QTest::newRow("application before the list arrived")
            << QByteArray("app-key=abc123\n") << false
            << Fields{{"application", "Weather (def456)"}, {"selectedApplication", "def456"}} << "";
        // Taking the version from the file also moves the source from fvm to tarnixFile.
        QTest::newRow("offered Flutter version") << QByteArray("flutter=3.24.5\n") << true
                                                 << Fields{{"flutter", "3.24.5"},
                                                           {"selectedFlutter", "3.24.5"},
                                                           {"source", "FlutterVersionSource.tarnixFile"}}
                                                 << "";
        // The choice is cleared as for an unknown application. The row does not name `source`, so
        // that field is expected to remain at fvm.
        QTest::newRow("Flutter version not offered")
            << QByteArray("flutter=1.0.0\n") << true << Fields{{"flutter", ""}, {"selectedFlutter", "none"}}
            << "Flutter verion 1.0.0 not found in available Flutter Versions";
        QTest::newRow("Flutter version before the list arrived")
            << QByteArray("flutter=3.24.5\n") << false
            << Fields{{"flutter", "3.19.6"}, {"selectedFlutter", "3.19.6"}, {"source", "FlutterVersionSource.fvm"}}
            << "";
    }

    void tarnixLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, listsLoaded);
        QFETCH(Fields, expected);
        QFETCH(QString, logged);
        StartFormValues values = formBefore(listsLoaded);
        const Fields before = fieldsOf(values);
        DevLogCapture log;
        TarnixFile::apply(QString::fromUtf8(text), values);

        // Laying the named fields over the earlier ones makes every row check the other fields
        // too: the row with flavor=b also fails if the mode changes.
        Fields after = before;
        after.insert(expected);
        QCOMPARE(fieldsOf(values), after);
        // The whole list of lines is compared, so a second message fails the row just as a missing
        // one does.
        if (logged.isEmpty())
            QCOMPARE(log.lines(), QStringList());
        else
            QCOMPARE(log.lines(), QStringList{logged});
    }

    // `fields` says what is set on a fresh form, `text` what the file should then hold. The last
    // column tells whether that text, once read into another form, must produce itself again.
    void tarnixText_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readsBackTheSame");
        // Build type and mode have defaults and are written even when nobody set them. The tunnel
        // host appears because the test itself fills in localhost; the empty fields get no line.
        QTest::newRow("defaults: type, mode and tunnel host")
            << Fields() << "build-type=configuration\nmode=release\ntunnel-host=localhost\n"
            << true;
        // Integers are normalised on writing: 0x1A is 16 + 10 = 26, and " 0x50 " is 5 * 16 = 80
        // once its spaces are ignored.
        QTest::newRow("every setting, integers in decimal")
            << Fields{{"application", "Demo (abc123)"},
                      {"buildType", "Publication"},
                      {"flutter", "3.24.5"},
                      {"minimalIos", "13.0"},
                      {"appVersion", "1.2.3"},
                      {"buildNumber", "0x1A"},
                      {"mode", "Profile"},
                      {"target", "lib/main_prod.dart"},
                      {"flavor", "prod"},
                      {"tunnelPort", "8080"},
                      {"tunnelHost", "db.local"},
                      {"tunnelRemotePort", " 0x50 "}}
            << "app-key=abc123\nbuild-type=publication\nflutter=3.24.5\nminimal-ios-version=13.0\n"
               "app-version=1.2.3\nbuild-number=26\nmode=profile\ntarget=lib/main_prod.dart\nflavor=prod\n"
               "tunnel-port=8080\ntunnel-host=db.local\ntunnel-remote-port=80\n"
            << true;
        // "Nightly" is no known label, yet its line is still written, with nothing after the
        // equals sign. The build number 12abc and the empty texts get no line. This row does not
        // ask for a round trip.
        QTest::newRow("what does not parse or is empty is left out")
            << Fields{{"buildType", "Nightly"}, {"buildNumber", "12abc"}, {"tunnelHost", ""}, {"flutter", ""}}
            << "build-type=\nmode=release\n"
            << false;
    }

    void tarnixText()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, text);
        QFETCH(bool, readsBackTheSame);
        StartFormValues values;
        values.setApplications(QList<Application>{application("Demo", "abc123")});
        values.setApplicationText(fields.value("application"));
        // Fields::value gives an empty text for a missing name. Setting that would overwrite the
        // form's default, so build type and mode are touched only when the row names them.
        if (fields.contains("buildType"))
            values.setBuildTypeText(fields.value("buildType"));
        if (fields.contains("mode"))
            values.setModeText(fields.value("mode"));
        // A missing version becomes nullopt, while the row with "" passes an empty text. This form
        // has no list of versions, and the chosen one is written all the same.
        values.selectFlutterVersion(fields.contains("flutter") ? std::optional(fields.value("flutter")) : std::nullopt);
        values.minimalIosVersion = fields.value("minimalIos");
        values.appVersion = fields.value("appVersion");
        values.buildNumber = fields.value("buildNumber");
        values.target = fields.value("target");
        values.flavor = fields.value("flavor");
        values.tunnelPort = fields.value("tunnelPort");
        values.tunnelHost = fields.value("tunnelHost", "localhost");
        values.tunnelRemotePort = fields.value("tunnelRemotePort");
        QCOMPARE(TarnixFile::textOf(values), text);
        if (!readsBackTheSame)
            return;
        StartFormValues readBack;
        // Both lists have to be set before reading: without them the app-key and flutter lines
        // would be passed over and be missing from the second text.
        readBack.setApplications(values.applications());
        readBack.setFlutterVersions(QStringList{"3.24.5"});
        TarnixFile::apply(text, readBack);
        // Texts are compared, not fields, because the fields may differ: a build number typed as
        // 0x1A comes back as 26, and both are written as 26.
        QCOMPARE(TarnixFile::textOf(readBack), text);
    }

    void ports_mustLieBetween1And65535_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port"); // 0: not a port
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        // 0x1F90 is 4096 + 15 * 256 + 9 * 16 = 8080; the spaces around it are ignored.
        QTest::newRow("hexadecimal") << " 0x1F90 " << 8080;
        QTest::newRow("plus sign") << "+22" << 22;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("one too many") << "65536" << 0;
        // 65558 - 65536 = 22, so a conversion to 16 bits before the range check would accept this
        // as port 22.
        QTest::newRow("would wrap to 22") << "65558" << 0;
        QTest::newRow("negative") << "-22" << 0;
        // Too large even for a 64-bit integer, so the conversion itself has to fail and must not
        // yield some other number.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0;
        QTest::newRow("not a number") << "ssh" << 0;
    }

    void ports_mustLieBetween1And65535()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        // 0 can stand for "no port" because parsePort never returns it for these texts: the row
        // "zero" expects no value either.
        QCOMPARE(int(parsePort(text).value_or(0)), port);

        // The same text goes through the form, so that saveProblem and parsePort have to agree.
        // The other port field stays empty and raises no problem: in the rows with a valid port,
        // none is expected.
        StartFormValues values;
        values.tunnelRemotePort = text;
        const auto problem = TarnixFile::saveProblem(values);
        QCOMPARE(problem.has_value(), port == 0);
        if (problem)
            QCOMPARE(*problem, QStringLiteral("Tunnel remote port: Enter a port between 1 and 65535"));
    }

    void write_replacesTheFile_andNeverFollowsALink_data()
    {
        QTest::addColumn<QString>("existing"); // what is at .tarnix before
        QTest::newRow("no file") << "none";
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a file outside") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }

    void write_replacesTheFile_andNeverFollowsALink()
    {
        QFETCH(QString, existing);
        const QString withoutLinks = SystemTraits::withoutSymbolicLinks();
        // Only the two rows that make a link depend on the system's support for them; the others
        // run everywhere.
        if ((existing == u"link" || existing == u"dangling") && !withoutLinks.isEmpty())
            QSKIP(qPrintable(withoutLinks));
        QTemporaryDir root;
        QDir(root.path()).mkdir("project");
        // Lies beside the project folder, not in it, so that a write through the link would change
        // something outside the project.
        const QString outside = root.filePath("outside.txt");
        const QString path = root.filePath("project/.tarnix");
        write(outside, "keep me\n");
        if (existing == u"file") {
            write(path, "flavor=old\n");
            // Narrower than what a new file usually gets, so a replacement that took default
            // permissions would be noticed at the end.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (existing == u"link") {
            // QFile::link takes the target first and the link's own path second.
            QVERIFY(QFile::link(outside, path));
        } else if (existing == u"dangling") {
            QVERIFY(QFile::link(root.filePath("missing.txt"), path));
        }

        StartFormValues values;
        values.flavor = "new";
        QCOMPARE(TarnixFile::write(path, values), std::nullopt);

        // The link itself must have been replaced by a regular file, since contentOf alone would
        // follow a link and could not tell the difference.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contentOf(path),
                 QByteArray("build-type=configuration\nmode=release\nflavor=new\ntunnel-host=localhost\n"));
        QCOMPARE(contentOf(outside), QByteArray("keep me\n"));
        // Writing through the dangling link would have created its target, so the target must
        // still be absent.
        QVERIFY(!QFileInfo::exists(root.filePath("missing.txt")));
        // QDir::Hidden is needed because names that begin with a dot, such as .tarnix, are hidden
        // on Unix and would be left out of the list.
        QCOMPARE(QDir(root.filePath("project")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{".tarnix"}); // no temporary file left
        if (existing == u"file" && SystemTraits::withoutUnixModes().isEmpty()) { // keeps its permissions
            const auto permissions = QFileInfo(path).permissions();
            QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
            QVERIFY(!permissions.testFlag(QFileDevice::ReadGroup) && !permissions.testFlag(QFileDevice::ReadOther));
        }
    }

    void write_keepsTheLineEndsTheFileHad_data()
    {
        QTest::addColumn<QByteArray>("existing"); // null: no file
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("no file") << QByteArray() << QByteArray("\n");
        QTest::newRow("LF") << QByteArray("flavor=old\nmode=debug\n") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("flavor=old\r\nmode=debug\r\n") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("flavor=old\rmode=debug\r") << QByteArray("\r");
        // The first line end found sets the style for the whole file: the later CR LF is not kept,
        // and every line is written with LF.
        QTest::newRow("the first line decides") << QByteArray("flavor=old\nmode=debug\r\n") << QByteArray("\n");
        // There is no line end to copy here, so the result is the same as for a new file.
        QTest::newRow("one line without an end") << QByteArray("flavor=old") << QByteArray("\n");
    }

    void write_keepsTheLineEndsTheFileHad()
    {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, lineEnd);
        QTemporaryDir folder;
        const QString path = folder.filePath(".tarnix");
        // isNull, not isEmpty: a null array means that no file is made, while an empty one would
        // stand for an existing empty file.
        if (!existing.isNull())
            write(path, existing);
        StartFormValues values;
        values.flavor = "new";
        QCOMPARE(TarnixFile::write(path, values), std::nullopt);
        // The expected text is written with LF and then converted as a whole, so the last line
        // must end in the file's own style too.
        QCOMPARE(contentOf(path),
                 QByteArray("build-type=configuration\nmode=release\nflavor=new\ntunnel-host=localhost\n")
                     .replace("\n", lineEnd));
    }

    // The ports are checked before the file is touched. 70000 is above 65535, so write returns the
    // problem, named after its field, and the earlier content survives.
    void write_withABadPort_writesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(".tarnix");
        write(path, "flavor=old\n");
        StartFormValues values;
        values.tunnelPort = "70000";
        QCOMPARE(TarnixFile::write(path, values),
                 std::optional<QString>("Tunnel port: Enter a port between 1 and 65535"));
        QCOMPARE(contentOf(path), QByteArray("flavor=old\n"));
    }

    // `reason` is how the message must end; what comes before it is left open. /dev/zero never
    // reaches an end, so reading has to be refused by the kind of file and not after loading it.
    void read_unreadableFile_isAFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "is not a regular file";
        QTest::newRow("not UTF-8") << "latin1"
                                   << "is not UTF-8 text";
        QTest::newRow("far too large") << "large"
                                       << "is larger than 1048576 bytes";
        QTest::newRow("a link to a device") << "device"
                                            << "is not a regular file";
    }

    void read_unreadableFile_isAFailure()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString withoutLinks = SystemTraits::withoutSymbolicLinks();
        if (kind == u"device" && !withoutLinks.isEmpty())
            QSKIP(qPrintable(withoutLinks));
        QTemporaryDir folder;
        const QString path = folder.filePath(".tarnix");
        if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(".tarnix"));
        } else if (kind == u"latin1") {
            // In UTF-8 the byte 0xE9 opens a sequence of three bytes. A line feed follows instead,
            // so the text cannot be decoded.
            write(path, "flavor=caf\xe9\n");
        } else if (kind == u"large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // resize gives the file 2097152 bytes, twice the limit, without writing them. They
            // read as zeros, which are valid UTF-8, so the size is the reason left for refusing
            // it.
            QVERIFY(file.resize(2 * 1024 * 1024));
        } else {
            QVERIFY(QFile::link("/dev/zero", path));
        }
        StartFormValues values;
        const auto error = TarnixFile::read(path, values);
        QVERIFY(error);
        QVERIFY2(error->endsWith(reason), qPrintable(*error));
        // A failed read must leave the form as it was, without a flavor taken from a text that was
        // only partly decoded.
        QVERIFY(values.flavor.isEmpty());
    }

    // `logged` and `error` are separate outcomes. A version of the wrong shape is logged and apply
    // still succeeds; a text that is not YAML, or whose root is no map, is returned as a failure.
    void pubspecVersion_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("error");
        // The form held 9.9.9 and 99 before.
        QTest::newRow("version and build number") << QByteArray("name: app\nversion: 1.2.3+45\n") << "1.2.3"
                                                  << "45"
                                                  << ""
                                                  << "";
        // Without a plus sign nothing is taken, not even 1.2.3, which would be a valid app version
        // on its own.
        QTest::newRow("without a plus sign")
            << QByteArray("version: 1.2.3\n") << "9.9.9"
            << "99"
            << R"(Error: version "1.2.3" in pubspec.yaml should be of the shape 1.0.0+1)"
            << "";
        // The two halves are judged separately: 1.2.3-beta is refused without a message, so 9.9.9
        // stays, while 4 is still taken as the build number.
        QTest::newRow("pre-release version") << QByteArray("version: 1.2.3-beta+4\n") << "9.9.9"
                                             << "4"
                                             << ""
                                             << "";
        // The quotes belong to YAML and are gone before the version is split. As in .tarnix, the
        // hexadecimal number is kept as written.
        QTest::newRow("hexadecimal build number") << QByteArray("version: \"2.0.0+0x1A\"\n") << "2.0.0"
                                                  << "0x1A"
                                                  << ""
                                                  << "";
        QTest::newRow("two plus signs")
            << QByteArray("version: 1.2.3+4+5\n") << "9.9.9"
            << "99"
            << R"(Error: version "1.2.3+4+5" in pubspec.yaml should be of the shape 1.0.0+1)"
            << "";
        QTest::newRow("no version") << QByteArray("name: app\n") << "9.9.9"
                                    << "99"
                                    << "Error: No version found in pubspec.yaml"
                                    << "";
        // A key without a value is null in YAML and is treated like a missing one.
        QTest::newRow("empty version") << QByteArray("version:\n") << "9.9.9"
                                       << "99"
                                       << "Error: No version found in pubspec.yaml"
                                       << "";
        // Unquoted, 1.0 is a number to YAML and not a text, so it is passed over without a
        // message. The next row quotes it, and then its shape is judged.
        QTest::newRow("version read as a number") << QByteArray("version: 1.0\n") << "9.9.9"
                                                  << "99"
                                                  << ""
                                                  << "";
        QTest::newRow("quoted number is a text")
            << QByteArray("version: '1.0'\n") << "9.9.9"
            << "99"
            << R"(Error: version "1.0" in pubspec.yaml should be of the shape 1.0.0+1)"
            << "";
        QTest::newRow("version is a list") << QByteArray("version: [1, 2]\n") << "9.9.9"
                                           << "99"
                                           << ""
                                           << "";
        // The bracket is never closed, so the parser gives up. Only the start of its message is
        // fixed here; the position that follows is left open.
        QTest::newRow("not YAML") << QByteArray("version: [1.2.3+4\n") << "9.9.9"
                                  << "99"
                                  << ""
                                  << "yaml-cpp: error at line";
        QTest::newRow("root is a list") << QByteArray("- version: 1.2.3+4\n") << "9.9.9"
                                        << "99"
                                        << ""
                                        << "its root is not a map";
        // An empty text parses without an error but has a null root, which is no map either.
        QTest::newRow("empty file") << QByteArray("") << "9.9.9"
                                    << "99"
                                    << ""
                                    << "its root is not a map";
    }

    void pubspecVersion()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QString, appVersion);
        QFETCH(QString, buildNumber);
        QFETCH(QString, logged);
        QFETCH(QString, error);
        StartFormValues values;
        values.appVersion = "9.9.9";
        values.buildNumber = "99";
        DevLogCapture log;
        const auto failure = PubspecFile::apply(yaml, values);

        QCOMPARE(values.appVersion, appVersion);
        QCOMPARE(values.buildNumber, buildNumber);
        // A row without a message expects an empty list, so an unexpected line in the log fails
        // it.
        QCOMPARE(log.lines(), logged.isEmpty() ? QStringList() : QStringList{logged});
        QCOMPARE(failure.has_value(), !error.isEmpty());
        if (failure)
            QVERIFY2(failure->startsWith(error), qPrintable(*failure));
    }

    // A folder without pubspec.yaml is no failure. The second read, with the file now in the same
    // folder, shows that the first one looked in the right place: otherwise it would pass for a
    // wrong path as well.
    void pubspecFile_absent_changesNothing()
    {
        QTemporaryDir folder;
        StartFormValues values;
        QCOMPARE(PubspecFile::read(folder.path(), values), std::nullopt);
        write(folder.filePath("pubspec.yaml"), "version: 3.0.0+7\n");
        QCOMPARE(PubspecFile::read(folder.path(), values), std::nullopt);
        QCOMPARE(values.buildNumber, QStringLiteral("7"));
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_project_file.moc"
