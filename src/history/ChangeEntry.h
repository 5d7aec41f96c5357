#pragma once

#include "ChangeAction.h"

#include "data/DbParams.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

// One field of a record as it was and as it became; an empty text where there was or is none.
struct FieldChange
{
    QString field; // Person's column, or a word of the program's for other records
    QString oldText;
    QString newText;
    bool operator==(const FieldChange &) const = default;
};

// A write that goes with a change's entries: its statement and its values. `keep` when it runs
// again and again in the same shape, so that it is kept prepared.
struct ChangeWrite
{
    QString sql;
    DbParams params;
    bool keep = false;
};

// An entry as a store writes it. The time, the user and the computer are the writer's.
struct ChangeEntry
{
    ChangeAction action = ChangeAction::PersonChanged;
    qint64 objectId = 0; // the employee's, department's or user's id; 0 when none
    QString objectName; // how the lists name the object: an employee's name, a user's number, ...
    int departmentId = 0; // the department the change belongs to; 0 when none
    QString summary; // a sentence for what has no fields (a file imported, a backup's path)
    QList<FieldChange> fields;
    QJsonObject extra; // what a later action needs besides the texts (the ids an import added, ...)
};

// An entry as stored.
struct ChangeLogEntry : ChangeEntry
{
    qint64 id = 0;
    QString at; // yyyy-MM-dd HH:mm:ss, the writer's local time
    QString userNum; // empty before a login
    QString computer;
};

// Which entries a view asks for. Empty members filter nothing.
struct ChangeLogFilter
{
    QDate from; // inclusive
    QDate to; // inclusive
    QString userNum;
    QList<int> departmentIds; // entries of any of these departments
    QList<ChangeAction> actions;
    QString text; // found in the object's name, the summary or a field's texts
    qint64 personId = 0; // one employee's own history
};
