/*
 * Builds the whole look from constants and sets it on the application. `apply()` runs the steps in
 * order: it makes the embedded files reachable, registers the fonts among them, then sets the
 * default font, the palette and the style sheet. Palette and sheet overlap in some colours; both
 * take them from `Colors`, so a change there reaches both.
 */
#include "styles/theme.h"

#include "commons/dev_log.h"
#include "styles/colors.h"
#include "styles/text_styles.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QPalette>
#include <QResource>

// The assets live in a static library, whose resources are not registered on their own.
static void initAssets()
{
    // The macro declares a function in the enclosing namespace, so this has to stay at global
    // scope, outside the namespaces below.
    Q_INIT_RESOURCE(assets);
}

namespace {

void loadBundledFonts()
{
    // Without a name filter, which QDir would turn into a regular expression.
    QDirIterator fonts(QStringLiteral(":/fonts"));
    while (fonts.hasNext()) {
        const QString path = fonts.next();
        // The test is case-sensitive; files with another suffix are passed over without a warning.
        if (!path.endsWith(QStringLiteral(".ttf")))
            continue;
        const QResource font(path);
        // Stored uncompressed (see assets.qrc), the fonts are read where they lie
        // in the program: nothing is unpacked or copied at start.
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), font.size());
        // A negative id means the font was refused. The loop goes on, so the other fonts still
        // load, and `defaultFont()` names families to fall back on.
        if (QFontDatabase::addApplicationFontFromData(data) < 0)
            qCWarning(tarnixDev).noquote() << "could not load font" << font.fileName();
    }
}

QFont defaultFont()
{
    QFont font(fontFamily);
    // Where the bundled face is missing, any clean sans-serif face will do.
    font.setFamilies({fontFamily, QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    // Guides the choice when none of the three families is installed.
    font.setStyleHint(QFont::SansSerif);
    // 14 pixels, the size of table cells; a style-sheet rule that names a size overrides it.
    font.setPixelSize(TextStyles::tableCell.pixelSize);
    return font;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Colors::windowBackground);
    palette.setColor(QPalette::WindowText, Colors::onBackground);
    palette.setColor(QPalette::Base, Colors::surface);
    palette.setColor(QPalette::AlternateBase, Colors::windowBackground);
    palette.setColor(QPalette::Text, Colors::text);
    palette.setColor(QPalette::PlaceholderText, Colors::secondaryText);
    palette.setColor(QPalette::Button, Colors::accent);
    palette.setColor(QPalette::ButtonText, Colors::white);
    palette.setColor(QPalette::BrightText, Colors::white);
    palette.setColor(QPalette::Highlight, Colors::selection);
    palette.setColor(QPalette::HighlightedText, Colors::white);
    palette.setColor(QPalette::Link, Colors::accent);
    palette.setColor(QPalette::ToolTipBase, Colors::surface);
    palette.setColor(QPalette::ToolTipText, Colors::onSurface);
    // `setColor` without a group writes the disabled group too, so these three have to come after
    // the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Button, Colors::disabledPrimary());
    palette.setColor(QPalette::Disabled, QPalette::Text, Colors::secondaryText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Colors::secondaryText);
    return palette;
}

// Labels choose their look with the dynamic property "textStyle".
QString textStyleRules()
{
    // A `textStyle` value matches a rule made here only if it is listed. A new constant in
    // `TextStyles` therefore needs an entry before a label can choose it by name.
    const QList<std::pair<const char *, TextStyle>> styles{
        {"screenTitle", TextStyles::screenTitle},
        {"textLoginSubTitle", TextStyles::textLoginSubTitle},
        {"sectionTitle", TextStyles::sectionTitle},
        {"sectionSubtitle", TextStyles::sectionSubtitle},
        {"subTitleTextStyleClickable", TextStyles::subTitleTextStyleClickable},
        {"textMessageClickable", TextStyles::textMessageClickable},
        {"textEmptyListMessageClickable", TextStyles::textEmptyListMessageClickable},
        {"formLabel", TextStyles::formLabel},
        {"navigationItem", TextStyles::navigationItem},
        {"bottomStrip", TextStyles::bottomStrip},
        {"displayLarge", TextStyles::displayLarge},
        {"displayMedium", TextStyles::displayMedium},
        {"displaySmall", TextStyles::displaySmall},
        {"titleMedium", TextStyles::titleMedium},
        {"bodyLarge", TextStyles::bodyLarge},
        {"bodyMedium", TextStyles::bodyMedium},
        {"inputError", TextStyles::inputError},
    };
    QString rules;
    // Both selectors take the name from `%1`. For `formLabel` the braces hold "font-size: 15px;
    // font-weight: 300; color: rgba(236, 236, 236, 255);".
    for (const auto &[name, style] : styles)
        rules += QStringLiteral("QLabel[textStyle=\"%1\"], QPushButton[textStyle=\"%1\"] { %2 }\n")
                     .arg(QLatin1String(name), style.styleSheet());
    return rules;
}

} // namespace

namespace Theme {

QString styleSheet()
{
    using namespace TextStyles;
    using Colors::css;
    // Placeholders are filled in number order by two `arg` calls: the first has nine values for %1
    // to %9, the second six for %10 to %15. A value added in the middle shifts those after it, so
    // numbers and argument order must change together. A number may repeat, as %12 does for the
    // panel colour.
    QString sheet = QStringLiteral(R"(
QWidget { color: %1; selection-background-color: %2; selection-color: white; }
QMainWindow, QDialog { background: %3; }
QToolTip { background: %4; color: %5; border: 1px solid %6; padding: 4px; }
QPushButton { background: %7; color: white; %8 border: none; border-radius: 10px; padding: 6px 8px; }
QPushButton:disabled { background: %9; }
QPushButton:focus { outline: none; border: 1px solid white; }
QPushButton[flat="true"], QToolButton { background: transparent; padding: 0px; border: none; %10 }
QToolButton:focus { outline: none; border: 1px dotted %11; border-radius: 4px; }
QPushButton[link="true"] { background: transparent; border: none; border-radius: 0px; padding: 0px; }
QPushButton[link="true"]:focus { border-bottom: 1px solid white; }
QPushButton[outlined="true"] { background: transparent; border: 1px solid white; }
QLineEdit, QPlainTextEdit, QComboBox { background: %12; border: 1px solid %13; border-radius: 4px;
    padding: 12px; %14 }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border-color: white; }
QLineEdit[error="true"], QComboBox[error="true"] { border-color: %15; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %12; }
QScrollBar:vertical, QScrollBar:horizontal { background: transparent; width: 10px; height: 10px; }
QScrollBar::handle { background: %12; border-radius: 5px; min-height: 24px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
/* Unstyled, the Windows style fills the track either side of the handle with a dotted grey. */
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)")
                        .arg(css(Colors::text), css(Colors::selection), css(Colors::windowBackground),
                             css(Colors::surface), css(Colors::onSurface), css(Colors::panel), css(Colors::accent),
                             primaryButton.fontStyleSheet(), css(Colors::disabledPrimary()))
                        .arg(textButton.fontStyleSheet(), css(Colors::accent), css(Colors::panel),
                             css(Colors::inputBorder), inputHint.fontStyleSheet(), css(Colors::formError));
    // The added rules test a property and so outrank the plain `QWidget` and `QPushButton` rules.
    // The flat and link button rules rank equal to them, and there the later text wins.
    return sheet + textStyleRules();
}

void apply(QApplication &application)
{
    // Comes first, since the bundled fonts can't be found until the resources are registered.
    initAssets();
    loadBundledFonts();
    application.setFont(defaultFont());
    application.setPalette(darkPalette());
    application.setStyleSheet(styleSheet());
}

} // namespace Theme
