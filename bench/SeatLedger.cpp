/*
 * Collects what the seats were told about their saves, additions, leavings and rehires, and checks
 * them against the change history and the Person and EmploymentPeriod tables. The record overloads
 * append under one mutex, and check holds the same mutex. check first indexes the history after a
 * start id by mark, by added name and by user and employee for rehires. It then judges each
 * recorded change, and finally re-reads every employee touched to compare saved fields with their
 * last history entry and periods with Person's dates. Faults pass through Report, which bumps a
 * counter in Findings and keeps at most 40 sentences.
 */
#include "SeatLedger.h"

#include "history/ChangeLogReader.h"
#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/PersonFields.h"
#include "records/PersonHistory.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Only PersonLeft entries whose change is filed under this field name count as a leaving's reason.
const QString kLeaveReasonField = QStringLiteral("离职原因");

// Every history entry written after `start`, oldest first.
QList<ChangeLogEntry> entriesAfter(Database &database, qint64 start)
{
    QList<ChangeLogEntry> entries;
    // Each later page is asked for below the lowest id of the page before, so pages run downwards
    // through the ids.
    qint64 before = 0;
    for (;;) {
        const QList<ChangeLogEntry> page = ChangeLogReader(database).entries({}, before, 1000);
        for (const ChangeLogEntry &entry : page) {
            // Within a page the ids fall, so the first one at or below start ends the useful part.
            if (entry.id <= start)
                break;
            entries.append(entry);
        }
        // A page shorter than 1000 is the end of the history; a page reaching start or below means
        // older pages lie before the window. Example: start 500, a full page 1700..701, then a
        // page ending at 480 stops the loop.
        if (page.size() < 1000 || page.last().id <= start)
            break;
        before = page.last().id;
    }
    // Ascending id order matters: the field walk in check compares each entry with the one before
    // it.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// Rows of a statement over a set of employees, a chunk of ids at a time.
DbRows rowsOfPeople(Database &database, const QString &select, const QList<int> &ids)
{
    DbRows all;
    // Ids go in chunks of this size: 2500 ids at 1000 per statement make queries of 1000, 1000 and
    // 500. No ids means no query, and the result is empty with no columns.
    const qsizetype perStatement = database.engine().idsPerStatement();
    for (qsizetype first = 0; first < ids.size(); first += perStatement) {
        const QList<int> chunk = ids.mid(first, perStatement);
        DbRows rows = database.queryAll(select.arg(DbIdList::marks(chunk.size())), DbIdList::params(chunk));
        // Column names come from the first chunk so that rows appended later line up with them.
        if (all.columnNames().isEmpty())
            all = DbRows(rows.columnNames());
        for (int row = 0; row < rows.size(); ++row)
            all.append(rows.row(row));
    }
    return all;
}

int countOf(Database &database, const QString &sql, const DbParams &params)
{
    // Every count query here aliases count(*) as n.
    return database.queryAll(sql, params).integer(0, QStringLiteral("n"));
}

// The findings with their sentences.
class Report
{
public:
    explicit Report(SeatLedger::Findings &findings) : m_findings(findings) { }

    // kind points at one int member of Findings, so one method can bump any of the fault counters.
    void fault(int SeatLedger::Findings::*kind, const QString &sentence)
    {
        ++(m_findings.*kind);
        // A few dozen say what went wrong; the counts say how often.
        if (m_findings.details.size() < 40)
            m_findings.details.append(sentence);
    }

private:
    SeatLedger::Findings &m_findings;
};

} // namespace

void SeatLedger::record(const Save &save)
{
    // Seats call this from their own threads, so each append is serialised.
    std::lock_guard<std::mutex> hold(m_lock);
    m_saves.append(save);
}

void SeatLedger::record(const Addition &addition)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_additions.append(addition);
}

void SeatLedger::record(const Leaving &leaving)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_leavings.append(leaving);
}

void SeatLedger::record(const Rehire &rehire)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_rehires.append(rehire);
}

SeatLedger::Findings SeatLedger::check(Database &database, qint64 historyStart, qint64 periodStart) const
{
    // The same lock as record, so no save can be appended while the lists are read.
    std::lock_guard<std::mutex> hold(m_lock);
    Findings findings;
    Report report(findings);
    using F = Findings;

    const QList<ChangeLogEntry> entries = entriesAfter(database, historyStart);
    // Where each mark landed in the history: the entry and the field that took it.
    QMultiHash<QString, std::pair<const ChangeLogEntry *, const FieldChange *>> byMark;
    QMultiHash<QString, const ChangeLogEntry *> addedByName;
    // The user is lowercased here and in rehiresTold, so the two match regardless of case.
    QHash<std::pair<QString, int>, int> rehiresByUser;
    for (const ChangeLogEntry &entry : entries) {
        for (const FieldChange &field : entry.fields)
            byMark.insert(field.newText, {&entry, &field});
        if (entry.action == ChangeAction::PersonAdded)
            addedByName.insert(entry.objectName, &entry);
        if (entry.action == ChangeAction::PersonRehired)
            ++rehiresByUser[{entry.userNum.toLower(), int(entry.objectId)}];
    }

    // Every employee any recorded change names, refused ones included, for the record checks at
    // the end.
    QSet<int> touched;
    // The employees whose fields the seats saved, and the fields.
    QSet<std::pair<int, QString>> savedFields;

    for (const Save &save : m_saves) {
        const QList<std::pair<const ChangeLogEntry *, const FieldChange *>> found = byMark.values(save.mark);
        touched.insert(save.personId);
        // A refused save is a fault if its mark appears in any history entry or in the save's
        // column of Person.
        if (!save.succeeded) {
            ++findings.toldFailed;
            const int stored = countOf(database,
                                       QStringLiteral("select count(*) as n from Person where %1 = :mark")
                                           .arg(PersonFields::find(save.field)->column),
                                       {{QStringLiteral("mark"), save.mark}});
            if (!found.isEmpty() || stored > 0)
                report.fault(&F::presentThoughFailed,
                             QStringLiteral("%1's save of %2 on employee %3 was refused, yet \"%4\" is there")
                                 .arg(save.user, save.field)
                                 .arg(save.personId)
                                 .arg(save.mark));
            continue;
        }
        ++findings.toldSucceeded;
        // Only saves that were reported as succeeded have their final value checked later.
        savedFields.insert({save.personId, save.field});
        // The save's own entry; the mark in another seat's entry is that seat's save putting back
        // what it had read, judged with that save.
        QList<std::pair<const ChangeLogEntry *, const FieldChange *>> own;
        // Only a PersonChanged entry for the same employee, field and user (case ignored) counts
        // as this save's own.
        for (const auto &[entry, field] : found) {
            if (entry->action == ChangeAction::PersonChanged && entry->objectId == save.personId
                && field->field == save.field && entry->userNum.compare(save.user, Qt::CaseInsensitive) == 0)
                own.append({entry, field});
        }
        if (own.isEmpty()) {
            report.fault(&F::lost,
                         QStringLiteral("%1's save of %2 = \"%3\" on employee %4 has no history entry")
                             .arg(save.user, save.field, save.mark)
                             .arg(save.personId));
            continue;
        }
        // The first is the save's own; the same change again is a doubled entry. The mark put back
        // later over another seat's change is judged with the save that put it back.
        const int copies = int(std::count_if(own.cbegin(), own.cend(), [&](const auto &found) {
            return found.second->oldText == own.first().second->oldText;
        }));
        if (copies > 1)
            report.fault(&F::doubled,
                         QStringLiteral("%1's save of %2 = \"%3\" is in the history %4 times")
                             .arg(save.user, save.field, save.mark)
                             .arg(copies));
        const ChangeLogEntry &entry = *own.first().first;
        // The entry says what the save replaced: exactly the text the clerk saw, and nothing else.
        QStringList replaced;
        // Any other field in the entry, or the saved field changed from anything but shownText, is
        // listed. Example: shown "A", entry says "B" -> mark, so one item is listed.
        for (const FieldChange &field : entry.fields) {
            if (field.field != save.field || field.oldText != save.shownText)
                replaced.append(QStringLiteral("%1 \"%2\" -> \"%3\"").arg(field.field, field.oldText, field.newText));
        }
        if (!replaced.isEmpty())
            report.fault(&F::overwrittenSilently,
                         QStringLiteral("%1 saved %2 of employee %3 having seen \"%4\", and replaced what another "
                                        "seat had stored without being told: %5")
                             .arg(save.user, save.field)
                             .arg(save.personId)
                             .arg(save.shownText, replaced.join(QStringLiteral("; "))));
    }

    // Ids of the additions reported as succeeded; each is owed one new employment period below.
    QList<int> added;
    for (const Addition &addition : m_additions) {
        const QList<const ChangeLogEntry *> found = addedByName.values(addition.name);
        if (!addition.succeeded) {
            ++findings.toldFailed;
            // A refused addition is a fault if its name is in the history's added entries or in
            // the name column of Person.
            const int stored = countOf(database, QStringLiteral("select count(*) as n from Person where 姓名 = :name"),
                                       {{QStringLiteral("name"), addition.name}});
            if (!found.isEmpty() || stored > 0)
                report.fault(&F::presentThoughFailed,
                             QStringLiteral("%1's new employee %2 was refused, yet it is there")
                                 .arg(addition.user, addition.name));
            continue;
        }
        ++findings.toldSucceeded;
        touched.insert(int(addition.personId));
        added.append(int(addition.personId));
        // At most one history fault per addition is reported, checked in this order: missing,
        // repeated, then a wrong id.
        if (found.isEmpty())
            report.fault(&F::lost,
                         QStringLiteral("%1's new employee %2 (id %3) has no history entry")
                             .arg(addition.user, addition.name)
                             .arg(addition.personId));
        else if (found.size() > 1)
            report.fault(&F::doubled,
                         QStringLiteral("%1's new employee %2 is in the history %3 times")
                             .arg(addition.user, addition.name)
                             .arg(found.size()));
        else if (found.first()->objectId != addition.personId)
            report.fault(&F::outOfStep,
                         QStringLiteral("%1's new employee %2 got id %3, its entry names %4")
                             .arg(addition.user, addition.name)
                             .arg(addition.personId)
                             .arg(found.first()->objectId));
        // The records are counted by name separately, whatever the history showed.
        const int stored = countOf(database, QStringLiteral("select count(*) as n from Person where 姓名 = :name"),
                                   {{QStringLiteral("name"), addition.name}});
        if (stored == 0)
            report.fault(
                &F::lost,
                QStringLiteral("%1's new employee %2 is not in the records").arg(addition.user, addition.name));
        else if (stored > 1)
            report.fault(&F::doubled,
                         QStringLiteral("%1's new employee %2 is in the records %3 times")
                             .arg(addition.user, addition.name)
                             .arg(stored));
    }

    for (const Leaving &leaving : m_leavings) {
        int inHistory = 0;
        // The same text under another field or action is not counted.
        for (const auto &[entry, field] : byMark.values(leaving.reason))
            inHistory += entry->action == ChangeAction::PersonLeft && field->field == kLeaveReasonField ? 1 : 0;
        // Periods for this employee carrying exactly this reason.
        const int stored
            = countOf(database,
                      QStringLiteral("select count(*) as n from EmploymentPeriod where leaveReason = "
                                     ":reason and personId = :personId"),
                      {{QStringLiteral("reason"), leaving.reason}, {QStringLiteral("personId"), leaving.personId}});
        // Touched even when refused, so its records are still checked at the end.
        touched.insert(leaving.personId);
        if (!leaving.succeeded) {
            ++findings.toldFailed;
            if (inHistory > 0 || stored > 0)
                report.fault(&F::presentThoughFailed,
                             QStringLiteral("%1's leaving of employee %2 (\"%3\") was refused, yet it is there")
                                 .arg(leaving.user)
                                 .arg(leaving.personId)
                                 .arg(leaving.reason));
            continue;
        }
        ++findings.toldSucceeded;
        // Lost when either side is missing; doubled only when both are present and one holds more
        // than one. Example: 1 history entry and 2 periods is doubled.
        if (inHistory == 0 || stored == 0)
            report.fault(&F::lost,
                         QStringLiteral("%1's leaving of employee %2 (\"%3\"): %4 history entries, %5 "
                                        "periods")
                             .arg(leaving.user)
                             .arg(leaving.personId)
                             .arg(leaving.reason)
                             .arg(inHistory)
                             .arg(stored));
        else if (inHistory > 1 || stored > 1)
            report.fault(&F::doubled,
                         QStringLiteral("%1's leaving of employee %2 (\"%3\"): %4 history entries, %5 "
                                        "periods")
                             .arg(leaving.user)
                             .arg(leaving.personId)
                             .arg(leaving.reason)
                             .arg(inHistory)
                             .arg(stored));
    }

    // Rehires carry no mark: what each user was told about each employee is counted against the
    // entries that user's name is on.
    std::map<std::pair<QString, int>, std::pair<int, int>> rehiresTold; // succeeded, failed
    // Successful rehires per employee, regardless of user, to count the periods owed.
    QHash<int, int> rehiredPeople;
    for (const Rehire &rehire : m_rehires) {
        // Lowercased to match the keys of rehiresByUser.
        auto &told = rehiresTold[{rehire.user.toLower(), rehire.personId}];
        touched.insert(rehire.personId);
        if (rehire.succeeded) {
            ++told.first;
            ++findings.toldSucceeded;
            ++rehiredPeople[rehire.personId];
        } else {
            ++told.second;
            ++findings.toldFailed;
        }
    }
    for (const auto &[key, told] : rehiresTold) {
        // 0 when the history holds no rehire of this employee by this user.
        const int inHistory = rehiresByUser.value(key);
        const QString sentence = QStringLiteral("%1 was told of %2 rehires of employee %3 and %4 refusals; the "
                                                "history holds %5")
                                     .arg(key.first)
                                     .arg(told.first)
                                     .arg(key.second)
                                     .arg(told.second)
                                     .arg(inHistory);
        // Too few entries is lost. Too many is taken as a refused rehire that went through if the
        // user was told of any refusal, otherwise as doubled. Example: 2 successes, 1 refusal, 3
        // entries gives presentThoughFailed.
        if (inHistory < told.first)
            report.fault(&F::lost, sentence);
        else if (inHistory > told.first)
            report.fault(told.second > 0 ? &F::presentThoughFailed : &F::doubled, sentence);
    }

    // The records of every employee the seats changed, beside their history and each other.
    QList<int> people(touched.begin(), touched.end());
    // Sorted so that the queries and the sentences come out in employee order.
    std::sort(people.begin(), people.end());
    const DbRows persons = rowsOfPeople(database, QStringLiteral("select * from Person where id in (%1)"), people);
    // Row index of each employee's Person row; someone absent from it has no record.
    QHash<int, int> personRow;
    for (int row = 0; row < persons.size(); ++row)
        personRow.insert(persons.integer(row, QStringLiteral("id")), row);

    // A field the seats saved holds the text of the last entry that changed it, and each entry
    // replaced what the one before had left.
    for (const auto &[personId, field] : savedFields) {
        // previousOld and previous hold the last change accepted for this field; any says whether
        // one was seen.
        QString previousOld;
        QString previous;
        bool any = false;
        // entries runs in ascending id order, so the changes are walked in the order they were
        // written.
        for (const ChangeLogEntry &entry : entries) {
            // Only PersonChanged and PersonAdded entries for this employee take part.
            if (entry.objectId != personId
                || (entry.action != ChangeAction::PersonChanged && entry.action != ChangeAction::PersonAdded))
                continue;
            for (const FieldChange &change : entry.fields) {
                if (change.field != field)
                    continue;
                // The same change written again is a doubled entry, found by its mark above.
                if (any && change.oldText == previousOld && change.newText == previous)
                    continue;
                // Example: "A" -> "m1" then "X" -> "m2" is out of step, since "X" is not the "m1"
                // the first entry left.
                if (any && change.oldText != previous)
                    report.fault(&F::outOfStep,
                                 QStringLiteral("entry %1 says %2 of employee %3 was \"%4\", the entry before left "
                                                "\"%5\"")
                                     .arg(entry.id)
                                     .arg(field)
                                     .arg(personId)
                                     .arg(change.oldText, previous));
                previousOld = change.oldText;
                previous = change.newText;
                any = true;
            }
        }
        // A vanished record is reported once per saved field, and its value cannot be compared.
        if (!personRow.contains(personId)) {
            report.fault(&F::lost, QStringLiteral("employee %1 is gone from the records").arg(personId));
            continue;
        }
        // The column value is brought to text through PersonHistory::valueText before it is
        // compared with the history's text.
        const QString stored = PersonHistory::valueText(field, persons.value(personRow.value(personId), field));
        // A field with no history entry after the start is not compared.
        if (any && stored != previous)
            report.fault(&F::lost,
                         QStringLiteral("%1 of employee %2 holds \"%3\", its last history entry \"%4\"")
                             .arg(field)
                             .arg(personId)
                             .arg(stored, previous));
    }

    // The employment periods: one new for each rehire and each employee added, only the last one
    // open, and Person's two columns the last period's dates.
    const DbRows periods = rowsOfPeople(
        database,
        QStringLiteral("select id, personId, hireDate, leaveDate from EmploymentPeriod where personId in (%1) order by "
                       "personId, id"),
        people);
    // The query orders by personId, then id, so each list of rows is in period id order.
    QMap<int, QList<int>> periodRows;
    for (int row = 0; row < periods.size(); ++row)
        periodRows[periods.integer(row, QStringLiteral("personId"))].append(row);
    const QSet<int> addedSet(added.begin(), added.end());
    for (int personId : people) {
        // Employees with no Person row are left out here.
        if (!personRow.contains(personId))
            continue;
        const QList<int> rows = periodRows.value(personId);
        // Only periods with ids above periodStart count. Example: periodStart 900 and ids 880,
        // 905, 912 give 2.
        int started = 0;
        for (int row : rows)
            started += periods.value(row, QStringLiteral("id")).toLongLong() > periodStart ? 1 : 0;
        // One period owed per successful rehire and one for a successful addition; leavings owe
        // none.
        const int expected = rehiredPeople.value(personId) + (addedSet.contains(personId) ? 1 : 0);
        if (started != expected)
            report.fault(started < expected ? &F::lost : &F::doubled,
                         QStringLiteral("employee %1 started %2 employment periods, the seats were told of %3")
                             .arg(personId)
                             .arg(started)
                             .arg(expected));
        // Without periods there are no dates to compare.
        if (rows.isEmpty())
            continue;
        const int person = personRow.value(personId);
        const auto dateText
            = [](const QVariant &value) { return PersonHistory::valueText(PersonFields::hireDateColumn(), value); };
        // Every period but the last must carry a leave date.
        for (int i = 0; i + 1 < rows.size(); ++i) {
            if (dateText(periods.value(rows.at(i), QStringLiteral("leaveDate"))).isEmpty())
                report.fault(&F::outOfStep,
                             QStringLiteral("employee %1 has an open period before its last").arg(personId));
        }
        // The highest period id for this employee, given the query's order.
        const int last = rows.last();
        const QString leftPerson = dateText(persons.value(person, PersonFields::leavingDateColumn()));
        const QString leftPeriod = dateText(periods.value(last, QStringLiteral("leaveDate")));
        const QString hiredPerson = dateText(persons.value(person, PersonFields::hireDateColumn()));
        const QString hiredPeriod = dateText(periods.value(last, QStringLiteral("hireDate")));
        // Person's hire and leaving dates must equal those of its last period.
        if (leftPerson != leftPeriod || hiredPerson != hiredPeriod)
            report.fault(&F::outOfStep,
                         QStringLiteral("employee %1 shows hired %2, left %3; its last period %4 to %5")
                             .arg(personId)
                             .arg(hiredPerson, leftPerson, hiredPeriod, leftPeriod));
    }
    return findings;
}
