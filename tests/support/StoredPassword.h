#pragma once

#include <QString>

namespace StoredPassword {

// Whether a stored password is an Argon2id string of the password, checked with libsodium
// itself, apart from the program's own verification.
bool isArgon2idOf(const QString &stored, const QString &password);

} // namespace StoredPassword
