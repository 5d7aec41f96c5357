#pragma once

#include "PersonStore.h"

#include "history/ChangeLog.h"

#include <QList>
#include <QVariant>

#include <optional>

class Database;
class DbRows;

// The change history's entries about employees: what each field read before and after, in the
// texts the lists show and a restore reads back.
namespace PersonHistory {

// A column's value as the history keeps it: dates as yyyy-MM-dd, no value as "".
QString valueText(const QString &column, const QVariant &value);

// The Person columns an entry names, in the editor's order, the hire date last.
QStringList recordedColumns();

ChangeEntry added(qint64 personId, const PersonValues &values, const QVariant &hireDate);
// The fields whose text differs; nothing when none does. `before` is the Person row as read.
std::optional<ChangeEntry> changed(qint64 personId, const DbRows &before, const PersonValues &after,
                                   const QVariant &hireDate);

// Entries for employees about to be deleted, with every field and their employment periods, so
// that each can be brought back. Reads them inside the caller's transaction.
QList<ChangeEntry> deleted(Database &database, const QList<int> &personIds);

} // namespace PersonHistory
