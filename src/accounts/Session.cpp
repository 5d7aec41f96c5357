#include "Session.h"

#include "data/Database.h"

void Session::begin(const SignedInUser &user)
{
    m_user = user;
    m_database.setSessionUser(user.number);
}

void Session::end()
{
    m_database.endSession();
    m_user = {};
    m_database.setSessionUser(QString());
}

DatabaseSettings Session::workingSettings() const
{
    return m_database.engine().settings();
}
