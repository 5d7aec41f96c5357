#pragma once

#include <QString>

// Files that hold the records (a database, its copies) are readable and writable by their owner
// only: they hold every employee's personal data and the users' password hashes.
namespace PrivateFile {

// Creates an empty file with mode 0600 whatever the umask, so that SQLite gives its journals
// the same mode. Refuses, raising AppError with the system's reason, when anything is at the path.
void createEmpty(const QString &path);

// Why a copy of a file's bytes stopped: at the file read or at the one written.
enum class CopyFailure
{
    None,
    Reading,
    Writing
};

// Copies the bytes of `from` into `to`, a file createEmpty made; `reason` gets the system's words.
CopyFailure copyInto(const QString &from, const QString &to, QString *reason);

} // namespace PrivateFile
