#pragma once

#include "ImportedRows.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class SheetTable;
class Database;
class Session;

// What the import tells whoever watches it, row by row.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    // Before the first row, with the number of data rows in the sheet.
    virtual void start(int rowCount) = 0;
    // A row with this (trimmed) name is about to be stored.
    virtual void storing(const QString &name) = 0;
    // After every data row, stored or skipped: how many rows are done.
    virtual void update(int rowsDone) = 0;
};

// Where and why an import stopped: no header found in the sheet, or inside its row loop.
struct ImportFailure
{
    int sheetRow = 0; // as Excel numbers the rows, from 1; 0 when no row was at fault
    QString column; // the column being read or set; empty when storing the row failed
    QString reason;
    bool noHeader = false; // the reason says where the header was looked for

    static ImportFailure headerNotFound(const QString &reason) { return {0, QString(), reason, true}; }
    // "第11行“出生日期”列有误：…", for the status bar; the reason alone when no header was found.
    QString describe() const;
};

struct ImportOutcome
{
    // Empty after a failure: nothing of the sheet was kept.
    ImportedRows rows;
    std::optional<ImportFailure> failure;
};

// Stores the employees of a workbook's first sheet under one department: every row with a
// name becomes a Person row at work, in an open employment period that starts on the sheet's
// 入职日期 when it has that column. The rows land together or not at all. ID numbers are stored
// in the form they are compared in (ResidentIdNumber::normalized). What the sheet repeats or gets
// wrong about ID and mobile numbers is found beforehand by ImportCheck; the rows it names may be
// skipped.
class PersonImporter
{
public:
    explicit PersonImporter(const Session &session);

    // Reads the file as a roster (RosterSheet): its header where it is found, its columns by the
    // map kept for its header or else by their names. A workbook that cannot be read, or has no
    // worksheet, fails with the reader's AppError before anything is stored. A sheet without a
    // header, or what it gets wrong inside the row loop (a cell that does not suit its column),
    // comes back as the outcome's failure; an error of the database goes on to the caller as the
    // DbError it is. Nothing is stored in either case.
    ImportOutcome importFile(const QString &path, int departmentId, ImportProgress *progress = nullptr);
    // Reads the sheet's columns by the import's column names; one it lacks imports empty, except
    // 姓名, which fails the import at its first row. The rows at the sheet rows in
    // skippedSheetRows (numbered as Excel numbers them) are left out.
    ImportOutcome importSheet(const SheetTable &sheet, int departmentId, ImportProgress *progress = nullptr,
                              const QSet<int> &skippedSheetRows = {});

private:
    struct Position
    {
        int sheetRow = 0;
        QString column;
    };
    void storeRows(const SheetTable &sheet, int departmentId, ImportProgress *progress,
                   const QSet<int> &skippedSheetRows, Position &at, ImportedRows &rows);

    Database &m_database;
    const Session &m_session;
};
