/*
 * Replays a recorded statement with its parameters through a forward-only QSqlQuery. It reads each
 * column of each row into a throwaway QVariant and returns the row count.
 */
#include "RawReads.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

int readEveryColumn(const QSqlDatabase &db, const ExecutedStatement &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement.sql);
    for (const DbParam &param : statement.params)
        query.bindValue(QLatin1Char(':') + param.name, param.value);
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
    const int columns = query.record().count();
    int rows = 0;
    // Each value is assigned here so that the fetch is actually done.
    QVariant sink;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            sink = query.value(c);
        ++rows;
    }
    return rows;
}
