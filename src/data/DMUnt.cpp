#include "DMUnt.h"

#include "Schema.h"
#include "SqliteEngine.h"

#include <QCoreApplication>
#include <QDir>

namespace {
int g_connectionSerial = 0;

QString nextConnectionName()
{
    return QStringLiteral("AC_SMS_%1").arg(++g_connectionSerial);
}
} // namespace

TDataModuleSMS::TDataModuleSMS(QObject *parent)
    : QObject(parent), AC_SMS(nextConnectionName())
{
    setObjectName(QStringLiteral("DataModuleSMS"));
    setDatabasePath(defaultDatabasePath());
}

QString TDataModuleSMS::defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Employee.mdb"));
}

void TDataModuleSMS::setDatabasePath(const QString &path)
{
    AC_SMS.close();
    m_databasePath = path;
    AC_SMS.setEngine(std::make_unique<SqliteEngine>(path));
}

void TDataModuleSMS::reconnect()
{
    AC_SMS.close();
    AC_SMS.open(Schema::checkIsOurs);
    try {
        Schema::bringUpToDate(AC_SMS);
    } catch (...) {
        AC_SMS.close();
        throw;
    }
}
