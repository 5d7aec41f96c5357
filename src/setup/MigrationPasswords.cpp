/*
 * Reads the passwords CSV into a hash keyed by LoginThrottle::key of each number. Each non-blank
 * line is split at its first comma, and both halves are trimmed and unquoted. A header on the
 * file's first line is skipped; any other line that lacks a number or a password raises AppError
 * with its line number.
 */
#include "MigrationPasswords.h"

#include "accounts/LoginThrottle.h"
#include "data/AppError.h"

#include <QFile>
#include <QStringList>

namespace MigrationPasswords {

namespace {

QString unquoted(QString field)
{
    field = field.trimmed();
    // Example: "p,a""ss" becomes p,a"ss. A single quote character on its own is shorter than two
    // characters and stays as it is.
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return field;
}

} // namespace

QHash<QString, QString> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("无法读取密码文件%1：%2").arg(path, file.errorString()));
    QHash<QString, QString> passwords;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        // A number is never quoted with a comma in it; the password is everything after the first comma.
        const int comma = line.indexOf(QLatin1Char(','));
        // A line with no comma, or one that starts with a comma, gives an empty number and is
        // refused below. For example, "7, pw" gives "7" and "pw".
        const QString number = comma > 0 ? unquoted(line.left(comma)) : QString();
        const QString password = comma > 0 ? unquoted(line.mid(comma + 1)) : QString();
        // Only the raw first line counts as a header; a header that follows a blank line is read
        // as a user.
        if (index == 0
            && (number.compare(QLatin1String("number"), Qt::CaseInsensitive) == 0 || number == QStringLiteral("编号")))
            continue;
        if (number.isEmpty() || password.isEmpty())
            throw AppError(QStringLiteral("密码文件%1的第%2行应为“编号,密码”。").arg(path).arg(index + 1));
        // When a key appears twice, the later line's password replaces the earlier one.
        passwords.insert(LoginThrottle::key(number), password);
    }
    return passwords;
}

} // namespace MigrationPasswords
