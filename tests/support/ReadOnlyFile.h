#pragma once

#include <QString>

// Makes a file refuse to be written for as long as it lives, even to root (who ignores the file's
// mode bits): an ordinary user's file is made read-only, root's is made immutable. ok() says
// whether that took effect; a test that needs it skips without it.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(QString path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};
