/*
 * Little-endian reads from one record's payload, each preceded by require, which throws AppError
 * naming the record's offset, type, size and the size the read needs; BiffBof::of decodes a BOF
 * with these reads.
 */
#include "BiffRecord.h"

#include "data/AppError.h"

#include <QtEndian>
#include <cstring>

void BiffRecord::require(qsizetype bytes) const
{
    if (data.size() < bytes)
        throw AppError(QStringLiteral("偏移 %1 处的记录（类型 0x%2）只有 %3 字节，至少应有 %4 字节")
                           .arg(offset)
                           .arg(type, 4, 16, QLatin1Char('0'))
                           .arg(data.size())
                           .arg(bytes));
}

quint8 BiffRecord::u8(qsizetype pos) const
{
    require(pos + 1);
    return quint8(data[pos]);
}

quint16 BiffRecord::u16(qsizetype pos) const
{
    require(pos + 2);
    return qFromLittleEndian<quint16>(data.data() + pos);
}

quint32 BiffRecord::u32(qsizetype pos) const
{
    require(pos + 4);
    return qFromLittleEndian<quint32>(data.data() + pos);
}

double BiffRecord::f64(qsizetype pos) const
{
    require(pos + 8);
    // The bits are copied into the double with memcpy rather than reinterpreted through a cast.
    const quint64 bits = qFromLittleEndian<quint64>(data.data() + pos);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

BiffBof BiffBof::of(const BiffRecord &record)
{
    BiffBof bof;
    // Needs a payload of at least 4 bytes; u16 throws otherwise.
    bof.version = record.u16(0);
    bof.kind = record.u16(2);
    return bof;
}
