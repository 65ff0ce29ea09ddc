// The build records as the service sends them, the label tables, the start
// form's field errors and the state enumerations.

#include "commons/locator.h"
#include "app/setup_locator.h"
#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "builds/build_errors.h"
#include "builds/build_states.h"
#include "builds/label_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Text that is not valid JSON, or whose top level is not an object, comes out as an empty object,
// not as an error. A slip in a row's body would therefore be tested as a record without members.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

const QByteArray connection = R"({"key":"b1","name":"Config","host_ip":"10.0.0.5","remote_desktop_status":"Ready",
    "rustdesk_id":"123456789","rustdesk_password":"pw","remote_desktop_port":5900,"ssh_port":22,
    "password":"secret","stop_time":"2024-03-05T16:07:00Z"})";

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once beforehand, and
// the slots ending in _data. Those fill the table for the test of the same name, which then runs
// once per row and reads its values with QFETCH.
class TestBuildRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setupLocator(); }

    void build_members_data()
    {
        // For rows with usable false the buildType column is a filler: the test compares it only
        // when a record came out.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("buildType");
        // Nulls do not make the record unusable. The build type is kept as text even then, so its
        // null is expected as the word "null" and not as an absent value.
        QTest::newRow("nulls count as absent")
            << QByteArray(R"({"key":"b1","name":null,"build_number":null,"finish_time":null,"build_type":null})")
            << true << "null";
        QTest::newRow("build type as a number") << QByteArray(R"({"build_type":3})") << true << "3";
        QTest::newRow("build type as a boolean") << QByteArray(R"({"build_type":true})") << true << "true";
        // An object is turned into compact JSON text in lower case, keys as well as values:
        // {"Kind":"X"} becomes {"kind":"x"}.
        QTest::newRow("build type as an object")
            << QByteArray(R"({"build_type":{"Kind":"X"}})") << true << R"({"kind":"x"})";
        // From here on a single member of the wrong type makes the whole record unusable. Nothing
        // is converted: the text "12" is not taken for the number 12, and 1.5 is not rounded to a
        // build number.
        QTest::newRow("text where a number belongs") << QByteArray(R"({"build_number":"12"})") << false << "";
        QTest::newRow("fraction as build number") << QByteArray(R"({"build_number":1.5})") << false << "";
        QTest::newRow("number where a text belongs") << QByteArray(R"({"name":5})") << false << "";
        QTest::newRow("array as status code") << QByteArray(R"({"status_code":["config"]})") << false << "";
        QTest::newRow("member not kept, wrong type") << QByteArray(R"({"appKey":false})") << false << "";
        QTest::newRow("finish time not a date") << QByteArray(R"({"finish_time":"yesterday"})") << false << "";
    }

    void build_members()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, usable);
        QFETCH(QString, buildType);
        const auto build = Build::fromJson(json(body));
        // This check has to come first because a failing QCOMPARE leaves the function. Past it,
        // usable also tells whether build holds a value, so the access below does not reach into
        // an empty optional.
        QCOMPARE(build.has_value(), usable);
        if (usable)
            QCOMPARE(build->buildType, buildType);
    }

    void build_nullMembers_areAbsent()
    {
        const auto build = Build::fromJson(json(R"({"key":"b1","name":null,"creator":null,"finish_time":null})"));
        QCOMPARE(build->key, std::optional<QString>("b1"));
        QVERIFY(!build->name && !build->creator && !build->finishTime);
        // The formatted time passes the absence on: no finish time gives no text at all, instead
        // of an empty text or an invalid date.
        QVERIFY(!build->finishTimeFormatted());
    }

    void build_statusColor_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<PrimaryShade>("shade");
        QTest::newRow("succeeded") << QJsonObject{{"status_code", "succeeded"}} << PrimaryShade::green;
        QTest::newRow("failed") << QJsonObject{{"status_code", "failed"}} << PrimaryShade::red;
        QTest::newRow("stopped") << QJsonObject{{"status_code", "stopped"}} << PrimaryShade::orange;
        QTest::newRow("in progress") << QJsonObject{{"status_code", "in_progress"}} << PrimaryShade::blue;
        QTest::newRow("waiting") << QJsonObject{{"status_code", "waiting_instance"}} << PrimaryShade::pink;
        QTest::newRow("config") << QJsonObject{{"status_code", "config"}} << PrimaryShade::purple;
        // A code outside the known ones falls back to purple, the shade of "config". Codes are
        // matched with their case, so "Succeeded" ends up here and not at green, and so does a
        // record without a status code.
        QTest::newRow("unknown") << QJsonObject{{"status_code", "queued"}} << PrimaryShade::purple;
        QTest::newRow("other case") << QJsonObject{{"status_code", "Succeeded"}} << PrimaryShade::purple;
        QTest::newRow("none") << QJsonObject() << PrimaryShade::purple;
    }

    void build_statusColor()
    {
        QFETCH(QJsonObject, body);
        QFETCH(PrimaryShade, shade);
        QCOMPARE(Build::fromJson(body)->statusColor(), shade);
    }

    void build_finishTime_keepsTheGivenZone_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        // The clock time is shown as written, and the seconds are cut off, not rounded:
        // 14:07:59+02:00 gives 14:07. Converted to UTC it would read 12:07.
        QTest::newRow("offset") << "2024-03-05T14:07:59+02:00"
                                << "05/03/2024 14:07";
        QTest::newRow("microseconds, UTC") << "2024-12-31T23:59:00.123456Z"
                                           << "31/12/2024 23:59";
    }

    void build_finishTime_keepsTheGivenZone()
    {
        QFETCH(QString, time);
        QFETCH(QString, shown);
        // Los Angeles differs from the zones of both rows, so a conversion to local time would
        // show: the first row would read 04:07 and the second 15:59. The variable stays set for
        // the tests that run after this one.
        qputenv("TZ", "America/Los_Angeles");
        QCOMPARE(Build::fromJson({{"finish_time", time}})->finishTimeFormatted(), std::optional(shown));
    }

    void labelMaps_keepTheFormsOrder()
    {
        // Values and labels are gathered in the order of entries() and compared as lists, so a
        // changed order fails just as a changed text does.
        QStringList values;
        QStringList labels;
        for (const auto &entry : buildTypeMap().entries()) {
            values.append(entry.value);
            labels.append(entry.label);
        }
        QCOMPARE(values,
                 QStringList({"configuration", "development", "ad-hoc", "distribution", "validation", "publication"}));
        QCOMPARE(labels,
                 QStringList({"Configuration", "Development", "Ad-hoc", "Distribution", "Validation", "Publication"}));
        QCOMPARE(modeMap().label("profile"), std::optional<QString>("Profile"));
        QCOMPARE(modeMap().valueOf("Debug"), std::optional<QString>("debug"));
        // The two lookups go by different sides and heed case: containsValue does not accept the
        // label "Publication", and valueOf, which takes labels, finds nothing for the value
        // "publication".
        QVERIFY(!buildTypeMap().containsValue("Publication"));
        QVERIFY(!buildTypeMap().valueOf("publication"));
    }

    void buildErrors_readTheServicesKeys()
    {
        // The provisioning profile error comes under a key written like a label, with a capital
        // and a space, while the other keys are lower-case names. One spelling rule for all of
        // them would lose it.
        const BuildErrors errors = BuildErrors::fromJson({{"Provisioning profile", "No profile matches."},
                                                          {"build_type", "Select a build type"},
                                                          {"min_sdk", "Enter a version like 12.0."},
                                                          {"non_field_errors", "Refused."},
                                                          {"detail", "Bad Request"},
                                                          {"source", "Not a zip file."}});
        QCOMPARE(errors.provisioningProfile, std::optional<QString>("No profile matches."));
        QCOMPARE(errors.buildType, std::optional<QString>("Select a build type"));
        QCOMPARE(errors.minSdk, std::optional<QString>("Enter a version like 12.0."));
        QCOMPARE(errors.nonFieldErrors, std::optional<QString>("Refused."));
        QCOMPARE(errors.detail, std::optional<QString>("Bad Request"));
        // Fields whose keys are not in the body stay without a value, which is different from
        // holding an empty message.
        QVERIFY(!errors.application && !errors.tunnelHost && !errors.flutterVersion);
    }

    void states_textFormsAndLabels()
    {
        // The text is the type's name, a dot and the enumerator's name, so renaming either one
        // changes what is expected here.
        QCOMPARE(enumText(PatchStatus::errorApply), QStringLiteral("PatchStatus.errorApply"));
        QCOMPARE(enumText(CodeDownloadStatus::downloaded), QStringLiteral("CodeDownloadStatus.downloaded"));
        QCOMPARE(enumText(FlutterVersionSource::regularFlutter), QStringLiteral("FlutterVersionSource.regularFlutter"));
        QCOMPARE(flutterVersionSourceLabel(FlutterVersionSource::tarnixFile),
                 QStringLiteral("Version picked from the .tarnix file"));
        QCOMPARE(flutterVersionSourceLabel(FlutterVersionSource::fvm),
                 QStringLiteral("FVM Flutter version installed on your machine"));
        QCOMPARE(flutterVersionSourceLabel(FlutterVersionSource::regularFlutter),
                 QStringLiteral("Flutter version installed on your machine"));
        QCOMPARE(flutterVersionSourceLabel(FlutterVersionSource::lastAvailableVersion),
                 QStringLiteral("Latest Flutter version available"));
    }

    void connectModel_needsEveryMember_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("hostKeys");
        const QStringList none;
        // An empty member name leaves the body as it is. QJsonValue() is a null, not an undefined
        // value, so this row does not take the branch that removes a member.
        QTest::newRow("complete, without host keys as older answers") << "" << QJsonValue() << true << none;
        // JSON has no undefined value, so it can serve as the sign that the test should remove the
        // member instead of replacing it.
        QTest::newRow("without password") << "password" << QJsonValue(QJsonValue::Undefined) << false << none;
        QTest::newRow("port as text") << "ssh_port" << QJsonValue("22") << false << none;
        QTest::newRow("stop time not a date") << "stop_time" << QJsonValue("soon") << false << none;
        QTest::newRow("null status") << "remote_desktop_status" << QJsonValue(QJsonValue::Null) << false << none;
        const QStringList keys{"SHA256:aGVsbG8gd29ybGQgaGVsbG8gd29ybGQgaGVsbG8gd29y", "SHA256:b3RoZXIga2V5"};
        QTest::newRow("host keys") << "host_key_fingerprints" << QJsonValue(QJsonArray::fromStringList(keys)) << true
                                   << keys;
        // Host keys may be missing: absent, null and an empty list all give an empty list. A null
        // status, in contrast, fails the record.
        QTest::newRow("host keys null") << "host_key_fingerprints" << QJsonValue(QJsonValue::Null) << true << none;
        QTest::newRow("host keys empty") << "host_key_fingerprints" << QJsonValue(QJsonArray()) << true << none;
        QTest::newRow("host key as one text") << "host_key_fingerprints" << QJsonValue(keys.first()) << false << none;
        // One element that is not a text fails the whole record; the good first key is not kept by
        // itself.
        QTest::newRow("host keys holding a number")
            << "host_key_fingerprints" << QJsonValue(QJsonArray{keys.first(), 7}) << false << none;
    }

    void connectModel_needsEveryMember()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(bool, usable);
        QFETCH(QStringList, hostKeys);
        QJsonObject body = json(connection);
        if (value.isUndefined())
            body.remove(member);
        else if (!member.isEmpty())
            body.insert(member, value);
        const auto model = BuildConnectModel::fromJson(body);
        QCOMPARE(model.has_value(), usable);
        if (usable) {
            QCOMPARE(model->hostIp, QStringLiteral("10.0.0.5"));
            QCOMPARE(model->sshPort, 22);
            QCOMPARE(model->remoteDesktopPort, 5900);
            // QDateTime compares moments, so this holds whatever the local zone is, including the
            // one set by the finish time test.
            QCOMPARE(model->stopTime, QDateTime(QDate(2024, 3, 5), QTime(16, 7), Qt::UTC));
            QCOMPARE(model->hostKeyFingerprints, hostKeys);
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without a display. The moc file
// is included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestBuildRecords)
#include "tst_build_records.moc"
