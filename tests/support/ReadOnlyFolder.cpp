/*
 * Makes a folder refuse new files for the object's lifetime: by chattr +i when running as root,
 * otherwise by leaving the owner only read and execute bits. The result is checked by trying to
 * create a file there. The destructor restores write access by the same route it was taken away.
 */
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

// When the write succeeds, the probe file is removed again, so a folder that still accepts files
// is left as it was.
bool canCreateFileIn(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".probe"));
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    QFile::remove(probe);
    return true;
}

bool runChattr(const QString &flag, const QString &path)
{
    return QProcess::execute(QStringLiteral("chattr"), {flag, path}) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path) : m_path(std::move(path))
{
    if (geteuid() == 0)
        m_immutable = runChattr(QStringLiteral("+i"), m_path);
    else
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    // ok is true only when creating a file actually fails, whichever route was taken.
    m_ok = !canCreateFileIn(m_path);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_immutable)
        runChattr(QStringLiteral("-i"), m_path);
    else
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
