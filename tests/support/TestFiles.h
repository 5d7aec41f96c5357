#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whole files, read and written by the tests; a file that cannot be read reads as empty.
namespace TestFiles {

inline QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace TestFiles
