#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows of a result, read to the end and kept: for results that are small, or shown in a grid.
// Columns are found by name without regard to case; NULL reads as "", 0 and 1899-12-30.
class DbRows
{
public:
    DbRows() = default;
    explicit DbRows(QStringList columns);

    const QStringList &columnNames() const { return m_columns; }
    // The first column of that name (a join may repeat one), or -1.
    int columnOf(const QString &name) const;
    // As columnOf, but a column the result lacks is an engine error.
    int column(const QString &name) const;

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QVector<QVariant> &row(int index) const { return m_rows.at(index); }
    void append(QVector<QVariant> values) { m_rows.append(std::move(values)); }

    QVariant value(int row, const QString &column) const;
    QString text(int row, const QString &column) const;
    int integer(int row, const QString &column) const;
    QDate date(int row, const QString &column) const;

private:
    QStringList m_columns;
    QHash<QString, int> m_columnByLowerName;
    QVector<QVector<QVariant>> m_rows;
};
