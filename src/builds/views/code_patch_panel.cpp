/*
 * Offers three buttons for the results of a build: fetch the code, fetch the patch, apply the
 * patch. The panel holds no status itself. A click starts a detached task on the shared
 * BuildResults, whose changed signal runs render, and render sets texts, enabled states and
 * progress bars from what the results report. Both downloads go through downloadInto, which
 * settles the folder first. Applying opens up once the patch is downloaded, while the code button
 * depends on a status of its own.
 */
#include "builds/views/code_patch_panel.h"

#include "builds/results/build_results.h"
#include "builds/views/patch_dialog_text.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <functional>

namespace {

using ResultDownload = std::function<QCoro::Task<>(BuildResults &results, QString folder)>;

// Finds where the results go (asking when the build has no project folder), then downloads.
QCoro::Task<> downloadInto(QPointer<BuildResults> results, std::optional<QString> projectFolder,
                           ResultDownload download)
{
    const std::optional<QString> folder = co_await results->destinationFolder(std::move(projectFolder));
    // The wait can last as long as a user takes to choose, and the results may be destroyed
    // meanwhile: the QPointer is then null. Having no folder also ends the task without a
    // download.
    if (results && folder)
        co_await download(*results, *folder);
}

QProgressBar *downloadProgressBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setAccessibleName(name);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

void showProgress(QProgressBar *bar, bool downloading, DownloadProgress progress)
{
    bar->setVisible(downloading);
    // Without a size announced the bar runs without end.
    const bool known = progress.total > 0;
    // A range of 0 to 0 makes QProgressBar a busy indicator. With a known size the bar counts
    // thousandths, so a large download need not fit the bar's int range.
    bar->setRange(0, known ? 1000 : 0);
    // For 3,000,000 received of 12,000,000 this gives 250, a quarter of the bar. The
    // multiplication comes first because in whole numbers the division alone would give 0 until
    // the end.
    if (known)
        bar->setValue(int(progress.received * 1000 / progress.total));
}

} // namespace

CodePatchPanel::CodePatchPanel(BuildResults &results, QString buildKey, std::optional<QString> projectFolder,
                               QWidget *parent)
    : QWidget(parent)
    , m_results(results)
    , m_buildKey(std::move(buildKey))
    , m_projectFolder(std::move(projectFolder))
    , m_codeButton(new CustomElevatedButton({}, {}, this))
    , m_codeProgress(downloadProgressBar(QStringLiteral("codeDownloadProgressBar"), this))
    , m_patchButton(new CustomElevatedButton({}, {}, this))
    , m_patchProgress(downloadProgressBar(QStringLiteral("patchDownloadProgressBar"), this))
    , m_applyButton(new CustomElevatedButton({}, {}, this))
{
    QLabel *text = plainLabel(locator().get<L10n>().buildDetailTextDone(), this);
    text->setWordWrap(true);
    text->setProperty("textStyle", "sectionSubtitle");
    m_codeButton->setObjectName(QStringLiteral("downloadCodeButton"));
    m_patchButton->setObjectName(QStringLiteral("downloadPatchButton"));
    m_applyButton->setObjectName(QStringLiteral("applyPatchButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(text);
    // The casts give the braced list one element type, which buttons and bars do not share by
    // themselves.
    for (QWidget *part : {static_cast<QWidget *>(m_codeButton), static_cast<QWidget *>(m_codeProgress),
                          static_cast<QWidget *>(m_patchButton), static_cast<QWidget *>(m_patchProgress),
                          static_cast<QWidget *>(m_applyButton)})
        layout->addWidget(part, 0, Qt::AlignLeft);
    m_codeProgress->setFixedWidth(240);
    m_patchProgress->setFixedWidth(240);
    layout->addStretch();

    // A copy for the inner functions below, which then carry the key themselves and need no
    // pointer to the panel once the folder is known.
    const QString key = m_buildKey;
    connect(m_codeButton, &QPushButton::clicked, this, [this, key] {
        startDetached(downloadInto(&m_results, m_projectFolder,
                                   [key](BuildResults &results, QString folder) {
                                       return results.downloadCode(key, std::move(folder));
                                   }),
                      this);
    });
    connect(m_patchButton, &QPushButton::clicked, this, [this, key] {
        startDetached(downloadInto(&m_results, m_projectFolder,
                                   [key](BuildResults &results, QString folder) {
                                       return results.downloadPatch(key, std::move(folder));
                                   }),
                      this);
    });
    connect(m_applyButton, &QPushButton::clicked, this,
            [this] { startDetached(m_results.applyPatch(patchDialogText), this); });
    connect(&m_results, &BuildResults::changed, this, &CodePatchPanel::render);
    // The buttons are made without text; this first call gives them their labels and states.
    render();
}

void CodePatchPanel::render()
{
    const L10n &l10n = locator().get<L10n>();
    const CodeDownloadStatus code = m_results.codeDownloadStatus();
    // Only the status nothing allows a click, so a download cannot be started again while it runs
    // or after it has finished.
    m_codeButton->setEnabled(code == CodeDownloadStatus::nothing);
    m_codeButton->setText(code == CodeDownloadStatus::downloading  ? l10n.buildDetailButtonDownloadCodeLoading()
                          : code == CodeDownloadStatus::downloaded ? l10n.buildDetailButtonDownloadCodeFinish()
                                                                   : l10n.buildDetailButtonDownloadCode());
    showProgress(m_codeProgress, code == CodeDownloadStatus::downloading, m_results.codeProgress());

    const PatchStatus patch = m_results.patchStatus();
    m_patchButton->setEnabled(patch == PatchStatus::nothing);
    m_patchButton->setText(patch == PatchStatus::downloading ? l10n.buildDetailButtonDownloadPatchLoading()
                                                             : l10n.buildDetailButtonDownloadPatch());
    showProgress(m_patchProgress, patch == PatchStatus::downloading, m_results.patchProgress());
    // Closed until the patch is downloaded and again while it is being applied, so a second click
    // cannot apply it twice at once.
    m_applyButton->setEnabled(patch == PatchStatus::downloaded);
    m_applyButton->setText(patch == PatchStatus::applying ? l10n.buildDetailButtonApplyPatchLoading()
                                                          : l10n.buildDetailButtonApplyPatch());
}
