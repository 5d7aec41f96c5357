#pragma once

#include <QByteArrayView>

#include <array>

// The RC4 stream cipher, with which Excel 97-2003 encrypts a workbook: the same keystream
// combined with the bytes encrypts and decrypts them.
class Rc4
{
public:
    explicit Rc4(QByteArrayView key);

    void apply(char *bytes, qsizetype count);
    void skip(qsizetype count);

private:
    quint8 next();

    std::array<quint8, 256> m_state;
    quint8 m_i = 0;
    quint8 m_j = 0;
};
