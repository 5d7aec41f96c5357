#pragma once

#include "AppError.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A database file lies on this computer's own disk, or the program does not use it. SQLite keeps
// its write lock in the file's locks and the WAL's index in memory shared through the -shm file:
// on a network share the locks of one computer reach another unreliably and the shared memory
// not at all, so seats on two computers working through one file corrupt it, unnoticed until
// the damage is found months later.
namespace DatabaseDisk {

// Refused because the database file lies on a network share; nothing was written to it.
class NetworkShareRefused : public DbError
{
public:
    using DbError::DbError;
};

// Whether a filesystem reaches its files across a network: by the magic number statfs(2) gives for
// it and, for a FUSE filesystem, by the type its mount names ("fuse.sshfs"; empty when unknown).
bool isNetworkFilesystem(quint32 magic, const QString &mountType);

// The type ("ext4", "fuse.sshfs") of the mount in the text of /proc/self/mountinfo that holds a
// file: the mount of the file's device (major:minor), else the one whose mount point is the
// longest above the file's path; empty when none is.
QString mountTypeIn(const QByteArray &mountinfo, quint32 major, quint32 minor, const QString &path);

// The network filesystem the file lies on ("CIFS/SMB", "NFS", a FUSE one as its mount names it:
// "fuse.sshfs"), or nothing on this computer's own disk. A file not made yet is judged by the nearest folder
// above it that is there.
std::optional<QString> networkFilesystemOf(const QString &path);

// What is about to happen to the database file at a place that may be a network share.
enum class Use
{
    Open,
    Create
};

// Raises NetworkShareRefused, with the text the user reads, when the database file lies on a
// network share; returns at once otherwise.
void requireLocalDisk(const QString &databaseFile, Use use = Use::Open);

} // namespace DatabaseDisk
