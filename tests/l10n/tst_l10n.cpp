/*
 * Checks how the localisation layer normalises locale names, falls back to a catalogue and fills
 * in placeholders. Up to registry_knowsEnglishOnly() a lookup hands back the text passed in;
 * load_britishEnglish_usesTheEnglishCatalogue() then installs the English catalogue for the rest
 * of the run. Moving a case across that load changes what it sees. Cases that come in pairs share
 * a name: the _data slot builds the rows and the plain slot fetches them by column name.
 */
#include "app/locale_resolution.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/intl.h"
#include "l10n/l10n.h"
#include "l10n/messages_all.h"

#include <QTest>

// The catalogue state is process-wide, so the cases run in the order written:
// everything before `load_*` sees no catalogue at all.
class TestL10n : public QObject {
    Q_OBJECT

private slots:
    // Has to stay first, since it checks the starting locale and that no English catalogue is
    // registered yet.
    void lookupBeforeAnyLoad_givesBuiltInText()
    {
        QCOMPARE(Intl::currentLocale(), QStringLiteral("en_US"));
        QVERIFY(!Intl::hasCatalogue(QStringLiteral("en")));
        QCOMPARE(L10n().loginTitle(), QStringLiteral("Login"));
        // The English catalogue does have this key, so getting the passed text back shows that no
        // catalogue was consulted. The same call gives "Login" after the load.
        QCOMPARE(Intl::message(QStringLiteral("built-in"), QStringLiteral("loginTitle")), QStringLiteral("built-in"));
    }

    void localeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("shortForm");
        // Both results come from the raw name: "C" has the canonical form en_ISO, yet its short
        // form stays "C" and does not become "en".
        QTest::newRow("C") << "C"
                           << "en_ISO"
                           << "C";
        QTest::newRow("language only") << "en"
                                       << "en"
                                       << "en";
        QTest::newRow("dash and lower-case region") << "en-us"
                                                    << "en_US"
                                                    << "en";
        QTest::newRow("underscore") << "en_GB"
                                    << "en_GB"
                                    << "en";
        // A four-letter script part keeps its case; upper-casing what follows the separator, as
        // for "en-us", would give zh_HANS.
        QTest::newRow("script kept") << "zh_Hans"
                                     << "zh_Hans"
                                     << "zh";
        // The short form is the first two characters even where no separator follows them, so
        // "invalid" gives "in".
        QTest::newRow("no separator") << "invalid"
                                      << "invalid"
                                      << "in";
        QTest::newRow("one letter") << "x"
                                    << "x"
                                    << "x";
    }

    void localeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, canonical);
        QFETCH(QString, shortForm);
        QCOMPARE(Intl::canonicalizedLocale(name), canonical);
        QCOMPARE(Intl::shortLocale(name), shortForm);
    }

    // Candidates are tried from the most exact to the least: the name, its canonical form, its
    // short form, then the literal "fallback". The column "existing" plays the part of the
    // installed catalogues.
    void verifiedLocale_fallsBackThroughCanonicalShortAndFallback_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("itself") << "en_GB" << QStringList{"en_GB", "en"} << "en_GB";
        QTest::newRow("canonical") << "en-gb" << QStringList{"en_GB", "en"} << "en_GB";
        // en_AU is already canonical and not in the list, so the short form "en" is the first hit.
        QTest::newRow("short") << "en_AU" << QStringList{"en"} << "en";
        QTest::newRow("fallback") << "de_DE" << QStringList{"fallback"} << "fallback";
        // de_DE, de and fallback all miss here; an unrelated existing locale is not picked
        // instead.
        QTest::newRow("nothing") << "de_DE" << QStringList{"en"} << "";
    }

    void verifiedLocale_fallsBackThroughCanonicalShortAndFallback()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        const auto verified =
            Intl::verifiedLocale(name, [&](const QString &candidate) { return existing.contains(candidate); });
        // No match comes back as an empty optional, which is turned into a default QString so that
        // the expected column can stay a plain text.
        QCOMPARE(verified.value_or(QString()), expected);
    }

    void registry_knowsEnglishOnly()
    {
        QVERIFY(MessagesAll::messagesExistFor(QStringLiteral("en")));
        // messagesExistFor() matches the name exactly, while findGeneratedMessagesFor() below goes
        // through the fallback and reaches "en" from en_GB.
        QVERIFY(!MessagesAll::messagesExistFor(QStringLiteral("en_GB")));
        QVERIFY(MessagesAll::findGeneratedMessagesFor(QStringLiteral("en_GB")));
        QVERIFY(!MessagesAll::findGeneratedMessagesFor(QStringLiteral("fr")));
        QVERIFY(!MessagesAll::initializeMessages(QStringLiteral("fr_FR")));
        // A failed initialisation, like the queries before it, must leave no catalogue behind.
        QVERIFY(!Intl::hasCatalogue(QStringLiteral("en")));
    }

    void load_britishEnglish_usesTheEnglishCatalogue()
    {
        const L10n l10n = L10n::load(QLocale(QLocale::English, QLocale::UnitedKingdom));

        // The current locale keeps its region although the messages come from the catalogue
        // registered under "en".
        QCOMPARE(Intl::currentLocale(), QStringLiteral("en_GB"));
        QVERIFY(Intl::hasCatalogue(QStringLiteral("en")));
        QCOMPARE(Intl::message(QStringLiteral("built-in"), QStringLiteral("loginTitle")), QStringLiteral("Login"));
        // A key missing from a loaded catalogue still gives the passed text.
        QCOMPARE(Intl::message(QStringLiteral("built-in"), QStringLiteral("noSuchKey")), QStringLiteral("built-in"));
        QCOMPARE(l10n.genericErrorTitle(), QStringLiteral("Something went wrong"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The texts are produced here, while the rows are built, so texts() merely compares two
        // strings.
        const L10n l10n;
        QTest::newRow("version") << l10n.bottomVersion() << "v1.0.4";
        QTest::newRow("quotes kept") << l10n.buildsStartFormModeValidator()
                                     << R"(Select a mode in ["Debug", "Profile", "Release"])";
        // The trailing blank is part of the expected text.
        QTest::newRow("blanks kept") << l10n.appleNoAccountMessagePart1()
                                     << "You don't have an Apple developer account yet. ";
        QTest::newRow("manager") << l10n.teamDetailAdminTitle("ada", "ada@example.com")
                                 << "Manager ada (ada@example.com)";
        QTest::newRow("api key") << l10n.profileDeleteApiKeyModalContent("a1b2c3")
                                 << "Are you sure to delete the API key a1b2c3 ?";
        QTest::newRow("two placeholders") << l10n.appleListDeleteModalContent("Main", "k9")
                                          << "Everything related to the Developer Account Main(k9) will be "
                                             "deleted. Are you sure you want to do this ?";
        // Arguments are not scanned for placeholders: {0} becomes the text "{1}" and stays so.
        // Filling in one argument after another would give "Manager x (x)".
        QTest::newRow("placeholder-like argument") << l10n.teamDetailAdminTitle("{1}", "x") << "Manager {1} (x)";
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void fill_replacesEachPlaceholderOnce_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "{0} and {1}"
                                  << "a and b";
        QTest::newRow("reordered, repeated") << "{1}{0}{1}"
                                             << "bab";
        // With two arguments the valid indexes are 0 and 1, so {2} is left as written.
        QTest::newRow("past the arguments") << "{2} stays"
                                            << "{2} stays";
        QTest::newRow("not a number") << "{a} {} {-1} { 0}"
                                      << "{a} {} {-1} { 0}";
        QTest::newRow("unclosed") << "{0"
                                  << "{0";
        // The inner {0} is replaced and the outer braces stay as plain text; doubling a brace is
        // no escape.
        QTest::newRow("braces around one") << "{{0}}"
                                           << "{a}";
        // The number does not fit in 64 bits and must not wrap round to a valid index.
        QTest::newRow("too large a number") << "{99999999999999999999}"
                                            << "{99999999999999999999}";
        // U+0661 is the Arabic-Indic digit one. Accepting it as a digit would give "b", so an
        // index takes ASCII digits alone.
        QTest::newRow("other digits") << "{\u0661}"
                                      << "{\u0661}";
    }

    void fill_replacesEachPlaceholderOnce()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Intl::fill(pattern, {QStringLiteral("a"), QStringLiteral("b")}), expected);
    }

    void delegate_supportsEnglishOnly()
    {
        const AppLocalizationDelegate delegate;
        QVERIFY(delegate.isSupported(QStringLiteral("en")));
        QVERIFY(!delegate.isSupported(QStringLiteral("fr")));
        QVERIFY(!delegate.isSupported(QStringLiteral("iw")));
        QVERIFY(!delegate.shouldReload());
    }

    void resolveLocale_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QLocale>("expected");
        const QLocale english(QLocale::English);
        QTest::newRow("french falls back") << QLocale(QLocale::French, QLocale::France) << english;
        QTest::newRow("no locale falls back") << QLocale::c() << english;
        // A supported language passes with its region intact; it is not reduced to the plain
        // English locale.
        QTest::newRow("british kept") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                      << QLocale(QLocale::English, QLocale::UnitedKingdom);
    }

    void resolveLocale()
    {
        QFETCH(QLocale, system);
        QFETCH(QLocale, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::resolveLocale(system, AppLocalizationDelegate::supportedLocales()), expected);
    }
};

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"
