/*
 * Fills the widget once, in the constructor: the key is read from the view model at that moment
 * and no signal updates it later. The copy button is wired straight to the view model, so copying
 * doesn't go through the label.
 */
#include "profile/views/generated_key_view.h"

#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "profile/view_models/generate_api_key_view_model.h"
#include "styles/colors.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

GeneratedKeyView::GeneratedKeyView(GenerateApiKeyViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
{
    const L10n &l10n = locator().get<L10n>();
    QLabel *warning = plainLabel(l10n.profileDeleteApiKeyModalContent2(), this);
    warning->setWordWrap(true);
    warning->setStyleSheet("font-size: 18px; color: white;");

    // Without a key the label is simply empty.
    QLabel *key = plainLabel(viewModel.apiKey().value_or(QString()), this);
    key->setObjectName("apiKeyLabel");
    key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The style sheet below sets a size but no family, so the system's fixed-width family chosen
    // here stays.
    key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    key->setStyleSheet(QStringLiteral("font-size: 16px; color: white; background: %1; border-radius: 8px; "
                                      "padding: 10px 12px;")
                           .arg(Colors::css(Colors::panel)));
    QToolButton *copy = iconButton("copy", Colors::white, 24, l10n.profileCopyApiKey(), this);
    copy->setObjectName("copyApiKeyButton");
    connect(copy, &QToolButton::clicked, &viewModel, &GenerateApiKeyViewModel::copyApiKey);

    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(12);
    keyRow->addWidget(key, 1);
    keyRow->addWidget(copy);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(warning);
    layout->addLayout(keyRow);
}
