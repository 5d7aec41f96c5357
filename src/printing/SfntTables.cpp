/*
 * Reads and writes the parts of TrueType/OpenType data that a derived font copy needs: the Unicode
 * character map, the naming table, and the file that holds the tables. Reads go through
 * BigEndianReader, which turns any offset that runs past the data into an empty optional. The
 * readers then give up on that table or subtable instead of reading stray bytes. The writers build
 * each structure with appendU16 and appendU32, which write the most significant byte first.
 * assembleFont then lays the finished tables out after a sorted table directory, pads each to four
 * bytes and fills in every checksum.
 */
#include "SfntTables.h"

#include <QtEndian>

#include <algorithm>
#include <optional>

namespace Sfnt {

namespace {

// Big-endian reads that report running off the end instead of reading past it.
class BigEndianReader
{
public:
    // Keeps a reference, not a copy, so the array must outlive the reader; readUnicodeCmap and
    // readName keep both in one scope.
    explicit BigEndianReader(const QByteArray &data) : m_data(data) { }

    // The whole value must lie inside the data: with 10 bytes, offset 8 reads, offset 9 gives
    // nullopt, and a negative offset is refused as well.
    std::optional<quint16> u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return std::nullopt;
        return qFromBigEndian<quint16>(m_data.constData() + at);
    }

    std::optional<quint32> u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_data.size())
            return std::nullopt;
        return qFromBigEndian<quint32>(m_data.constData() + at);
    }

private:
    const QByteArray &m_data;
};

void appendU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Groups of 12 bytes (first code, last code, first glyph) start 16 bytes into the subtable, and
// the group count sits at offset 12. Each code in a group maps to the first glyph plus its
// distance from the first code, e.g. group (0x41, 0x43, 10) gives 0x41→10, 0x42→11, 0x43→12. Glyph
// 0 is never inserted. A cut-off, reversed or beyond-0x10FFFF group discards the whole subtable,
// and that bound also keeps the inner loop from wrapping.
std::optional<CharacterMap> readFormat12(const BigEndianReader &in, qsizetype start)
{
    const auto groupCount = in.u32(start + 12);
    if (!groupCount)
        return std::nullopt;
    CharacterMap map;
    for (quint32 group = 0; group < *groupCount; ++group) {
        const qsizetype at = start + 16 + qsizetype(group) * 12;
        const auto first = in.u32(at);
        const auto last = in.u32(at + 4);
        const auto glyph = in.u32(at + 8);
        if (!first || !last || !glyph || *last < *first || *last > 0x10FFFF)
            return std::nullopt;
        for (quint32 code = *first; code <= *last; ++code) {
            const quint32 glyphIndex = *glyph + (code - *first);
            if (glyphIndex != 0)
                map.insert(code, glyphIndex);
        }
    }
    return map;
}

// segCountX2 is read at offset 6, and the four arrays of segCount 16-bit values follow from offset
// 14, with a 2-byte pad after the end codes. For segCount 3: end codes at +14, start codes at +22,
// deltas at +28, range offsets at +34.
std::optional<CharacterMap> readFormat4(const BigEndianReader &in, qsizetype start)
{
    const auto segCountX2 = in.u16(start + 6);
    if (!segCountX2)
        return std::nullopt;
    const qsizetype segCount = *segCountX2 / 2;
    const qsizetype endCodes = start + 14;
    const qsizetype startCodes = endCodes + 2 * segCount + 2;
    const qsizetype deltas = startCodes + 2 * segCount;
    const qsizetype rangeOffsets = deltas + 2 * segCount;
    CharacterMap map;
    for (qsizetype seg = 0; seg < segCount; ++seg) {
        const auto last = in.u16(endCodes + 2 * seg);
        const auto first = in.u16(startCodes + 2 * seg);
        const auto delta = in.u16(deltas + 2 * seg);
        const auto rangeOffset = in.u16(rangeOffsets + 2 * seg);
        if (!last || !first || !delta || !rangeOffset)
            return std::nullopt;
        // The code is 32-bit, so stepping past 0xFFFF cannot wrap. 0xFFFF itself is never mapped,
        // even when a segment ends there.
        for (quint32 code = *first; code <= *last && code != 0xFFFF; ++code) {
            quint32 glyph = 0;
            if (*rangeOffset == 0) {
                // The delta is added modulo 65536, so it acts as a signed value: code 0x41 with
                // delta 0xFFC3 gives 65540 & 0xFFFF = 4.
                glyph = (code + *delta) & 0xFFFF;
            } else {
                // A range offset counts bytes from the place where this segment's own offset is
                // stored. Adding twice the code's distance from the segment start lands on its
                // entry in the glyph array. A stored 0 stays 0; any other value gets the delta.
                const auto stored = in.u16(rangeOffsets + 2 * seg + *rangeOffset + 2 * (code - *first));
                if (!stored)
                    return std::nullopt;
                glyph = *stored == 0 ? 0 : (*stored + *delta) & 0xFFFF;
            }
            if (glyph != 0)
                map.insert(code, glyph);
        }
    }
    return map;
}

bool isUnicodeEncoding(quint16 platform, quint16 encoding)
{
    // Platform 0 with any encoding counts as Unicode, and so do Windows (3) encodings 1 and 10.
    return platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
}

// The sum wraps modulo 2^32 and ignores a trailing partial word, which is why callers pass tables
// through padded first.
quint32 tableChecksum(const QByteArray &paddedTable)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at + 4 <= paddedTable.size(); at += 4)
        sum += qFromBigEndian<quint32>(paddedTable.constData() + at);
    return sum;
}

// Adds zero bytes up to a multiple of four, e.g. 54 bytes become 56.
QByteArray padded(QByteArray table)
{
    while (table.size() % 4 != 0)
        table.append('\0');
    return table;
}

} // namespace

// Encoding records are 8 bytes each from offset 4. A record cut off by the table's end gives an
// empty map. Among Unicode records, the first format 12 subtable and the first format 4 one are
// remembered, and format 12 wins. If the chosen subtable is damaged, the result is empty and
// format 4 is not tried.
CharacterMap readUnicodeCmap(const QByteArray &cmapTable)
{
    const BigEndianReader in(cmapTable);
    const auto subtableCount = in.u16(2);
    if (!subtableCount)
        return {};
    std::optional<qsizetype> format12;
    std::optional<qsizetype> format4;
    for (int i = 0; i < *subtableCount; ++i) {
        const auto platform = in.u16(4 + 8 * i);
        const auto encoding = in.u16(4 + 8 * i + 2);
        const auto offset = in.u32(4 + 8 * i + 4);
        if (!platform || !encoding || !offset)
            return {};
        if (!isUnicodeEncoding(*platform, *encoding))
            continue;
        // An offset outside the table yields nullopt, which equals neither 12 nor 4, so that
        // record is passed over.
        const auto format = in.u16(*offset);
        if (format == 12 && !format12)
            format12 = *offset;
        else if (format == 4 && !format4)
            format4 = *offset;
    }
    std::optional<CharacterMap> map;
    if (format12)
        map = readFormat12(in, *format12);
    else if (format4)
        map = readFormat4(in, *format4);
    return map.value_or(CharacterMap{});
}

// QMap iterates in ascending code order, so groups come out sorted. A code joins the open group
// only when both it and its glyph are one past the group's end, e.g. {0x41→3, 0x42→4, 0x44→6}
// gives (0x41–0x42 from 3) and (0x44–0x44 from 6).
QByteArray writeUnicodeCmap(const CharacterMap &map)
{
    struct Group
    {
        quint32 first;
        quint32 last;
        quint32 glyph;
    };
    QList<Group> groups;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!groups.isEmpty()) {
            Group &open = groups.last();
            if (it.key() == open.last + 1 && it.value() == open.glyph + (it.key() - open.first)) {
                open.last = it.key();
                continue;
            }
        }
        groups.append({it.key(), it.key(), it.value()});
    }

    // Format 12, a reserved 0, the length (16 header bytes plus 12 per group, so 40 for two
    // groups), the language and the group count.
    QByteArray subtable;
    appendU16(subtable, 12);
    appendU16(subtable, 0);
    appendU32(subtable, quint32(16 + 12 * groups.size()));
    appendU32(subtable, 0); // language
    appendU32(subtable, quint32(groups.size()));
    for (const Group &group : groups) {
        appendU32(subtable, group.first);
        appendU32(subtable, group.last);
        appendU32(subtable, group.glyph);
    }

    // Version 0 and two encoding records, both pointing at offset 20 (4 header bytes plus two
    // 8-byte records), so one subtable serves both.
    QByteArray table;
    const quint32 subtableOffset = 4 + 2 * 8;
    appendU16(table, 0);
    appendU16(table, 2);
    appendU16(table, 0);
    appendU16(table, 4);
    appendU32(table, subtableOffset);
    appendU16(table, 3);
    appendU16(table, 10);
    appendU32(table, subtableOffset);
    table.append(subtable);
    return table;
}

// Name records are 12 bytes each from offset 6, and their string offsets count from the storage
// offset read at 4. A cut-off record gives an empty result. A string reaching past the table or in
// an unread encoding is skipped. Windows US English (3, 0x409) is returned at once; otherwise the
// first non-empty text found is returned.
QString readName(const QByteArray &nameTable, quint16 nameId)
{
    const BigEndianReader in(nameTable);
    const auto count = in.u16(2);
    const auto storage = in.u16(4);
    if (!count || !storage)
        return {};
    QString fallback;
    for (int i = 0; i < *count; ++i) {
        const qsizetype record = 6 + 12 * i;
        const auto platform = in.u16(record);
        const auto encoding = in.u16(record + 2);
        const auto language = in.u16(record + 4);
        const auto id = in.u16(record + 6);
        const auto length = in.u16(record + 8);
        const auto offset = in.u16(record + 10);
        if (!platform || !encoding || !language || !id || !length || !offset)
            return {};
        if (*id != nameId)
            continue;
        const qsizetype at = *storage + *offset;
        if (at + *length > nameTable.size())
            continue;
        const QByteArray raw = nameTable.mid(at, *length);
        QString text;
        if (*platform == 3 || *platform == 0) {
            // Each pair of bytes is one big-endian UTF-16 unit, and an odd last byte is dropped.
            // Surrogate pairs stay as two units, which QString reads as one character.
            for (qsizetype c = 0; c + 1 < raw.size(); c += 2)
                text.append(QChar(qFromBigEndian<quint16>(raw.constData() + c)));
        } else if (*platform == 1 && *encoding == 0) {
            // Platform 1, encoding 0 bytes are taken one per character as Latin-1.
            text = QString::fromLatin1(raw);
        } else {
            continue;
        }
        if (*platform == 3 && *language == 0x409)
            return text;
        if (fallback.isEmpty())
            fallback = text;
    }
    return fallback;
}

// Four records of 12 bytes follow the 6-byte header, so the strings start at 6 + 48 = 54. Each
// string is UTF-16 big-endian, its length is in bytes and its offset runs from the start of the
// strings. A family "Ab" takes 4 bytes at offset 0, and the subfamily starts at 4.
QByteArray writeNameTable(const Names &names)
{
    const QList<std::pair<quint16, QString>> records{
        {1, names.family}, {2, names.subfamily}, {4, names.fullName}, {6, names.postscriptName}};
    QByteArray strings;
    QByteArray table;
    appendU16(table, 0);
    appendU16(table, quint16(records.size()));
    appendU16(table, quint16(6 + 12 * records.size()));
    for (const auto &[id, text] : records) {
        QByteArray utf16;
        for (QChar c : text)
            appendU16(utf16, c.unicode());
        appendU16(table, 3);
        appendU16(table, 1);
        appendU16(table, 0x409);
        appendU16(table, id);
        appendU16(table, quint16(utf16.size()));
        appendU16(table, quint16(strings.size()));
        strings.append(utf16);
    }
    table.append(strings);
    return table;
}

QByteArray assembleFont(const QMap<QByteArray, QByteArray> &tables)
{
    const bool outlinesInCff = tables.contains("CFF ") || tables.contains("CFF2");
    const auto tableCount = quint16(tables.size());
    // searchEntries becomes the largest power of two not above the table count, and entrySelector
    // its exponent. For 10 tables that gives 8 and 3, so searchRange is 128 and rangeShift 160 −
    // 128 = 32.
    quint16 searchEntries = 1;
    quint16 entrySelector = 0;
    while (searchEntries * 2 <= tableCount) {
        searchEntries *= 2;
        ++entrySelector;
    }

    QByteArray font;
    appendU32(font, outlinesInCff ? 0x4F54544F /* OTTO */ : 0x00010000);
    appendU16(font, tableCount);
    appendU16(font, quint16(searchEntries * 16));
    appendU16(font, entrySelector);
    appendU16(font, quint16(tableCount * 16 - searchEntries * 16));

    // The head table's checksum adjustment must be zero while the checksums are taken.
    constexpr qsizetype checksumAdjustmentAt = 8;
    QByteArray body;
    qsizetype headOffset = -1;
    // The directory takes 12 + 16 per table bytes, and every table is padded, so each table's
    // offset is a multiple of four.
    const qsizetype bodyStart = 12 + 16 * qsizetype(tableCount);
    // QMap yields tags in ascending byte order, which is the sorted directory the search fields
    // assume.
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QByteArray table = it.value();
        if (it.key() == "head" && table.size() >= checksumAdjustmentAt + 4) {
            table.replace(checksumAdjustmentAt, 4, QByteArray(4, '\0'));
            headOffset = bodyStart + body.size();
        }
        const QByteArray tableBytes = padded(table);
        // Shorter tags are filled out with spaces and longer ones cut to four bytes.
        font.append(it.key().leftJustified(4, ' ', true));
        appendU32(font, tableChecksum(tableBytes));
        appendU32(font, quint32(bodyStart + body.size()));
        // The recorded length is the table's own size. The padding counts only toward the checksum
        // and the offsets.
        appendU32(font, quint32(table.size()));
        body.append(tableBytes);
    }
    font.append(body);

    // The file is whole and padded at this point, so its word sum can be taken. The adjustment
    // makes the sum of the finished file equal 0xB1B0AFBA, while head's directory checksum stays
    // the one taken with the field zeroed. This is skipped when there is no head table or it is
    // under 12 bytes.
    if (headOffset >= 0) {
        char adjustment[4];
        qToBigEndian(quint32(0xB1B0AFBA - tableChecksum(font)), adjustment);
        font.replace(headOffset + checksumAdjustmentAt, 4, QByteArray(adjustment, 4));
    }
    return font;
}

} // namespace Sfnt
