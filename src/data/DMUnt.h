#pragma once

#include "Database.h"
#include "DatabaseSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The data module: the one connection (AC_SMS) to the records, opened anew by the login at every
// attempt on the database chosen for this run. Stores run their statements through it.
class TDataModuleSMS : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleSMS(QObject *parent = nullptr);

    // Employee.mdb in the folder of the executable.
    static QString defaultDatabasePath();

    // The database the login opens.
    void setDatabase(const DatabaseSettings &settings);
    void setDatabasePath(const QString &path) { setDatabase(DatabaseSettings::sqliteFile(path)); }
    // The database named by an INI file; an INI that cannot be used is reported at the login.
    void setDatabaseFromSettingsFile(const QString &iniPath);
    const DatabaseSettings &databaseSettings() const { return m_settings; }
    const QString &databasePath() const { return m_settings.path; }
    // false when the INI file given cannot be used; the login then reports why.
    bool settingsUsable() const { return !m_settingsProblem; }
    // How the user names the chosen database in a message.
    QString databaseDescription() const;

    // Closes the connection and opens it again on the chosen database, refusing one that is not
    // ours and bringing an older one up to date.
    void reconnect();
    // What the user must be told of the upgrade the last reconnect made, once; empty when none.
    QStringList takeUpgradeNotes() { return std::exchange(m_upgradeNotes, {}); }

    Database AC_SMS;

private:
    DatabaseSettings m_settings;
    QString m_settingsFile;
    std::optional<QString> m_settingsProblem;
    QStringList m_upgradeNotes;
};
