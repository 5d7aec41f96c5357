#include "WorksheetReader.h"

#include "BiffPayloadReader.h"
#include "BiffRecordCursor.h"
#include "CellText.h"
#include "WorkbookGlobals.h"
#include "data/AppError.h"

#include <QtEndian>
#include <cstring>

namespace {

// An RK value: a 30-bit integer or the top 30 bits of a double, optionally divided by 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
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

} // namespace

WorksheetReader::WorksheetReader(const WorkbookGlobals &globals) : m_globals(globals) { }

XlsSheet WorksheetReader::read(const SheetEntry &entry, BiffRecordCursor &cursor) const
{
    cursor.seek(entry.offset);
    const BiffRecord bof = cursor.next();
    if (bof.type != BiffType::Bof)
        throw AppError(QStringLiteral("工作表“%1”的开头（偏移 %2）不是 BOF 记录").arg(entry.name).arg(entry.offset));
    if (const BiffBof kind = BiffBof::of(bof); kind.kind != BiffBof::Worksheet)
        throw AppError(QStringLiteral("工作表“%1”的子流不是工作表（类型 0x%2）")
                           .arg(entry.name)
                           .arg(kind.kind, 4, 16, QLatin1Char('0')));

    Cells cells;
    for (;;) {
        if (cursor.atEnd())
            throw AppError(QStringLiteral("工作表“%1”没有结束记录（EOF）").arg(entry.name));
        const BiffRecord record = cursor.next();
        switch (record.type) {
        case BiffType::Eof:
            return XlsSheet(entry.name, std::move(cells));
        case BiffType::Number:
            record.require(14);
            cells.append({record.u16(0), record.u16(2), numberText(record.f64(6), record.u16(4))});
            break;
        case BiffType::Rk:
            record.require(10);
            cells.append({record.u16(0), record.u16(2), numberText(rkValue(record.u32(6)), record.u16(4))});
            break;
        case BiffType::MulRk:
            readMulRk(record, cells);
            break;
        case BiffType::LabelSst: {
            record.require(10);
            const quint32 index = record.u32(6);
            if (index >= quint32(m_globals.sharedStrings.size()))
                throw AppError(QStringLiteral("%1引用了第 %2 个共享字符串，但共享字符串表只有 %3 个")
                                   .arg(cellName(record.u16(0), record.u16(2)))
                                   .arg(qint64(index) + 1)
                                   .arg(m_globals.sharedStrings.size()));
            cells.append({record.u16(0), record.u16(2), m_globals.sharedStrings.at(index)});
            break;
        }
        case BiffType::Label:
        case BiffType::RString: {
            BiffPayloadReader reader(record);
            reader.skip(6);
            cells.append({record.u16(0), record.u16(2), m_globals.readString(reader, 2)});
            break;
        }
        case BiffType::BoolErr: {
            record.require(8);
            const quint8 value = record.u8(6);
            cells.append(
                {record.u16(0), record.u16(2), record.u8(7) ? CellText::error(value) : CellText::boolean(value != 0)});
            break;
        }
        case BiffType::Formula:
            readFormula(record, cursor, cells);
            break;
        default:
            // An embedded chart brings its own BOF ... EOF; nothing in it is a cell of this sheet.
            if (BiffType::isAnyBof(record.type)) {
                while (cursor.next().type != BiffType::Eof) { }
            }
            break;
        }
    }
}

QString WorksheetReader::numberText(double value, quint16 xfIndex) const
{
    return m_globals.formats.isDateXf(xfIndex) ? CellText::date(value, m_globals.dateSystem) : CellText::number(value);
}

void WorksheetReader::readMulRk(const BiffRecord &record, Cells &cells) const
{
    record.require(6);
    const quint16 row = record.u16(0);
    const quint16 first = record.u16(2);
    const quint16 last = record.u16(record.size() - 2);
    const qsizetype count = (record.size() - 6) / 6;
    if ((record.size() - 6) % 6 != 0 || last < first || last - first + 1 != count)
        throw AppError(QStringLiteral("偏移 %1 处的 MULRK 记录的列范围与内容不符").arg(record.offset));
    for (quint16 i = 0; i < count; ++i)
        cells.append({row, quint16(first + i), numberText(rkValue(record.u32(6 + 6 * i)), record.u16(4 + 6 * i))});
}

void WorksheetReader::readFormula(const BiffRecord &record, BiffRecordCursor &cursor, Cells &cells) const
{
    record.require(16);
    const quint16 row = record.u16(0);
    const quint16 column = record.u16(2);
    const quint16 xfIndex = record.u16(4);
    // The cached result: a double, unless its top two bytes are FFFF, which marks another kind.
    if (record.u16(12) != 0xFFFF) {
        cells.append({row, column, numberText(record.f64(6), xfIndex)});
        return;
    }
    switch (FormulaResult(record.u8(6))) {
    case FormulaResult::String:
        cells.append({row, column, formulaString(cursor, row, column)});
        return;
    case FormulaResult::Boolean:
        cells.append({row, column, CellText::boolean(record.u8(8) != 0)});
        return;
    case FormulaResult::Error:
        cells.append({row, column, CellText::error(record.u8(8))});
        return;
    case FormulaResult::EmptyString:
        cells.append({row, column, QString()});
        return;
    }
    throw AppError(QStringLiteral("%1的公式结果类型 %2 无法识别").arg(cellName(row, column)).arg(record.u8(6)));
}

QString WorksheetReader::formulaString(BiffRecordCursor &cursor, int row, int column) const
{
    // The text follows in a STRING record, after the shared or array formula the cell belongs to.
    quint16 type = 0;
    if (cursor.peekType(&type)
        && (type == BiffType::SharedFormula || type == BiffType::Array || type == BiffType::Table))
        cursor.next();
    if (!cursor.peekType(&type) || type != BiffType::String)
        throw AppError(QStringLiteral("%1的公式结果是文字，但后面缺少存放它的 STRING 记录").arg(cellName(row, column)));
    BiffPayloadReader reader = BiffPayloadReader::withContinues(cursor.next(), cursor);
    return m_globals.readString(reader, 2);
}
