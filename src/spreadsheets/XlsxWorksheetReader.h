#pragma once

#include "CellPosition.h"
#include "CellText.h"
#include "XlsSheet.h"

#include <QStringList>

class XlsxStyles;
class XmlPart;

// Reads the cells of one worksheet part into the texts a user sees, by the rules of CellText:
// shared and inline strings as written, numbers as CellText::number or, with a date style, as
// CellText::date, booleans, error values, and formulas by their cached results. A cell whose
// value does not suit its type is kept as an unusable cell of the sheet, with the reason.
class XlsxWorksheetReader
{
public:
    XlsxWorksheetReader(const QStringList &sharedStrings, const XlsxStyles &styles, DateSystem dateSystem);

    XlsSheet read(const QString &sheetName, XmlPart &part) const;

private:
    struct RawCell;
    QString cellText(const RawCell &cell) const;
    QString numberText(const RawCell &cell) const;
    QString isoDateText(QStringView value, CellPosition position) const;

    const QStringList &m_sharedStrings;
    const XlsxStyles &m_styles;
    DateSystem m_dateSystem;
};
