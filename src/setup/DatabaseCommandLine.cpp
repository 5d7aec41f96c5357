/*
 * Adds the database options to a command-line parser and turns the parsed values into
 * DatabaseSettings, so addTo must run before the parser processes the arguments and settings after
 * it. --settings names the database through an ini file and stands alone. Otherwise sqlite, the
 * default, uses the file passed in, and postgresql takes the server options.
 */
#include "DatabaseCommandLine.h"

#include "data/AppError.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

DatabaseCommandLine::DatabaseCommandLine()
    : m_settings(QStringLiteral("settings"), QStringLiteral("设置文件 Employee.ini，其 [Database] 一节指明数据库。"),
                 QStringLiteral("file")),
      m_engine(QStringLiteral("engine"), QStringLiteral("数据库引擎：sqlite（数据库文件，默认）或 postgresql。"),
               QStringLiteral("engine")),
      m_host(QStringLiteral("host"), QStringLiteral("PostgreSQL 服务器。"), QStringLiteral("host")),
      m_port(QStringLiteral("port"), QStringLiteral("PostgreSQL 端口。"), QStringLiteral("port")),
      m_dbname(QStringLiteral("dbname"), QStringLiteral("PostgreSQL 数据库名。"), QStringLiteral("name")),
      m_user(QStringLiteral("user"), QStringLiteral("PostgreSQL 角色；其密码取自 ~/.pgpass 或 PGPASSWORD。"),
             QStringLiteral("role")),
      m_options(QStringLiteral("options"), QStringLiteral("libpq 连接参数，例如 sslmode=require。"),
                QStringLiteral("keywords")),
      m_service(QStringLiteral("service"), QStringLiteral("libpq 服务名。"), QStringLiteral("service"))
{
}

void DatabaseCommandLine::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_settings, m_engine, m_host, m_port, m_dbname, m_user, m_options, m_service});
}

DatabaseSettings DatabaseCommandLine::settings(const QCommandLineParser &parser, const QString &defaultFile) const
{
    // An option counts as given once it is set, even with an empty value.
    const bool serverOptions = parser.isSet(m_host) || parser.isSet(m_port) || parser.isSet(m_dbname)
        || parser.isSet(m_user) || parser.isSet(m_options) || parser.isSet(m_service);
    if (parser.isSet(m_settings)) {
        // The ini file already names a database, so an engine or server option beside it is
        // refused instead of one silently winning.
        if (parser.isSet(m_engine) || serverOptions)
            throw AppError(QStringLiteral("--settings 已经指明了数据库，不能再给出其他数据库选项。"));
        const QString ini = parser.value(m_settings);
        return DatabaseSettings::fromIniFile(ini, QFileInfo(ini).absolutePath());
    }
    // The engine is compared in lower case, so "SQLite" or "POSTGRESQL" are accepted too.
    const QString engine = parser.value(m_engine).toLower();
    if (engine.isEmpty() || engine == QLatin1String("sqlite")) {
        if (serverOptions)
            throw AppError(QStringLiteral(
                "--host、--port、--dbname、--user、--options 和 --service 只能与 --engine postgresql 一起使用。"));
        // The file may be empty here; an empty path is passed on unchanged.
        return DatabaseSettings::sqliteFile(defaultFile);
    }
    if (engine != QLatin1String("postgresql"))
        throw AppError(QStringLiteral("不认识的数据库类型“%1”：请用 sqlite 或 postgresql。").arg(engine));
    DatabaseSettings settings;
    settings.engine = DatabaseSettings::Engine::Postgresql;
    settings.host = parser.value(m_host);
    settings.name = parser.value(m_dbname);
    settings.user = parser.value(m_user);
    settings.options = parser.value(m_options);
    settings.service = parser.value(m_service);
    // Without --port the setting keeps its default; a value such as "54x2" fails toInt and is
    // refused.
    if (parser.isSet(m_port)) {
        bool ok = false;
        settings.port = parser.value(m_port).toInt(&ok);
        if (!ok)
            throw AppError(QStringLiteral("--port 后面应当是一个数字。"));
    }
    // A PostgreSQL connection needs at least a database name or a service.
    if (settings.name.isEmpty() && settings.service.isEmpty())
        throw AppError(QStringLiteral("--engine postgresql 需要 --dbname 或 --service。"));
    return settings;
}
