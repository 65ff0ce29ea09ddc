/*
 * Shows the IPA address of a build as a QR code, a link and a copy button, all inside one content
 * widget so that a single call hides or shows them together. The constructor builds the widgets,
 * then calls render, which runs again on each change of the results. Clicks read the address from
 * the results at that moment, not from the widgets.
 */
#include "builds/views/ipa_panel.h"

#include "builds/results/build_results.h"
#include "commons/locator.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/qr_code_view.h"
#include "l10n/l10n.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

IpaPanel::IpaPanel(BuildResults &results, QWidget *parent)
    : QWidget(parent)
    , m_results(results)
    , m_content(new QWidget(this))
    , m_qrCode(new QrCodeView(m_content))
    , m_link(new LinkButton({}, "textMessageClickable", m_content))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    outer->addStretch();

    m_qrCode->setAccessibleName(locator().get<L10n>().buildDetailIpaQrCode());
    QLabel *text = plainLabel(locator().get<L10n>().buildDetailIPA(), m_content);
    text->setWordWrap(true);
    text->setProperty("textStyle", "titleMedium");
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(text, 1);
    codeRow->addWidget(m_qrCode);

    m_link->setObjectName(QStringLiteral("ipaLinkButton"));
    const QString copyTip = QStringLiteral("Copy IPA url");
    QToolButton *copy = iconButton(QStringLiteral("copy"), Colors::white, 20, copyTip, m_content);
    copy->setObjectName(QStringLiteral("copyIpaButton"));
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(m_link);
    linkRow->addWidget(copy);
    linkRow->addStretch();

    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(codeRow);
    layout->setSpacing(16);
    layout->addLayout(linkRow);

    connect(m_link, &QPushButton::clicked, this, &IpaPanel::openLink);
    connect(copy, &QToolButton::clicked, this, &IpaPanel::copyLink);
    // The results are held by reference and must outlive the panel. The first render is called by
    // hand, as an address may be there before any change is signalled.
    connect(&m_results, &BuildResults::changed, this, &IpaPanel::render);
    render();
}

void IpaPanel::render()
{
    const std::optional<QString> &address = m_results.ipaAddress();
    m_content->setVisible(address.has_value());
    // An absent address becomes empty text, so the hidden widgets keep no former address.
    const QString text = address.value_or(QString());
    m_qrCode->setText(text);
    // A button reads "&" as a shortcut mark; doubled it shows as written.
    m_link->setText(QString(text).replace(u'&', QStringLiteral("&&")));
    // The name and the tooltip take the plain address: "x=1&y=2" stands as "x=1&&y=2" in the
    // button's text alone.
    m_link->setAccessibleName(text);
    m_link->setToolTip(text);
}

void IpaPanel::openLink()
{
    launchOutsideAddress(m_results.ipaAddress().value_or(QString()));
}

void IpaPanel::copyLink()
{
    // The button is hidden with the content while the address is absent, so a click finds an
    // address to copy.
    locator().get<Clipboard>().setText(m_results.ipaAddress().value_or(QString()));
    showSuccessToast(QStringLiteral("IPA url copied"));
}
