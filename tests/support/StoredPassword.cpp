/*
 * Checks a stored password string with libsodium directly, independent of the program's own
 * verification code.
 */
#include "StoredPassword.h"

#include <QByteArray>

#include <sodium.h>

namespace StoredPassword {

bool isArgon2idOf(const QString &stored, const QString &password)
{
    // A string without the $argon2id$ prefix fails before libsodium sees it, and so does a failed
    // sodium_init.
    if (sodium_init() < 0 || !stored.startsWith(QLatin1String("$argon2id$")))
        return false;
    const QByteArray hashed = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

} // namespace StoredPassword
