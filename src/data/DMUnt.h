#pragma once

#include "DbCommand.h"
#include "DbConnection.h"
#include "DbDataSource.h"
#include "DbQuery.h"
#include "DbTable.h"

#include <QObject>

// Holds the one connection to Employee.mdb and every query, command, table and data source
// through which the windows read and write. Each object serves one statement at a time.
class TDataModuleSMS : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleSMS(QObject *parent = nullptr);
    ~TDataModuleSMS() override;

    // Employee.mdb in the folder of the executable.
    static QString defaultDatabasePath();

    // Where the login opens the database; tests point it elsewhere.
    void setDatabasePath(const QString &path) { m_databasePath = path; }
    const QString &databasePath() const { return m_databasePath; }

    // Closes the connection and opens it again on databasePath().
    void reconnect();

    // The key under which passwords are stored, a setting kept with the database.
    QString desKey();

    DbConnection AC_SMS;

    DbQuery ADOQueryLogin;
    DbQuery ADOQueryBM;
    DbQuery ADOQueryMyLX;
    DbQuery ADOQueryMobile;
    DbQuery ADOQueryLXR;
    DbQuery ADOQueryDis;
    DbQuery ADOQueryQrt;
    DbQuery ADOQueryMax;
    DbQuery ADOQueryDisPsn;
    DbQuery ADOQueryUser;
    DbQuery ADOQueryDept;
    DbQuery ADOQueryCheck;
    DbQuery ADOQueryUserExist;

    DbCommand ADOCmdLXR;
    DbCommand ADOCmdDel;
    DbCommand ADOCmdUser;

    DbTable ADOTableAddLX;
    DbTable ADOTableTmpMobile;

    DbDataSource DataSourceIn;
    DbDataSource DataSourceUser;

private:
    QString m_databasePath;
};

// The single instance, created first at start and living until the end.
TDataModuleSMS &DataModuleSMS();
void setDataModuleSMS(TDataModuleSMS *module);
