#pragma once

#include "CellText.h"

#include <QList>
#include <QString>

class ZipPackage;

// Where the parts of an .xlsx workbook are: the workbook part found through the package's
// relationships, its worksheets in workbook order, the shared strings and the styles. Reading
// it tells an .xlsb, an OpenDocument file or any other ZIP archive apart and refuses it.
struct XlsxPackageParts
{
    struct Sheet
    {
        QString name;
        QString part; // "" when the workbook gives none; the part named may be missing as well
    };

    // Chart sheets and other kinds of sheet are left out; a sheet without a relationship, whose
    // kind is not known, is kept.
    QList<Sheet> worksheets;
    QString sharedStrings; // "" when the workbook has none
    QString styles; // "" when the workbook has none
    DateSystem dateSystem = DateSystem::From1900;

    static XlsxPackageParts read(ZipPackage &package);
};
