#pragma once

#include "BiffRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

class BiffRecordCursor;

// Reads a record's payload front to back. The shared string table and a formula's STRING result
// carry on in the CONTINUE records that follow them; there the payload is read as one sequence,
// except that character data re-reads its compression flag at each CONTINUE boundary, because
// Excel may switch between one-byte and two-byte characters in the middle of a string.
class BiffPayloadReader
{
public:
    explicit BiffPayloadReader(const BiffRecord &record);
    // The record together with the CONTINUE records that directly follow it in the cursor.
    static BiffPayloadReader withContinues(const BiffRecord &record, BiffRecordCursor &cursor);

    // Bytes left in all parts together.
    qint64 remaining() const;

    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 bytes);
    QByteArray bytes(qsizetype count);

    // An Excel 97-2003 string: a character count of `countBytes` (1 or 2) bytes, an option byte,
    // rich-text and phonetic sizes when the options say so, the characters, then the rich-text
    // runs and phonetic data, which are skipped.
    QString unicodeString(int countBytes);
    // The same for a string in a record without CONTINUE parts that may declare more characters
    // than it holds: the characters that are there. Nothing when even its count is missing.
    QString unicodeStringAsFarAsStored(int countBytes);

private:
    QString characters(quint32 count, bool wide);
    // Steps to the next CONTINUE part; fails when there is none.
    void nextPart();
    void ensureByte();
    [[noreturn]] void failShort() const;

    QList<BiffRecord> m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
    // Kept as running sums so that remaining() stays cheap however many CONTINUE records there are.
    qint64 m_totalSize = 0;
    qint64 m_sizeOfPartsBefore = 0;
};
