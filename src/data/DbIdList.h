#pragma once

#include "DbEngine.h"
#include "DbParams.h"

#include <QList>
#include <QString>
#include <QStringList>

// A list of ids (or of texts) as `in(...)` takes it: one bound value each, named :id0, :id1, …
// (another name than "id" keeps two lists of one statement apart).
namespace DbIdList {

inline QString marks(qsizetype count, const QString &name = QStringLiteral("id"))
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QLatin1Char(':') + name + QString::number(i));
    return marks.join(QLatin1Char(','));
}

inline DbParams params(const QList<int> &ids, const QString &name = QStringLiteral("id"))
{
    DbParams params;
    params.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        params.append({name + QString::number(i), ids.at(i)});
    return params;
}

// The same for texts (ID numbers, mobile numbers looked up in a batch).
inline DbParams params(const QStringList &values, const QString &name = QStringLiteral("id"))
{
    DbParams params;
    params.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        params.append({name + QString::number(i), values.at(i)});
    return params;
}

// A condition that `column` holds one of the values, with its values. Where the engine takes a
// list as one value (a server's array) it is bound as one: a server reads one array many times
// faster than it parses and plans thousands of separate values.
struct Condition
{
    QString sql;
    DbParams params;
};

// The array literal of the values, each written by `append`, and the condition over it, bound
// as :ids (or :<name>s).
template <typename Values, typename Append>
Condition arrayCondition(const QString &column, const Values &values, const QString &type, Append &&append,
                         const QString &name = QStringLiteral("id"))
{
    QString array;
    array.reserve(values.size() * 12 + 2);
    array += QLatin1Char('{');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            array += QLatin1Char(',');
        append(array, values.at(i));
    }
    array += QLatin1Char('}');
    const QString arrayName = name + QLatin1Char('s');
    return {QStringLiteral("%1 = any(cast(:%2 as %3[]))").arg(column, arrayName, type), {{arrayName, array}}};
}

inline Condition condition(const DbEngine &engine, const QString &column, const QList<int> &ids,
                           const QString &name = QStringLiteral("id"))
{
    if (!engine.takesIdArrays())
        return {QStringLiteral("%1 in(%2)").arg(column, marks(ids.size(), name)), params(ids, name)};
    return arrayCondition(
        column, ids, QStringLiteral("integer"), [](QString &array, int id) { array += QString::number(id); }, name);
}

// The same for texts, compared as texts; each stands quoted in the array, with a backslash before
// its quotes and backslashes, so that any text arrives as it was.
inline Condition condition(const DbEngine &engine, const QString &column, const QStringList &values,
                           const QString &name = QStringLiteral("id"))
{
    if (!engine.takesIdArrays())
        return {QStringLiteral("%1 in(%2)").arg(column, marks(values.size(), name)), params(values, name)};
    return arrayCondition(
        column, values, QStringLiteral("text"),
        [](QString &array, const QString &value) {
            array += QLatin1Char('"');
            for (const QChar c : value) {
                if (c == u'"' || c == u'\\')
                    array += QLatin1Char('\\');
                array += c;
            }
            array += QLatin1Char('"');
        },
        name);
}

// Long lists go this many at a time where no connection is at hand to ask its engine
// (DbEngine::idsPerStatement): an engine takes a bounded number of values per statement.
constexpr qsizetype kChunk = 500;

} // namespace DbIdList
