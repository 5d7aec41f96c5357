/*
 * Runs the whole application against the test database's settings and logs a user in the way the
 * login window would.
 */
#include "AppFixture.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "accounts/Session.h"

AppFixture::AppFixture() : m_app(std::make_unique<EmployeeApplication>())
{
    m_app->dataModule().setDatabase(m_database.settings());
}

AppFixture::~AppFixture() = default;

const SignedInUser &AppFixture::signedIn() const
{
    return m_app->session().user();
}

void AppFixture::loginAs(const QString &number, int authen)
{
    // Reconnects before the session begins, so the main window opens on a live connection.
    m_app->dataModule().reconnect();
    m_app->session().begin({number, authen});
    m_app->mainFrm().show();
}
