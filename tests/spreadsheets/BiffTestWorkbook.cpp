/*
 * Builds BIFF workbook byte streams for tests and stores them in an OLE compound document. The
 * Biff helpers encode little-endian integers, doubles, length-prefixed records, strings and cell
 * headers. BiffTestWorkbook collects global records, XF records, raw global bytes and per-sheet
 * bodies. stream() then lays them out and computes each sheet substream's absolute offset before
 * emitting the BOUNDSHEET records that carry those offsets. writeCompoundFile takes the finished
 * stream and writes it as the single named stream of a new file through libgsf.
 */
#include "BiffTestWorkbook.h"

#include <QFile>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>

namespace Biff {

template <typename T>
static QByteArray littleEndian(T value)
{
    // Leaving the bytes uninitialized is harmless because qToLittleEndian overwrites all sizeof(T)
    // of them.
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u8(quint8 value)
{
    return QByteArray(1, char(value));
}
QByteArray u16(quint16 value)
{
    return littleEndian(value);
}
QByteArray u32(quint32 value)
{
    return littleEndian(value);
}

QByteArray f64(double value)
{
    quint64 bits;
    // Copies the double's bit pattern into an integer so it can be swapped like one; 1.0 becomes
    // 0x3FF0000000000000 and is written as 00 00 00 00 00 00 F0 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return littleEndian(bits);
}

QByteArray record(quint16 type, const QByteArray &payload)
{
    // The header is the type, then the payload length, each two bytes. The length is cut to 16
    // bits, so callers keep each payload within 65535 bytes and split longer data with CONTINUE
    // records.
    return u16(type) + u16(quint16(payload.size())) + payload;
}

QByteArray characters(const QString &text, bool wide)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += wide ? u16(c.unicode()) : u8(quint8(c.unicode()));
    return bytes;
}

QByteArray string8(const QString &text, int countBytes)
{
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    // The count is in characters, not bytes. For example, "单元格" is wide and gives count 3, option
    // 1, then 6 character bytes.
    const QByteArray count = countBytes == 1 ? u8(quint8(text.size())) : u16(quint16(text.size()));
    return count + u8(wide ? 1 : 0) + characters(text, wide);
}

QByteArray cell(quint16 row, quint16 column, quint16 xf)
{
    return u16(row) + u16(column) + u16(xf);
}

QByteArray formula(quint16 row, quint16 column, quint16 xf, const QByteArray &cachedResult)
{
    const QByteArray tokens = u8(0x1E) + u16(3);
    // The cached result must be exactly 8 bytes. It is followed by two zero flag bytes, four zero
    // bytes, the token length 3, and the three token bytes.
    return cell(row, column, xf) + cachedResult + u16(0) + u32(0) + u16(quint16(tokens.size())) + tokens;
}

} // namespace Biff

namespace {
constexpr quint16 BofType = 0x0809;
constexpr quint16 EofType = 0x000A;
constexpr quint16 XfType = 0x00E0;
constexpr quint16 BoundSheetType = 0x0085;
constexpr quint16 GlobalsKind = 0x0005;
constexpr quint16 WorksheetKind = 0x0010;
} // namespace

BiffTestWorkbook::BiffTestWorkbook(quint16 version) : m_version(version)
{
    // Adding XF 0 here lets cells use the default xf 0, and makes every addXf call from callers
    // return index 1 or higher.
    addXf(0);
}

void BiffTestWorkbook::addGlobal(quint16 type, const QByteArray &payload)
{
    m_globals += Biff::record(type, payload);
}

void BiffTestWorkbook::addGlobalBytes(const QByteArray &bytes)
{
    m_globalsTail += bytes;
}

int BiffTestWorkbook::addXf(quint16 formatKey)
{
    // The font index and format key take the first four bytes, and the rest of the 20-byte
    // (0x0600) or 16-byte payload is zero.
    const int xfSize = m_version == 0x0600 ? 20 : 16;
    m_xfs += Biff::record(XfType, Biff::u16(0) + Biff::u16(formatKey) + QByteArray(xfSize - 4, '\0'));
    // Returns the count before the increment, which is the index of the XF just added.
    return m_xfCount++;
}

int BiffTestWorkbook::addSheet(const QString &name, quint8 kind)
{
    return addSheetWithNameBytes(Biff::string8(name, 1), kind);
}

int BiffTestWorkbook::addSheetWithNameBytes(const QByteArray &nameBytes, quint8 kind)
{
    // A value of -1 in both offset fields means neither override is set.
    m_sheets.append({nameBytes, kind, {}, true, -1, -1});
    return int(m_sheets.size() - 1);
}

void BiffTestWorkbook::addRecord(int sheet, quint16 type, const QByteArray &payload)
{
    m_sheets[sheet].body += Biff::record(type, payload);
}

void BiffTestWorkbook::addBytes(int sheet, const QByteArray &bytes)
{
    m_sheets[sheet].body += bytes;
}

void BiffTestWorkbook::dropEof(int sheet)
{
    m_sheets[sheet].withEof = false;
}

void BiffTestWorkbook::overrideOffset(int sheet, quint32 offset)
{
    m_sheets[sheet].offsetOverride = offset;
}

void BiffTestWorkbook::pointAtSameOffset(int sheet, int other)
{
    m_sheets[sheet].sameOffsetAs = other;
}

QByteArray BiffTestWorkbook::stream() const
{
    auto bof = [this](quint16 kind) {
        QByteArray payload = Biff::u16(m_version) + Biff::u16(kind);
        // For 0x0600 the BOF payload is 16 bytes; for other versions it is 8 bytes.
        payload += m_version == 0x0600 ? Biff::u16(0x0DBB) + Biff::u16(0x07CC) + Biff::u32(0) + Biff::u32(6)
                                       : Biff::u16(0x0DBB) + Biff::u16(0x07CC);
        return Biff::record(BofType, payload);
    };
    const QByteArray eof = Biff::record(EofType, {});

    const QByteArray globals = bof(GlobalsKind) + m_globals + m_xfs + m_globalsTail;
    // The sheet offsets point past the BOUNDSHEETs, so their size is counted before they are
    // built. Each BOUNDSHEET is a 4-byte header, a 4-byte offset, 2 bytes of visibility and kind,
    // and the name. A 3-byte name therefore gives 13 bytes.
    qint64 globalsSize = globals.size() + eof.size();
    for (const Sheet &sheet : m_sheets)
        globalsSize += 4 + 6 + sheet.nameBytes.size();

    QByteArray sheetsPart;
    QList<qint64> offsets;
    for (const Sheet &sheet : m_sheets) {
        // Offsets are absolute from the start of the stream, since the whole globals substream
        // comes first.
        offsets.append(globalsSize + sheetsPart.size());
        sheetsPart += bof(WorksheetKind) + sheet.body + (sheet.withEof ? eof : QByteArray());
    }
    QByteArray boundSheets;
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        const Sheet &sheet = m_sheets.at(i);
        // offsetOverride takes precedence over sameOffsetAs, which takes precedence over the
        // computed offset. sameOffsetAs must be a valid sheet index.
        const qint64 offset = sheet.offsetOverride >= 0 ? sheet.offsetOverride
            : sheet.sameOffsetAs >= 0                   ? offsets.at(sheet.sameOffsetAs)
                                                        : offsets.at(i);
        boundSheets += Biff::record(BoundSheetType,
                                    Biff::u32(quint32(offset)) + Biff::u8(0) + Biff::u8(sheet.kind) + sheet.nameBytes);
    }
    // This order must match the globalsSize sum above, or every computed offset would be wrong.
    return globals + boundSheets + eof + sheetsPart;
}

bool writeCompoundFile(const QString &path, const QByteArray &stream, const char *streamName)
{
    // gsf_init is called before any other libgsf call.
    gsf_init();
    GError *error = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!sink) {
        qWarning("cannot write %s: %s", qPrintable(path), error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        return false;
    }
    GsfOutfile *container = gsf_outfile_msole_new(sink);
    GsfOutput *child = gsf_outfile_new_child(container, streamName, FALSE);
    bool written = gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    // The child is closed even when the write failed, and both results are combined.
    written = gsf_output_close(child) && written;
    g_object_unref(child);
    // Closing the container writes the directory and closes the file under it.
    written = gsf_output_close(GSF_OUTPUT(container)) && written;
    g_object_unref(container);
    // The sink is released last, after the container that writes through it.
    g_object_unref(sink);
    return written;
}
