#pragma once

#include "DuplicateFinder.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Database;

// What the checks before saving an employee compare, as the editor holds it.
struct PersonIdentity
{
    QString name;
    QString idNumber; // as typed
    QString mobile;
    QDate birthDate;
    QString sex; // "男" or "女"
};

// Something the clerk is asked about before an employee is saved. None of them refuses the save:
// an archive must be able to hold what the papers say.
struct SaveConcern
{
    enum class Kind
    {
        InvalidIdNumber,
        IdNumberDisagrees, // birth date or sex differ from what a valid ID number says
        SameIdNumber,
        SameMobile,
        SameNameAndBirthDate
    };
    Kind kind;
    // One sentence in the program's words.
    QString text;
    // For the three kinds of duplicate: the employees on record it repeats.
    QList<ExistingEmployee> employees;

    bool isDuplicate() const { return kind != Kind::InvalidIdNumber && kind != Kind::IdNumberDisagrees; }
};

// The checks the editor runs before it saves: the ID number itself, the birth date and sex beside
// it, and the employees on record (former staff included) that the employee may repeat.
class PersonSaveCheck
{
public:
    explicit PersonSaveCheck(Database &database, const QDate &today = QDate::currentDate());

    // The concerns about `now`, the ID number's first, then the duplicates, the surest first. For
    // an employee on record (personId not 0), `loaded` is what the editor showed when it opened
    // the record: a concern is raised only when what it is about changed since, so that a number
    // kept on purpose is not questioned at every later change of the record.
    QList<SaveConcern> concerns(const PersonIdentity &now, int personId = 0,
                                const std::optional<PersonIdentity> &loaded = std::nullopt);

private:
    Database &m_database;
    QDate m_today;
};

// The question for the concerns about the ID number itself (the first ones of the list), and the
// one for the duplicates after them; empty when there is none.
QString idNumberQuestion(const QList<SaveConcern> &concerns);
QString duplicateQuestion(const QList<SaveConcern> &concerns);
