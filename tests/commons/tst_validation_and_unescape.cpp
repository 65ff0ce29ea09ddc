#include "commons/utils/unescape.h"
#include "commons/validation.h"
#include "fake_platform.h"

#include <QTest>

using Message = std::optional<QString>;
Q_DECLARE_METATYPE(Message)
Q_DECLARE_METATYPE(InputKind)

class TestValidationAndUnescape : public QObject {
    Q_OBJECT

private:
    FakePlatform m_platform;

private slots:
    void validateInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRequired");
        QTest::addColumn<QString>("requiredMessage");
        QTest::addColumn<InputKind>("kind");
        QTest::addColumn<Message>("expected");
        const Message valid;
        QTest::newRow("required empty") << "" << true << "Enter a name" << InputKind::text << Message("Enter a name");
        QTest::newRow("required without message") << "" << true << "" << InputKind::text << valid;
        QTest::newRow("required filled") << "x" << true << "Enter a name" << InputKind::text << valid;
        QTest::newRow("optional email empty")
            << "" << false << "" << InputKind::email << Message("The email format is invalid");
        QTest::newRow("required email empty")
            << "" << true << "Enter an email address" << InputKind::email << Message("Enter an email address");
        QTest::newRow("email without at-sign")
            << "ada.example.com" << true << "m" << InputKind::email << Message("The email format is invalid");
        QTest::newRow("email") << "ada@example.com" << true << "m" << InputKind::email << valid;
        QTest::newRow("email with blanks around") << " Ada@Example.com " << true << "m" << InputKind::email << valid;
        QTest::newRow("unsigned 12a") << "12a" << false << "" << InputKind::unsignedInteger
                                      << Message("\"12a\" is not a valid integer");
        QTest::newRow("unsigned 42") << "42" << false << "" << InputKind::unsignedInteger << valid;
        QTest::newRow("unsigned empty") << "" << false << "" << InputKind::unsignedInteger << valid;
        QTest::newRow("signed -3") << "-3" << false << "" << InputKind::signedInteger
                                   << Message("\"-3\" is not a valid signed integer");
        QTest::newRow("signed x") << "x" << false << "" << InputKind::signedInteger
                                  << Message("\"x\" is not a valid signed integer");
        QTest::newRow("signed 0") << "0" << false << "" << InputKind::signedInteger << valid;
        // Integer fields read their text by the same rule as the request that sends it.
        QTest::newRow("unsigned 0x1A") << "0x1A" << false << "" << InputKind::unsignedInteger << valid;
        QTest::newRow("unsigned -0x1A") << "-0x1A" << false << "" << InputKind::unsignedInteger << valid;
        QTest::newRow("unsigned 1e3") << "1e3" << false << "" << InputKind::unsignedInteger
                                      << Message("\"1e3\" is not a valid integer");
        QTest::newRow("signed 0X1a") << "0X1a" << false << "" << InputKind::signedInteger << valid;
        QTest::newRow("signed with blanks around") << " 26 " << false << "" << InputKind::signedInteger << valid;
        QTest::newRow("signed -0x1A") << "-0x1A" << false << "" << InputKind::signedInteger
                                      << Message("\"-0x1A\" is not a valid signed integer");
        QTest::newRow("signed beyond 64 bits") << "9223372036854775808" << false << "" << InputKind::signedInteger
                                               << Message("\"9223372036854775808\" is not a valid signed integer");
    }

    void validateInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, isRequired);
        QFETCH(QString, requiredMessage);
        QFETCH(InputKind, kind);
        QFETCH(Message, expected);
        QCOMPARE(::validateInput(text, {isRequired, requiredMessage, kind, {}}), expected);
    }

    void customValidator_replacesEveryBuiltInCheck()
    {
        int calls = 0;
        const ValidationRules rules{true, "Enter it", InputKind::email, [&calls](const QString &) {
                                        ++calls;
                                        return Message();
                                    }};
        QCOMPARE(::validateInput("", rules), Message());
        QCOMPARE(calls, 1);
    }

    void unescape_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab") << QByteArray(R"(a\tb)")
                             << "a\tb";
        QTest::newRow("line feed") << QByteArray(R"(one\ntwo)")
                                   << "one\ntwo";
        QTest::newRow("backslash") << QByteArray(R"(a\\b)")
                                   << "a\\b";
        QTest::newRow("hex") << QByteArray(R"(\x41)")
                             << "A";
        QTest::newRow("four digits") << QByteArray(R"(\u0041)")
                                     << "A";
        QTest::newRow("braced emoji") << QByteArray(R"(\u{1F600})") << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("surrogate pair") << QByteArray(R"(\uD83D\uDE00)") << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("braced surrogate pair") << QByteArray(R"(\u{D83D}\u{DE00})") << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("lone high surrogate") << QByteArray(R"(\uD83Dx)") << QStringLiteral("\uFFFDx");
        QTest::newRow("high surrogate twice") << QByteArray(R"(\uD83D\uD83D\uDE00)")
                                              << QStringLiteral("\uFFFD") + QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("lone low surrogate") << QByteArray(R"(a\uDE00)") << QStringLiteral("a\uFFFD");
        QTest::newRow("high surrogate at the end") << QByteArray(R"(\uD83D)") << QStringLiteral("\uFFFD");
        QTest::newRow("latin-1 escape") << QByteArray(R"(\xE9)") << QStringLiteral("\u00E9");
        QTest::newRow("UTF-8 text kept") << QByteArray("\xC3\xA9t\xC3\xA9\\n") << QStringLiteral("\u00E9t\u00E9\n");
        QTest::newRow("invalid four") << QByteArray(R"(\uZZZZ)")
                                      << "ZZZZ";
        QTest::newRow("invalid braced") << QByteArray(R"(\u{zz})")
                                        << "";
        QTest::newRow("sign in braces") << QByteArray(R"(\u{-1}x)")
                                        << "{-1}x";
        QTest::newRow("unknown escape") << QByteArray(R"(\q)")
                                        << "q";
        QTest::newRow("trailing backslash") << QByteArray(R"(ab\)")
                                            << "ab";
        QTest::newRow("short u at end") << QByteArray(R"(a\u12)")
                                        << "a";
        QTest::newRow("short x at end") << QByteArray(R"(a\x4)")
                                        << "a";
        QTest::newRow("malformed hex before a two-byte character") << QByteArray("\\x1\xC3\xA9!")
                                                                    << QStringLiteral("\u00E9!");
        QTest::newRow("malformed hex on a four-byte character") << QByteArray("\\x\xF0\x9F\x98\x80")
                                                                 << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("NUL among four digits") << QByteArray("\\uD8\0\xD8\xA9!", 8)
                                               << QStringLiteral("D8") + QChar(u'\0') + QStringLiteral("\u0629!");
        QTest::newRow("braced at very end") << QByteArray(R"(\u{9})")
                                            << "";
        QTest::newRow("braced then text") << QByteArray(R"(\u{9}text)")
                                          << "\ttext";
        QTest::newRow("unbraced group scans on") << QByteArray(R"(\u{zz}}{)")
                                                 << "}{";
        QTest::newRow("backslash among digits") << QByteArray(R"(\u12\n4)")
                                                << "12\n4";
        QTest::newRow("no escapes") << QByteArray("plain")
                                    << "plain";
    }

    void unescape()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        QByteArray out("kept ");
        appendUnescaped(input, out);
        QCOMPARE(QString::fromUtf8(out), QStringLiteral("kept ") + expected);
    }
};

QTEST_GUILESS_MAIN(TestValidationAndUnescape)
#include "tst_validation_and_unescape.moc"
