/*
 * Creates files that only their owner can read and write, and copies bytes into them. A caller
 * runs createEmpty first, then copyInto on the same path. Opening an existing file does not change
 * its mode, so the copy keeps the 0600 that createEmpty set.
 */
#include "PrivateFile.h"

#include "AppError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

void createEmpty(const QString &path)
{
    // O_EXCL makes the open fail when anything, even a symlink, already stands at the path.
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw AppError(QStringLiteral("无法建立文件“%1”：%2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    // The umask may have taken away the owner's own bits; the mode is set whole.
    const int failed = ::fchmod(fd, S_IRUSR | S_IWUSR);
    // errno is saved here because close may change it.
    const int reason = errno;
    ::close(fd);
    if (failed != 0) {
        // The file this call just created is removed, so a failed call leaves nothing behind.
        QFile::remove(path);
        throw AppError(QStringLiteral("无法建立文件“%1”：%2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
    }
}

CopyFailure copyInto(const QString &from, const QString &to, QString *reason)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly)) {
        *reason = source.errorString();
        return CopyFailure::Reading;
    }
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = target.errorString();
        return CopyFailure::Writing;
    }
    while (!source.atEnd()) {
        // Reads in 1 MiB chunks, so memory stays bounded whatever the file's size.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            *reason = source.errorString();
            return CopyFailure::Reading;
        }
        if (target.write(chunk) != chunk.size()) {
            *reason = target.errorString();
            return CopyFailure::Writing;
        }
    }
    if (!target.flush()) {
        *reason = target.errorString();
        return CopyFailure::Writing;
    }
    return CopyFailure::None;
}

} // namespace PrivateFile
