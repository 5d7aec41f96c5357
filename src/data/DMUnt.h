#pragma once

#include "Database.h"

#include <QObject>
#include <QString>

// The data module: the one connection (AC_SMS) to the records, opened anew by the login at every
// attempt on the database chosen for this run. Stores run their statements through it.
class TDataModuleSMS : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleSMS(QObject *parent = nullptr);

    // Employee.mdb in the folder of the executable.
    static QString defaultDatabasePath();

    // The database file the login opens; tests point it elsewhere.
    void setDatabasePath(const QString &path);
    const QString &databasePath() const { return m_databasePath; }

    // Closes the connection and opens it again on the chosen database, refusing one that is not ours.
    void reconnect();

    Database AC_SMS;

private:
    QString m_databasePath;
};
