/*
 * Reads the sheets of a workbook stream. The stream is made plain, then the globals are read. Then
 * either the one worksheet that follows the globals is read, or every listed sheet is read in
 * order of its stream offset, with each result stored at its listing index. Failures from files
 * carry the path, and those from bytes carry a generic name.
 */
#include "XlsReader.h"

#include "BiffRecordCursor.h"
#include "Unreadable.h"
#include "WorkbookDecryption.h"
#include "WorkbookGlobals.h"
#include "WorksheetReader.h"
#include "XlsContainer.h"
#include "data/AppError.h"

#include <algorithm>
#include <numeric>

QList<XlsSheet> XlsReader::readFile(const QString &path)
{
    return Unreadable::naming(path, Unreadable::Format::Xls,
                              [&] { return readWorkbookStream(XlsContainer::workbookStreamOfFile(path)); });
}

QList<XlsSheet> XlsReader::readBytes(const QByteArray &bytes)
{
    try {
        return readWorkbookStream(XlsContainer::workbookStreamOfBytes(bytes));
    } catch (const AppError &reason) {
        // With no path to name, the message names the data itself and keeps the reason it failed.
        throw AppError(Unreadable::message(QStringLiteral("数据"), Unreadable::Format::Xls, reason.message()));
    }
}

QList<XlsSheet> XlsReader::readWorkbookStream(QByteArrayView stream)
{
    // Declared before the cursor so it lives at least as long as the cursor built over
    // plainStream's result.
    QByteArray decrypted;
    BiffRecordCursor cursor(WorkbookDecryption::plainStream(stream, decrypted));
    const WorkbookGlobals globals = WorkbookGlobals::read(cursor);
    const WorksheetReader worksheetReader(globals);
    if (globals.isSingleWorksheet())
        return {worksheetReader.read(globals.sheets.first(), cursor)};
    const qsizetype globalsEnd = cursor.position();

    // Sheets are read in stream order and may not overlap, so the whole stream is walked at
    // most once however many sheets the workbook claims.
    QList<qsizetype> byOffset(globals.sheets.size());
    std::iota(byOffset.begin(), byOffset.end(), 0);
    // Stable, so sheets with equal offsets keep their listing order. Example: offsets 900 and 300
    // read index 1 first, then index 0.
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](qsizetype a, qsizetype b) {
        return globals.sheets.at(a).offset < globals.sheets.at(b).offset;
    });

    QList<XlsSheet> sheets(globals.sheets.size());
    qsizetype readUpTo = globalsEnd;
    for (qsizetype index : std::as_const(byOffset)) {
        const SheetEntry &entry = globals.sheets.at(index);
        // The first sheet is compared with the end of the globals, and each later sheet with the
        // end of the one before. A second sheet at an equal offset is therefore refused.
        if (entry.offset < readUpTo)
            throw AppError(QStringLiteral("工作表“%1”的起始偏移 %2 与其他数据重叠").arg(entry.name).arg(entry.offset));
        // Stored at the listing index, so the returned list keeps workbook order whatever the
        // reading order.
        sheets[index] = worksheetReader.read(entry, cursor);
        readUpTo = cursor.position();
    }
    return sheets;
}
