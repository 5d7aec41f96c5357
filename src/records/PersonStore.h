#pragma once

#include "Employment.h"
#include "PersonRecord.h"

#include "data/DbCursor.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class Database;
class Session;

// One value per PersonFields::all() entry, in that order, as the columns store them.
using PersonValues = QVector<QVariant>;

// The employees: listing, searching, reading one, and writing.
class PersonStore
{
public:
    enum class SearchKind
    {
        Mobile = 0,
        Name = 1
    };

    explicit PersonStore(const Session &session);

    // The employees of one department, or with deptId 0 those of every department granted to
    // the user, in the order of their names as the engine sorts them.
    DbCursor departmentList(int deptId, const QString &userNum, EmploymentFilter filter = EmploymentFilter::Employed);
    // Prefix search among the employees of the user's granted departments. The typed text is the
    // start of the like pattern, so typed wildcards stay wildcards.
    DbCursor search(const QString &userNum, SearchKind kind, const QString &typed,
                    EmploymentFilter filter = EmploymentFilter::Employed);

    // One employee together with the name of its department; nothing when either is gone.
    std::optional<PersonRecord> load(int personId);
    // The same for the record sheet, where the department's name is the column "班组名称".
    std::optional<PersonRecord> loadForSheet(int personId);

    // Returns the new employee's id. Texts are stored without leading and trailing blanks (an
    // update keeps them as typed). The employee starts an open employment period, with the
    // hire date when one is given (a NULL QVariant when not). Raises RecordGoneError when the
    // employee's department no longer exists: no employee is ever stored whose department is gone.
    qint64 insert(const PersonValues &values, const QVariant &hireDate = {});
    // Rewrites every column of one employee and the hire date of its current period. Raises
    // Refusal (goneMessage()) when the employee no longer exists, RecordGoneError as insert() does.
    // `loaded` is the employee as the editor read it: when another seat has changed what the save
    // writes since, nothing is stored and RecordChangedError says so. Without it the values
    // replace whatever is stored.
    void update(int personId, const PersonValues &values, const QVariant &hireDate,
                const std::optional<PersonRecord> &loaded = std::nullopt);
    // What the user is told of an employee deleted since it was opened for a change.
    static QString goneMessage();
    // The Person row alone, for a row whose department this transaction has already required (an
    // import's rows, all of one department); the caller starts the periods
    // (EmploymentStore::firstPeriodWrites).
    qint64 insertAfterCheck(const PersonValues &values, const QVariant &hireDate);
    // The same for many rows in a few statements (BulkInsert::insertRows); returns their ids in the
    // order of the rows.
    QList<qint64> insertAfterCheck(const QList<PersonValues> &rows, const QList<QVariant> &hireDates);
    // Raises RecordGoneError unless the department exists; returns its name. In a write
    // transaction the department then stays until it ends: another seat deleting it waits, or has
    // already finished.
    QString requireDepartment(int departmentId);
    // All ids in one statement (a long list in several, in one transaction); their employment
    // periods go with them. The change history keeps every field of each, to bring it back.
    void remove(const QList<int> &ids);
    // The same for a caller that records the deletion its own way (an import undone).
    void removeUnrecorded(const QList<int> &ids);

    static QString changedMeanwhileMessage(const QString &name);

private:
    static QString departmentGoneMessage();
    Database &m_database;
    const Session &m_session;
};

// What the editor requires of an employee before it is saved: the refusal's text, or nothing.
// The mobile number is counted in GBK bytes as typed, blanks included.
std::optional<QString> personRefusal(const QString &name, const QString &mobile);
