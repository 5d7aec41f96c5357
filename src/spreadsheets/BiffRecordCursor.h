#pragma once

#include "BiffRecord.h"

#include <QByteArrayView>

// Walks the records of a workbook stream in order. A record whose header or payload runs past
// the end of the stream is damage and fails; every step moves forward, so no walk outlasts the stream.
class BiffRecordCursor
{
public:
    explicit BiffRecordCursor(QByteArrayView stream);

    qsizetype streamSize() const { return m_stream.size(); }
    qsizetype position() const { return m_position; }
    bool atEnd() const { return m_position >= m_stream.size(); }
    // Moves to an absolute stream offset; fails when it lies outside the stream.
    void seek(qsizetype offset);

    BiffRecord next();
    // Whether next() would return a record rather than fail.
    bool atWholeRecord() const;
    // The type of the record that next() would return, or nothing at the end of the stream.
    bool peekType(quint16 *type) const;

private:
    QByteArrayView m_stream;
    qsizetype m_position = 0;
};
