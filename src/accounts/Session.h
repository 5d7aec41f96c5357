#pragma once

#include "SignedInUser.h"

#include "data/DatabaseSettings.h"
#include "history/ChangeLog.h"

class Database;

// One user's time in the program, from a successful login to the end of the session (the
// database gone from its place or restored over). The windows are made before anyone logs in
// and outlive a session, so they keep a reference to this object and ask it who is signed in
// whenever they act.
class Session
{
public:
    explicit Session(Database &database) : m_database(database) { }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The connection the session works through; the session does not own it.
    Database &database() const { return m_database; }
    const SignedInUser &user() const { return m_user; }

    // The change history as this user writes it: every entry names the user signed in.
    ChangeLog changeLog() const { return ChangeLog(m_database, m_user.number); }

    // The login succeeded: the user works from now on, and the change history names the user.
    void begin(const SignedInUser &user);
    // Closes the connection (whatever still runs meets SessionEndedError) and forgets the user, so
    // that a refused login before the next one is nobody's, as at the program's first login.
    void end();

    // What a second connection opens to work as the user signed in (on a server, the user's
    // login role with its password).
    DatabaseSettings workingSettings() const;

private:
    Database &m_database;
    SignedInUser m_user;
};
