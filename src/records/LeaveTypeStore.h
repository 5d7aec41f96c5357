#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

struct LeaveType
{
    int id = 0;
    QString name;
};

// The leaving types the leaving dialog offers. Only administrators change them (the caller
// says who is asking); a type that an employment period names stays.
class LeaveTypeStore
{
public:
    explicit LeaveTypeStore(Database &database);

    // In the order they were added.
    QList<LeaveType> types();

    // Each raises Refusal with the reason in the program's words when it cannot be done.
    int add(const QString &name, bool byAdministrator);
    void rename(int id, const QString &name, bool byAdministrator);
    void remove(int id, bool byAdministrator);

private:
    static QString checkedName(const QString &name, bool byAdministrator);
    void requireUnused(const QString &name, int exceptId);

    Database &m_database;
};
