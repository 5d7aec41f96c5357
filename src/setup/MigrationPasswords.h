#pragma once

#include <QHash>
#include <QString>

// The passwords an office chose for its users before moving to a server, as employee-migrate
// reads them: a CSV file of user number, password, one user a line (a header line of
// "number,password" or "编号,密码" is skipped).
namespace MigrationPasswords {

// By LoginThrottle::key of the number. Raises AppError naming the file and line that cannot be read.
QHash<QString, QString> read(const QString &path);

} // namespace MigrationPasswords
