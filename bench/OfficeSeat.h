#pragma once

#include "data/DatabaseSettings.h"
#include "records/Employment.h"
#include "records/PersonStore.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Database;
class Session;
class PersonRecord;
class SeatLedger;

// Who works at a seat: a login user of the records.
struct SeatUser
{
    QString number;
    QString password;
    bool administrator = false;
};

// What a clerk does at a seat, each the way its window does it.
enum class SeatAction
{
    DepartmentList, // the employee list of a department
    Detail, // the detail window's reads
    Search,
    Save, // the editor's save of a change
    Add, // the editor's save of a new employee
    Leave,
    Rehire,
    History, // a page of the change history: an employee's own, or the whole log for an administrator
    Statistics,
};
constexpr int kSeatActions = 9;
QString actionName(SeatAction action);

// What the clerk was told of an action.
enum class SeatOutcome
{
    Done,
    Collision, // another seat changed or removed the record meanwhile, and the clerk was told so
    LockWaitedOut, // the wait for another seat's lock ran out
    Refusal, // a rule of the program declined it (an employee who left meanwhile cannot leave again)
    InternalError,
};
constexpr int kSeatOutcomes = 5;
QString outcomeName(SeatOutcome outcome);

// One action as a seat did it: how long from the click to the answer, and the answer.
struct SeatActionRecord
{
    SeatAction action;
    SeatOutcome outcome;
    double milliseconds;
    QString message; // what the clerk read, when not Done
};

// How the clerks of an office work: the pauses between actions and while typing, and the
// departments everyone works in most, so that seats meet on the same employees.
struct SeatHabits
{
    int thinkMinMs = 100;
    int thinkMaxMs = 900;
    int typingMinMs = 200; // from opening the editor or a dialog to clicking its button
    int typingMaxMs = 1200;
    QList<int> busyDepartments;
    int busyPercent = 60; // of the lists and edits
    quint32 seed = 1; // each seat draws from seed + its index
    QString markPrefix; // begins every mark of this run
};

// One seat: a connection of its own, logged in as its user, working through the core stores
// as the windows do, with no window. Everything it changes carries a mark of the seat's own and
// goes into the ledger with what the clerk was told.
class OfficeSeat
{
public:
    OfficeSeat(int index, DatabaseSettings settings, SeatUser user, SeatHabits habits, SeatLedger &ledger);
    ~OfficeSeat();
    OfficeSeat(const OfficeSeat &) = delete;
    OfficeSeat &operator=(const OfficeSeat &) = delete;

    // Opens the connection and logs in, as the login window does, and reads the department tree;
    // raises AppError when it cannot. Runs in the seat's own thread, as everything after it.
    void logIn();
    // Works until `until` or until `stop` is set.
    void work(std::chrono::steady_clock::time_point until, const std::atomic<bool> &stop);
    void logOut();

    const QList<SeatActionRecord> &actions() const { return m_actions; }

private:
    SeatAction nextAction();
    void perform(SeatAction action);
    void pause(int minMs, int maxMs);
    // The clerk clicks: the action's time starts here.
    void click();

    void openList(std::optional<EmploymentFilter> filter = std::nullopt);
    void openDetail();
    void search();
    void saveChange();
    void addEmployee();
    void leave();
    void rehire();
    void openHistory();
    void countStatistics();

    int pickDepartment();
    // An employee of the lists this seat read last; opens a list first when it has none.
    int pickEmployee(bool employed);
    QString nextMark();

    int m_index;
    DatabaseSettings m_settings;
    SeatUser m_user;
    SeatHabits m_habits;
    SeatLedger &m_ledger;
    QRandomGenerator m_random;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Session> m_session;
    int m_root = 0;
    QList<int> m_departments;
    int m_listedDepartment = 0;
    QList<int> m_leaveTypes;
    QList<int> m_employed; // as the lists this seat read showed them
    QList<int> m_former;
    int m_marks = 0;
    std::chrono::steady_clock::time_point m_clicked;
    QList<SeatActionRecord> m_actions;
    // The change the action under way makes, recorded with what the clerk is told.
    std::function<void(bool succeeded)> m_pending;
};

// The values the editor's form gives back for a record it loaded and nobody touched.
PersonValues editorValuesOf(const PersonRecord &record);
// The hire date the editor gives back for that record.
QVariant editorHireDateOf(const PersonRecord &record);
