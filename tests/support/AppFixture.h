#pragma once

#include "TestDatabase.h"
#include "accounts/SignedInUser.h"
#include "app/EmployeeApplication.h"

#include <QString>
#include <memory>

class TMainFrm;

// The whole application on a test database, with the main window shown for a logged-in user
// as the login would leave it (session begun, connection open).
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    TestDatabase &database() { return m_database; }
    EmployeeApplication &app() { return *m_app; }
    TMainFrm &mainFrm() { return m_app->mainFrm(); }

    // Opens the connection, begins the session for the user and shows the main window.
    void loginAs(const QString &number, int authen);
    void loginAsAdmin() { loginAs(TestDatabase::adminNumber(), 1); }
    // Who the session says is signed in, as the pages see it.
    const SignedInUser &signedIn() const;

    template <typename T>
    T *find(const QString &objectName) const;

private:
    TestDatabase m_database;
    std::unique_ptr<EmployeeApplication> m_app;
};

#include "gui/main/MainUnt.h"

template <typename T>
T *AppFixture::find(const QString &objectName) const
{
    return m_app->mainFrm().findChild<T *>(objectName);
}
