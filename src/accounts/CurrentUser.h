#pragma once

#include <QString>

// The user who logged in. Set once, at the successful login, and never changed afterwards.

// The user number as typed at login, trimmed; empty before it.
extern QString CurrentUserNum;
// UserInfo.authen of that user: 1 administrator, anything else an ordinary user; 0 before login.
extern int CurrentAuthen;

namespace CurrentUser {
// Only authority 1 may change anything; every other value is an ordinary user.
inline bool isAdministrator(int authority)
{
    return authority == 1;
}
inline bool isAdministrator()
{
    return isAdministrator(CurrentAuthen);
}
// Sets both at once; the login calls it, and tests that skip the login window.
void set(const QString &number, int authen);
} // namespace CurrentUser
