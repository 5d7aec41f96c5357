#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Database;

// Many new rows of one table in few statements, as an import stores them: across a network every
// statement is a round trip, and a server parses a many-row insert of bound values for longer than
// it takes to read the same rows copied.
class BulkInsert
{
public:
    explicit BulkInsert(Database &database);

    // Inserts rows into `table`, each row's values in the order of `columns`, as one transaction
    // (or within the one open); returns the ids the rows were given, in the order of the rows.
    // Where the engine copies rows in bulk they travel as a copy into a scratch table and one
    // insert from there, else as inserts of DbEngine::rowsPerInsert() rows each.
    QList<qint64> insertRows(const QString &table, const QStringList &columns, const QList<QVector<QVariant>> &rows);
    // How many rows insertRows sends at a time, so that a caller gathering rows hands over as many.
    qsizetype rowsPerBatch() const;

private:
    QList<qint64> insertValues(const QString &table, const QStringList &columns, const QList<QVector<QVariant>> &rows);
    QList<qint64> insertCopied(const QString &table, const QStringList &columns, const QList<QVector<QVariant>> &rows);

    Database &m_database;
};
