/*
 * Makes a file unwritable for the object's lifetime: through chattr +i when running as root,
 * otherwise by leaving the owner only the read bit. The destructor undoes whichever of the two was
 * done.
 */
#include "ReadOnlyFile.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

ReadOnlyFile::ReadOnlyFile(QString path) : m_path(std::move(path))
{
    if (geteuid() == 0)
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    else
        QFile::setPermissions(m_path, QFile::ReadOwner);
    QFile probe(m_path);
    // ok holds only when a read-write open now fails, so it reports the actual effect rather than
    // whether the setting step succeeded.
    m_ok = !probe.open(QIODevice::ReadWrite);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    else
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}
