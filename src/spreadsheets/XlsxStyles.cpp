/*
 * Decides from the styles part which cell styles show dates. read() first collects, from numFmts,
 * whether each custom format code is a date format. It then walks cellXfs and records one flag per
 * xf, in order, so a cell's s attribute indexes that list. An xf whose format id has no custom
 * entry falls back to the built-in id table.
 */
#include "XlsxStyles.h"

#include "XmlPart.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QString firstSection(const QString &code)
{
    return code.section(QLatin1Char(';'), 0, 0);
}

bool isElapsedTime(const QString &section)
{
    static const QRegularExpression elapsed(QStringLiteral("\\[(hh?|mm?|ss?)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return section.contains(elapsed);
}

} // namespace

bool XlsxStyles::isDateFormat(const QString &code)
{
    // Quoted text and bracketed colours or locales say nothing of the kind of value; an escaped
    // letter is shown as it stands.
    static const QRegularExpression literals(QStringLiteral("\".*?\"|\\[(?!hh?\\]|mm?\\]|ss?\\])[^\\]]*\\]"));
    // A date letter counts only after some character that is not a backslash. In "[Red]yyyy" the
    // bracket is removed and "yy" still matches; "0.00" has no letter and is no date.
    static const QRegularExpression datePart(QStringLiteral("[^\\\\][dmhysDMHYS]"));
    const QString section = firstSection(code);
    if (isElapsedTime(section))
        return false;
    QString reduced = section;
    reduced.remove(literals);
    return reduced.contains(datePart);
}

bool XlsxStyles::isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || id == 45 || id == 47 || (id >= 50 && id <= 58);
}

XlsxStyles XlsxStyles::read(XmlPart &part)
{
    XlsxStyles styles;
    QHash<int, bool> customIsDate;
    while (part.nextStartElement()) {
        // Custom formats are looked up by id while cellXfs is read, so this relies on numFmts
        // coming before cellXfs in the part.
        if (part.isElement(u"numFmts")) {
            while (part.nextChild()) {
                bool ok = false;
                const int id = part.attribute(u"numFmtId").toInt(&ok);
                if (part.isElement(u"numFmt") && ok)
                    customIsDate.insert(id, isDateFormat(part.attribute(u"formatCode").toString()));
                // Each child is consumed whole, so the next nextChild call lands on its sibling
                // and not inside it.
                part.skipElement();
            }
        } else if (part.isElement(u"cellXfs")) {
            while (part.nextChild()) {
                if (part.isElement(u"xf")) {
                    // A missing or non-numeric id reads as 0, which is in neither table and so is
                    // no date.
                    const int id = part.attribute(u"numFmtId").toInt();
                    styles.m_styleIsDate.append(customIsDate.value(id, isBuiltInDateFormat(id)));
                }
                part.skipElement();
            }
        }
    }
    return styles;
}
