// libFuzzer target over the .xls reader. An input that starts like a compound document goes
// through the whole reader (libgsf container, then the records); any other input is taken as a
// bare workbook stream, so that mutations reach the record parser without having to keep a
// compound document intact. The only acceptable outcomes are sheets or an AppError.
#include "data/AppError.h"
#include "spreadsheets/SheetTable.h"
#include "spreadsheets/XlsReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray oleSignature("\xD0\xCF\x11\xE0", 4);
    try {
        QList<XlsSheet> sheets
            = bytes.startsWith(oleSignature) ? XlsReader::readBytes(bytes) : XlsReader::readWorkbookStream(bytes);
        if (!sheets.isEmpty()) {
            // Read the way the import does: a few named columns on every row.
            const SheetTable table(std::move(sheets.first()));
            const QStringList columns = table.columnNames().mid(0, 24);
            for (int row = 0; row < table.rowCount(); ++row) {
                for (const QString &column : columns) {
                    if (table.hasColumn(column))
                        table.text(row, column);
                }
            }
        }
    } catch (const AppError &) {
        // A refused input is a correct answer.
    }
    return 0;
}
