/*
 * Reads an .xlsx shared string table. Each si element gives one string, in order, so its index is
 * the one cells refer to. The string joins the t texts found directly in the si or inside its r
 * runs, and skips everything else. The joined text then has its "_xHHHH_" escapes turned into code
 * units.
 */
#include "XlsxStrings.h"

#include "XmlPart.h"

namespace XlsxStrings {

namespace {

// The value of one hexadecimal digit in either case; -1 for any other character.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The code unit of "_xHHHH_" at `at`, or -1.
int escapedUnitAt(const QString &text, qsizetype at)
{
    // Needs all seven characters and four hex digits. Example: "_x0041_" gives 65.
    if (at + 7 > text.size() || text.at(at) != u'_' || text.at(at + 1) != u'x' || text.at(at + 6) != u'_')
        return -1;
    int unit = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text.at(i));
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

QString unescaped(QString text)
{
    // Text with no "_x" is returned unchanged, without a copy.
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0)
        return text;
    QString result = text.left(at);
    while (at < text.size()) {
        const int unit = escapedUnitAt(text, at);
        // Decoding runs over the joined text, so an escape split between two runs is still
        // decoded. A malformed escape is kept character by character.
        if (unit >= 0) {
            result.append(QChar(char16_t(unit)));
            at += 7;
        } else {
            result.append(text.at(at));
            ++at;
        }
    }
    return result;
}

QString readItem(XmlPart &part)
{
    QString text;
    while (part.nextChild()) {
        if (part.isElement(u"t")) {
            text += part.elementText();
        } else if (part.isElement(u"r")) {
            while (part.nextChild()) {
                if (part.isElement(u"t"))
                    text += part.elementText();
                else
                    part.skipElement();
            }
        } else {
            part.skipElement(); // the phonetic guide and its properties
        }
    }
    return unescaped(std::move(text));
}

QStringList readSharedStrings(XmlPart &part)
{
    QStringList strings;
    while (part.nextStartElement()) {
        // Any element other than si is ignored, and each si adds exactly one entry, empty or not.
        if (part.isElement(u"si"))
            strings.append(readItem(part));
    }
    return strings;
}

} // namespace XlsxStrings
