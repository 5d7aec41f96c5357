#pragma once

#include "CellText.h"
#include "XlsSheet.h"

#include <QStringList>

class XlsxStyles;
class XmlPart;

// Reads the cells of one worksheet part into the texts a user sees, by the rules of CellText:
// shared and inline strings as written, numbers as CellText::number or, with a date style, as
// CellText::date, booleans, error values, and formulas by their cached results.
class XlsxWorksheetReader
{
public:
    XlsxWorksheetReader(const QStringList &sharedStrings, const XlsxStyles &styles, DateSystem dateSystem);

    XlsSheet read(const QString &sheetName, XmlPart &part) const;

private:
    struct RawCell;
    QString cellText(const RawCell &cell, XmlPart &part) const;
    QString numberText(QByteArrayView value, quint32 style, XmlPart &part) const;
    QString isoDateText(QStringView value, XmlPart &part) const;

    const QStringList &m_sharedStrings;
    const XlsxStyles &m_styles;
    DateSystem m_dateSystem;
};
