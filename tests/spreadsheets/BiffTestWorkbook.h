#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Little-endian pieces of BIFF records, for workbooks built byte by byte in tests.
namespace Biff {
QByteArray u8(quint8 value);
QByteArray u16(quint16 value);
QByteArray u32(quint32 value);
QByteArray f64(double value);
QByteArray record(quint16 type, const QByteArray &payload);
// Characters only: one byte each (every character below U+0100) or UTF-16LE.
QByteArray characters(const QString &text, bool wide);
// An Excel 97-2003 string: count of countBytes bytes, option byte, characters (one-byte
// whenever the text allows it).
QByteArray string8(const QString &text, int countBytes);
// The cell header of a cell record: row, column, XF index.
QByteArray cell(quint16 row, quint16 column, quint16 xf = 0);
// A FORMULA record's payload: the cell header, the cached result (8 bytes), flags, and the
// token array of "=3". Readers show the cached result, as Excel does until it recalculates.
QByteArray formula(quint16 row, quint16 column, quint16 xf, const QByteArray &cachedResult);
} // namespace Biff

// A workbook stream assembled from records: a globals substream whose BOUNDSHEET offsets are
// filled in, then one substream per sheet. Version 0x0600 writes Excel 97-2003, 0x0500 Excel 5.0/95.
class BiffTestWorkbook
{
public:
    explicit BiffTestWorkbook(quint16 version = 0x0600);

    // Globals come in three groups, as Excel orders them: records such as CODEPAGE, DATEMODE
    // and FORMAT; the XF records (XF 0 is there from the start); then bytes written as they are
    // (the shared string table with hand-made CONTINUE records), before the BOUNDSHEETs.
    void addGlobal(quint16 type, const QByteArray &payload);
    // Returns the new XF's index.
    int addXf(quint16 formatKey);
    void addGlobalBytes(const QByteArray &bytes);

    // Returns the sheet's index. nameBytes is the BOUNDSHEET's name as stored (count included);
    // kind 0 is a worksheet, 2 a chart.
    int addSheet(const QString &name, quint8 kind = 0);
    int addSheetWithNameBytes(const QByteArray &nameBytes, quint8 kind = 0);
    void addRecord(int sheet, quint16 type, const QByteArray &payload);
    void addBytes(int sheet, const QByteArray &bytes);
    // Leaves the sheet without its closing EOF.
    void dropEof(int sheet);
    // Replaces the BOUNDSHEET offset of a sheet (to point it somewhere wrong).
    void overrideOffset(int sheet, quint32 offset);
    // Makes the BOUNDSHEET of `sheet` point at the substream of `other`.
    void pointAtSameOffset(int sheet, int other);

    QByteArray stream() const;

private:
    struct Sheet
    {
        QByteArray nameBytes;
        quint8 kind = 0;
        QByteArray body;
        bool withEof = true;
        qint64 offsetOverride = -1;
        int sameOffsetAs = -1;
    };

    quint16 m_version;
    QByteArray m_globals;
    QByteArray m_xfs;
    int m_xfCount = 0;
    QByteArray m_globalsTail;
    QList<Sheet> m_sheets;
};

// Writes bytes as the one stream of a new OLE compound document, through libgsf.
bool writeCompoundFile(const QString &path, const QByteArray &stream, const char *streamName = "Workbook");
