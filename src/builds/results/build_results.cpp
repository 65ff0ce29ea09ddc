#include "builds/results/build_results.h"

#include "builds/build_services.h"
#include "builds/results/git_command.h"
#include "builds/results/patch_links.h"
#include "commons/dev_log.h"
#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/free_space.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"
#include "commons/utils/file_replacement.h"
#include "commons/utils/web_address.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <functional>

namespace {

const QString codeFileName = QStringLiteral("source.zip");
const QString patchFileName = QStringLiteral("tarnix.patch");
// Files listed by name in the patch's dialog; the rest are counted.
constexpr qsizetype maxSummaryFiles = 200;

using Download = std::function<QCoro::Task<APIResponse<qint64>>(StreamedBody body, QObject *owner)>;

// What became of a download into a file of the project folder.
struct FileDownload {
    APIResponse<qint64> response;
    QString refusal; // why the file could not be kept, for the user; empty when it was, or when the request failed
};

void showPlainToast(const QString &text)
{
    locator().get<ToastPresenter>().show({Toast::Kind::plain, {}, text, Toast::defaultDuration});
}

// One toast per field error; a file that could not be kept, or a failure without
// field errors that says why (a connection that failed or could not be trusted,
// a redirect), is told the same way.
void reportFailure(const FileDownload &download)
{
    if (!download.refusal.isEmpty()) {
        devWarning(download.refusal);
        showPlainToast(QStringLiteral("Error: ") + download.refusal);
        return;
    }
    if (download.response.errors.isEmpty() && !download.response.detail.isEmpty())
        showPlainToast(QStringLiteral("Error: ") + download.response.detail);
    for (const QString &message : download.response.errors)
        showPlainToast(QStringLiteral("Error: ") + message);
}

// The refusal of a body of `size` bytes that would not fit on the disk of
// `folder`; empty when it fits or either size is unknown.
QString noSpaceFor(const QString &fileName, qint64 size, const QString &folder)
{
    const std::optional<qint64> free = size < 0 ? std::nullopt : freeSpace(folder);
    if (!free || size <= *free)
        return {};
    devWarning(QStringLiteral("%1: %2 bytes announced, %3 free").arg(fileName).arg(size).arg(*free));
    return locator().get<L10n>().buildDetailResultNoSpace(
        fileName, QLocale().formattedDataSize(size, 1, QLocale::DataSizeSIFormat));
}

// Streams the download into `path`, which is replaced only once the whole body is
// there; a body announced larger than the free space of its disk is refused before
// any of it is written. `owner` going away abandons the transfer.
QCoro::Task<FileDownload> downloadToFile(Download download, QString path, QObject *owner,
                                         std::function<void(DownloadProgress)> progress)
{
    const QFileInfo target(path);
    FileReplacement file(path);
    const auto writeError = [&file, &target] {
        return locator().get<L10n>().buildDetailResultWriteError(target.fileName(), file.errorString());
    };
    if (!file.open())
        co_return FileDownload{APIResponse<qint64>::failure(), writeError()};
    QString noSpace;
    StreamedBody body{[&file](QByteArrayView piece) { return file.write(piece); },
                      [progress](qint64 received, qint64 total) {
                          progress({received, total});
                      },
                      [&noSpace, &target](qint64 announced) {
                          noSpace = noSpaceFor(target.fileName(), announced, target.absolutePath());
                          return noSpace.isEmpty();
                      }};
    // Awaited on a line of its own: GCC 12 mishandles co_await inside a braced initializer.
    APIResponse<qint64> response = co_await download(std::move(body), owner);
    FileDownload outcome{std::move(response), noSpace};
    if (!outcome.response.error && !file.commit())
        outcome.response = APIResponse<qint64>::failure();
    if (outcome.response.error && outcome.refusal.isEmpty() && !file.errorString().isEmpty())
        outcome.refusal = writeError();
    co_return outcome;
}

enum class GitApply { check, stat, summary, apply };

// The arguments of `git apply` for the patch file `patch` in the project
// `folder`. The project is git's work tree, whether or not it has a repository
// of its own: found from the folder, a repository around it would make git
// read the patch's names from that repository's top and quietly pass over the
// files of the project.
QStringList gitApply(GitApply step, const QString &patch, const QString &folder)
{
    QStringList arguments{QStringLiteral("--git-dir=") + folder + QStringLiteral("/.git"),
                          QStringLiteral("--work-tree=") + folder, QStringLiteral("apply")};
    switch (step) {
    case GitApply::check:
        arguments.append(QStringLiteral("--check"));
        break;
    case GitApply::stat:
        arguments.append(QStringLiteral("--stat"));
        break;
    case GitApply::summary:
        arguments.append(QStringLiteral("--summary"));
        break;
    case GitApply::apply:
        break;
    }
    arguments.append(patch);
    return arguments;
}

// Git's lines, one a file, cut after `maxSummaryFiles` so that the dialog stays readable.
QStringList cutListing(QStringList files)
{
    if (files.size() <= maxSummaryFiles)
        return files;
    const qsizetype more = files.size() - maxSummaryFiles;
    files.resize(maxSummaryFiles);
    files.append(locator().get<L10n>().buildDetailApplyPatchModalMore(QString::number(more)));
    return files;
}

// What `git apply --stat` and `--summary` said, for the dialog: the changed
// files and the created, deleted, renamed files and mode changes, each list cut.
QString changesText(const QString &stat, const QString &summary)
{
    QStringList statLines = stat.split(u'\n', Qt::SkipEmptyParts);
    // The last line of the statistics is the total.
    const QString total = statLines.isEmpty() ? QString() : statLines.takeLast();
    QStringList text = cutListing(statLines);
    text.append(total);
    const QStringList summaryLines = summary.split(u'\n', Qt::SkipEmptyParts);
    if (!summaryLines.isEmpty())
        text << QString() << cutListing(summaryLines);
    return text.join(u'\n');
}

// Why the patch at `path` may not be applied to `folder` for the links it would
// leave there; none when it may.
std::optional<QString> linkRefusal(const QString &path, const QString &folder)
{
    const L10n &l10n = locator().get<L10n>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return l10n.buildDetailApplyPatchReadError(file.errorString());
    // Mapped where the system can, rather than copied: a patch may be large.
    const qint64 size = file.size();
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    const PatchLinks links =
        readPatchLinks(mapped ? QByteArrayView(reinterpret_cast<const char *>(mapped), size) : QByteArrayView(read));
    if (!links.complete)
        return l10n.buildDetailApplyPatchTooLarge(QString::number(patchLinksMaxLines),
                                                  QString::number(patchLinksMaxEntries));
    const QList<PatchLink> leaving = linksLeavingProject(links, folder);
    if (leaving.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (const PatchLink &link : leaving)
        lines.append(link.path + QStringLiteral(" -> ")
                     + (link.target.isEmpty() ? l10n.buildDetailApplyPatchLinkTargetUnknown() : link.target));
    return l10n.buildDetailApplyPatchOutsideLinks(cutListing(lines).join(u'\n'));
}

// A dialog whose `text` is drawn by `textView`, when there is one.
DefaultModalOptions shownIn(BuildResults::TextView textView, const QString &text)
{
    DefaultModalOptions options;
    if (textView)
        options.contentWidget = [textView = std::move(textView), text] { return textView(text); };
    return options;
}

bool saysThereIsNoPatch(const APIResponse<qint64> &response)
{
    const auto nonFieldError = response.errors.constFind(QStringLiteral("non_field_errors"));
    return nonFieldError != response.errors.cend() && nonFieldError->contains(QStringLiteral("no patch"));
}

// Git's own words for why it refused, or why it could not say.
QString refusalOf(const GitOutcome &git)
{
    if (git.end == GitOutcome::End::timedOut)
        return locator().get<L10n>().buildDetailApplyPatchTimedOut();
    const QString errorOutput = git.errorOutput.trimmed();
    return errorOutput.isEmpty() ? git.output.trimmed() : errorOutput;
}

} // namespace

BuildResults::BuildResults(QObject *parent)
    : QObject(parent)
{
}

BuildResults::~BuildResults() = default;

QCoro::Task<> BuildResults::fetchIPA(QString key)
{
    QPointer self(this);
    const auto response = co_await BuildServices::getIPA(key);
    if (!self)
        co_return;
    // A signed address is as good as a password until it expires.
    devLog(QStringLiteral("response.data ") + loggableAddress(response.data.value_or(QString())));
    if (response.error)
        co_return;
    m_ipaAddress = response.data;
    emit changed();
}

QCoro::Task<std::optional<QString>> BuildResults::destinationFolder(std::optional<QString> projectFolder)
{
    if (projectFolder)
        co_return projectFolder;
    if (m_chosenFolder)
        co_return m_chosenFolder;
    QPointer self(this);
    const std::optional<QString> folder =
        co_await locator().get<FilePicker>().pickFolder(locator().get<L10n>().buildDetailResultsFolderTitle());
    if (self && folder)
        m_chosenFolder = folder;
    co_return folder;
}

QCoro::Task<> BuildResults::downloadCode(QString key, QString folder)
{
    if (m_codeDownloadStatus != CodeDownloadStatus::nothing)
        co_return;
    QPointer self(this);
    m_codeProgress = {};
    setCodeDownloadStatus(CodeDownloadStatus::downloading);
    devLog(QStringLiteral("Download code"));
    const Download request = [key](StreamedBody body, QObject *owner) {
        return BuildServices::downloadCode(key, std::move(body), owner);
    };
    const std::function<void(DownloadProgress)> showProgress = [self](DownloadProgress progress) {
        if (self)
            self->setProgress(self->m_codeProgress, progress);
    };
    const QString path = folder + u'/' + codeFileName;
    const FileDownload download = co_await downloadToFile(request, path, this, showProgress);
    if (!self)
        co_return;
    if (download.response.error) {
        reportFailure(download);
        setCodeDownloadStatus(CodeDownloadStatus::nothing);
        co_return;
    }
    showSuccessToast(QStringLiteral("Code downloaded in source.zip"));
    setCodeDownloadStatus(CodeDownloadStatus::downloaded);
}

QCoro::Task<> BuildResults::downloadPatch(QString key, QString folder)
{
    if (m_patchStatus != PatchStatus::nothing)
        co_return;
    QPointer self(this);
    m_patchProgress = {};
    setPatchStatus(PatchStatus::downloading);
    devLog(QStringLiteral("download patch"));
    const QString path = folder + u'/' + patchFileName;
    const Download request = [key](StreamedBody body, QObject *owner) {
        return BuildServices::downloadPatch(key, std::move(body), owner);
    };
    const std::function<void(DownloadProgress)> showProgress = [self](DownloadProgress progress) {
        if (self)
            self->setProgress(self->m_patchProgress, progress);
    };
    const FileDownload download = co_await downloadToFile(request, path, this, showProgress);
    if (!self)
        co_return;
    if (download.response.error) {
        reportFailure(download);
        setPatchStatus(saysThereIsNoPatch(download.response) ? PatchStatus::errorDownload : PatchStatus::nothing);
        co_return;
    }
    m_patchFilePath = path;
    devLog(QStringLiteral("patchFilePath: ") + path);
    showSuccessToast(QStringLiteral("Patch downloaded"));
    setPatchStatus(PatchStatus::downloaded);
}

QCoro::Task<> BuildResults::applyPatch(TextView textView)
{
    if (m_patchStatus != PatchStatus::downloaded || !m_patchFilePath)
        co_return;
    QPointer self(this);
    setPatchStatus(PatchStatus::applying);
    devLog(QStringLiteral("apply patch"));
    const QString patch = QFileInfo(*m_patchFilePath).absoluteFilePath();
    const QString folder = QFileInfo(patch).absolutePath();

    // Nothing is changed before the patch is known to leave no link out of the
    // project, git has said the whole patch applies and the user has seen what
    // it changes. A link leading out would take the files it reaches into the
    // next upload.
    if (const std::optional<QString> refusal = linkRefusal(patch, folder)) {
        devWarning(QStringLiteral("patch refused: ") + *refusal);
        co_return co_await showRefusal(*refusal, textView);
    }
    const GitOutcome check = co_await runGit(gitApply(GitApply::check, patch, folder), folder);
    if (!self)
        co_return;
    if (!check.succeeded())
        co_return co_await refuse(check, textView);
    const GitOutcome stat = co_await runGit(gitApply(GitApply::stat, patch, folder), folder);
    if (!self)
        co_return;
    if (!stat.succeeded())
        co_return co_await refuse(stat, textView);
    const GitOutcome summary = co_await runGit(gitApply(GitApply::summary, patch, folder), folder);
    if (!self)
        co_return;
    if (!summary.succeeded())
        co_return co_await refuse(summary, textView);
    const L10n &l10n = locator().get<L10n>();
    const QString content = l10n.buildDetailApplyPatchModalContent(changesText(stat.output, summary.output));
    const std::optional<bool> confirmed =
        co_await defaultModalFunction(l10n.buildDetailApplyPatchModalCancel(), l10n.buildDetailApplyPatchModalConfirm(),
                                      content, l10n.buildDetailApplyPatchModalTitle(), shownIn(textView, content));
    if (!self)
        co_return;
    if (confirmed != true) {
        setPatchStatus(PatchStatus::downloaded);
        co_return;
    }

    const GitOutcome apply = co_await runGit(gitApply(GitApply::apply, patch, folder), folder);
    if (!self)
        co_return;
    if (!apply.succeeded())
        co_return co_await refuse(apply, textView);
    devLog(QStringLiteral("Patch applied"));
    showSuccessToast(QStringLiteral("Patch applied"));
    setPatchStatus(PatchStatus::applied);
}

QCoro::Task<> BuildResults::refuse(GitOutcome git, TextView textView)
{
    if (git.end == GitOutcome::End::notStarted) {
        setPatchStatus(PatchStatus::errorApply);
        showErrorToast(QStringLiteral("Error: ") + git.startError);
        co_return;
    }
    devWarning(QStringLiteral("git apply: ") + refusalOf(git));
    co_await showRefusal(refusalOf(git), std::move(textView));
}

QCoro::Task<> BuildResults::showRefusal(QString reason, TextView textView)
{
    setPatchStatus(PatchStatus::errorApply);
    const L10n &l10n = locator().get<L10n>();
    DefaultModalOptions options = shownIn(std::move(textView), reason);
    options.noSelection = true;
    co_await defaultModalFunction({}, l10n.buildDetailApplyPatchRefusedConfirm(), reason,
                                  l10n.buildDetailApplyPatchRefusedTitle(), std::move(options));
}

void BuildResults::setCodeDownloadStatus(CodeDownloadStatus status)
{
    m_codeDownloadStatus = status;
    emit changed();
}

void BuildResults::setPatchStatus(PatchStatus status)
{
    m_patchStatus = status;
    emit changed();
}

void BuildResults::setProgress(DownloadProgress &progress, DownloadProgress value)
{
    progress = value;
    emit changed();
}
