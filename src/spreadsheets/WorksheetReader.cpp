/*
 * Turns one worksheet substream of a BIFF stream into an XlsSheet of cell texts, using the
 * workbook globals for strings, formats, date system and version. read seeks to the sheet's listed
 * offset and checks its BOF. It then walks records up to EOF, appending a cell for each simple
 * value record and handing multi-cell, shared-string, formula and Excel 2.x records to helpers
 * that share one Sheet per read. A shared-string index past the table becomes an unusable cell
 * rather than stopping the sheet, while broken structure throws AppError. Formula results can
 * consume the records that follow them on the same cursor.
 */
#include "WorksheetReader.h"

#include "BiffPayloadReader.h"
#include "BiffRecordCursor.h"
#include "CellPosition.h"
#include "CellText.h"
#include "Unreadable.h"
#include "WorkbookGlobals.h"
#include "data/AppError.h"

#include <QtEndian>
#include <cstring>

namespace {

// An RK value: a 30-bit integer or the top 30 bits of a double, optionally divided by 100.
double rkValue(quint32 rk)
{
    double value;
    // When bit 1 is set, the upper 30 bits are a signed integer; for example rk 0x0000000A gives
    // 10 >> 2 = 2.
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        // Otherwise the 30 bits, with both flag bits masked off, become the high bits of a double
        // whose low 32 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    // Bit 0 divides by 100; for example rk 0x0000000B is 2 after the shift, then 0.02.
    return (rk & 0x01) ? value / 100.0 : value;
}

enum class FormulaResult : quint8
{
    String = 0,
    Boolean = 1,
    Error = 2,
    EmptyString = 3
};

QString cellName(int row, int column)
{
    return QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1);
}

// Excel 2.x cells carry three attribute bytes after their place: the XF index in the low six bits
// of the first, or 63 when it needs an IXFE record; a file without XF records (Excel 2.0) keeps
// the format index in the low six bits of the second instead.
constexpr qsizetype Biff2Attributes = 4;
// The value of an Excel 2.x cell starts after the four bytes of row and column plus the three
// attribute bytes.
constexpr qsizetype Biff2Value = 7;
// Sheet keeps the index that readBiff2Record takes from IXFE for this case.
constexpr quint8 Biff2XfFromIxfe = 63;

} // namespace

WorksheetReader::WorksheetReader(const WorkbookGlobals &globals) : m_globals(globals) { }

XlsSheet WorksheetReader::read(const SheetEntry &entry, BiffRecordCursor &cursor) const
{
    // For an Excel 2.x-4.0 file the listed offset is 0, the stream's own first BOF.
    cursor.seek(entry.offset);
    const BiffRecord bof = cursor.next();
    // A single-worksheet file may open with any BOF variant, but a workbook's sheet must use the
    // newer BOF type.
    if (m_globals.isSingleWorksheet() ? !BiffType::isAnyBof(bof.type) : bof.type != BiffType::Bof)
        throw AppError(QStringLiteral("工作表“%1”的开头（偏移 %2）不是 BOF 记录").arg(entry.name).arg(entry.offset));
    // Chart, macro and other non-worksheet substreams are refused rather than skipped.
    if (const BiffBof kind = BiffBof::of(bof); kind.kind != BiffBof::Worksheet)
        throw AppError(QStringLiteral("工作表“%1”的子流不是工作表（类型 0x%2）")
                           .arg(entry.name)
                           .arg(kind.kind, 4, 16, QLatin1Char('0')));

    // Sheet carries the readable cells, the unusable ones and the current IXFE index, all updated
    // by the helpers.
    Sheet sheet;
    QList<XlsSheet::Cell> &cells = sheet.cells;
    for (;;) {
        // A stream that ends before EOF throws rather than yielding a partial sheet.
        if (cursor.atEnd())
            throw AppError(QStringLiteral("工作表“%1”没有结束记录（EOF）").arg(entry.name));
        const BiffRecord record = cursor.next();
        switch (record.type) {
        case BiffType::Eof:
            // EOF is the only normal exit, and the unusable cells travel with the readable ones.
            return XlsSheet(entry.name, std::move(cells), std::move(sheet.unusable));
        case BiffType::Number:
            record.require(14);
            // Row, column, XF index at 4 and the double at 6 make up the required 14 bytes.
            cells.append({record.u16(0), record.u16(2), numberText(record.f64(6), record.u16(4))});
            break;
        case BiffType::Rk:
            record.require(10);
            // Same head with a four-byte RK value at 6, hence 10 bytes.
            cells.append({record.u16(0), record.u16(2), numberText(rkValue(record.u32(6)), record.u16(4))});
            break;
        case BiffType::MulRk:
            readMulRk(record, sheet);
            break;
        case BiffType::LabelSst:
            readSharedString(record, sheet);
            break;
        case BiffType::Label:
        case BiffType::RString: {
            BiffPayloadReader reader(record);
            reader.skip(6);
            // Both share the six-byte head; anything stored after the text is left unread.
            cells.append({record.u16(0), record.u16(2), m_globals.readString(reader, 2)});
            break;
        }
        case BiffType::BoolErr: {
            record.require(8);
            // Byte 7 decides the meaning of byte 6: nonzero makes it an error code, zero a boolean
            // where any nonzero value is true.
            const quint8 value = record.u8(6);
            cells.append(
                {record.u16(0), record.u16(2), record.u8(7) ? CellText::error(value) : CellText::boolean(value != 0)});
            break;
        }
        case BiffType::Formula:
        case BiffType::Formula3:
        case BiffType::Formula4:
            readFormula(record, cursor, sheet);
            break;
        default:
            // An embedded chart brings its own BOF ... EOF; nothing in it is a cell of this sheet.
            if (BiffType::isAnyBof(record.type)) {
                // Nested records are discarded up to the first EOF, so the sheet's own EOF is
                // still reached afterwards.
                while (cursor.next().type != BiffType::Eof) { }
            } else if (m_globals.version == BiffVersion::Biff2) {
                // Excel 2.x cell records are handled only for a Biff2 stream; in other versions an
                // unknown record is ignored.
                readBiff2Record(record, sheet);
            }
            break;
        }
    }
}

QString WorksheetReader::numberText(double value, quint16 xfIndex) const
{
    // A date-formatted XF renders the serial number through the workbook's 1900 or 1904 date
    // system.
    return m_globals.formats.isDateXf(xfIndex) ? CellText::date(value, m_globals.dateSystem) : CellText::number(value);
}

QString WorksheetReader::dateOrNumberText(double value, bool isDate) const
{
    return isDate ? CellText::date(value, m_globals.dateSystem) : CellText::number(value);
}

// A cell that refers past the shared strings the workbook holds is the only one that cannot be
// read: the rest of the sheet reads, and whoever needs that cell learns why it cannot have it.
void WorksheetReader::readSharedString(const BiffRecord &record, Sheet &sheet) const
{
    record.require(10);
    const quint16 row = record.u16(0);
    const quint16 column = record.u16(2);
    const quint32 index = record.u32(6);
    // The index counts from 0; for example index 5 against 5 strings fails, and the message calls
    // it the 6th of 5.
    if (index < quint32(m_globals.sharedStrings.size())) {
        sheet.cells.append({row, column, m_globals.sharedStrings.at(index)});
        return;
    }
    sheet.unusable.append({row, column,
                           QStringLiteral("单元格 %1 引用了第 %2 个共享字符串，但工作簿的共享字符串表只有 %3 个。%4")
                               .arg(CellPosition{row, column}.reference())
                               .arg(qint64(index) + 1)
                               .arg(m_globals.sharedStrings.size())
                               .arg(Unreadable::saveAsXlsxAdvice())});
}

void WorksheetReader::readMulRk(const BiffRecord &record, Sheet &sheet) const
{
    record.require(6);
    const quint16 row = record.u16(0);
    const quint16 first = record.u16(2);
    const quint16 last = record.u16(record.size() - 2);
    // The layout is row, first column, six bytes (XF, RK) per cell, then the last column; for
    // example 18 bytes give (18 - 6) / 6 = 2 cells, so last must equal first + 1.
    const qsizetype count = (record.size() - 6) / 6;
    // Any disagreement between byte length and column range throws for the whole sheet.
    if ((record.size() - 6) % 6 != 0 || last < first || last - first + 1 != count)
        throw AppError(QStringLiteral("偏移 %1 处的 MULRK 记录的列范围与内容不符").arg(record.offset));
    // Cell i's XF sits at 4 + 6i and its RK at 6 + 6i.
    for (quint16 i = 0; i < count; ++i)
        sheet.cells.append(
            {row, quint16(first + i), numberText(rkValue(record.u32(6 + 6 * i)), record.u16(4 + 6 * i))});
}

void WorksheetReader::readFormula(const BiffRecord &record, BiffRecordCursor &cursor, Sheet &sheet) const
{
    record.require(16);
    const quint16 row = record.u16(0);
    const quint16 column = record.u16(2);
    // The cached result follows the cell's XF index, or its attribute bytes in Excel 2.x: a double,
    // unless its top two bytes are FFFF, which marks another kind.
    const bool biff2 = m_globals.version == BiffVersion::Biff2;
    // The eight-byte cached result starts at 6, after row, column and XF, or at 7 after Excel
    // 2.x's attribute bytes.
    const qsizetype result = biff2 ? Biff2Value : 6;
    QList<XlsSheet::Cell> &cells = sheet.cells;
    // A double's top two bytes are FFFF only for a NaN, so that pattern can tag the other kinds,
    // whose type sits in the first result byte.
    if (record.u16(result + 6) != 0xFFFF) {
        // Excel 2.x finds the format through its attribute bytes and IXFE; later versions use the
        // XF index at 4.
        const bool isDate = biff2 ? isBiff2Date(record, sheet) : m_globals.formats.isDateXf(record.u16(4));
        cells.append({row, column, dateOrNumberText(record.f64(result), isDate)});
        return;
    }
    // A type byte outside the four known values falls through the switch to the throw below.
    switch (FormulaResult(record.u8(result))) {
    case FormulaResult::String:
        // The text lives in a later record, so reading it advances the shared cursor past that
        // record.
        cells.append({row, column, formulaString(cursor, row, column)});
        return;
    case FormulaResult::Boolean:
        cells.append({row, column, CellText::boolean(record.u8(result + 2) != 0)});
        return;
    case FormulaResult::Error:
        cells.append({row, column, CellText::error(record.u8(result + 2))});
        return;
    case FormulaResult::EmptyString:
        cells.append({row, column, QString()});
        return;
    }
    throw AppError(QStringLiteral("%1的公式结果类型 %2 无法识别").arg(cellName(row, column)).arg(record.u8(result)));
}

QString WorksheetReader::formulaString(BiffRecordCursor &cursor, int row, int column) const
{
    // The text follows in a STRING record, after the shared or array formula the cell belongs to.
    quint16 type = 0;
    // At most one SHAREDFMLA, ARRAY or TABLE record is stepped over; any other record before the
    // STRING makes the read throw.
    if (cursor.peekType(&type)
        && (type == BiffType::SharedFormula || type == BiffType::Array || type == BiffType::Table))
        cursor.next();
    if (!cursor.peekType(&type) || (type != BiffType::String && type != BiffType::String2))
        throw AppError(QStringLiteral("%1的公式结果是文字，但后面缺少存放它的 STRING 记录").arg(cellName(row, column)));
    BiffPayloadReader reader = BiffPayloadReader::withContinues(cursor.next(), cursor);
    // Excel 2.x STRING records count their text in one byte, later versions in two.
    return m_globals.readString(reader, m_globals.version == BiffVersion::Biff2 ? 1 : 2);
}

bool WorksheetReader::isBiff2Date(const BiffRecord &record, const Sheet &sheet) const
{
    const CellFormatTable &formats = m_globals.formats;
    // For example, without XFs a second attribute byte of 0x0E checks format 14.
    if (!formats.hasXfs())
        return formats.isDateFormat(record.u8(Biff2Attributes + 1) & 0x3F);
    const quint8 xfIndex = record.u8(Biff2Attributes) & 0x3F;
    // For example, an attribute byte of 0x45 masks to 5 and uses XF 5, while 63 uses the latest
    // IXFE index.
    return formats.isDateXf(xfIndex == Biff2XfFromIxfe ? sheet.extendedXf : xfIndex);
}

void WorksheetReader::readBiff2Record(const BiffRecord &record, Sheet &sheet) const
{
    switch (record.type) {
    case BiffType::Ixfe:
        // Applies to every later cell in this sheet whose XF byte is 63, until another IXFE
        // replaces it.
        sheet.extendedXf = record.u16(0);
        return;
    case BiffType::Integer2:
        record.require(Biff2Value + 2);
        sheet.cells.append(
            {record.u16(0), record.u16(2), dateOrNumberText(record.u16(Biff2Value), isBiff2Date(record, sheet))});
        return;
    case BiffType::Number2:
        record.require(Biff2Value + 8);
        sheet.cells.append(
            {record.u16(0), record.u16(2), dateOrNumberText(record.f64(Biff2Value), isBiff2Date(record, sheet))});
        return;
    case BiffType::Label2: {
        BiffPayloadReader reader(record);
        reader.skip(Biff2Value);
        // Excel 2.x LABEL text counts its length in one byte and follows the attribute bytes.
        sheet.cells.append({record.u16(0), record.u16(2), m_globals.readString(reader, 1)});
        return;
    }
    case BiffType::BoolErr2: {
        record.require(Biff2Value + 2);
        const quint8 value = record.u8(Biff2Value);
        sheet.cells.append({record.u16(0), record.u16(2),
                            record.u8(Biff2Value + 1) ? CellText::error(value) : CellText::boolean(value != 0)});
        return;
    }
    default:
        // Any other record adds no cell.
        return;
    }
}
