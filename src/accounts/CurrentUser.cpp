/*
 * Holds the signed-in user's number and authority, set together at login.
 */
#include "CurrentUser.h"

QString CurrentUserNum;
int CurrentAuthen = 0;

namespace CurrentUser {
void set(const QString &number, int authen)
{
    CurrentUserNum = number;
    CurrentAuthen = authen;
}
} // namespace CurrentUser
