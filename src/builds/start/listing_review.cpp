/*
 * Puts the findings of a project listing into words and asks the two yes-or-no questions that can
 * come before a start. listingProblem only builds a text, while the two coroutines suspend on a
 * modal dialog until it is answered. The texts come from the L10n in the locator; counts are
 * written in the default locale.
 */
#include "builds/start/listing_review.h"

#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "l10n/l10n.h"

#include <QLocale>
#include <QStringList>

namespace {

// The links the question names one by one; a project with many more says how many.
constexpr qsizetype namedLinks = 20;

QString linkLines(const QList<OutsideLink> &links, const L10n &l10n)
{
    QStringList lines;
    for (qsizetype index = 0; index < std::min(links.size(), namedLinks); ++index)
        lines.append(links.at(index).name + QStringLiteral(" → ") + links.at(index).target);
    // With 23 links, 20 are named and this last line counts the other 3; with exactly 20 it is
    // left out.
    if (links.size() > namedLinks)
        lines.append(l10n.buildsStartOutsideLinksMore(QLocale().toString(links.size() - namedLinks)));
    return lines.join(u'\n');
}

} // namespace

std::optional<QString> listingProblem(const ProjectListing &listing)
{
    const L10n &l10n = locator().get<L10n>();
    // The first obstacle found wins: a listing with both an error and case clashes shows only the
    // error.
    if (listing.tooManyEntries)
        return l10n.buildsUploadContentsTooManyEntries(QLocale().toString(*listing.tooManyEntries));
    if (!listing.error.isEmpty())
        return l10n.buildsUploadContentsError(listing.error);
    if (!listing.caseClashes.isEmpty()) {
        const CaseClash &clash = listing.caseClashes.first();
        QString problem = l10n.buildsUploadContentsCaseClash(clash.first, clash.second);
        // Only the first clash is spelled out; with 3 clashes the added sentence counts the other
        // 2.
        if (listing.caseClashes.size() > 1)
            problem +=
                u' ' + l10n.buildsUploadContentsMoreCaseClashes(QLocale().toString(listing.caseClashes.size() - 1));
        return problem;
    }
    return std::nullopt;
}

QCoro::Task<bool> outsideLinksAccepted(QList<OutsideLink> links)
{
    if (links.isEmpty())
        co_return true;
    const L10n &l10n = locator().get<L10n>();
    auto question = defaultModalFunction(l10n.buildsStartOutsideLinksCancel(), l10n.buildsStartOutsideLinksContinue(),
                                         l10n.buildsStartOutsideLinksContent(linkLines(links, l10n)),
                                         l10n.buildsStartOutsideLinksTitle());
    const std::optional<bool> answer = co_await std::move(question);
    // An empty answer is not equal to true, so it counts as a refusal just as false does.
    co_return answer == true;
}

QCoro::Task<bool> reusedBuildNumberAccepted(int typed, int published)
{
    const L10n &l10n = locator().get<L10n>();
    // Both numbers are written without digit grouping, so 12345 reads as it would be typed.
    auto question = defaultModalFunction(
        l10n.buildsStartWarningBuildNumberCancel(), l10n.buildsStartWarningBuildNumberContinue(),
        l10n.buildsStartWarningBuildNumberContent(QString::number(typed), QString::number(published)),
        l10n.buildsStartWarningBuildNumberTitle());
    const std::optional<bool> answer = co_await std::move(question);
    co_return answer == true;
}
