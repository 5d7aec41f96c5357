#pragma once

#include <QString>

// Who works in the program: the user number as typed at login (trimmed) and UserInfo.authen of
// that user. Empty, with authority 0, while nobody is signed in.
struct SignedInUser
{
    QString number;
    int authority = 0;

    // Only authority 1 may change anything; every other value is an ordinary user.
    static bool isAdministrator(int authority) { return authority == 1; }
    bool isAdministrator() const { return isAdministrator(authority); }
};
