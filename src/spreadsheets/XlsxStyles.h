#pragma once

#include <QList>
#include <QString>

class XmlPart;

// Tells which cells of an .xlsx workbook hold dates: a date is a number whose cell style (an
// entry of cellXfs) names a date number format. The rules follow openpyxl, which the tests
// compare against, with the CJK built-in date formats added as xlrd (and Excel in China) has them.
class XlsxStyles
{
public:
    XlsxStyles() = default;
    static XlsxStyles read(XmlPart &part);

    bool isDateStyle(quint32 styleIndex) const
    {
        return styleIndex < quint32(m_styleIsDate.size()) && m_styleIsDate.at(styleIndex);
    }

    // A calendar date or time of day: date or time parts in the first section, outside quoted
    // text, escapes and [brackets]. Elapsed times such as "[h]:mm" count hours, not days, and are
    // no dates.
    static bool isDateFormat(const QString &code);
    // The formats Excel knows by number alone.
    static bool isBuiltInDateFormat(int id);

private:
    QList<bool> m_styleIsDate;
};
