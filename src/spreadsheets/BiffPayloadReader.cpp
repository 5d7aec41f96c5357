/*
 * Reads a BIFF record's payload, optionally extended by the CONTINUE records after it, as one byte
 * sequence. withContinues gathers the parts from a BiffRecordCursor; m_part and m_pos mark where
 * reading stands, and m_sizeOfPartsBefore with m_totalSize let remaining() count the bytes left
 * across all parts. Integer, skip and byte reads cross part boundaries freely, while characters()
 * treats a boundary inside a string as the start of a fresh option byte. A read past the last part
 * throws AppError through failShort, naming the first record's offset and type.
 */
#include "BiffPayloadReader.h"

#include "BiffRecordCursor.h"
#include "data/AppError.h"

#include <QtEndian>

namespace {
// Bits of a string's option byte: two-byte characters, a phonetic size field present, a rich-text
// run count present.
constexpr quint8 WideCharacters = 0x01;
constexpr quint8 HasPhonetic = 0x04;
constexpr quint8 HasRichText = 0x08;
} // namespace

BiffPayloadReader::BiffPayloadReader(const BiffRecord &record) : m_parts{record}, m_totalSize(record.size()) { }

BiffPayloadReader BiffPayloadReader::withContinues(const BiffRecord &record, BiffRecordCursor &cursor)
{
    BiffPayloadReader reader(record);
    quint16 type = 0;
    // Only CONTINUE records directly after the record are taken; peekType checks only that a
    // header fits, so a truncated CONTINUE makes next() throw.
    while (cursor.peekType(&type) && type == BiffType::Continue) {
        reader.m_parts.append(cursor.next());
        reader.m_totalSize += reader.m_parts.last().size();
    }
    return reader;
}

qint64 BiffPayloadReader::remaining() const
{
    // Example: parts of 10 and 20 bytes, reading at byte 4 of the second part: 30 - 10 - 4 = 16
    // bytes left.
    return m_totalSize - m_sizeOfPartsBefore - m_pos;
}

void BiffPayloadReader::failShort() const
{
    // The message names the first part, the record the CONTINUE parts belong to.
    const BiffRecord &first = m_parts.first();
    throw AppError(QStringLiteral("偏移 %1 处的记录（类型 0x%2）内容不完整：读取超出了记录及其 CONTINUE 记录的末尾")
                       .arg(first.offset)
                       .arg(first.type, 4, 16, QLatin1Char('0')));
}

void BiffPayloadReader::nextPart()
{
    // There is no later part, so the payload is exhausted.
    if (m_part + 1 >= m_parts.size())
        failShort();
    m_sizeOfPartsBefore += m_parts.at(m_part).size();
    ++m_part;
    m_pos = 0;
}

void BiffPayloadReader::ensureByte()
{
    // A loop, because a CONTINUE part can be empty and must be stepped over too.
    while (m_pos >= m_parts.at(m_part).size())
        nextPart();
}

quint8 BiffPayloadReader::u8()
{
    ensureByte();
    return quint8(m_parts.at(m_part).data[m_pos++]);
}

quint16 BiffPayloadReader::u16()
{
    // The low byte is read in its own statement so the two reads happen in order; each u8 may step
    // to the next part, so a value may straddle a CONTINUE boundary.
    const quint16 low = u8();
    return quint16(low | (quint16(u8()) << 8));
}

quint32 BiffPayloadReader::u32()
{
    const quint32 low = u16();
    return low | (quint32(u16()) << 16);
}

void BiffPayloadReader::skip(qint64 bytes)
{
    // Checked up front, so a skip that would run past the end fails before moving.
    if (bytes > remaining())
        failShort();
    while (bytes > 0) {
        const qint64 inPart = m_parts.at(m_part).size() - m_pos;
        if (inPart == 0) {
            nextPart();
            continue;
        }
        const qint64 step = qMin(inPart, bytes);
        m_pos += step;
        bytes -= step;
    }
}

QByteArray BiffPayloadReader::bytes(qsizetype count)
{
    // Checked against the whole payload before copying; the loop then takes each part's share in
    // turn.
    if (count > remaining())
        failShort();
    QByteArray result;
    result.reserve(count);
    while (result.size() < count) {
        ensureByte();
        const QByteArrayView part = m_parts.at(m_part).data;
        const qsizetype step = qMin(part.size() - m_pos, count - result.size());
        result.append(part.sliced(m_pos, step));
        m_pos += step;
    }
    return result;
}

QString BiffPayloadReader::unicodeString(int countBytes)
{
    // Any countBytes other than 1 reads a two-byte count.
    const quint32 count = countBytes == 1 ? u8() : u16();
    // A zero-length string may come without its option byte.
    if (count == 0 && remaining() == 0)
        return QString();
    const quint8 options = u8();
    const quint32 richTextRuns = (options & HasRichText) ? u16() : 0;
    const quint32 phoneticBytes = (options & HasPhonetic) ? u32() : 0;
    QString text = characters(count, options & WideCharacters);
    // Each rich-text run takes 4 bytes; e.g. 3 runs skip 12 bytes after the characters.
    skip(qint64(richTextRuns) * 4);
    skip(phoneticBytes);
    return text;
}

QString BiffPayloadReader::unicodeStringAsFarAsStored(int countBytes)
{
    // The count and the option byte must both be there; e.g. countBytes 2 needs at least 3 bytes
    // left.
    if (remaining() < countBytes + 1)
        return QString();
    const quint32 count = countBytes == 1 ? u8() : u16();
    const quint8 options = u8();
    const qint64 sizes = ((options & HasRichText) ? 2 : 0) + ((options & HasPhonetic) ? 4 : 0);
    // The rich-text and phonetic size fields are skipped as far as present, since the data they
    // size is never reached here.
    skip(qMin(sizes, remaining()));
    const bool wide = options & WideCharacters;
    // The count is cut to the characters that fit; e.g. 10 wide characters declared with 7 bytes
    // left yield 3.
    return characters(quint32(qMin<qint64>(count, remaining() / (wide ? 2 : 1))), wide);
}

QString BiffPayloadReader::characters(quint32 count, bool wide)
{
    // Filled in place; each pass copies what the current part holds, then steps to the next part.
    QString text(qsizetype(count), Qt::Uninitialized);
    QChar *out = text.data();
    qsizetype got = 0;
    while (got < qsizetype(count)) {
        const QByteArrayView part = m_parts.at(m_part).data;
        const qsizetype charSize = wide ? 2 : 1;
        // Whole characters only: with 5 bytes left in the part and wide characters, 2 are taken.
        const qsizetype available = qMin((part.size() - m_pos) / charSize, qsizetype(count) - got);
        const char *bytes = part.data() + m_pos;
        for (qsizetype i = 0; i < available; ++i) {
            out[got + i] = wide ? QChar(qFromLittleEndian<quint16>(bytes + 2 * i)) : QChar(quint8(bytes[i]));
        }
        got += available;
        m_pos += available * charSize;
        if (got == qsizetype(count))
            break;
        // The characters go on in the next CONTINUE record, which starts with its own option
        // byte; an odd byte left over in this part cannot hold a character and is passed over.
        nextPart();
        // An empty CONTINUE holds no option byte, so it fails here rather than being passed over
        // as ensureByte would.
        if (m_parts.at(m_part).size() == 0)
            throw AppError(QStringLiteral("偏移 %1 处的 CONTINUE 记录是空的，缺少字符串的压缩标志")
                               .arg(m_parts.at(m_part).offset));
        // The new part's first byte is its option byte; only its wide flag is used.
        wide = u8() & WideCharacters;
    }
    return text;
}
