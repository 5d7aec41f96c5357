#include "DatabaseCreator.h"

#include "accounts/PasswordHash.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/PrivateFile.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>

namespace DatabaseCreator {

namespace {

void removeFileAndCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &companion : SqliteEngine::companionFiles(path))
        QFile::remove(companion);
}

int g_creationSerial = 0;

} // namespace

void createFile(const QString &path, const DatabaseSetup &setup)
{
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("%1 already exists; it was left untouched.").arg(path));
    if (setup.rootDepartmentName.isEmpty())
        throw AppError(QStringLiteral("The root department needs a name."));
    if (setup.adminNumber.isEmpty() || setup.adminPassword.isEmpty())
        throw AppError(QStringLiteral("The first administrator needs a number and a password."));

    Schema::NewDatabase schema;
    schema.rootDepartmentName = setup.rootDepartmentName;
    schema.adminNumber = setup.adminNumber;
    schema.adminName = setup.adminName;
    schema.newUserPassword = setup.newUserPassword;
    schema.storedAdminPassword = PasswordHash::hash(setup.adminPassword);

    // Claimed atomically so that a file appearing meanwhile is not overwritten, and private
    // before SQLite writes to it, so that its journals are made private too.
    PrivateFile::createEmpty(path);
    try {
        Database database(QStringLiteral("employee-create-%1").arg(++g_creationSerial));
        database.setEngine(std::make_unique<SqliteEngine>(path));
        database.openForCreation();
        Schema::create(database, schema);
        database.close();
    } catch (...) {
        removeFileAndCompanions(path);
        throw;
    }
}

} // namespace DatabaseCreator
