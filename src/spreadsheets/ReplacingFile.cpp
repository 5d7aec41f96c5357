/*
 * Writes a file under a temporary name beside the target. The constructor creates it with mkstemp,
 * callers write through descriptor(), and commit() flushes it to disk, sets its permissions and
 * renames it over the target. The destructor closes the descriptor and removes the temporary file
 * unless commit() completed. Every failure goes through fail(), which throws an AppError naming
 * the target.
 */
#include "ReplacingFile.h"

#include "data/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReplacingFile::ReplacingFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    if (!info.dir().exists())
        fail(QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        fail(QStringLiteral("同名的文件夹已经存在"));
    // A hidden name in the target's own folder keeps the rename within one file system. mkstemp
    // replaces the six Xs in place, so pattern then holds the real path.
    QByteArray pattern
        = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    m_descriptor = mkstemp(pattern.data());
    if (m_descriptor < 0)
        failWithErrno(errno);
    m_temporaryPath = QFile::decodeName(pattern);
}

ReplacingFile::~ReplacingFile()
{
    closeDescriptor();
    if (!m_committed && !m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
}

void ReplacingFile::closeDescriptor()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void ReplacingFile::commit()
{
    const QByteArray temporary = QFile::encodeName(m_temporaryPath);
    const int descriptor = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    // The fsync puts the contents on disk before the rename, so the renamed file already holds
    // them. errno is saved first because close() can change it.
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        failWithErrno(error);
    }
    ::close(descriptor);
    closeDescriptor();

    // mkstemp makes a file only its owner may read; the saved file gets what any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.constData(), 0666 & ~mask);
    if (::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        failWithErrno(errno);
    m_committed = true;
}

void ReplacingFile::fail(const QString &reason) const
{
    throw AppError(QStringLiteral("无法保存“%1”：%2。").arg(QDir::toNativeSeparators(m_target), reason));
}

void ReplacingFile::failWithErrno(int error) const
{
    fail(reasonOfErrno(error));
}

QString ReplacingFile::reasonOfErrno(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有在该文件夹中写入文件的权限");
    case EROFS:
        return QStringLiteral("该位置是只读的");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EFBIG:
        return QStringLiteral("文件超过了允许的大小");
    default:
        return QStringLiteral("写入失败（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
