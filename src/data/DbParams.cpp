/*
 * Scans a statement once, left to right, for ":name" placeholders, skipping quoted texts and
 * identifiers and "::" casts.
 */
#include "DbParams.h"

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QList<DbPlaceholder> placeholdersIn(const QString &sql)
{
    QList<DbPlaceholder> found;
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql.at(i);
        // An unclosed quote ends the scan, so nothing after it is taken for a placeholder.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Past the closing quote; a doubled quote inside is two steps of the same scan.
            const qsizetype close = sql.indexOf(c, i + 1);
            i = close < 0 ? size : close;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= size)
            continue;
        // Skips both colons of a cast such as "x::int".
        if (sql.at(i + 1) == QLatin1Char(':')) {
            ++i;
            continue;
        }
        // The colon must not follow a word character, so in "a:b" the ":b" is not a placeholder.
        const bool startsName = (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
            && (i == 0 || !isWordCharacter(sql.at(i - 1)));
        if (!startsName)
            continue;
        qsizetype end = i + 1;
        while (end < size && isWordCharacter(sql.at(end)))
            ++end;
        // For ":id0" this gives length 4 and name "id0".
        found.append({i, end - i, sql.mid(i + 1, end - i - 1)});
        i = end - 1;
    }
    return found;
}
