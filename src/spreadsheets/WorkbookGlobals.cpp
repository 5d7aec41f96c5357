#include "WorkbookGlobals.h"

#include "BiffPayloadReader.h"
#include "BiffRecordCursor.h"
#include "Unreadable.h"
#include "data/AppError.h"

namespace {

constexpr quint8 WorksheetKind = 0x00; // BOUNDSHEET; charts, macro sheets and modules hold no cells

// Excel 2.x-4.0 files carry no sheet name; the sheet is called as the reference reader calls it.
const char SingleWorksheetName[] = "Sheet 1";

BiffVersion versionOfOldBof(const BiffRecord &first)
{
    const int generation = first.type == BiffType::Biff2Bof ? 2 : first.type == BiffType::Biff3Bof ? 3 : 4;
    const BiffBof bof = BiffBof::of(first);
    if (bof.kind == BiffBof::Workspace)
        throw AppError(
            QStringLiteral("这是 Excel 4.0 的工作簿文件（BIFF4W），本程序只读取 Excel 2.x-4.0 的单张工作表。%1")
                .arg(Unreadable::saveAsXlsxAdvice()));
    if (bof.kind != BiffBof::Worksheet)
        throw AppError(QStringLiteral("这是 Excel %1.0 的图表或宏表文件（BIFF%1），其中没有表格数据").arg(generation));
    return generation == 2 ? BiffVersion::Biff2 : generation == 3 ? BiffVersion::Biff3 : BiffVersion::Biff4;
}

BiffVersion versionOf(const BiffRecord &first)
{
    if (!BiffType::isAnyBof(first.type))
        throw AppError(QStringLiteral("工作簿数据流不是以 BOF 记录开头的"));
    if (first.type != BiffType::Bof)
        return versionOfOldBof(first);
    const BiffBof bof = BiffBof::of(first);
    if (bof.kind == BiffBof::Workspace)
        throw AppError(QStringLiteral("这是 Excel 工作区文件，其中没有表格数据"));
    if (bof.kind != BiffBof::WorkbookGlobals)
        throw AppError(QStringLiteral("工作簿数据流的第一个子流不是工作簿全局信息（类型 0x%1）")
                           .arg(bof.kind, 4, 16, QLatin1Char('0')));
    if (bof.version == BiffBof::Biff8)
        return BiffVersion::Biff8;
    if (bof.version == BiffBof::Biff5)
        return BiffVersion::Biff5;
    throw AppError(QStringLiteral("不支持的 BIFF 版本 0x%1").arg(bof.version, 4, 16, QLatin1Char('0')));
}

// Writers get the declared count wrong, some far too high; the strings that are there are read,
// and a cell that refers past them is the one that cannot be read.
QStringList readSharedStrings(BiffPayloadReader &reader)
{
    reader.skip(4); // total number of references, not needed
    const quint32 declared = reader.u32();
    QStringList strings;
    // Every string takes at least three bytes, so a count beyond that is a lie and reserves nothing more.
    strings.reserve(qsizetype(qMin<qint64>(declared, reader.remaining() / 3)));
    for (quint32 i = 0; i < declared && reader.remaining() > 0; ++i)
        strings.append(reader.unicodeString(2));
    return strings;
}

} // namespace

QString WorkbookGlobals::readString(BiffPayloadReader &reader, int countBytes) const
{
    if (version == BiffVersion::Biff8)
        return reader.unicodeString(countBytes);
    const quint16 count = countBytes == 1 ? reader.u8() : reader.u16();
    return codePage.decode(reader.bytes(count));
}

// A format is no cell: it only decides whether a number shows as a date. Some writers declare its
// text a little longer than they store it; the characters that are there make the format, and a
// format without any is the general one.
void WorkbookGlobals::addFormat(quint16 key, const BiffRecord &record, qsizetype textOffset)
{
    BiffPayloadReader reader(record);
    reader.skip(qMin<qint64>(textOffset, reader.remaining()));
    QString pattern;
    if (version == BiffVersion::Biff8) {
        pattern = reader.unicodeStringAsFarAsStored(2);
    } else if (reader.remaining() > 0) {
        const quint8 count = reader.u8();
        pattern = codePage.decode(reader.bytes(qMin<qint64>(count, reader.remaining())));
    }
    formats.addFormat(key, pattern);
}

void WorkbookGlobals::readWorksheetSettings(BiffRecordCursor &cursor)
{
    formats = CellFormatTable(CellFormatTable::BuiltIns::Stored);
    quint16 formatCount = 0;
    for (;;) {
        const BiffRecord record = cursor.next();
        switch (record.type) {
        case BiffType::Eof:
            sheets.append({QString::fromLatin1(SingleWorksheetName), 0});
            return;
        case BiffType::CodePage:
            codePage = BiffCodePage(record.u16(0));
            break;
        case BiffType::DateMode:
            dateSystem = record.u16(0) ? DateSystem::From1904 : DateSystem::From1900;
            break;
        case BiffType::Format2:
            addFormat(formatCount++, record, 0);
            break;
        case BiffType::Format:
            addFormat(formatCount++, record, 2);
            break;
        case BiffType::Xf2:
        case BiffType::Xf3:
        case BiffType::Xf4:
            formats.addXf(version == BiffVersion::Biff2 ? record.u8(2) & 0x3F : record.u8(1));
            break;
        default:
            // An embedded chart brings its own BOF ... EOF; its records are not the sheet's.
            if (BiffType::isAnyBof(record.type)) {
                while (cursor.next().type != BiffType::Eof) { }
            }
            break;
        }
    }
}

WorkbookGlobals WorkbookGlobals::read(BiffRecordCursor &cursor)
{
    WorkbookGlobals globals;
    globals.version = versionOf(cursor.next());
    if (globals.isSingleWorksheet()) {
        globals.readWorksheetSettings(cursor);
        return globals;
    }
    for (;;) {
        const BiffRecord record = cursor.next();
        switch (record.type) {
        case BiffType::Eof:
            return globals;
        case BiffType::CodePage:
            // Excel 97-2003 strings are UTF-16 whatever the code page says.
            if (globals.version == BiffVersion::Biff5)
                globals.codePage = BiffCodePage(record.u16(0));
            break;
        case BiffType::DateMode:
            globals.dateSystem = record.u16(0) ? DateSystem::From1904 : DateSystem::From1900;
            break;
        case BiffType::Format:
            globals.addFormat(record.u16(0), record, 2);
            break;
        case BiffType::Xf:
            globals.formats.addXf(record.u16(2));
            break;
        case BiffType::BoundSheet: {
            BiffPayloadReader reader(record);
            const quint32 offset = reader.u32();
            reader.skip(1); // visibility: hidden sheets are read like the others
            const quint8 kind = reader.u8();
            const QString name = globals.readString(reader, 1);
            if (kind == WorksheetKind)
                globals.sheets.append({name, qsizetype(offset)});
            break;
        }
        case BiffType::Sst: {
            BiffPayloadReader reader = BiffPayloadReader::withContinues(record, cursor);
            globals.sharedStrings = readSharedStrings(reader);
            break;
        }
        default:
            break;
        }
    }
}
