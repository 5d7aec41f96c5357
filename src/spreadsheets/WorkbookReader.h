#pragma once

#include "XlsSheet.h"

#include <QList>
#include <QString>

// The one way to read a table file the user picked: the file's content says which reader reads
// it, whatever its name. A compound document is an Excel 97-2003 workbook (.xls), or refused
// when it holds a password-protected newer workbook; a file that starts with the records of an
// Excel 2.x-4.0 worksheet is read as one too; a ZIP archive is an .xlsx workbook, or
// refused as the kind of file it is; anything else is read as CSV when it is named .csv or .txt.
// A file that cannot be opened is read by the reader its name suggests, so the refusal says
// what the user meant to pick. Every refusal is one AppError naming the file and the reason.
namespace WorkbookReader {

QList<XlsSheet> readFile(const QString &path);
// The first worksheet alone (none when the workbook has none). An .xlsx workbook's later sheets
// are not read, so nothing in them can stop it; one whose first sheet is listed without its part
// is refused, naming the sheet.
QList<XlsSheet> readFirstSheet(const QString &path);

} // namespace WorkbookReader
