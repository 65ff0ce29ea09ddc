/*
 * Maps each source of the start form's Flutter version to its localized note.
 */
#include "builds/build_states.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

QString flutterVersionSourceLabel(FlutterVersionSource source)
{
    const L10n &l10n = locator().get<L10n>();
    switch (source) {
    case FlutterVersionSource::tarnixFile:
        return l10n.buildDetailFlutterVersionSourceTarnixFile();
    case FlutterVersionSource::fvm:
        return l10n.buildDetailFlutterVersionSourceFVM();
    case FlutterVersionSource::regularFlutter:
        return l10n.buildDetailFlutterVersionSourceFlutter();
    case FlutterVersionSource::lastAvailableVersion:
        return l10n.buildDetailFlutterVersionSourceLatestVersion();
    }
    // The switch has no default, so compilers can warn about an enumerator without a label;
    // reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}
