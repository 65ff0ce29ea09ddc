/*
 * Builds a page with a header, a body and a footer around one scroll area. The constructor does
 * all the building once from its options; header() makes the title row and hands the back arrow
 * out through a reference, so that the view can keep it. The arrow's visibility is not settled
 * while building: showEvent() asks the navigation each time the page is shown.
 */
#include "commons/widgets/base_tab_view.h"

#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The header row; `back` receives the back arrow when the page asks for one.
QWidget *header(const BaseTabView::Options &options, QToolButton *&back, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    if (options.showBackButton) {
        back = iconButton("arrow-back", Colors::white, 30, QObject::tr("Back"), header);
        back->setObjectName("backButton");
        back->hide(); // until the page is shown
        // The callback is copied because the options do not outlive the constructor, while a click
        // can come much later. Without a callback, the arrow pops the current page.
        QObject::connect(back, &QToolButton::clicked, header,
                         [onBack = options.onBack] { onBack ? onBack() : locator().get<Navigation>().pop(); });
        row->addWidget(back, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    QLabel *title = plainLabel(options.title, header);
    title->setObjectName("sectionTitleLabel");
    title->setProperty("textStyle", "sectionTitle");
    texts->addWidget(title);
    if (!options.subtitle.isEmpty()) {
        auto *subtitleRow = new QHBoxLayout;
        QLabel *subtitle = plainLabel(options.subtitle, header);
        subtitle->setProperty("textStyle", "sectionSubtitle");
        subtitleRow->addWidget(subtitle);
        // The link sits in the subtitle's row, so a page without a subtitle shows no link even
        // when it has an address.
        if (options.learnMoreUrl.isValid()) {
            auto *learnMore = new LinkButton(QObject::tr("Learn more"), "subTitleTextStyleClickable", header);
            learnMore->setObjectName("learnMoreLink");
            const QUrl url = options.learnMoreUrl;
            QObject::connect(learnMore, &QPushButton::clicked, header, [url] { launchUrl(url); });
            subtitleRow->addWidget(learnMore);
        }
        subtitleRow->addStretch(1);
        texts->addLayout(subtitleRow);
    }
    // The texts take all the spare width, which pushes the action to the far edge.
    row->addLayout(texts, 1);
    if (options.action)
        row->addWidget(options.action, 0, Qt::AlignVCenter);
    return header;
}

} // namespace

BaseTabView::BaseTabView(Options options, QWidget *parent)
    : QWidget(parent)
    , m_section(options.section)
{
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(40, 30, 40, 20);
    pageLayout->setSpacing(0);

    // Created as a child of the view, then moved by the layout it is added to: into the bar when
    // pinned, otherwise into the scrolled page.
    QWidget *top = header(options, m_back, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // A pinned header goes into the outer layout ahead of the scroll area, so it stays in place
    // while the body scrolls.
    if (options.pinnedHeader) {
        auto *bar = new QWidget(this);
        bar->setObjectName("pinnedHeaderBar");
        // The selector names the bar itself, so its background is not passed on to the widgets
        // inside.
        bar->setStyleSheet(
            QStringLiteral("#pinnedHeaderBar { background: %1; }").arg(Colors::css(Colors::pinnedHeader)));
        auto *barLayout = new QVBoxLayout(bar);
        barLayout->setContentsMargins(40, 20, 40, 20);
        barLayout->addWidget(top);
        outer->addWidget(bar);
    } else {
        pageLayout->addWidget(top);
    }
    pageLayout->addSpacing(options.bodyTopPadding);
    if (options.body)
        pageLayout->addWidget(options.body);
    // The footer takes the height left under the body. Without one, an empty stretch does, which
    // keeps the body at the top.
    if (options.footer)
        pageLayout->addWidget(options.footer, 1);
    else
        pageLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(page);
    // Lets the page grow with the visible area; otherwise the stretch above would have no spare
    // height to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop of its own; it follows the focused control
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    outer->addWidget(scroll, 1);
}

void BaseTabView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Stays null when the options asked for no back button.
    if (!m_back)
        return;
    const Navigation &router = locator().get<Navigation>();
    // A view tied to a section asks about that section's pages, since another section may be the
    // current one. Asking at each showing picks up pages opened or closed since the last time.
    m_back->setVisible(m_section ? router.canPop(*m_section) : router.canPop());
}
