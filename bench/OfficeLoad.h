#pragma once

#include "OfficeSeat.h"
#include "SeatLedger.h"

#include "data/DatabaseSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Database;

// An office at work: a seat for each user, each in a thread of its own with its own connection,
// for a set time; then what the clerks waited for and were told, and the ledger's check.
struct OfficeOptions
{
    DatabaseSettings settings; // what each seat opens
    QList<SeatUser> users; // a seat each
    SeatHabits habits;
    int seconds = 300;
    int busyDepartments = 2; // everyone works most in this many of the fullest departments
};

// One kind of action: how often, how long from the click to the answer, and what it came to.
struct ActionFigures
{
    int count = 0;
    double p50Ms = 0;
    double p95Ms = 0;
    std::array<int, kSeatOutcomes> outcomes{};
};

struct OfficeFigures
{
    int seats = 0;
    double seconds = 0; // how long the seats worked
    int actions = 0;
    std::array<ActionFigures, kSeatActions> byAction{};
    std::array<int, kSeatOutcomes> outcomes{};
    QStringList internalErrors; // the first few, as the clerk read them
    QStringList collisions; // the first few
    QStringList refusals; // the first few
    SeatLedger::Findings ledger;

    double actionsPerSecond() const { return seconds > 0 ? actions / seconds : 0; }
    const ActionFigures &of(SeatAction action) const { return byAction.at(size_t(action)); }
    int count(SeatOutcome outcome) const { return outcomes.at(size_t(outcome)); }
};

namespace OfficeLoad {

// Adds `count` ordinary users ("clerk01", ...) with every department, through the user page's
// store; they log in with the new-user password. `owner` is a connection that may add users.
QList<SeatUser> addClerks(Database &owner, int count);

// Runs the office on the records `owner` reaches, which sees every department and checks the
// ledger once the seats have stopped.
OfficeFigures run(Database &owner, const OfficeOptions &options);

// The figures as lines of text: actions per second, per action its count, p50, p95 and the
// outcomes, the errors by kind and the ledger.
QStringList describe(const OfficeFigures &figures);

} // namespace OfficeLoad
