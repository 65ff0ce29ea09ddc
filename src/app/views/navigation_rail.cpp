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
    QObject::connect(button, &QToolButton::clicked, parent, [url] { launchUrl(QUrl(url)); });
    return button;
}

} // namespace

NavigationRail::NavigationRail(QWidget *parent)
    : QFrame(parent)
{
    using Section = AppRouter::Section;
    setObjectName("navigationRail");
    setFixedWidth(120);
    setStyleSheet(
        QStringLiteral(
            "#navigationRail { background: %1; }"
            "QToolButton[railItem=\"true\"] { color: white; font-size: 17px; font-weight: 600; padding: 8px 0; }"
            "QToolButton[railItem=\"true\"]:checked { color: %2; }")
            .arg(Colors::css(Colors::panel), Colors::css(Colors::accent)));
    const L10n &l10n = locator().get<L10n>();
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
    auto *logout = new QToolButton(this);
    styleRailItem(logout, "logout", l10n.navigationLogout(), "logoutRailItem");
    connect(logout, &QToolButton::clicked, this, &NavigationRail::logoutRequested);
    layout->addWidget(logout);
}

void NavigationRail::setActiveSection(AppRouter::Section section)
{
    m_activeSection = section;
    for (ControlledButton<QToolButton> *item : std::as_const(m_items))
        item->render();
}

void NavigationRail::focusActiveItem()
{
    m_items.at(int(m_activeSection))->setFocus(); // items follow the order of the sections
}
