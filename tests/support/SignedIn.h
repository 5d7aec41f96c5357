#pragma once

#include "TestDatabase.h"

#include "accounts/Session.h"

// A session on a test's connection as a login leaves it, so that the stores a test drives write
// the change history in a user's name: the administrator unless the test names another.
class SignedIn : public Session
{
public:
    explicit SignedIn(Database &database, const QString &number = TestDatabase::adminNumber(), int authority = 1)
        : Session(database)
    {
        begin({number, authority});
    }
};
