#pragma once

#include "XlsSheet.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads an Excel 97-2003 workbook (.xls, BIFF8; Excel 5.0/95 files as well) into its worksheets,
// in workbook order, each cell as the text a user sees (see CellText); an Excel 2.x-4.0 file
// gives its one worksheet, and a workbook Excel encrypted with its built-in password is
// decrypted. Anything else, or a damaged workbook, fails with an AppError that says the file is
// not a readable Excel 97-2003 workbook and why. Reading is bounded by the size of the file.
class XlsReader
{
public:
    static QList<XlsSheet> readFile(const QString &path);
    static QList<XlsSheet> readBytes(const QByteArray &bytes);

    // The worksheets of a bare workbook stream (the content of the "Workbook" stream, or the
    // whole of an Excel 2.x-4.0 file).
    static QList<XlsSheet> readWorkbookStream(QByteArrayView stream);
};
