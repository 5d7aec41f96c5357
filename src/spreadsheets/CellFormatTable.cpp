/*
 * Decides from number formats whether a cell's value is a date. FORMAT records feed addFormat,
 * which types each pattern once by its text; XF records feed addXf, which keeps each XF's format
 * key in order and, at the first XF in Reserved mode, adds the built-in codes not yet claimed.
 * isDateXf then looks an XF index up through its format key.
 */
#include "CellFormatTable.h"

#include <QRegularExpression>

namespace {

// An inclusive run of built-in format codes and whether they are dates.
struct BuiltInRange
{
    quint16 first;
    quint16 last;
    bool isDate;
};

// Codes Excel reserves for its own formats; the date ones include the CJK and Thai date styles.
constexpr BuiltInRange BuiltInFormats[] = {
    {0, 13, false},  {14, 22, true}, {27, 36, true},  {37, 44, false}, {45, 47, true},
    {48, 49, false}, {50, 58, true}, {59, 62, false}, {67, 70, false}, {71, 81, true},
};

bool isDateLetter(QChar c)
{
    switch (c.unicode()) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
    case 'Y':
    case 'M':
    case 'D':
    case 'H':
    case 'S':
        return true;
    default:
        return false;
    }
}

bool isDigitPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?');
}

// Drops quoted text, the character after \ _ * and the separators that never decide the kind.
QString withoutLiterals(const QString &pattern)
{
    // E.g. yyyy-mm-dd becomes yyyymmdd, and 0.00"kg" becomes 0.00.
    static const QString ignored = QStringLiteral("$-+/(): ");
    static const QString escapes = QStringLiteral("\\_*");
    QString kept;
    enum
    {
        Plain,
        Quoted,
        Escaped
    } state
        = Plain;
    for (QChar c : pattern) {
        switch (state) {
        case Plain:
            if (c == QLatin1Char('"'))
                state = Quoted;
            else if (escapes.contains(c))
                state = Escaped;
            else if (!ignored.contains(c))
                kept.append(c);
            break;
        case Quoted:
            if (c == QLatin1Char('"'))
                state = Plain;
            break;
        // Only the one character after an escape is dropped.
        case Escaped:
            state = Plain;
            break;
        }
    }
    return kept;
}

} // namespace

bool CellFormatTable::isDatePattern(const QString &pattern)
{
    static const QRegularExpression bracketed(QStringLiteral("\\[[^\\]]*\\]"));
    static const QStringList numericOnly
        = {QStringLiteral("0.00E+00"), QStringLiteral("##0.0E+0"), QStringLiteral("General"),
           QStringLiteral("GENERAL"),  QStringLiteral("general"),  QStringLiteral("@")};
    QString reduced = withoutLiterals(pattern);
    // Brackets go after literals: [h]:mm:ss becomes [h]mmss, then mmss.
    reduced.remove(bracketed);
    if (numericOnly.contains(reduced))
        return false;
    int dateParts = 0;
    int digitPlaceholders = 0;
    for (QChar c : std::as_const(reduced)) {
        if (isDateLetter(c))
            ++dateParts;
        else if (isDigitPlaceholder(c))
            ++digitPlaceholders;
    }
    // More date letters than digit placeholders makes a date: mmss gives 4 to 0, 0.00 gives 0 to
    // 3.
    return dateParts > digitPlaceholders;
}

void CellFormatTable::addFormat(quint16 key, const QString &pattern)
{
    // A later FORMAT with the same key overwrites the earlier type.
    m_formatIsDate.insert(key, isDatePattern(pattern));
}

void CellFormatTable::addXf(quint16 formatKey)
{
    // Built-ins are added once, at the first XF; value() with the range's default keeps any code a
    // FORMAT record already typed. Stored mode adds none.
    if (m_xfFormatKeys.isEmpty() && m_builtIns == BuiltIns::Reserved) {
        for (const BuiltInRange &range : BuiltInFormats) {
            for (quint32 key = range.first; key <= range.last; ++key)
                m_formatIsDate.insert(quint16(key), m_formatIsDate.value(quint16(key), range.isDate));
        }
    }
    m_xfFormatKeys.append(formatKey);
}

bool CellFormatTable::isDateXf(quint32 xfIndex) const
{
    // An XF index beyond the XF records read is no date.
    if (xfIndex >= quint32(m_xfFormatKeys.size()))
        return false;
    return isDateFormat(m_xfFormatKeys.at(xfIndex));
}
