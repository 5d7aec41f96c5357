#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DbConnection;

// An updatable table object: append a row, set its columns by name, post it.
// Values are converted by the column's declared type: a text set into a date column is read
// as a date (empty stores NULL, a text that is no date fails), into an integer column as a number.
class DbTable : public QObject
{
    Q_OBJECT
public:
    DbTable(DbConnection &connection, const QString &tableName, const QString &objectName,
            QObject *parent = nullptr);

    void open();
    void close();
    bool isOpen() const { return m_open; }

    void append();
    void setText(const QString &column, const QString &value);
    void setInt(const QString &column, int value);
    void setDate(const QString &column, const QDate &value);
    // Stores the appended row; returns its id.
    qint64 post();
    void cancel();

private:
    enum class ColumnType { Integer, Text, Date };
    int columnIndex(const QString &column) const;

    DbConnection &m_connection;
    QString m_tableName;
    bool m_open = false;
    bool m_appending = false;
    QStringList m_columns;
    QVector<ColumnType> m_types;
    QHash<QString, int> m_columnByName;
    QHash<QString, int> m_columnByLowerName;
    QVector<QVariant> m_values;
    QVector<bool> m_assigned;
    // The insert of the last post, kept prepared: rows appended one after another (an import)
    // mostly set the same columns.
    QVector<bool> m_insertColumns;
    QSqlQuery m_insert;
};
