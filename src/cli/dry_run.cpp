/*
 * Builds the same listing that packing works from and prints it as text or as one JSON document.
 * The listing passes two gates first, an interrupted scan and a problem found by listingProblem,
 * so standard output stays empty when either stops the command. Both forms take the reason for a
 * left-out entry from reasonText, so they word it alike.
 */
#include "cli/dry_run.h"

#include "builds/archive/project_archive.h"
#include "builds/start/listing_review.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QLocale>

namespace {

// Why an entry is left out: the line of .tarnixignore, the fixed pattern, or a loop.
QString reasonText(const LeftOutEntry &entry)
{
    const L10n &l10n = locator().get<L10n>();
    // The loop is tested first, so it wins over any rule. Whether `loopBackTo` is set marks a
    // loop; an empty value in it means that the link leads back to the project folder itself.
    if (entry.loopBackTo)
        return entry.loopBackTo->isEmpty() ? l10n.cliRuleLoopToProject() : l10n.cliRuleLoop(*entry.loopBackTo);
    const std::optional<IgnorePattern> &rule = entry.rule;
    // With neither a loop nor a rule, the entry was left out for not being a file.
    if (!rule)
        return l10n.cliRuleNotAFile();
    if (rule->isFixed())
        return l10n.cliRuleFixed(rule->pattern);
    return l10n.cliRuleLine(QString::number(rule->line), rule->lineText);
}

QJsonObject listingJson(const ProjectListing &listing)
{
    QJsonArray entries;
    qint64 files = 0;
    for (const ArchiveItem &item : listing.items) {
        entries.append(item.name);
        // Directories are listed as entries but not counted as files: a folder with two files in
        // it gives three entries and a count of 2.
        files += item.directory ? 0 : 1;
    }
    return {
        {"entries", entries},
        {"left_out", jsonArray(listing.leftOut,
                               [](const LeftOutEntry &entry) {
                                   return QJsonObject{{"name", entry.name}, {"rule", reasonText(entry)}};
                               })},
        {"outside_links", jsonArray(listing.outsideLinks,
                                    [](const OutsideLink &link) {
                                        return QJsonObject{{"name", link.name}, {"target", link.target}};
                                    })},
        {"secret_files", QJsonArray::fromStringList(listing.secretFiles)},
        {"files", files},
        {"total_bytes", listing.totalBytes},
    };
}

// Prints what goes in, then what stays out, then the warnings, with the total last, where it
// remains in view after a long list.
void printListing(const ProjectListing &listing)
{
    const L10n &l10n = locator().get<L10n>();
    qint64 files = 0;
    for (const ArchiveItem &item : listing.items) {
        Console::out(QStringLiteral("  ") + item.name);
        files += item.directory ? 0 : 1;
    }
    for (const LeftOutEntry &entry : listing.leftOut)
        Console::out(l10n.cliLeftOut(entry.name, reasonText(entry)));
    for (const OutsideLink &link : listing.outsideLinks)
        Console::out(l10n.cliOutsideLink(link.name, link.target));
    for (const QString &secret : listing.secretFiles)
        Console::out(l10n.cliLooksSecret(secret));
    // Numbers follow the user's locale, and sizes use powers of 1000 with one decimal: 1500000
    // bytes show as 1.5 MB in an English locale. The JSON form keeps the plain byte count.
    Console::out(l10n.cliDryRunTotal(QLocale().toString(files),
                                     QLocale().formattedDataSize(listing.totalBytes, 1, QLocale::DataSizeSIFormat)));
}

} // namespace

QCoro::Task<int> printDryRun(QString folder, bool json, QJsonObject settings)
{
    // The ignore rules are read from the same folder that is listed.
    ProjectArchive archive(folder, IgnoreRules::read(folder));
    const std::optional<ProjectListing> listing = co_await archive.list();
    // No listing means that the scan was cut short, which is not an error of the folder.
    if (!listing)
        co_return ExitCode::interrupted;
    if (const std::optional<QString> problem = listingProblem(*listing)) {
        Console::error(*problem);
        co_return ExitCode::local;
    }
    if (json) {
        QJsonObject document = listingJson(*listing);
        // Added here and not in listingJson, since the settings come from the caller and not from
        // the scan.
        document.insert(QStringLiteral("settings"), settings);
        printJson(document);
    } else
        printListing(*listing);
    co_return ExitCode::success;
}
