#include "AppFixture.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "accounts/CurrentUser.h"

AppFixture::AppFixture() : m_app(std::make_unique<EmployeeApplication>())
{
    m_app->dataModule().setDatabase(m_database.settings());
}

AppFixture::~AppFixture()
{
    m_app.reset();
    CurrentUser::set(QString(), 0);
}

void AppFixture::loginAs(const QString &number, int authen)
{
    m_app->dataModule().reconnect();
    CurrentUser::set(number, authen);
    m_app->dataModule().AC_SMS.setSessionUser(number);
    m_app->mainFrm().show();
}
