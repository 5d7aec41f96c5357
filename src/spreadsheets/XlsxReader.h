#pragma once

#include "XlsSheet.h"

#include <QList>
#include <QString>

// Reads an Excel 2007 and later workbook (.xlsx, an Office Open XML package) into its
// worksheets, in workbook order, each cell as the text a user sees by the same rules as an .xls
// (see CellText), so a cell reads alike whichever format the workbook was saved in. Only the
// cells with content are kept; the parts are streamed, never held whole. A cell whose value
// does not suit its type is kept as an unusable cell of its sheet (see XlsSheet).
//
// Anything else fails with one AppError saying the file is not a readable Excel workbook (.xlsx)
// and why: a damaged archive or part, an .xlsb or OpenDocument file, a ZIP archive holding no
// workbook, or one whose parts inflate to more than 100 times the file's size (at most 500 MB).
class XlsxReader
{
public:
    // Every worksheet the package holds; one that the workbook lists without its part is left out.
    static QList<XlsSheet> readFile(const QString &path);
    // The first worksheet alone, or none when the workbook has none; the later sheets are not
    // read at all. Fails, naming the sheet, when the workbook lists it without its part.
    static QList<XlsSheet> readFirstSheet(const QString &path);
};
