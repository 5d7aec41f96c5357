/*
 * Records the signed-in user; end closes the connection and clears that user.
 */
#include "Session.h"

#include "data/Database.h"

void Session::begin(const SignedInUser &user)
{
    m_user = user;
}

void Session::end()
{
    m_database.endSession();
    m_user = {};
}

DatabaseSettings Session::workingSettings() const
{
    return m_database.engine().settings();
}
