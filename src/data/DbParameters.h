#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// The named values of a statement, bound as :name when it runs.
class DbParameters
{
public:
    using List = QVector<QPair<QString, QVariant>>;

    // Sets a value; a name set again keeps its place and takes the new value.
    void set(const QString &name, const QVariant &value);
    void clear() { m_values.clear(); }
    void bindTo(QSqlQuery &query) const;
    const List &values() const { return m_values; }

private:
    List m_values;
};
