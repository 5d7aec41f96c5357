/*
 * Holds the one connection this module owns and which database it targets: settings given
 * directly, or read from an INI file whose failure is stored, not raised. Changing the target
 * closes the connection first, since Database::setEngine requires it closed. reconnect refuses
 * while a stored INI problem remains, signs back out to the chosen engine, opens with Schema's
 * check, then upgrades the schema, closing the connection if the upgrade fails.
 */
#include "DMUnt.h"

#include "AppError.h"
#include "DbEngine.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
int g_connectionSerial = 0;

QString nextConnectionName()
{
    // Numbers count per process, e.g. "AC_SMS_1" then "AC_SMS_2", so two modules never share a Qt
    // connection name.
    return QStringLiteral("AC_SMS_%1").arg(++g_connectionSerial);
}
} // namespace

TDataModuleSMS::TDataModuleSMS(QObject *parent) : QObject(parent), AC_SMS(nextConnectionName())
{
    setObjectName(QStringLiteral("DataModuleSMS"));
    setDatabasePath(defaultDatabasePath());
}

QString TDataModuleSMS::defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Employee.mdb"));
}

void TDataModuleSMS::setDatabase(const DatabaseSettings &settings)
{
    AC_SMS.close();
    m_settings = settings;
    m_settingsFile.clear();
    m_settingsProblem.reset();
    AC_SMS.setEngine(settings.makeEngine());
}

void TDataModuleSMS::setDatabaseFromSettingsFile(const QString &iniPath)
{
    try {
        setDatabase(DatabaseSettings::fromIniFile(iniPath, QFileInfo(iniPath).absolutePath()));
    } catch (const AppError &error) {
        AC_SMS.close();
        // With no engine, a later open would raise "no database chosen"; reconnect raises the
        // stored message first.
        AC_SMS.setEngine(nullptr);
        m_settingsProblem = error.message();
    }
    // Set after setDatabase, which clears it, so databaseDescription names this file when
    // m_settingsProblem is set.
    m_settingsFile = iniPath;
}

QString TDataModuleSMS::databaseDescription() const
{
    if (m_settingsProblem)
        return m_settingsFile;
    return m_settings.describe();
}

void TDataModuleSMS::reconnect()
{
    if (m_settingsProblem)
        throw DbError(*m_settingsProblem);
    // Every attempt starts at the door Employee.ini names, not as the user logged in before.
    AC_SMS.signOut();
    AC_SMS.open(Schema::checkIsOurs);
    try {
        m_upgradeNotes = Schema::bringUpToDate(AC_SMS);
    } catch (const DatabaseMovedError &) {
        AC_SMS.close();
        throw;
    } catch (const DbError &error) {
        // The upgrade is one transaction: it rolled back, and the database is as it was.
        AC_SMS.close();
        throw DbError(QStringLiteral("数据库“%1”需要升级后才能使用，但升级没有完成，数据库保持原样：%2")
                          .arg(AC_SMS.engine().location(), error.message()));
    } catch (...) {
        AC_SMS.close();
        throw;
    }
}
