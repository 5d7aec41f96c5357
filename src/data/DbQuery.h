#pragma once

#include <QDate>
#include <QHash>
#include "DbParameters.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

class DbConnection;
class QSqlQuery;

// A query object: a statement, its named parameters and, once opened, its result. Rows are
// fetched as they are first needed and kept, so they can be walked, revisited and located; the
// exact row count fetches them all.
class DbQuery : public QObject
{
    Q_OBJECT
public:
    DbQuery(DbConnection &connection, const QString &objectName, QObject *parent = nullptr);
    ~DbQuery() override;

    void close();
    void clearSql();
    void addSql(const QString &line);
    // close, empty the text and make the statement its only line
    void setSql(const QString &statement);
    const QString &sql() const { return m_sql; }

    void setParam(const QString &name, const QVariant &value);

    // Runs the statement and leaves the cursor on the first row.
    void open();
    bool isOpen() const { return m_open; }

    int recordCount() const;
    bool eof() const;
    void next();
    void first();
    // Moves to the first row whose column equals the value; false leaves the cursor where it was.
    bool locate(const QString &column, const QVariant &value);

    // Reads a column of the current row by name, ignoring case.
    // NULL reads as "", 0 and 1899-12-30; a column the result lacks is an engine error.
    QString fieldAsText(const QString &column) const;
    int fieldAsInt(const QString &column) const;
    QDate fieldAsDate(const QString &column) const;
    QVariant fieldValue(const QString &column) const;
    bool hasField(const QString &column) const;

    const QStringList &columnNames() const { return m_columns; }
    const QVector<QVariant> &row(int index) const;

signals:
    void resultChanged();

private:
    int columnIndex(const QString &column) const;
    const QVector<QVariant> &currentRow() const;
    // Fetches rows until the one at index is there or the result has no more.
    void fetchUpTo(qsizetype index) const;
    void fetchAll() const;

    DbConnection &m_connection;
    QString m_sql;
    DbParameters m_params;
    bool m_open = false;
    QStringList m_columns;
    QHash<QString, int> m_columnByLowerName;
    mutable QVector<QVector<QVariant>> m_rows;
    // The statement still delivering rows; gone once the result is read to its end.
    mutable std::unique_ptr<QSqlQuery> m_pending;
    int m_cursor = 0;
};
