// What the start form decides on its own before a build starts: the start checks,
// the messages of the fields on screen, the tunnel it asks for, and the progress
// line's speed and time left.

#include "builds/start/start_checks.h"
#include "builds/start/start_progress.h"
#include "builds/start/start_request.h"
#include "builds/start/transfer_rate.h"
#include "fake_platform.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The key and the name differ, so a test can tell which of them ends up in the request.
Application demoApplication()
{
    Application application;
    application.key = QStringLiteral("abc123");
    application.name = QStringLiteral("Demo");
    return application;
}

// A form that passes every start check: a folder, a configuration build, an offered version.
StartFormValues validValues()
{
    // The build type and the mode are left at their defaults. The tests below count on these being
    // a configuration build, which needs no application, and release mode.
    StartFormValues values;
    values.folder = QStringLiteral("/projects/app");
    values.setFlutterVersions(QStringList{"3.24.5", "3.22.3"});
    values.setApplications(QList<Application>{demoApplication()});
    values.selectFlutterVersion(QStringLiteral("3.24.5"));
    values.target = QStringLiteral("lib/main.dart");
    return values;
}

using Change = std::function<void(StartFormValues &)>;

// Turns the errors into the names of the fields that have a message, in the order of the array
// below. Rows that expect several fields must list them in that order: "application" before
// "build_type". Absent errors give an empty list.
QStringList failedFields(const std::optional<BuildErrors> &errors)
{
    if (!errors)
        return {};
    QStringList fields;
    const std::pair<const char *, std::optional<QString>> all[]{
        {"folder", errors->folder},
        {"application", errors->application},
        {"build_type", errors->buildType},
        {"flutter_version", errors->flutterVersion},
        {"mode", errors->mode},
        {"tunnelHost", errors->tunnelHost},
    };
    for (const auto &[name, message] : all) {
        if (message)
            fields.append(QString::fromLatin1(name));
    }
    return fields;
}

} // namespace

using Samples = QList<std::pair<int, qint64>>;

// The data columns below carry these types through Qt's meta-type system. Samples needs its alias
// because the comma inside its type would split the macro's argument.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Samples)
Q_DECLARE_METATYPE(StartProgress)

class TestStartFormChecks : public QObject {
    Q_OBJECT

private:
    // Created once for the whole class by initTestCase(), not before each row, so anything it
    // records would carry over from test to test. The tests here don't read it.
    std::unique_ptr<FakePlatform> m_platform;

private slots:
    void initTestCase() { m_platform = std::make_unique<FakePlatform>(); }

    void startChecks_failOnlyForWhatIsMissing_data()
    {
        // Each row is one change made to the form of validValues(), which passes as it stands, so
        // the fields that fail come from that change alone.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("failed");
        QTest::newRow("valid configuration") << Change([](StartFormValues &) {}) << QStringList();
        QTest::newRow("no folder") << Change([](StartFormValues &v) { v.folder.reset(); }) << QStringList{"folder"};
        // demoApplication() is offered in the list but not selected, and being offered is not
        // enough.
        QTest::newRow("ad-hoc without application")
            << Change([](StartFormValues &v) { v.selectBuildType("ad-hoc"); }) << QStringList{"application"};
        QTest::newRow("ad-hoc with application") << Change([](StartFormValues &v) {
            v.selectBuildType("ad-hoc");
            v.selectApplication(demoApplication());
        }) << QStringList();
        // Two fields fail for one wrong text: the build type itself, and the application, which is
        // asked for because the type no longer counts as a configuration build.
        QTest::newRow("build type text matching no label")
            << Change([](StartFormValues &v) { v.setBuildTypeText("Nightly"); })
            << QStringList{"application", "build_type"};
        QTest::newRow("no Flutter version") << Change([](StartFormValues &v) { v.selectFlutterVersion(std::nullopt); })
                                            << QStringList{"flutter_version"};
        // The form offers 3.24.5 and 3.22.3 only, so a selected version still fails when it is not
        // among them.
        QTest::newRow("local version the service does not offer")
            << Change([](StartFormValues &v) { v.selectFlutterVersion(QStringLiteral("3.0.0")); })
            << QStringList{"flutter_version"};
        // An empty list and an absent one are told apart. With an empty list the selected 3.24.5
        // fails, as nothing is offered; with no list at all, in the next row, the same selection
        // passes.
        QTest::newRow("version list failed to load")
            << Change([](StartFormValues &v) { v.setFlutterVersions(QStringList()); })
            << QStringList{"flutter_version"};
        QTest::newRow("version list absent")
            << Change([](StartFormValues &v) { v.setFlutterVersions(std::nullopt); }) << QStringList();
        QTest::newRow("mode text matching no label")
            << Change([](StartFormValues &v) { v.setModeText("Fast"); }) << QStringList{"mode"};
        // The host is required only together with a tunnel port; the row after this one clears the
        // host without setting a port and passes.
        QTest::newRow("tunnel port without host") << Change([](StartFormValues &v) {
            v.tunnelPort = "8080";
            v.tunnelHost.clear();
        }) << QStringList{"tunnelHost"};
        QTest::newRow("no tunnel port, no host")
            << Change([](StartFormValues &v) { v.tunnelHost.clear(); }) << QStringList();
        // The same port without a host passes here because the build type is not configuration.
        // The application is selected so that its own check does not fail instead.
        QTest::newRow("tunnel host unchecked outside configuration") << Change([](StartFormValues &v) {
            v.selectBuildType("development");
            v.selectApplication(demoApplication());
            v.tunnelPort = "8080";
            v.tunnelHost.clear();
        }) << QStringList();
    }

    void startChecks_failOnlyForWhatIsMissing()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, failed);
        // A fresh form for each row, so changes don't add up.
        StartFormValues values = validValues();
        change(values);
        const auto errors = failedStartChecks(values);
        QCOMPARE(failedFields(errors), failed);
        // The comparison above covers only which fields failed; the wording is checked here for
        // the two fields whose message is fixed.
        if (errors && errors->tunnelHost)
            QCOMPARE(*errors->tunnelHost, QStringLiteral("Enter a tunnel host"));
        if (errors && errors->application)
            QCOMPARE(*errors->application,
                     QStringLiteral("The build types different than 'Configuration' require an application"));
    }

    void fieldMessages_onlyForOpenPanels_exceptTunnelPorts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("advancedOpen");
        QTest::addColumn<QStringList>("messages");
        // Shared by the next two rows, so the only difference between them is whether the advanced
        // panel is open. It spoils four fields at once: iOS version, app version, build number and
        // target.
        const Change malformed = [](StartFormValues &v) {
            v.minimalIosVersion = "11";
            v.appVersion = "1.2";
            v.buildNumber = "-1";
            v.target.clear();
        };
        QTest::newRow("advanced collapsed") << malformed << false << QStringList();
        // The messages are listed in the order in which the test below collects them, not in an
        // order set by the form.
        QTest::newRow("advanced open") << malformed << true
                                       << QStringList{"Please enter valid iOS version (ex: 11.0)",
                                                      "Please enter valid app version (ex: 1.0.0)",
                                                      "\"-1\" is not a valid signed integer", "Select a target file"};
        // The target is not touched, so the valid one from validValues() stays and gives no
        // message.
        QTest::newRow("advanced open, well formed") << Change([](StartFormValues &v) {
            v.minimalIosVersion = "12.0";
            v.appVersion = "1.2.3";
            v.buildNumber = "0";
        }) << true << QStringList();
        const QString portMessage = QStringLiteral("Enter a port between 1 and 65535");
        // The port rows keep the advanced panel closed and still expect messages: a wrong port is
        // reported whatever the state of that panel.
        QTest::newRow("port 0") << Change([](StartFormValues &v) { v.tunnelPort = "0"; }) << false
                                << QStringList{portMessage};
        // 65536 is the first number above the allowed range. It has to be compared at full width,
        // since cutting it to 16 bits would turn it into 0.
        QTest::newRow("port 65536 is not narrowed")
            << Change([](StartFormValues &v) { v.tunnelPort = "65536"; }) << false << QStringList{portMessage};
        QTest::newRow("remote port not a number")
            << Change([](StartFormValues &v) { v.tunnelRemotePort = "ssh"; }) << false << QStringList{portMessage};
        // Both ends of the range are allowed, one in each port field.
        QTest::newRow("ports 1 and 65535") << Change([](StartFormValues &v) {
            v.tunnelPort = "1";
            v.tunnelRemotePort = "65535";
        }) << false << QStringList();
        // Ports may be written in hexadecimal: 0x1F90 is 8080, well within the range.
        QTest::newRow("hexadecimal port")
            << Change([](StartFormValues &v) { v.tunnelPort = "0x1F90"; }) << false << QStringList();
        // Port 0 gives no message once the build type is not configuration. No application is
        // selected, but that belongs to failedStartChecks(), which this test does not call.
        QTest::newRow("ports unchecked outside configuration") << Change([](StartFormValues &v) {
            v.selectBuildType("development");
            v.tunnelPort = "0";
        }) << false << QStringList();
    }

    void fieldMessages_onlyForOpenPanels_exceptTunnelPorts()
    {
        QFETCH(Change, change);
        QFETCH(bool, advancedOpen);
        QFETCH(QStringList, messages);
        StartFormValues values = validValues();
        change(values);
        // The first flag opens the advanced panel; the second stays false in all rows.
        const StartFieldMessages shown = validateStartFields(values, {advancedOpen, false});
        QStringList texts;
        for (const auto &message : {shown.minimalIosVersion, shown.appVersion, shown.buildNumber, shown.target,
                                    shown.tunnelPort, shown.tunnelRemotePort}) {
            if (message)
                texts.append(*message);
        }
        QCOMPARE(texts, messages);
        // any() must agree with the fields collected above, so a message cannot show up in one and
        // be missed by the other.
        QCOMPARE(shown.any(), !messages.isEmpty());
    }

    void buildNumber_checkAndRequest_readTheSameInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // What the request carries, kept apart from whether the check accepts the text: an empty
        // field is accepted and sends nothing, while -1 is refused although it can be read.
        QTest::addColumn<std::optional<qint64>>("sent");
        QTest::newRow("decimal") << "26" << true << std::optional<qint64>(26);
        // 0x1A is 1 × 16 + 10 = 26, the same number as in the decimal row.
        QTest::newRow("hexadecimal") << "0x1A" << true << std::optional<qint64>(26);
        QTest::newRow("hexadecimal, capital prefix") << "0X1a" << true << std::optional<qint64>(26);
        // Blanks around the number are ignored, unlike the blank between two digits in the "two
        // numbers" row.
        QTest::newRow("plus sign and blanks") << " +26 " << true << std::optional<qint64>(26);
        QTest::newRow("zero") << "0" << true << std::optional<qint64>(0);
        // The largest signed 64-bit value, 2^63 - 1. The "beyond 64 bits" row is one higher and
        // must give nothing instead of wrapping round to a negative number.
        QTest::newRow("largest") << "9223372036854775807" << true << std::optional<qint64>(9223372036854775807);
        QTest::newRow("empty") << "" << true << std::optional<qint64>();
        // Refused by the check, so never sent; read the same way all the same.
        QTest::newRow("negative") << "-1" << false << std::optional<qint64>(-1);
        // The sign is applied after the prefix is read, so -0x1A is -26, and it is refused for
        // being negative, as -1 is.
        QTest::newRow("negative hexadecimal") << "-0x1A" << false << std::optional<qint64>(-26);
        QTest::newRow("exponent") << "1e3" << false << std::optional<qint64>();
        QTest::newRow("fraction") << "2.5" << false << std::optional<qint64>();
        QTest::newRow("prefix alone") << "0x" << false << std::optional<qint64>();
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << false << std::optional<qint64>();
        QTest::newRow("hexadecimal beyond 64 bits") << "0x10000000000000000" << false << std::optional<qint64>();
        QTest::newRow("two numbers") << "1 2" << false << std::optional<qint64>();
    }

    void buildNumber_checkAndRequest_readTheSameInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(std::optional<qint64>, sent);
        StartFormValues values = validValues();
        values.buildNumber = text;
        // The advanced panel must be open here: with it collapsed, the build number gives no
        // message and each row would look accepted.
        const auto message = validateStartFields(values, {true, false}).buildNumber;
        QCOMPARE(!message.has_value(), accepted);
        // The message quotes the text as typed, not the number read from it.
        if (message)
            QCOMPARE(*message, QStringLiteral("\"%1\" is not a valid signed integer").arg(text));
        // startRequestOf() does not repeat the check, so a refused -1 still comes out as -1.
        // Keeping it from being sent is left to the check that runs before a start.
        QCOMPARE(startRequestOf(values).buildNumber, sent);
    }

    void tunnel_fromTheFormsPorts_data()
    {
        QTest::addColumn<QString>("buildType");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("remotePort");
        QTest::addColumn<bool>("hasTunnel");
        QTest::addColumn<std::optional<int>>("remote");
        // The port expected from listeningPort(). Rows without a tunnel put 0 here, which is never
        // compared.
        QTest::addColumn<int>("listening");
        // A remote port alone does not ask for a tunnel; the tunnel port decides.
        QTest::newRow("no port, no tunnel") << "configuration"
                                            << ""
                                            << "2222" << false << std::optional<int>() << 0;
        // With no remote port given, the tunnel listens on the same number as the form's port,
        // 8000.
        QTest::newRow("no remote port") << "configuration"
                                        << "8000"
                                        << "" << true << std::optional<int>() << 8000;
        QTest::newRow("remote port kept") << "configuration"
                                          << "8000"
                                          << "2222" << true << std::optional<int>(2222) << 2222;
        // The remote port stays 22 in the tunnel information, as it was entered. Only
        // listeningPort() steps aside, to the form's port 8000, because the machine already uses
        // 22 for SSH. The next row does the same for 5900 and VNC.
        QTest::newRow("machine's SSH port replaced") << "configuration"
                                                     << "8000"
                                                     << "22" << true << std::optional<int>(22) << 8000;
        QTest::newRow("machine's VNC port replaced") << "configuration"
                                                     << "8000"
                                                     << "5900" << true << std::optional<int>(5900) << 8000;
        // The port is filled in, yet no tunnel is asked for, because only configuration builds get
        // one.
        QTest::newRow("not a configuration build") << "development"
                                                   << "8000"
                                                   << "" << false << std::optional<int>() << 0;
    }

    void tunnel_fromTheFormsPorts()
    {
        QFETCH(QString, buildType);
        QFETCH(QString, port);
        QFETCH(QString, remotePort);
        QFETCH(bool, hasTunnel);
        QFETCH(std::optional<int>, remote);
        QFETCH(int, listening);
        StartFormValues values = validValues();
        values.selectBuildType(buildType);
        values.tunnelPort = port;
        values.tunnelRemotePort = remotePort;
        values.tunnelHost = "192.168.1.20";
        const auto tunnel = tunnelInformationOf(values);
        QCOMPARE(tunnel.has_value(), hasTunnel);
        // The rows without a tunnel end here; below, the optional is dereferenced.
        if (!tunnel)
            return;
        QCOMPARE(tunnel->port, port.toInt());
        QCOMPARE(tunnel->host, QStringLiteral("192.168.1.20"));
        // Compares the value as entered, while the next line compares the port really listened on.
        // The two differ for 22 and 5900.
        QCOMPARE(tunnel->remotePort, remote);
        QCOMPARE(tunnel->listeningPort(), listening);
    }

    void startRequest_sendsPresentValuesOnly()
    {
        StartFormValues values = validValues();
        values.selectBuildType("ad-hoc");
        values.selectApplication(demoApplication());
        // Blanks and the hexadecimal prefix together, to show that the request reads the text as
        // the check does: 26.
        values.buildNumber = " 0x1A ";
        values.flavor = "prod";
        const BuildStartRequest request = startRequestOf(values);
        QCOMPARE(request.buildType, QStringLiteral("ad-hoc"));
        // The application is sent by its key, not by its name "Demo".
        QCOMPARE(request.application, std::optional<QString>("abc123"));
        QCOMPARE(request.buildNumber, std::optional<qint64>(26));
        QCOMPARE(request.flavor, std::optional<QString>("prod"));
        QCOMPARE(request.flutterVersion, std::optional<QString>("3.24.5"));
        // Neither field was filled in, so both must be absent from the request instead of being
        // sent as empty text.
        QVERIFY(!request.appVersion && !request.minimalIosVersion);
        // The mode was never set, so this is the form's default.
        QCOMPARE(request.mode, QStringLiteral("release"));
        QCOMPARE(request.target, std::optional<QString>("lib/main.dart"));
        // The archive is placed inside the project folder that validValues() sets.
        QCOMPARE(request.archivePath, QStringLiteral("/projects/app/.app.zip"));

        // Text that is not a number leaves the build number out of the request; it does not become
        // 0.
        values.buildNumber = "twelve";
        QVERIFY(!startRequestOf(values).buildNumber);
    }

    void transferRate_overTheLastWindow_data()
    {
        // Each sample is a time in milliseconds and the total number of bytes sent by then, not
        // the bytes sent since the sample before.
        QTest::addColumn<Samples>("samples");
        QTest::addColumn<std::optional<double>>("speed");
        QTest::addColumn<std::optional<qint64>>("secondsLeft"); // of 10,000,000 bytes
        // A speed needs two samples at different times. Here there is only one; in the next row no
        // time passes between the two, and dividing by it would be meaningless.
        QTest::newRow("one sample") << Samples{{0, 0}} << std::optional<double>() << std::optional<qint64>();
        QTest::newRow("same instant") << Samples{{0, 0}, {0, 500}} << std::optional<double>()
                                      << std::optional<qint64>();
        // 2,000,000 bytes in 2 seconds make 1,000,000 a second, and the 8,000,000 bytes still to
        // go take 8 seconds.
        QTest::newRow("steady 1 MB/s") << Samples{{0, 0}, {1000, 1'000'000}, {2000, 2'000'000}}
                                       << std::optional<double>(1e6) << std::optional<qint64>(8);
        // A speed of zero is a known speed, so it is reported, but no time left can be worked out
        // from it.
        QTest::newRow("stalled") << Samples{{0, 0}, {1000, 0}} << std::optional<double>(0.0) << std::optional<qint64>();
        // The fast start is older than the window: only the last three seconds count.
        QTest::newRow("slowed down")
            << Samples{{0, 0},           {1000, 5'000'000}, {2000, 5'100'000}, {3000, 5'200'000}, {4000, 5'300'000},
                       {5000, 5'400'000}}
            << std::optional<double>(1e5) << std::optional<qint64>(46);
        // The remaining 7,000,000 bytes at 3,000,000 a second take 2.33 seconds, shown as 3.
        QTest::newRow("rounded up") << Samples{{0, 0}, {1000, 3'000'000}} << std::optional<double>(3e6)
                                    << std::optional<qint64>(3);
    }

    void transferRate_overTheLastWindow()
    {
        QFETCH(Samples, samples);
        QFETCH(std::optional<double>, speed);
        QFETCH(std::optional<qint64>, secondsLeft);
        TransferRate rate;
        // The samples go in from oldest to newest, as they would during an upload.
        for (const auto &[at, bytes] : samples)
            rate.add(std::chrono::milliseconds(at), bytes);
        // Optionals are compared exactly, without the tolerance QCOMPARE gives plain doubles, so
        // the rows use speeds that come out as whole numbers.
        QCOMPARE(rate.bytesPerSecond(), speed);
        // The argument is the size of the whole upload; what has already been sent is taken from
        // the samples.
        QCOMPARE(rate.secondsLeft(10'000'000), secondsLeft);
    }

    void progressLine_saysWhatRuns_data()
    {
        QTest::addColumn<StartProgress>("progress");
        QTest::addColumn<QString>("text");
        // A progress with nothing set gives an empty line.
        QTest::newRow("idle") << StartProgress{} << "";
        // The four numbers are files packed, files in all, bytes packed and bytes in all. Sizes
        // are in decimal units: 1,500,000 bytes read as 1.5 MB.
        QTest::newRow("packing") << StartProgress{.phase = StartProgress::Phase::packing,
                                                  .packed = {12, 340, 1'500'000, 20'000'000}}
                                 << "Packing the project: 12 / 340 files, 1.5 MB / 20.0 MB";
        // Neither a speed nor a time left is set, so the line says that the speed is being
        // measured instead of showing a zero.
        QTest::newRow("uploading, speed unknown")
            << StartProgress{.phase = StartProgress::Phase::uploading, .bytesSent = 0, .bytesTotal = 2'000'000}
            << "Uploading: 0 bytes / 2.0 MB, measuring the speed";
        // The speed is shown with one decimal, 1,240,000 as 1.2 MB/s, and 160 seconds as 2 minutes
        // 40.
        QTest::newRow("uploading") << StartProgress{.phase = StartProgress::Phase::uploading,
                                                    .bytesSent = 1'000'000,
                                                    .bytesTotal = 200'000'000,
                                                    .bytesPerSecond = 1'240'000.0,
                                                    .secondsLeft = 160}
                                   << "Uploading: 1.0 MB / 200.0 MB, 1.2 MB/s, 2:40 left";
        QTest::newRow("cancelled") << StartProgress{.phase = StartProgress::Phase::cancelled}
                                   << "Cancelled: no build was started.";
    }

    void progressLine_saysWhatRuns()
    {
        QFETCH(StartProgress, progress);
        QFETCH(QString, text);
        QCOMPARE(startProgressText(progress), text);
    }
};

QTEST_GUILESS_MAIN(TestStartFormChecks)
#include "tst_start_form_checks.moc"
