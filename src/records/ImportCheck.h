#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;
class SheetTable;

// One thing wrong with a row of a sheet about to be imported.
struct ImportIssue
{
    int sheetRow = 0; // as Excel numbers the rows, from 1
    QString column; // the sheet's column, as its header names it
    QString problem; // in the program's words
    QString existing; // the employee on record it repeats, "张三（研发部）"; empty when none
};

// What the import finds before it stores anything: rows whose ID number is not valid, rows that
// repeat an ID number of an earlier row of the sheet, and rows whose ID number or mobile number an
// employee on record (former staff included) already holds. Only the rows the import would store
// (those with a name) are looked at.
class ImportCheck
{
public:
    // Reads the sheet's ID numbers and mobile numbers and looks them up in the database, a chunk at
    // a time. A sheet without either column is not checked for it (the import says what it lacks).
    static ImportCheck ofSheet(const SheetTable &sheet, Database &database, const QDate &today = QDate::currentDate());

    // In the order of the sheet's rows.
    const QList<ImportIssue> &issues() const { return m_issues; }
    bool isEmpty() const { return m_issues.isEmpty(); }
    // How many rows the import would store (those with a name).
    int rowCount() const { return m_rowCount; }
    // The sheet rows with at least one issue: what "skip these rows" leaves out.
    QSet<int> sheetRows() const;

    // The list's columns: 行, 列, 问题, 已有员工.
    static QStringList columnCaptions();
    // Writes the list as a CSV file (UTF-8, as Excel opens it); an AppError names a failure.
    void writeCsv(const QString &path) const;

private:
    QList<ImportIssue> m_issues;
    int m_rowCount = 0;
};
