/*
 * Fills one vertical layout with labels that describe what a folder's upload would contain. There
 * is no partial update: each uploadContentsChanged signal makes render() delete all the labels and
 * build them again from the view model's current listing. The helpers turn a left-out entry into
 * its reason and give the labels a common look.
 */
#include "builds/views/upload_contents_panel.h"

#include "builds/start/listing_review.h"
#include "builds/view_models/builds_view_model.h"
#include "commons/locator.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString ruleText(const LeftOutEntry &entry)
{
    const L10n &l10n = locator().get<L10n>();
    if (entry.loopBackTo)
        return entry.loopBackTo->isEmpty() ? l10n.buildsUploadContentsLoopToProject()
                                           : l10n.buildsUploadContentsLoop(*entry.loopBackTo);
    if (!entry.rule)
        return l10n.buildsUploadContentsNoRule();
    if (entry.rule->isFixed())
        return l10n.buildsUploadContentsFixedRule();
    return l10n.buildsUploadContentsIgnoreRule(QString::number(entry.rule->line), entry.rule->lineText);
}

QLabel *line(const QString &text, const char *textStyle = nullptr)
{
    QLabel *label = plainLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (textStyle)
        label->setProperty("textStyle", textStyle);
    return label;
}

QLabel *heading(const QString &text)
{
    QLabel *label = line(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace

UploadContentsPanel::UploadContentsPanel(const BuildsViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName("uploadContentsPanel");
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    connect(viewModel, &BuildsViewModel::uploadContentsChanged, this, &UploadContentsPanel::render);
    render();
}

void UploadContentsPanel::render()
{
    // takeAt() gives up the layout item but not its widget, which belongs to the panel, so both
    // are deleted. The widget has to be fetched before its item goes.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const L10n &l10n = locator().get<L10n>();
    const auto &listing = m_viewModel->uploadContents();
    // No listing yet: one line stands in for everything, and the code below may dereference the
    // listing.
    if (!listing) {
        m_layout->addWidget(line(l10n.buildsUploadContentsListing()));
        return;
    }
    // A problem is shown above the lists and does not replace them.
    if (const std::optional<QString> problem = listingProblem(*listing))
        m_layout->addWidget(line(*problem, "inputError"));
    if (!listing->secretFiles.isEmpty()) {
        m_layout->addWidget(heading(l10n.buildsUploadContentsSecrets()));
        m_layout->addWidget(line(listing->secretFiles.join(QStringLiteral("\n")), "inputError"));
    }
    m_layout->addWidget(heading(l10n.buildsUploadContentsPacked()));
    m_layout->addWidget(line(listing->packed.isEmpty() ? l10n.buildsUploadContentsNothing()
                                                       : listing->packed.join(QStringLiteral(", "))));
    m_layout->addWidget(heading(l10n.buildsUploadContentsLeftOut()));
    // An entry "build" becomes one line, "build — " followed by its reason.
    QStringList leftOut;
    for (const LeftOutEntry &entry : listing->leftOut)
        leftOut.append(entry.name + QStringLiteral(" — ") + ruleText(entry));
    m_layout->addWidget(line(leftOut.isEmpty() ? l10n.buildsUploadContentsNothing() : leftOut.join(u'\n')));
    if (!listing->outsideLinks.isEmpty()) {
        m_layout->addWidget(heading(l10n.buildsUploadContentsOutsideLinks()));
        QStringList links;
        for (const OutsideLink &link : listing->outsideLinks)
            links.append(link.name + QStringLiteral(" → ") + link.target);
        m_layout->addWidget(line(links.join(u'\n')));
    }
    // SI units count in thousands: 1,500,000 bytes reads as 1.5 MB in an English locale.
    m_layout->addWidget(line(l10n.buildsUploadContentsTotal(
        QLocale().formattedDataSize(listing->totalBytes, 1, QLocale::DataSizeSIFormat))));
}
