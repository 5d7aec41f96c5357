#pragma once

#include <QByteArrayView>

#include <array>

// The oldest protection Excel gives a workbook: every byte of its records rotated and combined
// with a 16-byte array made from the password (XOR obfuscation, method 1). The FILEPASS record
// keeps a key and a verifier, both made from the password, to check a password with. Passwords
// are at most 15 one-byte characters.
namespace XorObfuscation {

quint16 key(QByteArrayView password);
quint16 verifier(QByteArrayView password);
std::array<quint8, 16> xorArray(QByteArrayView password);

// A record's byte at stream offset p is decrypted with xorArray[(p + the record's size) % 16].
inline quint8 decrypt(quint8 byte, quint8 arrayByte)
{
    return quint8(quint8(byte << 3 | byte >> 5) ^ arrayByte);
}

} // namespace XorObfuscation
