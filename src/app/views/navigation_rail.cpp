/*
 * Builds the rail from a table of sections, followed by a stretch, the link buttons and the logout
 * item. A click on an item only emits a signal; the highlight follows m_activeSection, which
 * changes through setActiveSection(). Items are marked with a property that both the style sheet
 * and the width calculation rely on.
 */
#include "app/views/navigation_rail.h"

#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "l10n/l10n.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used by the style sheet and by fitWidthToLabels(), so that the measured text has the size of the
// drawn text.
constexpr int railTextSize = 17;
constexpr int minimumRailWidth = 120;
// Keeps a label off the rail's edges.
constexpr int labelSlack = 12;

// Holds two tints of one picture: a checked button takes the On pixmap, an unchecked one the Off
// pixmap, so no code has to swap icons when the section changes.
QIcon railIcon(const QString &name)
{
    QIcon icon;
    icon.addPixmap(tintedIcon(name, Colors::white).pixmap(30), QIcon::Normal, QIcon::Off);
    icon.addPixmap(tintedIcon(name, Colors::accent).pixmap(30), QIcon::Normal, QIcon::On);
    return icon;
}

void styleRailItem(QToolButton *item, const QString &icon, const QString &label, const char *objectName)
{
    item->setObjectName(objectName);
    // The style sheet selects rail items by this property and fitWidthToLabels() finds them by it;
    // an item without it would get neither the style nor room for its label.
    item->setProperty("railItem", true);
    item->setIcon(railIcon(icon));
    item->setIconSize({30, 30});
    item->setText(label);
    item->setAccessibleName(label);
    item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    item->setCursor(Qt::PointingHandCursor);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QToolButton *linkButton(const QString &icon, const QString &tooltip, const QString &url, QWidget *parent)
{
    QToolButton *button = iconButton(icon, Colors::linkIcon, 22, tooltip, parent);
    // The address is captured by value because the lambda outlives this call.
    QObject::connect(button, &QToolButton::clicked, parent, [url] { launchUrl(QUrl(url)); });
    return button;
}

} // namespace

NavigationRail::NavigationRail(QWidget *parent)
    : QFrame(parent)
{
    using Section = AppRouter::Section;
    setObjectName("navigationRail");
    // The keyboard's place is shown by a shade of its own, not the system's dotted frame.
    setStyleSheet(QStringLiteral("#navigationRail { background: %1; }"
                                 "QToolButton[railItem=\"true\"] { color: white; font-size: %3px; font-weight: 600;"
                                 " padding: 8px 0; }"
                                 "QToolButton[railItem=\"true\"]:checked { color: %2; }"
                                 "QToolButton[railItem=\"true\"]:focus { outline: none; border: none;"
                                 " border-radius: 8px; background: %1; }")
                      .arg(Colors::css(Colors::panel), Colors::css(Colors::accent), QString::number(railTextSize)));
    const L10n &l10n = locator().get<L10n>();
    // The order matters: focusActiveItem() uses the section's enum value as an index into m_items,
    // so a new section belongs at the position of its value.
    const QList<std::tuple<Section, QString, QString, const char *>> sections{
        {Section::profile, "person", l10n.navigationProfile(), "profileRailItem"},
        {Section::builds, "build", l10n.navigationBuilds(), "buildsRailItem"},
        {Section::applications, "list", l10n.navigationApplications(), "applicationsRailItem"},
        {Section::apple, "apple", l10n.navigationApple(), "appleRailItem"},
        {Section::team, "group", l10n.navigationTeam(), "teamRailItem"},
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 24, 8, 16);
    layout->setSpacing(12);
    for (const auto &[section, icon, label, name] : sections) {
        auto *item = new ControlledButton<QToolButton>(this);
        styleRailItem(item, icon, label, name);
        // Only the active section is highlighted, however the item is pressed or toggled.
        item->control([this, section] { return section == m_activeSection ? Qt::Checked : Qt::Unchecked; },
                      [this, section](bool) { emit sectionChosen(section); });
        m_items.append(item);
        layout->addWidget(item);
        if (section == Section::profile) {
            auto *divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            layout->addWidget(divider);
        }
    }
    layout->addStretch(1);

    auto *links = new QHBoxLayout;
    links->setSpacing(6);
    links->addWidget(linkButton("discord", tr("Link to Discord"), settings().communityChatUrl, this));
    links->addWidget(linkButton("github", tr("Link to the GitHub"), settings().sourceRepositoryUrl, this));
    links->addWidget(linkButton("web", tr("Link to the Website"), settings().websiteUrl, this));
    layout->addLayout(links);
    // Logout is an action and not a section, so it stays out of m_items and has no checked state.
    // It is still styled as a rail item and counts towards the width.
    auto *logout = new QToolButton(this);
    styleRailItem(logout, "logout", l10n.navigationLogout(), "logoutRailItem");
    connect(logout, &QToolButton::clicked, this, &NavigationRail::logoutRequested);
    layout->addWidget(logout);
    // Comes last because it searches the child buttons and reads the layout's margins, so all
    // labels, logout included, must already be in place.
    fitWidthToLabels();
}

// Wide enough for the longest label in this system's font metrics, which differ
// from one system to another.
void NavigationRail::fitWidthToLabels()
{
    // Size and weight repeat what the style sheet sets for rail items (DemiBold is its 600); a
    // change in one place must be made in the other, or labels may be cut off.
    QFont font = this->font();
    font.setPixelSize(railTextSize);
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QToolButton *item : findChildren<QToolButton *>()) {
        if (item->property("railItem").toBool())
            widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    }
    const QMargins margins = layout()->contentsMargins();
    // With side margins of 8 each and a slack of 12, a widest label of 70 pixels needs 98 and gets
    // the minimum of 120, while one of 110 gives a rail of 138.
    setFixedWidth(std::max(minimumRailWidth, widest + margins.left() + margins.right() + labelSlack));
}

void NavigationRail::setActiveSection(AppRouter::Section section)
{
    // Set before rendering, because the items' state functions compare against it.
    m_activeSection = section;
    for (ControlledButton<QToolButton> *item : std::as_const(m_items))
        item->render();
}

void NavigationRail::focusActiveItem()
{
    m_items.at(int(m_activeSection))->setFocus(); // items follow the order of the sections
}
