/*
 * Fills the form's values from a project folder, in steps that suspend while a dialog, a picker or
 * a process runs. A picked or dropped folder goes through considerFolder(), which may ask the
 * user, then takeFolder(), which reads .tarnix, settles the Flutter version and reads
 * pubspec.yaml. The picking flag spans that whole path and turns away a second request meanwhile.
 * The form may be destroyed during a suspension, so a QPointer is checked before members are
 * touched again.
 */
#include "builds/project/project_form.h"

#include "commons/locator.h"
#include "builds/project/installed_flutter.h"
#include "builds/project/pubspec_file.h"
#include "builds/project/tarnix_file.h"
#include "commons/dev_log.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"
#include "commons/utils/small_files.h"
#include "l10n/l10n.h"

#include <QDir>
#include <QPointer>

#include <utility>

namespace {

// Where a local Flutter version is looked for, in this order.
constexpr std::pair<bool, FlutterVersionSource> installedSources[]{
    {true, FlutterVersionSource::fvm},
    {false, FlutterVersionSource::regularFlutter},
};

void showFailure(const std::optional<QString> &message)
{
    // Takes the result of the _read functions as it is; none means success and shows nothing.
    if (!message)
        return;
    devWarning(*message);
    showErrorToast(*message);
}

// `file` relative to `folder`, when it lies inside it.
std::optional<QString> pathInside(const QString &folder, const QString &file)
{
    // The closing slash keeps siblings out: with "/work/app/" as prefix, "/work/app2/a.dart" is
    // refused, while "/work/app/lib/a.dart" gives "lib/a.dart". Cleaning both paths first resolves
    // ".." parts, which could otherwise lead out of the folder behind a matching prefix.
    QString prefix = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(file));
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

} // namespace

QCoro::Task<bool> askToForceNotAFlutterProject(QString message)
{
    const auto answer = co_await defaultModalFunction(QStringLiteral("Cancel"), QStringLiteral("Force"),
                                                      std::move(message), QStringLiteral("Error"));
    // A dialog that ends without an answer counts as "Cancel".
    co_return answer.value_or(false);
}

ProjectForm::ProjectForm(QObject *parent)
    : QObject(parent)
{
}

void ProjectForm::setPicking(bool picking)
{
    // Notifies even when the flag stays the same; callers rely on this to announce values they
    // changed just before.
    m_picking = picking;
    emit changed();
}

QCoro::Task<> ProjectForm::openFolder(NotAFlutterProjectQuestion onNotAFlutterProject)
{
    if (m_picking)
        co_return;
    // Becomes null when the form is destroyed; the coroutine's own locals live on, but `this` must
    // not be used then.
    QPointer self(this);
    setPicking(true);
    const auto folder = co_await locator().get<FilePicker>().pickFolder(locator().get<L10n>().buildsFolderSelect());
    if (!self)
        co_return;
    if (folder) {
        auto considering = considerFolder(*folder, std::move(onNotAFlutterProject));
        co_await std::move(considering);
        if (!self)
            co_return;
    }
    // Reached after a cancelled picker or a refused folder too; a path that skipped it would leave
    // the pickers locked.
    setPicking(false);
}

QCoro::Task<> ProjectForm::openDroppedFolder(QString folder, NotAFlutterProjectQuestion onNotAFlutterProject)
{
    if (m_picking)
        co_return;
    QPointer self(this);
    setPicking(true);
    auto considering = considerFolder(std::move(folder), std::move(onNotAFlutterProject));
    co_await std::move(considering);
    if (!self)
        co_return;
    setPicking(false);
}

QCoro::Task<> ProjectForm::considerFolder(QString folder, NotAFlutterProjectQuestion onNotAFlutterProject)
{
    QPointer self(this);
    // Nothing has been written to the values yet, so a refusal keeps the earlier project whole.
    if (!fileEntryExists(folder + QStringLiteral("/pubspec.yaml"))) {
        auto question =
            onNotAFlutterProject(QStringLiteral("The selected directory does not appear to be a flutter project"));
        const bool force = co_await std::move(question);
        if (!self || !force)
            co_return;
    }
    auto taking = takeFolder(std::move(folder));
    co_await std::move(taking);
}

QCoro::Task<> ProjectForm::takeFolder(QString folder)
{
    // The order decides which source wins: pubspec.yaml is read after .tarnix, so "1.2.3+45" there
    // replaces the app-version and build-number lines. A file that cannot be read shows a toast
    // and the remaining steps still run.
    QPointer self(this);
    const QString projectFile = folder + QStringLiteral("/.tarnix");
    if (fileEntryExists(projectFile))
        showFailure(_readTarnixFile(projectFile));
    // Empty when .tarnix named a version that is not offered, as applying it clears the selection.
    // A version chosen earlier and not cleared spares the process runs.
    if (!m_values.selectedFlutterVersion()) {
        co_await chooseInstalledFlutterVersion();
        if (!self)
            co_return;
    }
    showFailure(_readPubspecFile(folder));
    if (m_values.target.isEmpty())
        m_values.target = QStringLiteral("lib/main.dart");
    // Covers the default as well as a target from .tarnix or an earlier folder: without such an
    // entry in this folder the field is left empty.
    if (!fileEntryExists(folder + u'/' + m_values.target))
        m_values.target.clear();
    // Set last, so pickTargetFile(), which needs a folder, has none until the first project is
    // read.
    m_values.folder = folder;
    emit changed();
}

QCoro::Task<> ProjectForm::chooseInstalledFlutterVersion()
{
    QPointer self(this);
    for (const auto &[useFVM, source] : installedSources) {
        // The queries run one after the other, each with its own time limit; a version from fvm
        // spares the second.
        const auto version = co_await getInstalledFlutterVersion({.useFVM = useFVM});
        if (!self)
            co_return;
        if (version) {
            m_values.selectFlutterVersion(*version);
            m_values.flutterVersionSource = source;
            emit changed();
            co_return;
        }
    }
    // Looked up after the waits, since the list may have been loaded or replaced meanwhile. With
    // no list or an empty one, no version is selected.
    const auto &offered = m_values.flutterVersions();
    if (offered && !offered->isEmpty()) {
        m_values.selectFlutterVersion(offered->first());
        m_values.flutterVersionSource = FlutterVersionSource::lastAvailableVersion;
        emit changed();
    }
}

QCoro::Task<> ProjectForm::pickTargetFile()
{
    if (!m_values.folder || m_picking)
        co_return;
    QPointer self(this);
    setPicking(true);
    // A copy, because the values can be edited while the picker is open; the file is then measured
    // against the folder the picker started in.
    const QString folder = *m_values.folder;
    const auto file = co_await locator().get<FilePicker>().pickFile(locator().get<L10n>().selectAFile(),
                                                                    folder + u'/' + m_values.target, {});
    if (!self)
        co_return;
    // A file outside the project cannot be its target. Written with "/" on every
    // system: the target goes to the build on a Mac and into .tarnix, which the
    // project's people share whatever system each of them uses.
    if (const auto relative = file ? pathInside(folder, *file) : std::nullopt)
        m_values.target = *relative;
    setPicking(false);
}

std::optional<QString> ProjectForm::_readTarnixFile(const QString &file)
{
    const auto error = TarnixFile::read(file, m_values);
    emit changed();
    return error ? std::optional(locator().get<L10n>().buildsProjectFileReadError(*error)) : std::nullopt;
}

std::optional<QString> ProjectForm::_writeTarnixFile(const QString &file) const
{
    const auto error = TarnixFile::write(file, m_values);
    return error ? std::optional(locator().get<L10n>().buildsProjectFileWriteError(*error)) : std::nullopt;
}

std::optional<QString> ProjectForm::_readPubspecFile(const QString &folder)
{
    const auto error = PubspecFile::read(folder, m_values);
    emit changed();
    return error ? std::optional(locator().get<L10n>().buildsPubspecReadError(*error)) : std::nullopt;
}
