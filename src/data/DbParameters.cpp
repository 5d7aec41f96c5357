/*
 * Keeps a statement's named values in the order they were first set and binds each to a QSqlQuery
 * under ":" plus its name.
 */
#include "DbParameters.h"

#include <QSqlQuery>

void DbParameters::set(const QString &name, const QVariant &value)
{
    for (auto &param : m_values) {
        if (param.first == name) {
            param.second = value;
            return;
        }
    }
    m_values.append({name, value});
}

void DbParameters::bindTo(QSqlQuery &query) const
{
    for (const auto &param : m_values)
        query.bindValue(QLatin1Char(':') + param.first, param.second);
}
