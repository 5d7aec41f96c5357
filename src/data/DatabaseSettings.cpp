/*
 * Builds DatabaseSettings from a bare file path or from the [Database] group of an INI file, then
 * turns them into an engine and into a name for messages. fromIniFile validates everything before
 * returning and raises AppError naming the file otherwise, so a caller never receives half-filled
 * settings. makeEngine chooses the engine class by the engine field, and describe formats the
 * settings without the password.
 */
#include "DatabaseSettings.h"

#include "AppError.h"
#include "PostgresEngine.h"
#include "SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

DatabaseSettings DatabaseSettings::sqliteFile(const QString &path)
{
    // The engine stays Sqlite and the path is kept exactly as given, not resolved.
    DatabaseSettings settings;
    settings.path = path;
    return settings;
}

DatabaseSettings DatabaseSettings::fromIniFile(const QString &iniPath, const QString &baseFolder)
{
    // Checked first so that a missing file is refused rather than read as empty, which would
    // quietly fall back to the defaults below.
    if (!QFileInfo(iniPath).isFile())
        throw AppError(QStringLiteral("找不到数据库设置文件“%1”。").arg(iniPath));
    QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw AppError(QStringLiteral("数据库设置文件“%1”无法读取。").arg(iniPath));
    ini.beginGroup(QStringLiteral("Database"));
    const auto refuse = [&](const QString &reason) {
        return AppError(QStringLiteral("数据库设置文件“%1”有误：%2").arg(iniPath, reason));
    };
    // Compared without case, so "password" is refused too. This runs before the engine is read, so
    // a password is refused for sqlite files as well; only keys directly in [Database] are
    // checked.
    for (const QString &key : ini.childKeys()) {
        if (key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0)
            throw refuse(QStringLiteral("不能在设置文件中写密码，请使用 ~/.pgpass、PGPASSWORD 或服务文件。"));
    }

    DatabaseSettings settings;
    // A missing Engine means sqlite; trimming and lowering accept " PostgreSQL ".
    const QString engine = ini.value(QStringLiteral("Engine"), QStringLiteral("sqlite")).toString().trimmed().toLower();
    if (engine == QLatin1String("sqlite")) {
        const QString path = ini.value(QStringLiteral("Path"), QStringLiteral("Employee.mdb")).toString().trimmed();
        if (path.isEmpty())
            throw refuse(QStringLiteral("Path 为空。"));
        // Example: baseFolder "/home/a/rec" and Path "../db/E.mdb" give "/home/a/db/E.mdb"; an
        // absolute Path comes through only cleaned.
        settings.path = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(path));
        return settings;
    }
    if (engine != QLatin1String("postgresql"))
        throw refuse(QStringLiteral("不认识的 Engine “%1”，可用 sqlite 或 postgresql。").arg(engine));
    settings.engine = Engine::Postgresql;
    settings.host = ini.value(QStringLiteral("Host")).toString().trimmed();
    settings.name = ini.value(QStringLiteral("Name")).toString().trimmed();
    settings.user = ini.value(QStringLiteral("User")).toString().trimmed();
    settings.options = ini.value(QStringLiteral("Options")).toString().trimmed();
    settings.service = ini.value(QStringLiteral("Service")).toString().trimmed();
    // An empty Port leaves 0, the driver's default. "5432x" fails toInt, and "70000" fails the
    // range check.
    const QString port = ini.value(QStringLiteral("Port")).toString().trimmed();
    if (!port.isEmpty()) {
        bool ok = false;
        settings.port = port.toInt(&ok);
        if (!ok || settings.port <= 0 || settings.port > 65535)
            throw refuse(QStringLiteral("Port “%1”不是端口号。").arg(port));
    }
    // A Service alone is enough; without one, both Host and Name are needed. User and Options are
    // always optional.
    if (settings.service.isEmpty() && (settings.name.isEmpty() || settings.host.isEmpty()))
        throw refuse(QStringLiteral("PostgreSQL 数据库需要 Host 和 Name，或者 Service。"));
    return settings;
}

std::unique_ptr<DbEngine> DatabaseSettings::makeEngine() const
{
    // PostgresEngine receives the whole settings, password included; SqliteEngine gets only the
    // path.
    if (engine == Engine::Postgresql)
        return std::make_unique<PostgresEngine>(*this);
    return std::make_unique<SqliteEngine>(path);
}

QString DatabaseSettings::describe() const
{
    if (engine == Engine::Sqlite)
        return path;
    if (!service.isEmpty())
        return QStringLiteral("postgresql service %1").arg(service);
    QString where = host;
    if (port > 0)
        where += QLatin1Char(':') + QString::number(port);
    return QStringLiteral("postgresql://") + (user.isEmpty() ? QString() : user + QLatin1Char('@')) + where
        + QLatin1Char('/') + name;
}
