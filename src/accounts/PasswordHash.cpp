/*
 * Hashes and verifies passwords with libsodium's Argon2id string functions. libsodium is started
 * once, on first use, and AppError is thrown when it cannot start. A hash of random text, made
 * once on demand, gives a login for an unknown number a verification of the same cost. A counter
 * records every verification actually run.
 */
#include "PasswordHash.h"

#include "data/AppError.h"

#include <QByteArray>

#include <sodium.h>

#include <atomic>

namespace PasswordHash {

namespace {

std::atomic<int> g_verifications{0};

void ensureSodium()
{
    // The start is tried once per process; after a failure, every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw AppError(QStringLiteral("密码库初始化失败，无法检查密码。"));
}

const QString &hashOfNobody()
{
    static const QString nobody = [] {
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        return hash(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toBase64()));
    }();
    return nobody;
}

} // namespace

QString hash(const QString &password)
{
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(stored, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw AppError(QStringLiteral("内存不足，无法保存密码。"));
    return QString::fromLatin1(stored);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verify(const QString &stored, const QString &password)
{
    ensureSodium();
    // A stored value that is not Argon2id returns false at once and is not counted.
    if (!isHash(stored))
        return false;
    ++g_verifications;
    const QByteArray hashed = stored.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size()))
        == 0;
}

void verifyAgainstNobody(const QString &password)
{
    verify(hashOfNobody(), password);
}

void prepareNobody()
{
    hashOfNobody();
}

int verificationsRun()
{
    return g_verifications.load();
}

} // namespace PasswordHash
