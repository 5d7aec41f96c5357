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
// Records an encrypted workbook keeps in the clear.
constexpr quint16 InterfaceHdr = 0x00E1;
constexpr quint16 UsrExcl = 0x0194;
constexpr quint16 FileLock = 0x0195;
constexpr quint16 RrdInfo = 0x0196;
constexpr quint16 RrdHead = 0x0138;

// Excel 2.x to 4.0 (BIFF2-4), whose files hold one worksheet. FORMAT records there are numbered
// by their order; BIFF4 writes them as FORMAT (0x041E) with two bytes before the text, BIFF2 and
// BIFF3 as Format2. XF records change layout with every version; BIFF2 cells carry three
// attribute bytes instead of an XF index, and IXFE names the XF index those bytes cannot hold.
constexpr quint16 Biff2Bof = 0x0009;
constexpr quint16 Biff3Bof = 0x0209;
constexpr quint16 Biff4Bof = 0x0409;
constexpr quint16 Format2 = 0x001E;
constexpr quint16 Xf2 = 0x0043;
constexpr quint16 Xf3 = 0x0243;
constexpr quint16 Xf4 = 0x0443;
constexpr quint16 Ixfe = 0x0044;
constexpr quint16 Integer2 = 0x0002;
constexpr quint16 Number2 = 0x0003;
constexpr quint16 Label2 = 0x0004;
constexpr quint16 BoolErr2 = 0x0005;
constexpr quint16 String2 = 0x0007;
constexpr quint16 Formula3 = 0x0206;
constexpr quint16 Formula4 = 0x0406;

// BOF records of every BIFF generation: the high byte tells BIFF2, 3, 4 and 5/8 apart.
constexpr bool isAnyBof(quint16 type)
{
    return type == Biff2Bof || type == Biff3Bof || type == Biff4Bof || type == Bof;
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
    static constexpr quint16 Workspace = 0x0100; // in BIFF4, an Excel 4.0 workbook (.xlw)

    quint16 version = 0;
    quint16 kind = 0;

    static BiffBof of(const BiffRecord &record);
};
