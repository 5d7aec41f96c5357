/*
 * Stores many new rows of one table in few statements and returns their ids in the order of the
 * rows. insertRows cuts the rows into batches of rowsPerBatch() rows inside one write transaction.
 * Each batch goes one of two ways, chosen once per call by the engine: a copy into a scratch table
 * followed by one insert-select, or one multi-row insert of bound values. Either way the ids of
 * each batch are appended in turn, so they line up with the rows given.
 */
#include "BulkInsert.h"

#include "AppError.h"
#include "CopyText.h"
#include "Database.h"

#include <algorithm>
#include <cassert>

BulkInsert::BulkInsert(Database &database) : m_database(database) { }

QList<qint64> BulkInsert::insertRows(const QString &table, const QStringList &columns,
                                     const QList<QVector<QVariant>> &rows)
{
    // A positive rowsPerCopy means the engine copies rows; the same choice holds for every batch
    // of this call.
    const bool copied = m_database.engine().rowsPerCopy() > 0;
    const qsizetype perStatement = rowsPerBatch();
    QList<qint64> ids;
    ids.reserve(rows.size());
    m_database.writeTransaction([&] {
        // Example: 2500 rows at 1000 per statement go as batches of 1000, 1000 and 500, and their
        // ids are appended in that order.
        for (qsizetype first = 0; first < rows.size(); first += perStatement) {
            const QList<QVector<QVariant>> chunk = rows.mid(first, perStatement);
            ids.append(copied ? insertCopied(table, columns, chunk) : insertValues(table, columns, chunk));
        }
    });
    return ids;
}

qsizetype BulkInsert::rowsPerBatch() const
{
    const int perCopy = m_database.engine().rowsPerCopy();
    return perCopy > 0 ? perCopy : m_database.engine().rowsPerInsert();
}

QList<qint64> BulkInsert::insertValues(const QString &table, const QStringList &columns,
                                       const QList<QVector<QVariant>> &rows)
{
    QStringList groups;
    groups.reserve(rows.size());
    DbParams params;
    params.reserve(rows.size() * columns.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QVector<QVariant> &values = rows.at(row);
        assert(values.size() == columns.size());
        QStringList marks;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Names are unique across the whole statement: row 0 binds :r0c0, :r0c1, row 1 binds
            // :r1c0, and so on.
            const QString name = QStringLiteral("r%1c%2").arg(row).arg(i);
            marks.append(QLatin1Char(':') + name);
            params.append({name, values.at(i)});
        }
        groups.append(QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    const QString sql = QStringLiteral("insert into %1(%2) values %3")
                            .arg(table, columns.join(QLatin1Char(',')), groups.join(QLatin1Char(',')));
    // A single row goes through insert(), which gives its id without a returning clause.
    if (rows.size() == 1)
        return {m_database.insert(sql, params)};
    QList<qint64> ids;
    ids.reserve(rows.size());
    DbCursor inserted = m_database.query(sql + QStringLiteral(" returning id"), params);
    while (inserted.next())
        ids.append(inserted.value(0).toLongLong());
    // Fewer ids than rows would leave the caller's ids out of line with its rows, so the batch
    // fails instead.
    if (ids.size() != rows.size())
        throw DbError(QStringLiteral("数据库没有返回新记录的编号。"));
    return ids;
}

QList<qint64> BulkInsert::insertCopied(const QString &table, const QStringList &columns,
                                       const QList<QVector<QVariant>> &rows)
{
    // The scratch table holds the rows with their copyRow numbers, and ordering the select by
    // copyRow makes the inserts happen in the order of the rows given.
    const QString scratch = m_database.copyIntoScratch(table, columns, CopyText::numberedRows(rows));
    // The rows go in in the order they came, and ids only grow: sorted, the ids follow the rows
    // whatever order the server returns them in.
    const QString names = columns.join(QLatin1Char(','));
    QList<qint64> ids;
    ids.reserve(rows.size());
    DbCursor inserted
        = m_database.query(QStringLiteral("insert into %1(%2) select %2 from %3 order by copyRow returning id")
                               .arg(table, names, scratch));
    while (inserted.next())
        ids.append(inserted.value(0).toLongLong());
    if (ids.size() != rows.size())
        throw DbError(QStringLiteral("数据库没有返回新记录的编号。"));
    std::sort(ids.begin(), ids.end());
    return ids;
}
