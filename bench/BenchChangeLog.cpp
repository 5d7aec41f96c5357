// Times the change history's page "操作日志" on a history of 1,000,000 entries: the first screen
// (the writers offered and the newest page of entries) and the filters by user, action, text,
// date range, department and one employee, each through ChangeLogReader as the page asks for it,
// beside the raw indexed query that fetches the same rows through a bare QSqlQuery (every
// column of every row). The page's own filling of its list is printed for reference.
// With --postgresql, on a scratch database of the server the libpq environment names.
//
//   bench-change-log [--postgresql [--latency-ms N]] [entries]

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DataGenerator.h"
#include "RawReads.h"

#include "accounts/Session.h"
#include "history/ChangeLogReader.h"
#include "data/DMUnt.h"
#include "gui/history/ChangeLogList.h"
#include "gui/history/ChangeLogPage.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The highest ratio of the program's time to the raw query's time at which a case still passes;
// for example, 3.0 ms against 2.0 ms gives 1.5 and passes, while 3.1 ms against 2.0 ms fails.
constexpr double kLimit = 1.5;
// Each figure is a fraction of a millisecond up to a second: the best of many runs keeps another
// program's work on the machine out of it.
constexpr int kRuns = 20;
// Entries on one page. It is both the limit passed to entries() and the limit appended to each raw
// statement, so both sides are asked for the same number of rows.
constexpr int kPage = 200;

const QString kAdmin = QStringLiteral("admin");

// One action code and its weight. The weights in actionMix() add up to 1000, so each weight is
// that action's share per thousand entries.
struct Weighted
{
    const char *code;
    int weight;
};

// What an office's history holds: mostly employees changed and added.
const QList<Weighted> &actionMix()
{
    // Built once, since it is static. The order matters because fillHistory walks the list and
    // subtracts each weight in turn; for example, person.change takes rolls 0..599, which is 60%
    // of the entries.
    static const QList<Weighted> mix{
        {"person.change", 600},  {"person.add", 150},    {"person.delete", 50},     {"person.leave", 50},
        {"person.rehire", 20},   {"person.import", 10},  {"department.add", 10},    {"department.rename", 10},
        {"user.add", 5},         {"user.password", 30},  {"user.passwordReset", 5}, {"login.throttled", 20},
        {"database.backup", 30}, {"person.restore", 10},
    };
    return mix;
}

// Seven clerks and the administrator; hr07 writes rarely.
QString writerOf(quint32 dice)
{
    // The roll runs from 0 to 999, so hr07 writes 0.5% of the entries (rolls 0..4) and the
    // administrator writes 14.5% (rolls 5..149).
    const int roll = int(dice % 1000);
    if (roll < 5)
        return QStringLiteral("hr07");
    if (roll < 150)
        return kAdmin;
    // Rolls 150..999 spread over hr01..hr06 by the remainder modulo six; for example, roll 200
    // gives 200 % 6 = 2, which makes hr03.
    return QStringLiteral("hr0%1").arg(roll % 6 + 1);
}

QString jsonText(const QString &text)
{
    QString quoted = text;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash put in
    // front of a quote would itself be doubled. For example, a"b becomes "a\"b".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

struct Planted
{
    // Stays empty when no person.change entry lands in the second half of the history.
    QString rareText; // a mobile number written into one entry only
    // employees / 3; with the 10,000 employees of run() this is 3333.
    qint64 personId = 0; // an employee with a history of some entries
};

// Fills the history straight into the file, in one transaction: the program writes entries one
// change at a time and would take hours for a million.
Planted fillHistory(const QString &path, int entries, const QVector<int> &departments, int employees)
{
    Planted planted;
    // A named connection, so the default connection stays free for later use. The inner block
    // below ends, destroying db and query, before removeDatabase() is called, so the connection is
    // no longer in use when it is removed.
    const QString connection = QStringLiteral("bench-fill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        // The file is scratch, so syncing on each write is switched off to speed up the bulk load.
        query.exec(QStringLiteral("pragma synchronous = off"));
        db.transaction();
        // Prepared once and executed for each row with positional values. A failed prepare or
        // insert ends the program through qFatal.
        if (!query.prepare(QStringLiteral("insert into ChangeLog(at, userNum, computer, action, objectId, objectName, "
                                          "deptId, summary, changes) values(?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            qFatal("%s", qPrintable(query.lastError().text()));
        DataGenerator names(7);
        // A fixed seed, so each run draws the same actions, writers, objects and departments.
        QRandomGenerator dice(11);
        int total = 0;
        for (const Weighted &action : actionMix())
            total += action.weight;
        // Three years, the oldest first, as the entries are written.
        const QDateTime first(QDate(2023, 12, 1), QTime(8, 0));
        // Three 365-day years in seconds: 94,608,000.
        const qint64 span = qint64(3) * 365 * 86400;
        planted.personId = employees / 3;
        for (int i = 0; i < entries; ++i) {
            // The roll is in [0, total). The walk below subtracts weights until the roll falls
            // under one; for example, 700 is not under 600, leaves 100, and 100 is under 150,
            // which picks person.add.
            int roll = int(dice.bounded(quint32(total)));
            const char *code = actionMix().first().code;
            for (const Weighted &action : actionMix()) {
                if (roll < action.weight) {
                    code = action.code;
                    break;
                }
                roll -= action.weight;
            }
            const QString action = QString::fromLatin1(code);
            // person.import is excluded, so import entries get no objectId and are named after the
            // head office, like the non-person actions.
            const bool aboutPerson = action.startsWith(QLatin1String("person.")) && action != u"person.import";
            // One employee in ten thousand entries is the one whose history is looked at.
            const qint64 objectId
                = aboutPerson ? (i % 10000 == 7 ? planted.personId : 1 + dice.bounded(quint32(employees))) : 0;
            QString changes;
            QString summary;
            if (action == u"person.change") {
                const QString oldMobile = names.mobileNumber();
                QString newMobile = names.mobileNumber();
                // Only the first person.change at or after the halfway point gets the fixed
                // number, and rareText is set at the same time, so the check fails for every later
                // entry.
                if (i >= entries / 2 && planted.rareText.isEmpty()) {
                    newMobile = QStringLiteral("19912345678");
                    planted.rareText = newMobile;
                }
                // changes holds a JSON array of [column, old value, new value] triples.
                changes = QStringLiteral("[[%1,%2,%3],[%4,%5,%6]]")
                              .arg(jsonText(QStringLiteral("联系方式")), jsonText(oldMobile), jsonText(newMobile),
                                   jsonText(QStringLiteral("职位")), jsonText(QStringLiteral("专员")),
                                   jsonText(QStringLiteral("主管")));
            } else if (action == u"person.add" || action == u"person.delete") {
                const bool added = action == u"person.add";
                QStringList fields;
                for (const auto &[column, value] :
                     {std::pair{QStringLiteral("姓名"), names.personName()},
                      std::pair{QStringLiteral("联系方式"), names.mobileNumber()},
                      std::pair{QStringLiteral("身份证号码"), names.idNumber()},
                      std::pair{QStringLiteral("出生日期"), names.dateBetween(1965, 2000)}})
                    fields.append(QStringLiteral("[%1,%2,%3]")
                                      .arg(jsonText(column), jsonText(added ? QString() : value),
                                           jsonText(added ? value : QString())));
                changes = QLatin1Char('[') + fields.join(QLatin1Char(',')) + QLatin1Char(']');
            } else {
                // Actions other than these carry only a summary and leave changes empty.
                summary = QStringLiteral("%1 于 PC-%2").arg(action).arg(i % 40);
            }
            // Times rise with the index, so newer entries get larger ids as well as later times.
            // span * i is computed in 64 bits (up to about 9.5e13 for a million entries), and with
            // a million entries consecutive entries lie about 94.6 s apart.
            query.addBindValue(first.addSecs(span * i / entries).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            query.addBindValue(writerOf(dice.generate()));
            query.addBindValue(QStringLiteral("PC-%1").arg(i % 40));
            query.addBindValue(action);
            // A typed null QVariant, so objectId is stored as NULL rather than 0 for entries that
            // are not about a person.
            query.addBindValue(objectId == 0 ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(objectId));
            query.addBindValue(aboutPerson ? names.personName() : QStringLiteral("总公司"));
            query.addBindValue(departments.at(int(dice.bounded(quint32(departments.size())))));
            // Empty summary and changes are stored as NULL, not as empty text.
            query.addBindValue(summary.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(summary));
            query.addBindValue(changes.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(changes));
            if (!query.exec())
                qFatal("%s", qPrintable(query.lastError().text()));
        }
        db.commit();
        // Run after the commit, so the query planner has statistics on the full table when it
        // picks indexes for the cases.
        query.exec(QStringLiteral("analyze"));
    }
    QSqlDatabase::removeDatabase(connection);
    return planted;
}

struct Case
{
    QString name;
    ChangeLogFilter filter;
    // 0 starts at the newest entry; any other value continues the keyset with entries whose id
    // lies below it.
    qint64 beforeId = 0;
    // The raw statement that fetches the same rows along the index that serves them.
    QString rawSql;
    DbParams rawParams;
};

// The rows the page shows for a filter, read the program's way and the raw way, the times side by side.
bool measure(const BenchDatabase &records, Database &database, const Case &c, bool withWriters = false)
{
    ChangeLogReader log(database);
    int shown = 0;
    // The first screen also asks for the list of writers, as the page does.
    const auto read = [&] {
        if (withWriters)
            (void)log.writers();
        shown = int(log.entries(c.filter, c.beforeId, kPage).size());
    };
    const double programMs = BenchTools::bestMilliseconds(kRuns, read);
    // Runs read once more, to count the statements and round trips it takes.
    const QString cost = records.costOf(database, read);
    ExecutedStatement raw{c.rawSql + QStringLiteral(" order by id desc limit %1").arg(kPage), c.rawParams};
    ExecutedStatement rawWriters{QStringLiteral("select distinct userNum from ChangeLog where userNum is not null"),
                                 {}};
    int fetched = 0;
    double rawMs = BenchTools::bestMilliseconds(kRuns, [&] { fetched = readEveryColumn(database.handle(), raw); });
    // The two sides must return the same number of rows. Otherwise the timings would compare
    // different work, so the case is reported and the whole run stops.
    if (fetched != shown) {
        std::fprintf(stderr, "%s: the program reads %d entries, the raw query %d\n", qPrintable(c.name), shown,
                     fetched);
        return false;
    }
    QString note;
    if (withWriters) {
        // The writers the same way as the program asks: one seek per writer along ChangeLogUser.
        const double writersMs = BenchTools::bestMilliseconds(kRuns, [&] {
            // A recursive query in which each step seeks the smallest userNum above the previous
            // one. It costs one index seek per distinct writer instead of reading every row.
            readEveryColumn(database.handle(),
                            {QStringLiteral("with recursive w(n) as (select min(userNum) from ChangeLog union all "
                                            "select (select min(userNum) from ChangeLog where userNum > w.n) from w "
                                            "where w.n is not null) select n from w where n is not null"),
                             {}});
        });
        // Timed only once, because a plain distinct reads the whole table. It is printed as a note
        // and kept out of the ratio.
        const double distinctMs
            = BenchTools::bestMilliseconds(1, [&] { readEveryColumn(database.handle(), rawWriters); });
        // The raw side pays for the writers too, so the ratio compares the same work as the
        // program's first screen.
        rawMs += writersMs;
        note = QStringLiteral("  (writers by a plain distinct: %1 ms)").arg(distinctMs, 0, 'f', 1);
    }
    std::printf("%-34s %4d rows %10.2f ms   raw %10.2f ms   ratio %5.2f (limit %.1f) %s   %s%s\n", qPrintable(c.name),
                shown, programMs, rawMs, programMs / rawMs, kLimit, BenchTools::verdict(programMs / rawMs <= kLimit),
                qPrintable(cost), qPrintable(note));
    return true;
}

QString personActionsMarks()
{
    QStringList codes;
    // Quoted action codes for those actions that ChangeActions marks as concerning a person,
    // joined with commas for the in (...) list of the employee case.
    for (ChangeAction action : ChangeActions::all()) {
        if (ChangeActions::concernsPerson(action))
            codes.append(QLatin1Char('\'') + ChangeActions::code(action) + QLatin1Char('\''));
    }
    return codes.join(QLatin1Char(','));
}

bool run(int entries, bool onServer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    DataGenerator::Shape shape;
    shape.employees = 10000;
    QElapsedTimer timer;
    timer.start();
    // The department ids of the generated file; fillHistory draws each entry's deptId from them.
    const QVector<int> departments = DataGenerator().createDatabase(path, shape);
    const Planted planted = fillHistory(path, entries, departments, shape.employees);
    std::printf("generated %d history entries in %.1f s\n", entries, timer.elapsed() / 1000.0);
    timer.restart();
    // With onServer this moves the file into a scratch server database, and timer then measures
    // that move.
    const BenchDatabase records(path, onServer);
    if (onServer)
        std::printf("moved to the server in %.1f s\n", timer.elapsed() / 1000.0);

    TDataModuleSMS data;
    // The program connects with records.settings(), which point at the relay when there is one.
    data.setDatabase(records.settings());
    data.reconnect();
    Session session(data.AC_SMS);
    session.begin({kAdmin, 1});
    Database &database = data.AC_SMS;
    std::printf("History of %d entries on %s, a page of %d entries, best of %d runs\n", entries,
                qPrintable(records.engineName()), kPage, kRuns);

    // A department with departments below it, as the department filter asks for it.
    const DbRows parent = database.queryAll(
        QStringLiteral("select pid, count(*) as n from Department where pid > 1 group by pid order by n desc limit 1"));
    const int subtreeRoot = parent.integer(0, QStringLiteral("pid"));
    QList<int> subtree{subtreeRoot};
    const DbRows children = database.queryAll(QStringLiteral("select id from Department where pid = :pid"),
                                              {{QStringLiteral("pid"), subtreeRoot}});
    for (int row = 0; row < children.size(); ++row)
        subtree.append(children.integer(row, QStringLiteral("id")));
    QStringList subtreeMarks;
    for (int id : subtree)
        subtreeMarks.append(QString::number(id));

    const auto text = [](const QString &column) {
        // The three text columns are matched with LIKE under the parameter named by column, so the
        // text case binds its pattern as :t.
        return QStringLiteral("(objectName like :t or summary like :t or changes like :t)")
            .replace(QStringLiteral(":t"), QStringLiteral(":") + column);
    };
    QList<Case> cases;
    cases.append(
        {QStringLiteral("first screen (writers, newest)"), {}, 0, QStringLiteral("select * from ChangeLog"), {}});
    ChangeLogFilter user;
    user.userNum = QStringLiteral("hr03");
    cases.append({QStringLiteral("user, a busy clerk"),
                  user,
                  0,
                  QStringLiteral("select * from ChangeLog where userNum = :u"),
                  {{QStringLiteral("u"), user.userNum}}});
    ChangeLogFilter rareUser;
    rareUser.userNum = QStringLiteral("hr07");
    cases.append({QStringLiteral("user, a rare writer"),
                  rareUser,
                  0,
                  QStringLiteral("select * from ChangeLog where userNum = :u"),
                  {{QStringLiteral("u"), rareUser.userNum}}});
    ChangeLogFilter deleted;
    deleted.actions = {ChangeAction::PersonDeleted};
    cases.append({QStringLiteral("action 删除员工"),
                  deleted,
                  0,
                  QStringLiteral("select * from ChangeLog where action = 'person.delete'"),
                  {}});
    ChangeLogFilter restored;
    restored.actions = {ChangeAction::PersonRestored};
    cases.append({QStringLiteral("action 恢复员工"),
                  restored,
                  0,
                  QStringLiteral("select * from ChangeLog where action = 'person.restore'"),
                  {}});
    ChangeLogFilter family;
    family.text = QStringLiteral("王");
    cases.append({QStringLiteral("text, a family name"),
                  family,
                  0,
                  QStringLiteral("select * from ChangeLog where ") + text(QStringLiteral("t")),
                  {{QStringLiteral("t"), QStringLiteral("%王%")}}});
    ChangeLogFilter rare;
    rare.text = planted.rareText;
    cases.append({QStringLiteral("text, one mobile number"),
                  rare,
                  0,
                  QStringLiteral("select * from ChangeLog where ") + text(QStringLiteral("t")),
                  {{QStringLiteral("t"), QLatin1Char('%') + planted.rareText + QLatin1Char('%')}}});
    ChangeLogFilter month;
    month.from = QDate(2025, 3, 1);
    month.to = QDate(2025, 3, 31);
    cases.append({QStringLiteral("date range, one month"),
                  month,
                  0,
                  QStringLiteral("select * from ChangeLog where at >= '2025-03-01' and at < '2025-04-01'"),
                  {}});
    // The raw statement bounds the range by the day after `to`, because `at` also holds a time of
    // day; a filter whose `to` is the second day therefore includes that whole day.
    ChangeLogFilter days;
    days.from = QDate(2026, 11, 1);
    days.to = QDate(2026, 11, 2);
    cases.append({QStringLiteral("date range, two days"),
                  days,
                  0,
                  QStringLiteral("select * from ChangeLog where at >= '2026-11-01' and at < '2026-11-03'"),
                  {}});
    ChangeLogFilter department;
    department.departmentIds = subtree;
    cases.append({QStringLiteral("department and %1 below it").arg(subtree.size() - 1),
                  department,
                  0,
                  QStringLiteral("select * from ChangeLog where deptId in (%1)").arg(subtreeMarks.join(u',')),
                  {}});
    ChangeLogFilter person;
    person.personId = planted.personId;
    cases.append({QStringLiteral("one employee's history"),
                  person,
                  0,
                  QStringLiteral("select * from ChangeLog where objectId = %1 and action in (%2)")
                      .arg(planted.personId)
                      .arg(personActionsMarks()),
                  {}});
    // The fifth page of a busy clerk's entries: the keyset goes on from the last id shown.
    const QList<ChangeLogEntry> fourPages = ChangeLogReader(database).entries(user, 0, 4 * kPage);
    cases.append({QStringLiteral("user, fifth page"),
                  user,
                  fourPages.last().id,
                  QStringLiteral("select * from ChangeLog where userNum = :u and id < :b"),
                  {{QStringLiteral("u"), user.userNum}, {QStringLiteral("b"), fourPages.last().id}}});

    // Only the first screen also times the writers. The loop stops at the first case whose row
    // counts disagree.
    bool ok = measure(records, database, cases.first(), true);
    for (qsizetype i = 1; i < cases.size() && ok; ++i)
        ok = measure(records, database, cases.at(i));
    if (!ok)
        return false;

    // The page itself: its choices, the query and the lines of 200 entries in the list.
    ChangeLogPage page(session);
    // Gives the page a window's size, so its list lays out lines as it would on screen.
    page.resize(800, 600);
    int lines = 0;
    const double pageMs = BenchTools::bestMilliseconds(kRuns, [&] {
        // Each run refills the whole page; lines counts the list's top-level items, which the
        // printout shows beside entryCount().
        page.pageShown();
        lines = page.list()->topLevelItemCount();
    });
    std::printf("for reference: the page shown, its list filled with %d lines of %d entries: %.2f ms\n", lines,
                page.list()->entryCount(), pageMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display, Qt draws offscreen, unless the environment already picks a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Removes --postgresql and --latency-ms N from argv, so that argv[1] is the entry count.
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    QApplication app(argc, argv);
    // Anything under 1000, or text that is not a number (which gives 0), becomes 1000.
    const int entries = argc > 1 ? std::max(1000, QByteArray(argv[1]).toInt()) : 1000000;
    if (!run(entries, onServer))
        return 1;
    return BenchTools::exitCode();
}
