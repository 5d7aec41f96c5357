#pragma once

#include "DbParameters.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class DbConnection;

// A command object: a statement with bound values, executed; nothing is read back but the
// number of rows it touched and the id of a row it inserted.
class DbCommand : public QObject
{
    Q_OBJECT
public:
    DbCommand(DbConnection &connection, const QString &objectName, QObject *parent = nullptr);

    void setCommandText(const QString &statement);
    const QString &commandText() const { return m_text; }
    void setParam(const QString &name, const QVariant &value);

    void execute();

    int rowsAffected() const { return m_rowsAffected; }
    qint64 lastInsertId() const { return m_lastInsertId; }

signals:
    // For tests that check which statements ran, and with what values.
    void executed(const QString &statement, const QVector<QPair<QString, QVariant>> &params);

private:
    DbConnection &m_connection;
    QString m_text;
    DbParameters m_params;
    int m_rowsAffected = 0;
    qint64 m_lastInsertId = 0;
};
