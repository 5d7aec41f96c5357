#include "WorkbookGlobals.h"

#include "BiffPayloadReader.h"
#include "BiffRecordCursor.h"
#include "data/AppError.h"

namespace {

constexpr quint8 WorksheetKind = 0x00; // BOUNDSHEET; charts, macro sheets and modules hold no cells

BiffVersion versionOf(const BiffRecord &first)
{
    if (!BiffType::isAnyBof(first.type))
        throw AppError(QStringLiteral("工作簿数据流不是以 BOF 记录开头的"));
    if (first.type != BiffType::Bof) {
        const int generation = first.type == 0x0009 ? 2 : first.type == 0x0209 ? 3 : 4;
        throw AppError(QStringLiteral("这是 BIFF%1 格式（Excel %2.0）的工作簿，本程序只读取 Excel 97-2003 格式")
                           .arg(generation)
                           .arg(generation));
    }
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

QStringList readSharedStrings(BiffPayloadReader &reader)
{
    reader.skip(4); // total number of references, not needed
    const quint32 declared = reader.u32();
    QStringList strings;
    // Every string takes at least three bytes, so a count beyond that is a lie and reserves nothing more.
    strings.reserve(qsizetype(qMin<qint64>(declared, reader.remaining() / 3)));
    for (quint32 i = 0; i < declared; ++i) {
        if (reader.remaining() == 0)
            throw AppError(
                QStringLiteral("共享字符串表（SST）声明有 %1 个字符串，实际只有 %2 个").arg(declared).arg(i));
        strings.append(reader.unicodeString(2));
    }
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

WorkbookGlobals WorkbookGlobals::read(BiffRecordCursor &cursor)
{
    WorkbookGlobals globals;
    globals.version = versionOf(cursor.next());
    for (;;) {
        const BiffRecord record = cursor.next();
        switch (record.type) {
        case BiffType::Eof:
            return globals;
        case BiffType::FilePass:
            throw AppError(QStringLiteral("工作簿设置了打开密码（已加密），无法读取"));
        case BiffType::CodePage:
            // Excel 97-2003 strings are UTF-16 whatever the code page says.
            if (globals.version == BiffVersion::Biff5)
                globals.codePage = BiffCodePage(record.u16(0));
            break;
        case BiffType::DateMode:
            globals.dateSystem = record.u16(0) ? DateSystem::From1904 : DateSystem::From1900;
            break;
        case BiffType::Format: {
            BiffPayloadReader reader(record);
            const quint16 key = reader.u16();
            globals.formats.addFormat(key, globals.readString(reader, globals.version == BiffVersion::Biff8 ? 2 : 1));
            break;
        }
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
