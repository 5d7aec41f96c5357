#pragma once

#include <QString>

// Passwords as they are stored: Argon2id strings (libsodium's crypto_pwhash_str at the
// interactive limits), each with its own salt, from which no password can be read back.
namespace PasswordHash {

// A new stored form of the password; two calls give two different strings.
QString hash(const QString &password);

// Whether the stored string is an Argon2id hash of the password. Anything else is false.
bool verify(const QString &stored, const QString &password);

bool isHash(const QString &stored);

// Verifies the password against a hash of no one's password, made once per process: a login
// for a number no user has takes as long as one for a number that exists.
void verifyAgainstNobody(const QString &password);
// Makes that hash now, so that the first login for a number no user has does not take longer
// by the making of it.
void prepareNobody();

// How many verifications this process has run; tests count the work a login does.
int verificationsRun();

} // namespace PasswordHash
