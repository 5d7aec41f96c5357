/*
 * Creates a new database, either as a local SQLite file or inside a server database that must hold
 * no tables. Both paths first check the typed answers and turn them into a Schema::NewDatabase
 * that carries only a hash of the administrator's password. The file path claims the file empty
 * and, if any later step throws, removes it and its SQLite companion files. The server path writes
 * the schema and the administrator's server password in one write transaction. A file-wide counter
 * gives each Database its own connection name.
 */
#include "DatabaseCreator.h"

#include "accounts/PasswordHash.h"
#include "accounts/ServerAccounts.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/DatabaseDisk.h"
#include "data/DatabaseSettings.h"
#include "data/PrivateFile.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>

namespace DatabaseCreator {

namespace {

// The return values of QFile::remove are ignored, so a companion file that was never made is
// simply passed over.
void removeFileAndCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &companion : SqliteEngine::companionFiles(path))
        QFile::remove(companion);
}

// Shared by both creation paths; the pre-increment makes the first name "employee-create-1", the
// next "employee-create-2".
int g_creationSerial = 0;

QString nextConnectionName()
{
    return QStringLiteral("employee-create-%1").arg(++g_creationSerial);
}

Schema::NewDatabase schemaSetup(const DatabaseSetup &setup)
{
    Schema::NewDatabase schema;
    schema.rootDepartmentName = setup.rootDepartmentName;
    schema.adminNumber = setup.adminNumber;
    schema.adminName = setup.adminName;
    schema.newUserPassword = setup.newUserPassword;
    schema.storedAdminPassword = PasswordHash::hash(setup.adminPassword);
    return schema;
}

// Only these three answers are required: adminName and newUserPassword may be empty, and nothing
// is trimmed here, so a value of spaces passes.
void checkAnswers(const DatabaseSetup &setup)
{
    if (setup.rootDepartmentName.isEmpty())
        throw AppError(QStringLiteral("请输入根部门的名称。"));
    if (setup.adminNumber.isEmpty() || setup.adminPassword.isEmpty())
        throw AppError(QStringLiteral("请输入第一位管理员的编号和密码。"));
}

} // namespace

void createFile(const QString &path, const DatabaseSetup &setup)
{
    // An existing path is refused before the answers or the disk are checked, so an existing file
    // is always what gets reported.
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("%1已经存在，没有改动它。").arg(path));
    checkAnswers(setup);
    DatabaseDisk::requireLocalDisk(path, DatabaseDisk::Use::Create);
    // The hash is made before the file is claimed, so a failure while hashing leaves nothing to
    // remove.
    const Schema::NewDatabase schema = schemaSetup(setup);

    // Claimed atomically so that a file appearing meanwhile is not overwritten, and private
    // before SQLite writes to it, so that its journals are made private too.
    PrivateFile::createEmpty(path);
    try {
        Database database(nextConnectionName());
        database.setEngine(std::make_unique<SqliteEngine>(path));
        database.openForCreation();
        Schema::create(database, schema);
        database.close();
    } catch (...) {
        removeFileAndCompanions(path);
        throw;
    }
}

void openEmptyOnServer(Database &database, const DatabaseSettings &settings)
{
    database.setEngine(settings.makeEngine());
    database.openForCreation();
    // Views count as well as tables. The message names at most five: a database with eight tables
    // lists the first five.
    const QStringList tables = database.handle().tables(QSql::Tables) + database.handle().tables(QSql::Views);
    if (!tables.isEmpty())
        throw AppError(QStringLiteral("数据库%1中已经有数据表（%2），没有做任何改动。")
                           .arg(settings.describe(), tables.mid(0, 5).join(QStringLiteral(", "))));
}

void createOnServer(const DatabaseSettings &settings, const DatabaseSetup &setup)
{
    checkAnswers(setup);
    const Schema::NewDatabase schema = schemaSetup(setup);
    Database database(nextConnectionName());
    openEmptyOnServer(database, settings);
    // Setting the password inside the same transaction means that, if it fails, the schema writes
    // are rolled back too.
    database.writeTransaction([&] {
        Schema::create(database, schema);
        // The server checks the first administrator's password from now on.
        ServerAccounts::setPassword(database, setup.adminNumber, setup.adminPassword);
    });
    database.close();
}

void create(const DatabaseSettings &settings, const DatabaseSetup &setup)
{
    // Any engine other than Sqlite takes the server path.
    if (settings.engine == DatabaseSettings::Engine::Sqlite)
        createFile(settings.path, setup);
    else
        createOnServer(settings, setup);
}

} // namespace DatabaseCreator
