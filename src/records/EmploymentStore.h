#pragma once

#include "Employment.h"
#include "history/ChangeLog.h"

#include <QList>
#include <QString>
#include <QVariant>

class Database;
class Session;

// The employment periods of the employees, and the leaving and rehire that end and start them.
// Person mirrors the current period in two columns (入职日期, 离职日期), so that the lists filter
// and show the staff from Person's own index; every change here writes both in one transaction.
class EmploymentStore
{
public:
    explicit EmploymentStore(const Session &session);

    // Oldest first; the last one is the current period.
    QList<EmploymentPeriod> periods(int personId);

    // A new period: the first of an employee just inserted, or a rehire.
    void startPeriod(qint64 personId, const QVariant &hireDate);
    // The statements that start the first periods of employees just inserted, from their 入职日期
    // column, a chunk of ids each; the caller sends them with its history entry
    // (ChangeLog::recordWith), on a server in the same round trip.
    QList<ChangeWrite> firstPeriodWrites(const QList<int> &personIds) const;
    // Corrects the hire date of the current period, as the editor saves it; writes nothing when
    // it is the date stored.
    void setHireDate(int personId, const QVariant &hireDate);

    // Ends the current period of every listed employee, all or none. Raises Refusal when one may
    // not leave (a department not granted to userNum, a date before the hire date, one already
    // left, a type that no longer exists, ...), RecordGoneError when one was deleted meanwhile.
    void leave(const QList<int> &personIds, const Leaving &leaving, const QString &userNum, const QDate &today);
    // Starts a new period of a former employee; the earlier ones stay as they are.
    void rehire(int personId, const QDate &hireDate, const QString &userNum);

private:
    struct Employee
    {
        QString name;
        int departmentId = 0;
    };
    Employee grantedEmployee(int personId, const QString &userNum);
    // The type's name; raises Refusal when it is gone.
    QString requireLeaveType(int typeId);

    Database &m_database;
    const Session &m_session;
};
