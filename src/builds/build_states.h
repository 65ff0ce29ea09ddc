#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

// The small state enumerations of the start form and the build detail.
namespace BuildStates {
Q_NAMESPACE

// Where the start form's Flutter version came from.
enum class FlutterVersionSource { tarnixFile, fvm, regularFlutter, lastAvailableVersion };
Q_ENUM_NS(FlutterVersionSource)

// The result-code download of a build detail.
enum class CodeDownloadStatus { nothing, downloading, downloaded };
Q_ENUM_NS(CodeDownloadStatus)

// The patch of a build detail.
enum class PatchStatus { nothing, downloading, downloaded, errorDownload, applying, applied, errorApply };
Q_ENUM_NS(PatchStatus)

} // namespace BuildStates

using BuildStates::CodeDownloadStatus;
using BuildStates::FlutterVersionSource;
using BuildStates::PatchStatus;

// The enumeration's name, a point and the value's name ("PatchStatus.applied").
template<typename Enum>
QString enumText(Enum value)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    return QString::fromLatin1(meta.enumName()) + u'.' + QString::fromLatin1(meta.valueToKey(int(value)));
}

// The note the start form shows under the Flutter version field.
QString flutterVersionSourceLabel(FlutterVersionSource source);
