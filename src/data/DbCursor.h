#pragma once

#include "DbResult.h"
#include "DbRows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class Database;

// The result of a statement, read forward one row at a time, so that a long result is never
// held twice. Once the last row is passed (or the cursor goes away) the statement is finished,
// so no read stays open on the database. Columns are found by name without regard to case;
// NULL reads as "", 0 and 1899-12-30.
class DbCursor
{
public:
    // Takes over a statement that has run on `database`, which counts it while the cursor reads
    // and turns a failed read into its error.
    DbCursor(std::unique_ptr<DbResult> result, Database &database);
    DbCursor(DbCursor &&other) noexcept;
    DbCursor &operator=(DbCursor &&) = delete;
    ~DbCursor();

    // Moves to the next row; false when there is none (and then the statement is finished).
    bool next();

    const QStringList &columnNames() const { return m_rows.columnNames(); }
    int columnOf(const QString &name) const { return m_rows.columnOf(name); }
    int column(const QString &name) const { return m_rows.column(name); }

    QVariant value(int column) const;
    QVariant value(const QString &column) const { return value(this->column(column)); }
    QString text(const QString &column) const;
    int integer(const QString &column) const;
    QDate date(const QString &column) const;

    // The remaining rows, kept.
    DbRows readAll();

private:
    void finish();

    std::unique_ptr<DbResult> m_result;
    Database *m_database;
    // Column names only; rows are not kept here.
    DbRows m_rows;
    bool m_onRow = false;
};
