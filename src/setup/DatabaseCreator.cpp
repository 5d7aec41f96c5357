#include "DatabaseCreator.h"

#include "data/AppError.h"
#include "data/DbConnection.h"
#include "data/TextHelpers.h"
#include "accounts/Des.h"

#include <QFile>
#include <QFileInfo>

namespace DatabaseCreator {

namespace {
void removeFileAndCompanions(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}
} // namespace

void createFile(const QString &path, Schema::NewDatabase setup)
{
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("%1 already exists; it was left untouched.").arg(path));
    if (setup.rootDepartmentName.isEmpty())
        throw AppError(QStringLiteral("The root department needs a name."));
    if (setup.adminNumber.isEmpty() || setup.adminPassword.isEmpty())
        throw AppError(QStringLiteral("The first administrator needs a number and a password."));

    setup.storedAdminPassword = Des::DesEncryptHex(Text::toGbk(setup.adminPassword), Text::toGbk(setup.desKey));
    setup.storedNewUserPassword = Des::DesEncryptHex(Text::toGbk(setup.newUserPassword), Text::toGbk(setup.desKey));

    // Claim the path atomically so that a file appearing meanwhile is not overwritten.
    {
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, claim.errorString()));
    }
    try {
        DbConnection connection(QStringLiteral("employee-create-%1").arg(quintptr(&setup)));
        connection.setDatabasePath(path);
        connection.openForCreation();
        Schema::create(connection, setup);
        connection.close();
    } catch (...) {
        removeFileAndCompanions(path);
        throw;
    }
}

} // namespace DatabaseCreator
