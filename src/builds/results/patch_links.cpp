#include "builds/results/patch_links.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

constexpr int linkMode = 0120000;
constexpr int kindMask = 0170000;
// No system keeps a longer link target; a longer one is not read further.
constexpr qsizetype maxTargetBytes = 4096;

QByteArray bytes(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// The lines of the patch, one at a time, without their line ends (a carriage
// return before the line feed is dropped too).
class Lines {
public:
    explicit Lines(QByteArrayView patch)
        : m_text(patch.data(), size_t(patch.size()))
    {
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    qsizetype taken() const { return m_taken; }

    // The line `ahead` lines after the current one; empty past the end.
    std::string_view peek(int ahead = 0) const
    {
        size_t position = m_position;
        for (int index = 0; index < ahead && position < m_text.size(); ++index)
            lineAt(position, position);
        size_t after = position;
        return lineAt(position, after);
    }

    std::string_view next()
    {
        ++m_taken;
        return lineAt(m_position, m_position);
    }

private:
    std::string_view lineAt(size_t from, size_t &after) const
    {
        if (from >= m_text.size()) {
            after = from;
            return {};
        }
        size_t end = m_text.find('\n', from);
        after = end == std::string_view::npos ? m_text.size() : end + 1;
        if (end == std::string_view::npos)
            end = m_text.size();
        std::string_view line = m_text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    std::string_view m_text;
    size_t m_position = 0;
    qsizetype m_taken = 0;
};

// A number of the patch (a mode in octal, a line count in decimal); none when
// `text` does not start with one, or it is implausibly large.
std::optional<int> leadingNumber(std::string_view &text, int base)
{
    int value = 0;
    size_t length = 0;
    while (length < text.size() && text[length] >= '0' && text[length] < char('0' + base)) {
        if (value > 100'000'000)
            return std::nullopt;
        value = value * base + (text[length] - '0');
        ++length;
    }
    if (length == 0)
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

std::optional<int> modeOf(std::string_view text)
{
    return leadingNumber(text, 8);
}

// A C-quoted name as git writes names with unusual bytes: `text` starts at the
// opening quote, and is left after the closing one. None when it is not one.
std::optional<QByteArray> unquoted(std::string_view &text)
{
    if (!startsWith(text, "\""))
        return std::nullopt;
    QByteArray name;
    for (size_t index = 1; index < text.size(); ++index) {
        const char c = text[index];
        if (c == '"') {
            text.remove_prefix(index + 1);
            return name;
        }
        if (c != '\\') {
            name += c;
            continue;
        }
        if (++index >= text.size())
            return std::nullopt;
        const char escaped = text[index];
        static constexpr std::string_view letters = "abfnrtv\\\"";
        static constexpr std::string_view meanings = "\a\b\f\n\r\t\v\\\"";
        if (const size_t at = letters.find(escaped); at != std::string_view::npos) {
            name += meanings[at];
            continue;
        }
        if (escaped < '0' || escaped > '3' || index + 2 >= text.size())
            return std::nullopt;
        std::string_view octal = text.substr(index, 3);
        const std::optional<int> byte = leadingNumber(octal, 8);
        if (!byte || !octal.empty())
            return std::nullopt;
        name += char(*byte);
        index += 2;
    }
    return std::nullopt;
}

// `name` without its first `strip` folders, as `git apply -p` takes them off;
// empty when it has fewer.
QByteArray stripped(QByteArray name, int strip)
{
    for (int count = 0; count < strip; ++count) {
        const qsizetype slash = name.indexOf('/');
        if (slash < 0)
            return {};
        qsizetype rest = slash + 1;
        while (rest < name.size() && name[rest] == '/')
            ++rest;
        name = name.mid(rest);
    }
    return name;
}

bool isDevNull(std::string_view text)
{
    return startsWith(text, "/dev/null") && (text.size() == 9 || text[9] == '\t' || text[9] == ' ');
}

// The name on a `---` or `+++` line, quoted or ending at a tab; none for /dev/null.
QByteArray nameAfterMarker(std::string_view text, int strip)
{
    if (isDevNull(text))
        return {};
    if (std::optional<QByteArray> name = unquoted(text))
        return stripped(*name, strip);
    return stripped(bytes(text.substr(0, text.find('\t'))), strip);
}

// The name of a `rename from` line and its kin: taken whole.
QByteArray wholeName(std::string_view text)
{
    std::string_view rest = text;
    if (std::optional<QByteArray> name = unquoted(rest))
        return *name;
    return bytes(text);
}

// The two names of a `diff --git` line. When neither is quoted they are told
// apart by being the same name, as git does; other entries name themselves on
// the lines that follow.
std::pair<QByteArray, QByteArray> headerNames(std::string_view text, int strip)
{
    std::string_view rest = text;
    if (std::optional<QByteArray> first = unquoted(rest)) {
        if (!startsWith(rest, " "))
            return {};
        rest.remove_prefix(1);
        return {stripped(*first, strip), stripped(wholeName(rest), strip)};
    }
    if (const size_t quote = text.find(" \""); quote != std::string_view::npos) {
        std::string_view second = text.substr(quote + 1);
        if (std::optional<QByteArray> name = unquoted(second); name && second.empty())
            return {stripped(bytes(text.substr(0, quote)), strip), stripped(*name, strip)};
    }
    if (text.size() % 2 == 0)
        return {};
    const size_t half = text.size() / 2;
    if (text[half] != ' ')
        return {};
    const QByteArray first = stripped(bytes(text.substr(0, half)), strip);
    const QByteArray second = stripped(bytes(text.substr(half + 1)), strip);
    if (first.isEmpty() || first != second)
        return {};
    return {first, second};
}

// `@@ -12,3 +12,4 @@`: the start and count of each side.
struct HunkRange {
    int oldStart = 0;
    int oldCount = 1;
    int newStart = 0;
    int newCount = 1;
};

std::optional<HunkRange> hunkRange(std::string_view line)
{
    if (!startsWith(line, "@@ -"))
        return std::nullopt;
    std::string_view text = line.substr(4);
    HunkRange range;
    const auto side = [&text](int &start, int &count) {
        const std::optional<int> first = leadingNumber(text, 10);
        if (!first)
            return false;
        start = *first;
        if (startsWith(text, ",")) {
            text.remove_prefix(1);
            const std::optional<int> second = leadingNumber(text, 10);
            if (!second)
                return false;
            count = *second;
        }
        return true;
    };
    if (!side(range.oldStart, range.oldCount) || !startsWith(text, " +"))
        return std::nullopt;
    text.remove_prefix(2);
    if (!side(range.newStart, range.newCount) || !startsWith(text, " @@"))
        return std::nullopt;
    return range;
}

// One entry of the patch while it is read.
struct Entry {
    bool gitFormat = true;
    QByteArray oldName;
    QByteArray newName;
    bool isNew = false;
    bool isDelete = false;
    bool moved = false; // renamed or copied
    std::optional<int> oldMode;
    std::optional<int> newMode;
    bool hasContent = false;
    bool readable = true; // the content after the entry is stated in full
    int hunks = 0;
    bool reachesEnd = false; // a hunk ends where the file ends
    QByteArray postImage; // its lines joined by line feeds
    int postImageLines = 0;
    bool postImageEndsLine = true;
};

class Reader {
public:
    explicit Reader(QByteArrayView patch)
        : m_lines(patch)
    {
    }

    PatchLinks read()
    {
        while (!m_lines.atEnd()) {
            if (m_lines.taken() >= patchLinksMaxLines || m_entries > patchLinksMaxEntries) {
                m_result.complete = false;
                return m_result;
            }
            const std::string_view line = m_lines.peek();
            if (startsWith(line, "diff --git ")) {
                m_lines.next();
                readGitEntry(line.substr(11));
            } else if (startsWith(line, "--- ") && startsWith(m_lines.peek(1), "+++ ")
                       && startsWith(m_lines.peek(2), "@@ -")) {
                readTraditionalEntry();
            } else {
                m_lines.next();
            }
        }
        m_result.complete = m_entries <= patchLinksMaxEntries;
        return m_result;
    }

private:
    void readGitEntry(std::string_view header)
    {
        ++m_entries;
        Entry entry;
        auto [oldName, newName] = headerNames(header, m_strip);
        entry.oldName = std::move(oldName);
        entry.newName = std::move(newName);
        while (!m_lines.atEnd()) {
            const std::string_view line = m_lines.peek();
            if (startsWith(line, "@@ -"))
                break;
            if (!readHeaderLine(line, entry)) {
                if (startsWith(line, "GIT binary patch") || startsWith(line, "Binary files ")) {
                    m_lines.next();
                    entry.hasContent = true;
                    entry.readable = false;
                }
                break;
            }
            m_lines.next();
        }
        if (entry.isNew)
            entry.oldName.clear();
        if (entry.isDelete)
            entry.newName.clear();
        readHunks(entry);
        finish(entry);
    }

    // Takes one line of a git entry's header; false when it is not one.
    bool readHeaderLine(std::string_view line, Entry &entry)
    {
        const auto after = [line](std::string_view prefix) -> std::optional<std::string_view> {
            if (!startsWith(line, prefix))
                return std::nullopt;
            return line.substr(prefix.size());
        };
        const auto afterAny = [&after](std::initializer_list<std::string_view> prefixes) {
            for (const std::string_view prefix : prefixes) {
                if (auto rest = after(prefix))
                    return rest;
            }
            return std::optional<std::string_view>();
        };
        if (auto rest = after("--- ")) {
            entry.oldName = nameAfterMarker(*rest, m_strip);
            entry.isNew = entry.isNew || isDevNull(*rest);
        } else if (auto rest = after("+++ ")) {
            entry.newName = nameAfterMarker(*rest, m_strip);
            entry.isDelete = entry.isDelete || isDevNull(*rest);
        } else if (auto rest = after("old mode ")) {
            entry.oldMode = modeOf(*rest);
        } else if (auto rest = after("new mode ")) {
            entry.newMode = modeOf(*rest);
        } else if (auto rest = after("deleted file mode ")) {
            entry.isDelete = true;
            entry.oldMode = modeOf(*rest);
        } else if (auto rest = after("new file mode ")) {
            entry.isNew = true;
            entry.newMode = modeOf(*rest);
        } else if (auto rest = after("index ")) {
            // `index <old>..<new> <mode>`: the mode, when given, is that of both sides.
            if (const size_t space = rest->find(' '); space != std::string_view::npos) {
                const std::optional<int> mode = modeOf(rest->substr(space + 1));
                entry.oldMode = mode;
                entry.newMode = mode;
            }
        } else if (auto from = afterAny({"rename from ", "copy from ", "rename old "})) {
            entry.oldName = wholeName(*from);
            entry.moved = true;
        } else if (auto to = afterAny({"rename to ", "copy to ", "rename new "})) {
            entry.newName = wholeName(*to);
            entry.moved = true;
        } else if (!startsWith(line, "similarity index ") && !startsWith(line, "dissimilarity index ")) {
            return false;
        }
        return true;
    }

    void readTraditionalEntry()
    {
        ++m_entries;
        const std::string_view first = m_lines.next().substr(4);
        const std::string_view second = m_lines.next().substr(4);
        guessStrip(first, second);
        Entry entry;
        entry.gitFormat = false;
        entry.isNew = isDevNull(first);
        entry.isDelete = isDevNull(second);
        entry.oldName = nameAfterMarker(first, m_strip);
        entry.newName = nameAfterMarker(second, m_strip);
        if (entry.newName.isEmpty())
            entry.newName = entry.oldName;
        readHunks(entry);
        finish(entry);
    }

    // How many folders git takes off the names: one, unless the first
    // traditional entry names files without folders, which git then keeps for
    // the whole patch.
    void guessStrip(std::string_view first, std::string_view second)
    {
        if (m_stripKnown)
            return;
        const auto guess = [](std::string_view side) {
            if (isDevNull(side))
                return -1;
            const QByteArray name = nameAfterMarker(side, 0);
            return name.isEmpty() || name.contains('/') ? -1 : 0;
        };
        int oldGuess = guess(first);
        const int newGuess = guess(second);
        if (oldGuess < 0)
            oldGuess = newGuess;
        if (oldGuess >= 0 && oldGuess == newGuess) {
            m_strip = oldGuess;
            m_stripKnown = true;
        }
    }

    void readHunks(Entry &entry)
    {
        while (!m_lines.atEnd() && m_lines.taken() < patchLinksMaxLines) {
            const std::optional<HunkRange> range = hunkRange(m_lines.peek());
            if (!range)
                return;
            m_lines.next();
            ++entry.hunks;
            entry.hasContent = true;
            if (entry.hunks > 1 || range->newStart > 1)
                entry.readable = false;
            if (range->oldStart == 0 && range->oldCount == 0)
                entry.reachesEnd = true;
            if (!readHunkLines(entry, *range))
                return;
        }
    }

    // The lines of one hunk, kept as the content after it; false when the hunk
    // is cut short (git then refuses the patch).
    bool readHunkLines(Entry &entry, HunkRange range)
    {
        int oldLeft = range.oldCount;
        int newLeft = range.newCount;
        char last = 0;
        while (!m_lines.atEnd()) {
            const std::string_view line = m_lines.peek();
            const char kind = line.empty() ? ' ' : line.front();
            if (kind == '\\') {
                m_lines.next();
                endWithoutLineEnd(entry, last);
                continue;
            }
            if (oldLeft == 0 && newLeft == 0)
                return true;
            if (kind != ' ' && kind != '-' && kind != '+') {
                entry.readable = false;
                return false;
            }
            m_lines.next();
            if (kind != '+' && oldLeft-- == 0)
                entry.readable = false;
            if (kind != '-') {
                if (newLeft-- == 0)
                    entry.readable = false;
                keep(entry, line.empty() ? line : line.substr(1));
            }
            last = kind;
        }
        if (oldLeft > 0 || newLeft > 0)
            entry.readable = false;
        return oldLeft <= 0 && newLeft <= 0;
    }

    // `\ No newline at end of file` after a line: that side ends there.
    static void endWithoutLineEnd(Entry &entry, char last)
    {
        entry.reachesEnd = entry.reachesEnd || last != 0;
        if (last == '+' || last == ' ')
            entry.postImageEndsLine = false;
    }

    static void keep(Entry &entry, std::string_view line)
    {
        if (entry.postImage.size() + qsizetype(line.size()) >= maxTargetBytes) {
            entry.readable = false;
            return;
        }
        if (entry.postImageLines++ > 0)
            entry.postImage += '\n';
        entry.postImage += bytes(line);
        entry.postImageEndsLine = true;
    }

    void finish(Entry &entry)
    {
        if (entry.isDelete) {
            m_created.remove(QString::fromUtf8(entry.oldName));
            return;
        }
        PatchLink link;
        link.path = QString::fromUtf8(entry.newName.isEmpty() ? entry.oldName : entry.newName);
        link.source = QString::fromUtf8(entry.oldName);
        const std::optional<int> mode = entry.newMode ? entry.newMode : entry.oldMode;
        if (mode && (*mode & kindMask) != linkMode) {
            m_created.remove(link.path);
            return;
        }
        if (!mode) {
            // Without a mode git keeps the kind of what stands there: a new file is a plain one.
            if (entry.isNew || (!entry.hasContent && link.path == link.source))
                return;
            link.ifSourceIsLink = true;
        }
        if (!entry.hasContent) {
            link.how = PatchLink::Target::kept;
        } else if (!entry.readable || !entry.reachesEnd) {
            link.how = PatchLink::Target::unreadable;
        } else {
            link.target = QString::fromUtf8(entry.postImage);
            if (entry.postImageEndsLine && entry.postImageLines > 0)
                link.target += u'\n';
        }
        if (link.how == PatchLink::Target::kept) {
            // A link this patch made earlier: its target is known here.
            const auto earlier = m_created.constFind(link.source);
            if (earlier != m_created.cend()) {
                link.how = earlier->how;
                link.target = earlier->target;
                link.ifSourceIsLink = earlier->ifSourceIsLink;
            } else if (link.source.isEmpty()) {
                link.how = PatchLink::Target::unreadable;
            }
        }
        m_created.insert(link.path, link);
        m_result.links.append(link);
    }

    Lines m_lines;
    PatchLinks m_result;
    QHash<QString, PatchLink> m_created;
    qsizetype m_entries = 0;
    int m_strip = 1;
    bool m_stripKnown = false;
};

// The names of a path, with either slash as separator: a target written on
// another system may use the other one.
QStringList names(QString path)
{
    return path.replace(u'\\', u'/').split(u'/');
}

bool isAbsolute(const QString &path)
{
    return path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() >= 2 && path[1] == u':');
}

// The path's names from the project folder, or none when it leaves the folder
// or is absolute.
std::optional<QStringList> namesWithin(const QString &path)
{
    if (path.isEmpty() || isAbsolute(path))
        return std::nullopt;
    QStringList within;
    for (const QString &name : names(path)) {
        if (name.isEmpty() || name == u".")
            continue;
        if (name == u"..") {
            if (within.isEmpty())
                return std::nullopt;
            within.removeLast();
        } else {
            within.append(name);
        }
    }
    return within;
}

std::filesystem::path fileSystemPath(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t *>(utf8.constData()), size_t(utf8.size())));
}

// What the link at `path` holds today; none when it is not a link.
std::optional<QString> linkTargetOnDisk(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return std::nullopt;
    const std::u8string target = std::filesystem::read_symlink(path, error).u8string();
    if (error)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(target.data()), qsizetype(target.size()));
}

} // namespace

PatchLinks readPatchLinks(QByteArrayView patch)
{
    return Reader(patch).read();
}

bool leadsOutsideProject(const QString &path, const QString &target)
{
    std::optional<QStringList> folder = namesWithin(path);
    if (!folder || folder->isEmpty() || target.isEmpty())
        return true;
    if (isAbsolute(target))
        return true;
    folder->removeLast();
    bool afterName = false;
    for (const QString &name : names(target)) {
        if (name.isEmpty() || name == u".")
            continue;
        if (name != u"..") {
            afterName = true;
            continue;
        }
        // Past a name, `..` goes up from wherever that name leads, which may be a link.
        if (afterName || folder->isEmpty())
            return true;
        folder->removeLast();
    }
    return false;
}

QList<PatchLink> linksLeavingProject(const PatchLinks &links, const QString &projectFolder)
{
    const std::filesystem::path folder = fileSystemPath(projectFolder);
    QList<PatchLink> leaving;
    for (PatchLink link : links.links) {
        const bool readsDisk = link.ifSourceIsLink || link.how == PatchLink::Target::kept;
        if (readsDisk) {
            const std::optional<QStringList> source = namesWithin(link.source);
            const std::optional<QString> held =
                source ? linkTargetOnDisk(folder / fileSystemPath(source->join(u'/'))) : QString();
            if (link.ifSourceIsLink && !held)
                continue;
            if (link.how == PatchLink::Target::kept)
                link.target = held.value_or(QString());
        }
        if (link.how == PatchLink::Target::unreadable) {
            link.target.clear();
            leaving.append(link);
        } else if (leadsOutsideProject(link.path, link.target)) {
            leaving.append(link);
        }
    }
    return leaving;
}
