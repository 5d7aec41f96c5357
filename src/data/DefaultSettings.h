#pragma once

#include <QString>

// Values a new database receives as its settings. After creation the program reads them
// from the database (DbSettings), never from here.
namespace DefaultSettings {

// The password every user added on the user page logs in with first.
inline QString newUserPassword()
{
    return QStringLiteral("526413");
}

} // namespace DefaultSettings
