#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// DES (FIPS 46-3) in ECB mode over whole strings: the form in which passwords are stored.
// Only the encrypting direction exists; nothing is ever decrypted.
namespace Des {

// Sixteen 48-bit subkeys, 6 bytes each, K1 first.
using KeySchedule = std::array<std::uint8_t, 16 * 6>;

// Data extended with bytes 0 to a multiple of 8, encrypted block by block.
// Raises AppError("Error: the last char is NULL char.") when the data ends in a byte 0.
// The key is cut or extended with bytes 0 to 8 bytes.
QByteArray DesEncryptString(const QByteArray &data, const QByteArray &key);

// DesEncryptString written as two uppercase hexadecimal digits per byte.
QString DesEncryptHex(const QByteArray &data, const QByteArray &key);

// One 8-byte block under a key schedule.
void DesEncryptBlock(const std::uint8_t in[8], std::uint8_t out[8], const KeySchedule &subkeys);

KeySchedule makeKeySchedule(const std::uint8_t key[8]);

} // namespace Des
