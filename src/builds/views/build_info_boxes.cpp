/*
 * Turns the view model's current build into two boxes of label and value rows. Both builders
 * dereference currentBuild() without a check, so the caller must make sure there is a build. The
 * values are read once, so a later change shows only when the boxes are built again.
 */
#include "builds/views/build_info_boxes.h"

#include "builds/connection_rows.h"
#include "builds/view_models/build_detail_view_model.h"
#include "builds/views/info_box.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "styles/colors.h"

#include <QLabel>

namespace {

QWidget *statusBadge(const Build &build)
{
    QLabel *badge = plainLabel(build.status.value_or(QString()));
    badge->setObjectName("statusBadgeLabel");
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 10px; color: white;")
                             .arg(Colors::css(Colors::primary(build.statusColor()))));
    // Keeps the coloured background no wider than the text needs; the badge would otherwise be
    // free to stretch across the row.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

} // namespace

QWidget *generalInfoBox(BuildDetailViewModel &viewModel)
{
    const L10n &l10n = locator().get<L10n>();
    const Build &build = *viewModel.currentBuild();
    auto *box = new InfoBox(l10n.buildDetailGeneralInfoBoxTitle());
    box->addRow(l10n.buildDetailName(), build.name.value_or(QString()));
    box->addRow(l10n.buildDetailApp(), build.application.value_or(QStringLiteral("No application")));
    box->addRow(l10n.buildDetailStatus(), statusBadge(build));
    box->addRow(l10n.buildDetailRemoteAccess(), build.remoteDesktopStatus.value_or(QString()));
    box->addRow(l10n.buildDetailCreator(), build.creator.value_or(QString()));
    // Without connection details these rows are left out. With them, the relay host from the
    // settings and the tunnel's host key go into the rows as well.
    if (const auto &details = viewModel.connectionDetails()) {
        for (const ConnectionRow &row :
             connectionDetailRows(*details, settings().rustdeskRelayHost, viewModel.tunnel().hostKey()))
            box->addRow(row.label, row.value);
    }
    return box;
}

QWidget *configurationBox(BuildDetailViewModel &viewModel)
{
    const L10n &l10n = locator().get<L10n>();
    const Build &build = *viewModel.currentBuild();
    auto *box = new InfoBox(l10n.buildDetailConfigurationBoxTitle());
    // Leaves out the label together with the missing value. A value that is present but empty
    // still gets its row.
    const auto addPresent = [box](const QString &label, const std::optional<QString> &value) {
        if (value)
            box->addRow(label, *value);
    };
    addPresent(l10n.buildDetailFlutterVersion(), build.flutterVersion);
    box->addRow(l10n.buildDetailBuildType(), build.buildType);
    addPresent(l10n.buildDetailProfile(), build.profile);
    addPresent(l10n.buildDetailCertificate(), build.certificate);
    addPresent(l10n.buildDetailMinSdk(), build.minSdk);
    addPresent(l10n.buildDetailAppVersion(), build.appVersion);
    // The number has to be turned into text first, so it can't go through addPresent, which takes
    // an optional string.
    if (build.buildNumber)
        box->addRow(l10n.buildDetailBuildNumber(), QString::number(*build.buildNumber));
    addPresent(l10n.buildDetailMode(), build.mode);
    addPresent(l10n.buildDetailTarget(), build.target);
    addPresent(l10n.buildDetailFlavor(), build.flavor);
    return box;
}
