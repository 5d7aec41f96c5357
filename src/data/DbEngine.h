#pragma once

#include "DatabaseSettings.h"
#include "DbFailure.h"
#include "DbParams.h"
#include "DbResult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlError;

// What an engine answers a statement that would change or remove a row of an append-only table.
inline QString appendOnlyRefusal()
{
    return QStringLiteral("变更记录只能添加，不能修改或删除。");
}

// Everything that differs between the database engines the program can keep its records in.
// The connection, the schema and every store are written once against this.
class DbEngine
{
public:
    virtual ~DbEngine() = default;

    // The Qt SQL driver that speaks to the engine.
    virtual QString driverName() const = 0;
    // Where the records are, as the user would name it in a message: a file's path, or a server
    // and a database.
    virtual QString location() const = 0;
    // The file that holds the records, for the engines that keep them in one; empty for a server.
    virtual QString databaseFile() const = 0;

    // Lets `check` look at an existing database before the program opens it to work: on a file,
    // read-only and without touching the file or its journals, so that a foreign file is refused
    // exactly as it was found. `check` raises DbError to refuse it.
    virtual void inspectUntouched(QSqlDatabase &db, const std::function<void()> &check) const = 0;
    // Opens db on an existing database to work with it. Raises DbError when it cannot.
    virtual void connect(QSqlDatabase &db) const = 0;
    // Opens db on the place where a new database is being made.
    virtual void connectForCreation(QSqlDatabase &db) const = 0;

    // Starts a transaction that will write, holding the right to write from its first statement,
    // so that waiting for another writer happens here, where the engine waits, and not halfway.
    virtual QString beginWriteStatement() const = 0;

    // Raises DatabaseMovedError when db no longer reaches the database at location(), after
    // making sure nothing it left behind can reach whatever is at that place now.
    virtual void checkStillInPlace(const QSqlDatabase &db) const = 0;
    // Whether the connection behind db broke (a server restarted, a network went away), so that
    // it must be opened again before the next statement.
    virtual bool connectionLost(const QSqlDatabase &db, const QSqlError &error) const = 0;
    // What kind of trouble the engine's error is, told by the engine's own codes.
    virtual DbFailure failureOf(const QSqlError &error) const = 0;
    // What the user is told of the engine's error (DbFailures::message).
    QString messageOf(const QSqlError &error) const { return DbFailures::message(failureOf(error), error); }

    // Sends a statement (values named :name) on db's connection straight to the engine, with its
    // values, in one round trip, where Qt's driver would spend more on it (a server: PREPARE,
    // EXECUTE and DEALLOCATE); nullptr where the driver's own way costs no more (a file), and
    // then the statement goes through Qt's driver.
    virtual std::unique_ptr<DbResult> sendDirectly(const QSqlDatabase &db, const QString &sql,
                                                   const DbParams &params) const = 0;

    // What a row read before writing must carry so that no other seat can delete it until this
    // transaction ends (appended to the select); empty where writers take turns anyway.
    virtual QString keepRowClause() const = 0;
    // What a row read before it is rewritten must carry so that no other seat changes it until this
    // transaction ends (appended to the select); empty where writers take turns anyway.
    virtual QString lockRowClause() const = 0;
    // What follows `like :pattern` so that only % and _ are special, as on every engine.
    virtual QString likeEscapeClause() const = 0;
    // A text column compared as it is spelled, for columns whose values have one spelling (ID
    // numbers and mobile numbers, digits and an upper-case X): what a lookup of many values at once
    // compares and what its index is made on. Where texts compare without regard to case by
    // folding every value (citext), an exact comparison is several times quicker; the column
    // itself where the case-blind comparison costs no more.
    virtual QString exactTextKey(const QString &column) const = 0;
    // The number of days from one date to another (0 for the same day) as an expression over two
    // date expressions, a column or a bound value each: the years of service are counted in days.
    virtual QString daysBetween(const QString &from, const QString &to) const = 0;

    // An expression: the rows of `table` whose `personColumn` is the employee `personId` (an
    // expression), oldest first, as the text of a JSON array with an object per row, one member per
    // column of `columns`; "[]" when there is none. A deleted employee's history entry keeps the
    // employee's other records this way, read in the statement that reads the employee.
    virtual QString rowsAsJson(const QString &table, const QString &personColumn, const QString &personId,
                               const QStringList &columns) const = 0;

    // The schema's vocabulary.
    // The id column: a primary key numbered by the engine, strictly increasing, never reused.
    virtual QString idColumn() const = 0;
    // Text that compares without regard to ASCII case.
    virtual QString textType() const = 0;
    virtual QString dateType() const = 0;
    // Statements that give a database an identity of its own, so that another database put at its
    // place (even written into the same file) is told apart; none where the engine needs none.
    virtual QStringList identityStatements() const = 0;
    // Statements that make the database itself refuse to update or delete the rows of a table
    // (the change history), whoever connects.
    virtual QStringList appendOnlyStatements(const QString &table) const = 0;
    // Statements a new database needs before its tables are made, outside any transaction.
    virtual QStringList preparationStatements() const = 0;
    // Statements that open the transaction making the tables.
    virtual QStringList schemaPreamble() const = 0;
    // After rows were inserted with their ids given: the statement that makes the table's next
    // own id follow the highest one; empty where the engine does so by itself.
    virtual QString idFollowsHighestStatement(const QString &table) const = 0;
    // How many ids a statement looks up or removes at once (`in(...)`), and how many rows one
    // insert stores. Across a network every statement is a round trip, so a server takes large
    // sets; a file answers at once, and takes them in the sizes it is quickest with.
    virtual int idsPerStatement() const = 0;
    virtual int rowsPerInsert() const = 0;
    // Whether a list of ids may be bound as one value, an array (DbIdList::condition).
    virtual bool takesIdArrays() const = 0;
    // How many rows one bulk copy carries into a scratch table, where the engine takes rows that
    // way (a server's COPY): a server parses and plans an insert of thousands of bound values for
    // longer than it takes to read the same rows copied. 0 where rows go in by insert only.
    virtual int rowsPerCopy() const = 0;
    // Copies rows (CopyText::numberedRows) into a new temporary table `scratch` (a name not yet
    // used in the transaction) holding the column copyRow beside `columns` of `table`, with their
    // types, dropped when the transaction ends; only where rowsPerCopy() > 0. Returns the engine's
    // error, or an invalid one.
    virtual QSqlError copyIntoScratch(const QSqlDatabase &db, const QString &scratch, const QString &table,
                                      const QStringList &columns, const QByteArray &rows) const = 0;
    // What the engine was made from, as a second connection to the same database opens it (as the
    // user logged in, on a server).
    virtual DatabaseSettings settings() const = 0;

    // Whether each login user is a login role of the engine itself, which checks the password and
    // holds the user to its rights (a server); false where the file's owner-only mode is the
    // boundary and the program checks passwords and rights.
    virtual bool loginRoles() const = 0;
    // The engine connecting as a login role with its password; only where loginRoles().
    virtual std::unique_ptr<DbEngine> signedInAs(const QString &role, const QString &password) const = 0;
    // What the schema step of that version does to the rights the engine enforces for the roles of
    // that prefix (roles, grants, row-level security); none where loginRoles() is false.
    virtual QStringList rightsStatements(const QString &rolePrefix, int version) const = 0;
    // The form a password is sent to the engine in so that it never travels or lands in a log in
    // the clear (a SCRAM-SHA-256 verifier); only where loginRoles().
    virtual QString passwordVerifier(const QSqlDatabase &db, const QString &password) const = 0;

    // Whether one statement may carry a write ahead of another ("with done as (update ...) insert
    // ..."), so that a change and its history entry cost one round trip instead of two.
    virtual bool chainsWrites() const = 0;
    // Whether the connection itself tells the id of the row it inserted last, so that an insert
    // need not return it as a result row.
    virtual bool tellsInsertedId() const = 0;
};
