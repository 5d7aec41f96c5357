#include "DatabaseDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace DatabaseDisk {

namespace {

// The magic numbers of linux/magic.h, written out: that header is the kernel's, not a program's.
constexpr quint32 kFuse = 0x65735546;

struct NetworkMagic
{
    quint32 magic;
    const char *name; // as the refusal names it
};

constexpr NetworkMagic kNetworkMagics[] = {
    {0xFF534D42, "CIFS/SMB"}, {0xFE534D42, "SMB2/SMB3"}, {0x517B, "SMB"},        {0x6969, "NFS"},
    {0x5346414F, "AFS"},      {0x6B414653, "AFS"},       {0x73757245, "Coda"},   {0x01021997, "9p"},
    {0x00C36400, "Ceph"},     {0x564C, "NCP"},           {0x0BD00BD0, "Lustre"}, {0x20030528, "OrangeFS"},
};

// FUSE filesystems whose files are on another computer, by the subtype their mount names
// ("fuse.sshfs"). A FUSE filesystem not named here (ntfs-3g, bindfs, encfs over a local folder)
// keeps its files on this computer's disks.
const QSet<QString> &networkFuseTypes()
{
    static const QSet<QString> types{
        QStringLiteral("sshfs"),       QStringLiteral("s3fs"),      QStringLiteral("rclone"),
        QStringLiteral("gcsfuse"),     QStringLiteral("goofys"),    QStringLiteral("blobfuse"),
        QStringLiteral("blobfuse2"),   QStringLiteral("curlftpfs"), QStringLiteral("davfs"),
        QStringLiteral("davfs2"),      QStringLiteral("glusterfs"), QStringLiteral("ceph-fuse"),
        QStringLiteral("cephfs"),      QStringLiteral("smbnetfs"),  QStringLiteral("fusesmb"),
        QStringLiteral("gvfsd-fuse"),  QStringLiteral("afpfs"),     QStringLiteral("httpfs2"),
        QStringLiteral("juicefs"),     QStringLiteral("mfs"),       QStringLiteral("seaweedfs"),
        QStringLiteral("objectivefs"), QStringLiteral("cvmfs2"),    QStringLiteral("google-drive-ocamlfuse"),
        QStringLiteral("onedriver"),   QStringLiteral("wdfs"),      QStringLiteral("fuse-nfs"),
    };
    return types;
}

const char *nameOfMagic(quint32 magic)
{
    for (const NetworkMagic &known : kNetworkMagics) {
        if (known.magic == magic)
            return known.name;
    }
    return "";
}

// mountinfo writes a blank, a tab, a line break and a backslash in a path as octal escapes.
QString unescapedPath(const QByteArray &field)
{
    QByteArray path;
    path.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path.append(char(code));
                i += 3;
                continue;
            }
        }
        path.append(field.at(i));
    }
    return QFile::decodeName(path);
}

bool isAtOrBelow(const QString &path, const QString &mountPoint)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The path itself when it is there, else the nearest folder above it that is.
QString nearestExisting(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    while (!QFileInfo::exists(current)) {
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    return current;
}

QString refusalText(const QString &databaseFile, const QString &filesystem, Use use)
{
    const QString what = use == Use::Open
        ? QStringLiteral("数据库文件“%1”位于网络共享上（%2），程序不能使用它，也没有向它写入任何内容。")
        : QStringLiteral("不能在网络共享上建立数据库文件“%1”（%2），数据库没有建立。");
    return what.arg(databaseFile, filesystem)
        + QStringLiteral("\n数据库文件必须放在本机自己的磁盘上：网络共享上的文件锁并不可靠，几台电脑同时使用同一个"
                         "数据库文件会损坏其中的记录。\n几台电脑要共用员工档案时，请把记录放到 PostgreSQL "
                         "数据库服务器上：用 employee-migrate 把数据库文件迁移到服务器（新建时用 "
                         "employee-createdb），步骤见说明文件 README 中“An office on one PostgreSQL server”一节。");
}

} // namespace

bool isNetworkFilesystem(quint32 magic, const QString &mountType)
{
    if (magic == kFuse) {
        const QString subtype
            = mountType.startsWith(QLatin1String("fuse.")) ? mountType.mid(int(qstrlen("fuse."))) : mountType;
        return networkFuseTypes().contains(subtype.toLower());
    }
    for (const NetworkMagic &known : kNetworkMagics) {
        if (known.magic == magic)
            return true;
    }
    return false;
}

QString mountTypeIn(const QByteArray &mountinfo, quint32 major, quint32 minor, const QString &path)
{
    const QByteArray device = QByteArray::number(major) + ':' + QByteArray::number(minor);
    QString longestPoint;
    QString typeAtLongest;
    for (const QByteArray &line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"));
        if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
            continue;
        const QString type = QString::fromUtf8(fields.at(separator + 1));
        if (fields.at(2) == device)
            return type;
        const QString point = unescapedPath(fields.at(4));
        if (isAtOrBelow(path, point) && point.size() > longestPoint.size()) {
            longestPoint = point;
            typeAtLongest = type;
        }
    }
    return typeAtLongest;
}

std::optional<QString> networkFilesystemOf(const QString &path)
{
    const QString existing = nearestExisting(path);
    const QByteArray encoded = QFile::encodeName(existing);
    struct statfs filesystem
    {
    };
    // What cannot be asked about is left as it always was: the opening reports its own errors.
    if (::statfs(encoded.constData(), &filesystem) != 0)
        return std::nullopt;
    const auto magic = quint32(filesystem.f_type);
    if (magic != kFuse) {
        if (!isNetworkFilesystem(magic, {}))
            return std::nullopt;
        return QString::fromLatin1(nameOfMagic(magic));
    }
    // Every FUSE filesystem has the same magic number: its mount names what it is.
    QString mountType;
    struct stat status
    {
    };
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (::stat(encoded.constData(), &status) == 0 && mounts.open(QIODevice::ReadOnly)) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        mountType = mountTypeIn(mounts.readAll(), ::major(status.st_dev), ::minor(status.st_dev),
                                canonical.isEmpty() ? existing : canonical);
    }
    if (!isNetworkFilesystem(magic, mountType))
        return std::nullopt;
    return mountType;
}

void requireLocalDisk(const QString &databaseFile, Use use)
{
    if (const std::optional<QString> share = networkFilesystemOf(databaseFile))
        throw NetworkShareRefused(refusalText(QDir::toNativeSeparators(databaseFile), *share, use));
}

} // namespace DatabaseDisk
