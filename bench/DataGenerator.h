#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QVariant>
#include <QVector>

// Realistic test data for the benchmarks: departments below the root and employees with
// common Chinese names, mobile numbers and the other Person columns filled as a clerk would.
// The same seed gives the same data.
class DataGenerator
{
public:
    explicit DataGenerator(quint32 seed = 20240601);

    QString personName();
    QString mobileNumber();
    // A valid 18-character ID number, born between 1960 and 1999.
    QString idNumber();
    QString dateBetween(int firstYear, int lastYear);

    // One value per PersonFields::all() entry, for an employee of the given department.
    QVector<QVariant> person(int deptId);

    struct Shape
    {
        int departments = 50;
        int employees = 100000;
        QString userNumber = QStringLiteral("admin");
        QString userPassword = QStringLiteral("admin123");
    };
    // Creates a new database file: the departments (a few levels deep, all granted to the user)
    // and the employees spread over them, inserted in one transaction. Returns the department ids.
    QVector<int> createDatabase(const QString &path, const Shape &shape);

    // Gives the employees of a generated file the variety the statistics count: positions (a few
    // common, many rare), ethnicities (mostly 汉族), hire dates over thirty years, one in six gone
    // since, a few rehired, and some values left empty. The same seed gives the same careers.
    void spreadCareers(const QString &path);

private:
    template <typename List>
    const auto &pick(const List &list)
    {
        return list.at(int(m_random.bounded(quint32(list.size()))));
    }

    QRandomGenerator m_random;
};
