#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

class Database;

// What the seats of an office were told about every change they made, and the check of it against
// the database at the end: each change a seat was told succeeded is in the records and in the
// change history exactly once, nothing a seat was told failed is in either, and no save replaced
// what another seat had stored without its clerk being told that the record had changed.
//
// Every change carries a mark of its own (a field's new text, a new employee's name, a leaving
// reason) that no other change writes, so that it is found wherever it landed.
class SeatLedger
{
public:
    // A save of the editor that changed one field: from the text the editor showed to the mark.
    struct Save
    {
        QString user;
        int personId = 0;
        QString field;
        QString shownText;
        QString mark;
        bool succeeded = false;
    };
    // A new employee, named by its mark.
    struct Addition
    {
        QString user;
        QString name;
        qint64 personId = 0; // 0 when it failed
        bool succeeded = false;
    };
    // A leaving, its reason the mark.
    struct Leaving
    {
        QString user;
        int personId = 0;
        QString reason;
        bool succeeded = false;
    };
    // A rehire; it carries no text of its own, so it is counted per user and employee.
    struct Rehire
    {
        QString user;
        int personId = 0;
        bool succeeded = false;
    };

    // What the check found, by kind; each fault once more as a sentence in `details`.
    struct Findings
    {
        int toldSucceeded = 0;
        int toldFailed = 0;
        int lost = 0; // told succeeded, missing from the records or the history
        int doubled = 0; // in the records or the history more than once
        int presentThoughFailed = 0; // told failed, yet there
        int overwrittenSilently = 0; // a save replaced another seat's change without the record-changed message
        int outOfStep = 0; // records that disagree with each other or with their history
        QStringList details;

        int faults() const { return lost + doubled + presentThoughFailed + overwrittenSilently + outOfStep; }
    };

    // The seats call these from their own threads.
    void record(const Save &save);
    void record(const Addition &addition);
    void record(const Leaving &leaving);
    void record(const Rehire &rehire);

    // Reads the records and the history entries after `historyStart` (the highest entry id before
    // the seats began) and periods after `periodStart`, through a connection that sees every
    // department; the seats have stopped.
    Findings check(Database &database, qint64 historyStart, qint64 periodStart) const;

private:
    mutable std::mutex m_lock;
    QList<Save> m_saves;
    QList<Addition> m_additions;
    QList<Leaving> m_leavings;
    QList<Rehire> m_rehires;
};
