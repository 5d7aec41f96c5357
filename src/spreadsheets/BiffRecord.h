#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// Record types of the workbook stream that the reader looks at.
namespace BiffType {
constexpr quint16 Bof = 0x0809;
constexpr quint16 Eof = 0x000A;
constexpr quint16 Continue = 0x003C;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 CodePage = 0x0042;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 Format = 0x041E;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Label = 0x0204;
constexpr quint16 RString = 0x00D6;
constexpr quint16 Number = 0x0203;
constexpr quint16 Rk = 0x027E;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 Formula = 0x0006;
constexpr quint16 String = 0x0207;
constexpr quint16 SharedFormula = 0x04BC;
constexpr quint16 Array = 0x0221;
constexpr quint16 Table = 0x0236;

// BOF records of every BIFF generation: the high byte tells BIFF2, 3, 4 and 5/8 apart.
constexpr bool isAnyBof(quint16 type)
{
    return type == 0x0009 || type == 0x0209 || type == 0x0409 || type == Bof;
}
} // namespace BiffType

// One record of the workbook stream: its type and its payload, which points into the stream.
// Every read checks the payload's length, so a short record fails instead of reading past it.
struct BiffRecord
{
    quint16 type = 0;
    QByteArrayView data;
    qsizetype offset = 0; // of the record header, for messages

    qsizetype size() const { return data.size(); }
    // Fails unless the payload holds at least `bytes` bytes.
    void require(qsizetype bytes) const;

    quint8 u8(qsizetype pos) const;
    quint16 u16(qsizetype pos) const;
    quint32 u32(qsizetype pos) const;
    double f64(qsizetype pos) const;
};

// The BOF record that opens every substream: which BIFF generation wrote it and what follows.
struct BiffBof
{
    static constexpr quint16 Biff8 = 0x0600;
    static constexpr quint16 Biff5 = 0x0500; // Excel 5.0 and 95
    static constexpr quint16 WorkbookGlobals = 0x0005;
    static constexpr quint16 Worksheet = 0x0010;
    static constexpr quint16 Workspace = 0x0100;

    quint16 version = 0;
    quint16 kind = 0;

    static BiffBof of(const BiffRecord &record);
};
