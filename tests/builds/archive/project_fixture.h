#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A temporary place holding one project folder, and room beside it for what links lead to.
class ProjectFixture {
public:
    // The project folder lies at `projectPath` inside the temporary place, which is
    // made in the system's temporary folder or in `under`.
    explicit ProjectFixture(const QString &projectPath = QStringLiteral("app"), const QString &under = {});

    QString folder() const { return m_folder; }
    QString inProject(const QString &relative) const { return m_folder + u'/' + relative; }
    QString outside(const QString &relative) const { return m_root.filePath(relative); }

    // The names directly inside the project folder, hidden ones included.
    QStringList topLevelNames() const;

    // Parent folders are created as needed.
    static void writeFile(const QString &path, const QByteArray &content = {}, std::optional<quint32> permissions = {},
                          std::optional<qint64> modified = {});
    static void makeDirectory(const QString &path, std::optional<quint32> permissions = {},
                              std::optional<qint64> modified = {});
    static void makeLink(const QString &path, const QString &target);
    // Folders 0 to `levels` in `path`, each holding two links to the next one and the last
    // one the file leaf.txt: a walk that follows every link meets 2^levels ways to the leaf.
    static void makeLinkBomb(const QString &path, int levels);

    // Bytes that do not compress, the same for the same seed.
    static QByteArray randomBytes(qsizetype size, quint32 seed = 1);
    // Source-like text that compresses well.
    static QByteArray text(qsizetype size);

private:
    QTemporaryDir m_root;
    QString m_folder;
};
