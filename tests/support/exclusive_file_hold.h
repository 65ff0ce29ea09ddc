#pragma once

#include <QString>

// A file held open the way another program may hold it on Windows: shared with
// nobody, so that no one else can open it while this object lives. POSIX systems
// have no such hold.
class ExclusiveFileHold {
public:
    explicit ExclusiveFileHold(const QString &path);
    ~ExclusiveFileHold();
    ExclusiveFileHold(const ExclusiveFileHold &) = delete;
    ExclusiveFileHold &operator=(const ExclusiveFileHold &) = delete;

    bool isHeld() const;
    // Why the file is not held, for a skipped test.
    QString whyNot() const;

private:
    void *m_handle = nullptr;
};
