/*
 * Draws the steps of a build as a strip of labels with separators between them. stepsOf() derives
 * the steps from the build type and status code, and follow() turns them into a new strip on each
 * call, so nothing drawn for an earlier state remains.
 */
#include "builds/views/build_progress_bar.h"

#include "commons/locator.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

struct Step {
    QString text;
    bool highlighted;
};

// Gives three steps, or four for a configuration build. With the code "config" a configuration
// build has its third step highlighted. With "failed" the last step is highlighted and shows the
// build's own status text. A missing or unlisted code highlights nothing.
QList<Step> stepsOf(const Build &build)
{
    const L10n &l10n = locator().get<L10n>();
    const QString code = build.statusCode.value_or(QString());
    const bool configuration = build.buildType == u"configuration";
    QList<Step> steps{{l10n.buildDetailStatusCreation(), code == u"created"},
                      {l10n.buildDetailStatusInProgress(), code == u"in_progress"}};
    if (configuration)
        steps.append({l10n.buildDetailStatusConfigurationRemote(), code == u"config"});
    static const QStringList finalCodes{"succeeded", "failed", "stopped", "archived", "deleted"};
    if (finalCodes.contains(code))
        steps.append({build.status.value_or(code), true});
    else
        steps.append({configuration ? l10n.buildDetailStatusStopped() : QStringLiteral("Success"), false});
    return steps;
}

} // namespace

BuildProgressBar::BuildProgressBar(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName("buildProgressBar");
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The selector must match the object name set above. It keeps the border off the labels
    // inside, which a rule without a selector would also reach.
    setStyleSheet(QStringLiteral("#buildProgressBar { border: 1px solid %1; border-radius: 10px; }")
                      .arg(Colors::css(Colors::inputBorder)));
    setFixedHeight(48);
    setAccessibleName(locator().get<L10n>().buildDetailProgress());
}

// The minimum width is the strip's hint plus the frame on both sides, capped at 720: with a frame
// of 1, a hint of 500 gives 502 and a hint of 900 gives 720.
void BuildProgressBar::follow(const Build &build)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 4, 12, 4);
    const QList<Step> steps = stepsOf(build);
    // The highlight is drawn in colour only: screen readers get the steps as words.
    QStringList said;
    for (const Step &step : steps)
        said.append(step.highlighted ? locator().get<L10n>().buildDetailProgressCurrentStep(step.text) : step.text);
    setAccessibleDescription(said.join(QStringLiteral(", ")));
    for (qsizetype index = 0; index < steps.size(); ++index) {
        if (index > 0)
            row->addWidget(plainLabel(QStringLiteral("›"), strip));
        QLabel *label = plainLabel(steps.at(index).text, strip);
        label->setObjectName(steps.at(index).highlighted ? "currentStepLabel" : "stepLabel");
        label->setStyleSheet(
            steps.at(index).highlighted
                ? QStringLiteral("color: %1; text-decoration: underline;").arg(Colors::css(Colors::accent))
                : QStringLiteral("color: white;"));
        row->addWidget(label);
    }
    row->addStretch(1);
    // The scroll area takes ownership of the new strip and deletes the one before it. The strip
    // has its layout by now, as setWidget() requires.
    setWidget(strip);
    // As wide as its steps where the header leaves room; it scrolls otherwise.
    setMinimumWidth(qMin(strip->sizeHint().width() + 2 * frameWidth(), 720));
}
