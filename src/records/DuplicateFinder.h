#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// An employee on record that a new or changed one may repeat.
struct ExistingEmployee
{
    int id = 0;
    QString name;
    QString department;
    bool former = false;

    // "张三（研发部）", "张三（研发部，已离职）".
    QString describe() const;
};

// Who holds which of the numbers asked for.
struct NumberHolders
{
    // Under the ID numbers as asked that someone holds.
    QHash<QString, QList<ExistingEmployee>> byIdNumber;
    // Under the trimmed mobile numbers asked for.
    QHash<QString, QList<ExistingEmployee>> byMobile;
};

// The employees already on record, former staff included, that hold an ID number or a mobile
// number, or a name and birth date. Numbers come in batches (a whole sheet's) and are looked up a
// chunk at a time by the columns' indexes on the numbers as spelled (DbEngine::exactTextKey),
// every value bound.
class DuplicateFinder
{
public:
    explicit DuplicateFinder(Database &database);

    // By ID number, looked up in its stored form (ResidentIdNumber::normalized), and by mobile
    // number, trimmed; empty ones are not looked up. Both together: on a server in one statement
    // a chunk, since across a network each statement is a round trip and the server reads its
    // table once for both.
    NumberHolders byNumbers(const QStringList &idNumbers, const QStringList &mobiles, int exceptPersonId = 0);
    // By trimmed name and birth date (yyyy-mm-dd).
    QList<ExistingEmployee> byNameAndBirthDate(const QString &name, const QDate &birthDate, int exceptPersonId = 0);

private:
    Database &m_database;
};
