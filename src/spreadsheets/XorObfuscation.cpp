/*
 * Derives the three values the XOR protection uses from a password: a 16-bit key, a 16-bit
 * verifier to check a password against, and the 16-byte array that decrypt() combines with record
 * bytes. Each of them first cuts the password to 15 bytes, so longer passwords act like their
 * first 15 bytes. xorArray() is built on key(), so the array and the key always come from the same
 * password.
 */
#include "XorObfuscation.h"

namespace XorObfuscation {

namespace {

constexpr qsizetype MaxPasswordLength = 15;

// Indexed by the password's length minus one.
constexpr quint16 InitialCode[MaxPasswordLength] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                    0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// Seven values for each character place, one for each of its low seven bits.
constexpr quint16 XorMatrix[MaxPasswordLength * 7]
    = {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
       0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
       0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
       0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
       0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
       0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
       0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
       0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};

// Fills the array after a shorter password.
constexpr quint8 PadArray[MaxPasswordLength]
    = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

QByteArrayView usable(QByteArrayView password)
{
    return password.first(qMin(password.size(), MaxPasswordLength));
}

} // namespace

// An empty password gives key 0. Characters are taken from the last: the last one always uses
// XorMatrix[98..104], and each earlier one uses the seven entries before. Within a character, bit
// 6 is tested against the highest of its seven entries, then bits 5 to 0 against those below. Bit
// 7 is shifted out untested.
quint16 key(QByteArrayView password)
{
    password = usable(password);
    if (password.isEmpty())
        return 0;
    quint16 key = InitialCode[password.size() - 1];
    qsizetype element = std::size(XorMatrix) - 1;
    for (qsizetype i = password.size() - 1; i >= 0; --i) {
        quint8 character = quint8(password[i]);
        for (int bit = 0; bit < 7; ++bit, --element) {
            if (character & 0x40)
                key ^= XorMatrix[element];
            character = quint8(character << 1);
        }
    }
    return key;
}

// Each step rotates the low 15 bits left by one and XORs in the byte. For "A" (0x41): step(0x41)
// gives 0x41, step(1) gives 0x83, and the result is 0x83 ^ 0xCE4B = 0xCEC8.
quint16 verifier(QByteArrayView password)
{
    password = usable(password);
    quint16 verifier = 0;
    // The characters from the last to the first, then the length.
    const auto step = [&verifier](quint8 byte) {
        verifier = quint16((((verifier >> 14) & 0x01) | ((verifier << 1) & 0x7FFF)) ^ byte);
    };
    for (qsizetype i = password.size() - 1; i >= 0; --i)
        step(quint8(password[i]));
    step(quint8(password.size()));
    return verifier ^ 0xCE4B;
}

// The password bytes come first, then PadArray from its start. A 3-byte password takes
// PadArray[0..12], and a 15-byte one takes PadArray[0] at place 15.
std::array<quint8, 16> xorArray(QByteArrayView password)
{
    password = usable(password);
    std::array<quint8, 16> array{};
    for (qsizetype i = 0; i < 16; ++i) {
        const qsizetype pad = i - password.size();
        array[i] = pad < 0 ? quint8(password[i]) : pad < qsizetype(std::size(PadArray)) ? PadArray[pad] : 0;
    }
    const quint16 passwordKey = key(password);
    for (qsizetype i = 0; i < 16; ++i) {
        // Even places take the key's low byte and odd places its high byte, and the result is then
        // rotated left by two.
        const quint8 value = array[i] ^ quint8(i % 2 ? passwordKey >> 8 : passwordKey);
        array[i] = quint8(value << 2 | value >> 6);
    }
    return array;
}

} // namespace XorObfuscation
