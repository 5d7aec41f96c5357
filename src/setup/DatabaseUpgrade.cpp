#include "DatabaseUpgrade.h"

#include "data/Database.h"
#include "data/DatabaseSettings.h"
#include "data/Schema.h"

namespace DatabaseUpgrade {

namespace {

int g_upgradeSerial = 0;

} // namespace

UpgradeReport upgrade(const DatabaseSettings &settings)
{
    Database database(QStringLiteral("employee-upgrade-%1").arg(++g_upgradeSerial));
    database.setEngine(settings.makeEngine());
    database.open(Schema::checkIsOurs);
    UpgradeReport report;
    report.from = Schema::version(database);
    database.writeTransaction([&] {
        // A server database from before the rights: its users become login roles here, and only
        // the administrator running this can hand them their passwords.
        const bool rightsStartHere = Schema::awaitsAdministrator(database);
        report.notes = Schema::upgradeAsOwner(database);
        if (rightsStartHere)
            report.issued = ServerAccounts::issuePasswords(database, {});
        report.to = Schema::version(database);
    });
    database.close();
    return report;
}

} // namespace DatabaseUpgrade
