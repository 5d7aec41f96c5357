#pragma once

#include <QString>

// Makes a folder refuse new files for as long as it lives, even to root (who ignores the
// folder's mode bits): an ordinary user's folder is made read-only, root's is made immutable.
// ok() says whether that took effect; a test that needs it skips without it.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};
