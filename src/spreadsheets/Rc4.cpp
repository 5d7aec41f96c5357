/*
 * Builds the RC4 state from the key, repeating the key over 256 steps. next() gives one keystream
 * byte, apply() XORs it into the data, and skip() discards bytes to move ahead in the stream.
 */
#include "Rc4.h"

#include <utility>

Rc4::Rc4(QByteArrayView key)
{
    Q_ASSERT(!key.isEmpty());
    for (int i = 0; i < 256; ++i)
        m_state[i] = quint8(i);
    quint8 j = 0;
    for (int i = 0; i < 256; ++i) {
        j = quint8(j + m_state[i] + quint8(key[i % key.size()]));
        std::swap(m_state[i], m_state[j]);
    }
}

quint8 Rc4::next()
{
    ++m_i;
    m_j = quint8(m_j + m_state[m_i]);
    std::swap(m_state[m_i], m_state[m_j]);
    return m_state[quint8(m_state[m_i] + m_state[m_j])];
}

void Rc4::apply(char *bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = char(quint8(bytes[i]) ^ next());
}

void Rc4::skip(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        next();
}
