#include "commons/widgets/base_tab_view.h"

#include "commons/navigation.h"
#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *header(const BaseTabView::Options &options, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    Navigation &router = locator().get<Navigation>();
    if (options.showBackButton && router.canPop()) {
        auto *back = new QToolButton(header);
        back->setObjectName("backButton");
        back->setIcon(tintedIcon("arrow-back", Colors::white, 30));
        back->setIconSize({30, 30});
        back->setToolTip(QObject::tr("Back"));
        back->setAccessibleName(back->toolTip());
        back->setCursor(Qt::PointingHandCursor);
        const auto onBack = options.onBack;
        QObject::connect(back, &QToolButton::clicked, header, [onBack, &router] { onBack ? onBack() : router.pop(); });
        row->addWidget(back, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(options.title, header);
    title->setObjectName("sectionTitleLabel");
    title->setProperty("textStyle", "sectionTitle");
    texts->addWidget(title);
    if (!options.subtitle.isEmpty()) {
        auto *subtitleRow = new QHBoxLayout;
        auto *subtitle = new QLabel(options.subtitle, header);
        subtitle->setProperty("textStyle", "sectionSubtitle");
        subtitleRow->addWidget(subtitle);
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
    row->addLayout(texts, 1);
    if (options.action)
        row->addWidget(options.action, 0, Qt::AlignVCenter);
    return header;
}

} // namespace

BaseTabView::BaseTabView(Options options, QWidget *parent)
    : QWidget(parent)
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(40, 30, 40, 20);
    pageLayout->setSpacing(0);

    QWidget *top = header(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (options.pinnedHeader) {
        auto *bar = new QWidget(this);
        bar->setObjectName("pinnedHeaderBar");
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
    if (options.footer)
        pageLayout->addWidget(options.footer, 1);
    else
        pageLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    outer->addWidget(scroll, 1);
}
