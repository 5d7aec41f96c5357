#include "DMUnt.h"

#include "DbSettings.h"

#include <QCoreApplication>
#include <QDir>

namespace {
TDataModuleSMS *g_dataModule = nullptr;
int g_connectionSerial = 0;

QString nextConnectionName()
{
    return QStringLiteral("AC_SMS_%1").arg(++g_connectionSerial);
}
} // namespace

TDataModuleSMS::TDataModuleSMS(QObject *parent)
    : QObject(parent),
      AC_SMS(nextConnectionName()),
      ADOQueryLogin(AC_SMS, QStringLiteral("ADOQueryLogin"), this),
      ADOQueryBM(AC_SMS, QStringLiteral("ADOQueryBM"), this),
      ADOQueryMyLX(AC_SMS, QStringLiteral("ADOQueryMyLX"), this),
      ADOQueryMobile(AC_SMS, QStringLiteral("ADOQueryMobile"), this),
      ADOQueryLXR(AC_SMS, QStringLiteral("ADOQueryLXR"), this),
      ADOQueryDis(AC_SMS, QStringLiteral("ADOQueryDis"), this),
      ADOQueryQrt(AC_SMS, QStringLiteral("ADOQueryQrt"), this),
      ADOQueryMax(AC_SMS, QStringLiteral("ADOQueryMax"), this),
      ADOQueryDisPsn(AC_SMS, QStringLiteral("ADOQueryDisPsn"), this),
      ADOQueryUser(AC_SMS, QStringLiteral("ADOQueryUser"), this),
      ADOQueryDept(AC_SMS, QStringLiteral("ADOQueryDept"), this),
      ADOQueryCheck(AC_SMS, QStringLiteral("ADOQueryCheck"), this),
      ADOQueryUserExist(AC_SMS, QStringLiteral("ADOQueryUserExist"), this),
      ADOCmdLXR(AC_SMS, QStringLiteral("ADOCmdLXR"), this),
      ADOCmdDel(AC_SMS, QStringLiteral("ADOCmdDel"), this),
      ADOCmdUser(AC_SMS, QStringLiteral("ADOCmdUser"), this),
      ADOTableAddLX(AC_SMS, QStringLiteral("Person"), QStringLiteral("ADOTableAddLX"), this),
      ADOTableTmpMobile(AC_SMS, QStringLiteral("Person"), QStringLiteral("ADOTableTmpMobile"), this),
      DataSourceIn(ADOQueryDisPsn, QStringLiteral("DataSourceIn"), this),
      DataSourceUser(ADOQueryUser, QStringLiteral("DataSourceUser"), this),
      m_databasePath(defaultDatabasePath())
{
    setObjectName(QStringLiteral("DataModuleSMS"));
}

TDataModuleSMS::~TDataModuleSMS()
{
    if (g_dataModule == this)
        g_dataModule = nullptr;
}

QString TDataModuleSMS::defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Employee.mdb"));
}

void TDataModuleSMS::reconnect()
{
    // A result still being read belongs to the connection that is going away.
    for (DbQuery *query : findChildren<DbQuery *>())
        query->close();
    AC_SMS.close();
    // Table objects learn the columns of the file they were opened on.
    ADOTableAddLX.close();
    ADOTableTmpMobile.close();
    AC_SMS.setDatabasePath(m_databasePath);
    AC_SMS.open();
}

QString TDataModuleSMS::desKey()
{
    return DbSettings::desKey(AC_SMS);
}

TDataModuleSMS &DataModuleSMS()
{
    Q_ASSERT(g_dataModule);
    return *g_dataModule;
}

void setDataModuleSMS(TDataModuleSMS *module)
{
    g_dataModule = module;
}
