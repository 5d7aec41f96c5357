/*
 * Splits a workbook stream into records, each a 4-byte header of little-endian type and payload
 * length followed by the payload. next() returns a record whose data is a view into the stream and
 * moves past it; peekType and atWholeRecord look ahead without moving.
 */
#include "BiffRecordCursor.h"

#include "data/AppError.h"

#include <QtEndian>

namespace {
constexpr qsizetype HeaderSize = 4;
}

BiffRecordCursor::BiffRecordCursor(QByteArrayView stream) : m_stream(stream) { }

void BiffRecordCursor::seek(qsizetype offset)
{
    // The end offset itself is refused, so after a seek at least one byte lies ahead.
    if (offset < 0 || offset >= m_stream.size())
        throw AppError(
            QStringLiteral("偏移 %1 不在工作簿数据流内（数据流共 %2 字节）").arg(offset).arg(m_stream.size()));
    m_position = offset;
}

BiffRecord BiffRecordCursor::next()
{
    const qsizetype left = m_stream.size() - m_position;
    if (left < HeaderSize)
        throw AppError(QStringLiteral("数据流在偏移 %1 处意外结束，缺少记录").arg(m_position));
    BiffRecord record;
    record.offset = m_position;
    record.type = qFromLittleEndian<quint16>(m_stream.data() + m_position);
    const quint16 length = qFromLittleEndian<quint16>(m_stream.data() + m_position + 2);
    // Compared with what is left after the header, so no sum can overflow; even a zero-length
    // record moves the position on by 4.
    if (length > left - HeaderSize)
        throw AppError(QStringLiteral("偏移 %1 处的记录（类型 0x%2）声明 %3 字节，超出了数据流末尾")
                           .arg(m_position)
                           .arg(record.type, 4, 16, QLatin1Char('0'))
                           .arg(length));
    record.data = m_stream.sliced(m_position + HeaderSize, length);
    m_position += HeaderSize + length;
    return record;
}

bool BiffRecordCursor::peekType(quint16 *type) const
{
    // Checks only that a header fits; the declared length may still run past the end, which next()
    // then reports.
    if (m_stream.size() - m_position < HeaderSize)
        return false;
    *type = qFromLittleEndian<quint16>(m_stream.data() + m_position);
    return true;
}

bool BiffRecordCursor::atWholeRecord() const
{
    const qsizetype left = m_stream.size() - m_position;
    // The same two checks next() makes, so true means next() will not throw.
    return left >= HeaderSize && qFromLittleEndian<quint16>(m_stream.data() + m_position + 2) <= left - HeaderSize;
}
