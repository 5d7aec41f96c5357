/*
 * Plays one clerk against the record stores over a connection of its own, timing each action and
 * reporting what it changed. logIn must come first: it opens the connection, logs in and reads the
 * visible department tree that later picks draw from. work then loops through nextAction, perform
 * and a think pause. perform runs one action, maps any exception to an outcome and keeps a timed
 * record. Actions that change a record set m_pending just before the store call; perform then
 * calls it with whether the clerk was told of success, so the ledger sees each change as it was
 * reported.
 */
#include "OfficeSeat.h"

#include "SeatLedger.h"

#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/DbFailure.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "data/Schema.h"
#include "history/ChangeLogReader.h"
#include "records/ChangeLogLines.h"
#include "records/DepartmentStore.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"
#include "records/PersonHistory.h"
#include "records/PersonRecord.h"
#include "records/PersonSaveCheck.h"
#include "statistics/StatisticsCounter.h"

#include <QDate>
#include <QSqlError>

#include <thread>

namespace {

// Numbers the connections of all seats in the process, so each gets a distinct name such as
// office-seat-3.
std::atomic<int> g_connections{0};

// The seat found nothing of the kind to work on (no former employee in any list it opened): the
// action is left out, as a clerk would leave it.
struct NothingToDo
{
};

struct Weight
{
    SeatAction action;
    int weight;
};

// An office's day: mostly reading, a change in every few actions, the statistics now and then.
constexpr Weight kMix[] = {
    {SeatAction::DepartmentList, 18}, {SeatAction::Detail, 18},  {SeatAction::Search, 12},
    {SeatAction::Save, 18},           {SeatAction::Add, 5},      {SeatAction::Leave, 5},
    {SeatAction::Rehire, 4},          {SeatAction::History, 12}, {SeatAction::Statistics, 3},
};

// The fields a save changes: texts a clerk corrects, none the save check questions.
const QStringList &editedFields()
{
    static const QStringList fields{QStringLiteral("职位"),         QStringLiteral("职级"),
                                    QStringLiteral("级别"),         QStringLiteral("证书编号"),
                                    QStringLiteral("第二联系方式"), QStringLiteral("现居住地址"),
                                    QStringLiteral("个人荣誉")};
    return fields;
}

// Matches only when the store passes on exactly the text DbFailures builds for Locked from an
// empty QSqlError.
bool isLockWaitedOut(const QString &message)
{
    // SQLite's busy timeout and the server's lock_timeout both end in the one message of a lock.
    return message == DbFailures::message(DbFailure::Locked, QSqlError());
}

// Reads name, ID number, mobile, birth date and sex from the editor values by column index; the
// birth date goes through DbValues::toDate and the rest are read as text.
PersonIdentity identityOf(const PersonValues &values)
{
    const auto text = [&](const QString &column) { return values.value(PersonFields::indexOf(column)).toString(); };
    return {text(PersonFields::nameColumn()), text(PersonFields::idNumberColumn()), text(PersonFields::mobileColumn()),
            DbValues::toDate(values.value(PersonFields::indexOf(PersonFields::birthDateColumn()))),
            text(PersonFields::sexColumn())};
}

} // namespace

QString actionName(SeatAction action)
{
    switch (action) {
    case SeatAction::DepartmentList:
        return QStringLiteral("open a department's list");
    case SeatAction::Detail:
        return QStringLiteral("open the detail window");
    case SeatAction::Search:
        return QStringLiteral("search");
    case SeatAction::Save:
        return QStringLiteral("save a change");
    case SeatAction::Add:
        return QStringLiteral("add an employee");
    case SeatAction::Leave:
        return QStringLiteral("leave");
    case SeatAction::Rehire:
        return QStringLiteral("rehire");
    case SeatAction::History:
        return QStringLiteral("open the history page");
    case SeatAction::Statistics:
        return QStringLiteral("count the statistics");
    }
    return {};
}

QString outcomeName(SeatOutcome outcome)
{
    switch (outcome) {
    case SeatOutcome::Done:
        return QStringLiteral("done");
    case SeatOutcome::Collision:
        return QStringLiteral("a collision told to the user");
    case SeatOutcome::LockWaitedOut:
        return QStringLiteral("a lock waited out");
    case SeatOutcome::Refusal:
        return QStringLiteral("a refusal");
    case SeatOutcome::InternalError:
        return QStringLiteral("an internal error");
    }
    return {};
}

// Values follow PersonFields::all() order, so PersonFields::indexOf can address them. The
// department becomes an int, the ID number is normalized and dates become date text. Any sex other
// than 男, an empty one included, becomes 女.
PersonValues editorValuesOf(const PersonRecord &record)
{
    // As PersonForm::load fills the form and PersonEditorPage::formValues reads it back.
    PersonValues values;
    for (const PersonFields::Field &field : PersonFields::all()) {
        if (field.column == PersonFields::departmentColumn())
            values.append(DbValues::toInt(record.value(field.column)));
        else if (field.column == PersonFields::idNumberColumn())
            values.append(ResidentIdNumber::normalized(record.text(field.column)));
        else if (field.kind == PersonFields::Kind::Date)
            values.append(DbValues::dateText(record.date(field.column)));
        else if (field.column == PersonFields::sexColumn())
            values.append(record.text(field.column) == QStringLiteral("男") ? QStringLiteral("男")
                                                                            : QStringLiteral("女"));
        else
            values.append(record.text(field.column));
    }
    return values;
}

// A null or empty stored hire date gives an invalid QVariant.
QVariant editorHireDateOf(const PersonRecord &record)
{
    const QVariant hired = record.value(PersonFields::hireDateColumn());
    if (hired.isNull() || hired.toString().isEmpty())
        return {};
    return DbValues::dateText(record.date(PersonFields::hireDateColumn()));
}

// Seeding with seed plus index gives each seat its own repeatable sequence; with seed 1, seat 3
// draws from 4.
OfficeSeat::OfficeSeat(int index, DatabaseSettings settings, SeatUser user, SeatHabits habits, SeatLedger &ledger)
    : m_index(index), m_settings(std::move(settings)), m_user(std::move(user)), m_habits(std::move(habits)),
      m_ledger(ledger), m_random(m_habits.seed + quint32(index))
{
}

OfficeSeat::~OfficeSeat() = default;

void OfficeSeat::logIn()
{
    m_database = std::make_unique<Database>(QStringLiteral("office-seat-%1").arg(++g_connections));
    m_database->setEngine(m_settings.makeEngine());
    m_database->open(Schema::checkIsOurs);
    m_session = std::make_unique<Session>(*m_database);
    // A refused login throws before begin, so the session never gets a user.
    const LoginOutcome login = AccountStore(*m_session).login(m_user.number, m_user.password);
    if (login.result != LoginOutcome::Result::LoggedIn)
        throw AppError(QStringLiteral("%1 was not let in").arg(m_user.number));
    m_session->begin({m_user.number, login.authority});
    // What the main window reads first: the user's department tree.
    const DepartmentTree tree = DepartmentStore(*m_session).loadVisibleTree(m_user.number);
    // The node with pid 0 is kept as the root for the statistics; all other nodes become the
    // departments pickDepartment draws from.
    for (const DepartmentNode &node : tree.nodes()) {
        if (node.pid == 0)
            m_root = node.id;
        else
            m_departments.append(node.id);
    }
    if (m_departments.isEmpty())
        throw AppError(QStringLiteral("%1 sees no department below the root").arg(m_user.number));
}

void OfficeSeat::logOut()
{
    // Only the connection is dropped; the recorded actions stay, so run can read them afterwards.
    m_database.reset();
}

void OfficeSeat::work(std::chrono::steady_clock::time_point until, const std::atomic<bool> &stop)
{
    // The deadline is checked only between actions, so the last action and its pause can run past
    // it.
    while (!stop && std::chrono::steady_clock::now() < until) {
        perform(nextAction());
        pause(m_habits.thinkMinMs, m_habits.thinkMaxMs);
    }
}

SeatAction OfficeSeat::nextAction()
{
    // The weights in kMix add up to 95. A draw walks down the table: 40 passes DepartmentList (18)
    // and Detail (18), leaving 4, which falls in Search. The final return is not reached with
    // these positive weights.
    int total = 0;
    for (const Weight &weight : kMix)
        total += weight.weight;
    int drawn = m_random.bounded(total);
    for (const Weight &weight : kMix) {
        if (drawn < weight.weight)
            return weight.action;
        drawn -= weight.weight;
    }
    return SeatAction::DepartmentList;
}

void OfficeSeat::pause(int minMs, int maxMs)
{
    // Uniform over [min, max): with 100 and 900 a pause lasts 100 to 899 ms. When max is not above
    // min, the pause is exactly min.
    const int ms = maxMs > minMs ? minMs + m_random.bounded(maxMs - minMs) : minMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void OfficeSeat::click()
{
    m_clicked = std::chrono::steady_clock::now();
}

void OfficeSeat::perform(SeatAction action)
{
    m_pending = nullptr;
    // A first click starts the clock; most actions click again after their reads and typing pause,
    // so only the time after the button counts.
    click();
    SeatOutcome outcome = SeatOutcome::Done;
    QString message;
    try {
        switch (action) {
        case SeatAction::DepartmentList:
            openList();
            break;
        case SeatAction::Detail:
            openDetail();
            break;
        case SeatAction::Search:
            search();
            break;
        case SeatAction::Save:
            saveChange();
            break;
        case SeatAction::Add:
            addEmployee();
            break;
        case SeatAction::Leave:
            leave();
            break;
        case SeatAction::Rehire:
            rehire();
            break;
        case SeatAction::History:
            openHistory();
            break;
        case SeatAction::Statistics:
            countStatistics();
            break;
        }
    } catch (const NothingToDo &) {
        // Nothing was tried, so no record, time or ledger entry is kept.
        return;
    } catch (const RecordChangedError &error) {
        outcome = SeatOutcome::Collision;
        message = error.message();
    } catch (const RecordGoneError &error) {
        outcome = SeatOutcome::Collision;
        message = error.message();
    } catch (const Refusal &error) {
        // The leaving and rehire rules refuse an employee the list showed in the other state with
        // "（记录可能刚被他人更改）": the clerk is told that another seat got there first.
        // A save of an employee deleted meanwhile is refused the same way.
        outcome
            = error.message().contains(QStringLiteral("刚被他人更改")) || error.message() == PersonStore::goneMessage()
            ? SeatOutcome::Collision
            : SeatOutcome::Refusal;
        message = error.message();
    } catch (const AppError &error) {
        // A lock timeout is its own outcome; any other AppError counts as internal.
        outcome = isLockWaitedOut(error.message()) ? SeatOutcome::LockWaitedOut : SeatOutcome::InternalError;
        message = error.message();
    } catch (const std::exception &error) {
        outcome = SeatOutcome::InternalError;
        message = QString::fromLocal8Bit(error.what());
    }
    // Taken before the ledger closure runs, so recording is not timed.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_clicked).count();
    // The store's answer decides what the clerk was told: a change is recorded as told.
    if (m_pending)
        m_pending(outcome == SeatOutcome::Done);
    m_pending = nullptr;
    m_actions.append({action, outcome, ms, message});
}

int OfficeSeat::pickDepartment()
{
    // With busyPercent 60, a draw below 60 out of 0–99 picks a busy department; otherwise one of
    // the seat's own departments is drawn.
    if (!m_habits.busyDepartments.isEmpty() && int(m_random.bounded(100)) < m_habits.busyPercent)
        return m_habits.busyDepartments.at(int(m_random.bounded(qsizetype(m_habits.busyDepartments.size()))));
    return m_departments.at(int(m_random.bounded(qsizetype(m_departments.size()))));
}

void OfficeSeat::openList(std::optional<EmploymentFilter> filter)
{
    const int department = pickDepartment();
    if (!filter) {
        // When no filter is asked for, 8 lists in 10 show the employed, 1 in 10 the former and 1
        // in 10 everyone.
        const int drawn = int(m_random.bounded(10));
        filter = drawn < 8 ? EmploymentFilter::Employed : drawn < 9 ? EmploymentFilter::Former : EmploymentFilter::All;
    }
    // The department and filter draws happen before the click, so they are not timed.
    click();
    QList<int> employed;
    QList<int> former;
    DbCursor rows = PersonStore(*m_session).departmentList(department, m_user.number, *filter);
    while (rows.next()) {
        const int id = rows.integer(QStringLiteral("id"));
        (rows.text(PersonFields::leavingDateColumn()).isEmpty() ? employed : former).append(id);
    }
    m_listedDepartment = department;
    // A list replaces only the ids of the states it showed: an Employed list leaves the former ids
    // as they were, and an All list replaces both.
    if (*filter != EmploymentFilter::Former)
        m_employed = employed;
    if (*filter != EmploymentFilter::Employed)
        m_former = former;
}

int OfficeSeat::pickEmployee(bool employed)
{
    // Bound by reference, so each openList below refills the very list this loop checks.
    QList<int> &known = employed ? m_employed : m_former;
    // A clerk with no such employee in sight opens a list where one may be.
    for (int attempt = 0; known.isEmpty() && attempt < 3; ++attempt)
        openList(employed ? EmploymentFilter::Employed : EmploymentFilter::Former);
    if (known.isEmpty())
        throw NothingToDo();
    return known.at(int(m_random.bounded(qsizetype(known.size()))));
}

QString OfficeSeat::nextMark()
{
    // The mark is the prefix, the seat index in two digits, then a running count, so no two marks
    // of a run are the same. Seat 3's fifth mark with prefix R4821- is R4821-座席03-5.
    return QStringLiteral("%1座席%2-%3").arg(m_habits.markPrefix).arg(m_index, 2, 10, QLatin1Char('0')).arg(++m_marks);
}

void OfficeSeat::openDetail()
{
    // Four draws in five pick an employed person; a former one is picked only on the fifth, and
    // only when one is known.
    const int id = pickEmployee(m_random.bounded(5) != 0 || m_former.isEmpty());
    click();
    PersonStore(*m_session).load(id);
    EmploymentStore(*m_session).periods(id);
}

void OfficeSeat::search()
{
    static const QStringList families{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
                                      QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("欧阳")};
    const bool byName = m_random.bounded(2) == 0;
    const QString typed = byName ? families.at(int(m_random.bounded(qsizetype(families.size()))))
                                 : QStringLiteral("13%1").arg(m_random.bounded(10));
    click();
    QList<int> found;
    DbCursor rows
        = PersonStore(*m_session)
              .search(m_user.number, byName ? PersonStore::SearchKind::Name : PersonStore::SearchKind::Mobile, typed);
    while (rows.next())
        found.append(rows.integer(QStringLiteral("id")));
    // Search results replace the employed ids. Setting the listed department to 0 keeps
    // addEmployee from appending new people to them.
    m_employed = found;
    m_listedDepartment = 0;
}

void OfficeSeat::saveChange()
{
    const int id = pickEmployee(true);
    // The editor opens on the employee, as PersonEditorPage::prepareUpdate loads it.
    const std::optional<PersonRecord> record = PersonStore(*m_session).load(id);
    // The person was deleted since the list was read, so this is reported as a collision.
    if (!record)
        throw RecordGoneError(QStringLiteral("该记录已经不存在，无法修改！"));
    PersonValues values = editorValuesOf(*record);
    const QVariant hireDate = editorHireDateOf(*record);
    // The identity before the edit; the save check gets it together with the edited identity.
    const PersonIdentity shownIdentity = identityOf(values);
    const QString field = editedFields().at(int(m_random.bounded(qsizetype(editedFields().size()))));
    // The old value as the history shows it, kept so the ledger can compare it.
    const QString shown = PersonHistory::valueText(field, record->value(field));
    const QString mark = nextMark();
    values[PersonFields::indexOf(field)] = mark;
    pause(m_habits.typingMinMs, m_habits.typingMaxMs);

    click();
    // Runs before m_pending is set, so a save the check stops leaves no ledger entry.
    PersonSaveCheck(*m_database).concerns(identityOf(values), id, shownIdentity);
    // Set only now, so only the update's own success or failure reaches the ledger.
    m_pending = [this, id, field, shown, mark](bool succeeded) {
        m_ledger.record(SeatLedger::Save{m_user.number, id, field, shown, mark, succeeded});
    };
    PersonStore(*m_session).update(id, values, hireDate, record);
}

void OfficeSeat::addEmployee()
{
    const int department = pickDepartment();
    const QString name = QStringLiteral("新员工") + nextMark();
    // The editor's fields as a reset leaves them, and what the clerk types.
    PersonValues values;
    for (const PersonFields::Field &field : PersonFields::all()) {
        // The mobile is 199, then the seat index mod 100 in two digits, then the mark count in
        // six. Seat 3 after its twelfth mark gives 19903000012.
        if (field.column == PersonFields::departmentColumn())
            values.append(department);
        else if (field.column == PersonFields::nameColumn())
            values.append(name);
        else if (field.column == PersonFields::mobileColumn())
            values.append(QStringLiteral("199%1%2")
                              .arg(m_index % 100, 2, 10, QLatin1Char('0'))
                              .arg(m_marks % 1000000, 6, 10, QLatin1Char('0')));
        else
            values.append(field.defaultValue);
    }
    const QVariant hireDate = DbValues::dateText(QDate::currentDate());
    pause(m_habits.typingMinMs, m_habits.typingMaxMs);

    click();
    PersonSaveCheck(*m_database).concerns(identityOf(values));
    // Shared by this method and the closure, so the id filled in after insert reaches the ledger.
    // It stays 0 if insert throws.
    auto addition = std::make_shared<SeatLedger::Addition>(SeatLedger::Addition{m_user.number, name, 0, false});
    m_pending = [this, addition](bool succeeded) {
        addition->succeeded = succeeded;
        m_ledger.record(*addition);
    };
    addition->personId = PersonStore(*m_session).insert(values, hireDate);
    // A new employee is added to the held list only when it was put in that list's department.
    if (department == m_listedDepartment)
        m_employed.append(int(addition->personId));
}

void OfficeSeat::leave()
{
    const int id = pickEmployee(true);
    // The leaving dialog opens with the types.
    const QList<LeaveType> types = LeaveTypeStore(*m_database).types();
    // With no leave types the dialog has nothing to offer, so the action is skipped.
    if (types.isEmpty())
        throw NothingToDo();
    const int type = types.at(int(m_random.bounded(qsizetype(types.size())))).id;
    const QString reason = nextMark();
    pause(m_habits.typingMinMs, m_habits.typingMaxMs);

    click();
    m_pending = [this, id, reason](bool succeeded) {
        m_ledger.record(SeatLedger::Leaving{m_user.number, id, reason, succeeded});
    };
    const QDate today = QDate::currentDate();
    EmploymentStore(*m_session).leave({id}, Leaving{today, type, reason}, m_user.number, today);
    // Reached only when leave returned normally, so the seat's lists follow what the clerk was
    // told.
    m_employed.removeAll(id);
    m_former.append(id);
}

void OfficeSeat::rehire()
{
    const int id = pickEmployee(false);
    pause(m_habits.typingMinMs, m_habits.typingMaxMs);

    click();
    m_pending = [this, id](bool succeeded) { m_ledger.record(SeatLedger::Rehire{m_user.number, id, succeeded}); };
    EmploymentStore(*m_session).rehire(id, QDate::currentDate(), m_user.number);
    m_former.removeAll(id);
    m_employed.append(id);
}

void OfficeSeat::openHistory()
{
    ChangeLogFilter filter;
    // An administrator opens the page "操作日志"; a clerk the detail window's "变更记录".
    if (!m_user.administrator)
        filter.personId = pickEmployee(true);
    click();
    // As ChangeLogPager::show reads its first page.
    const ChangeLogLines lines(ChangeLogLines::departmentNames(*m_database));
    // Each of the first 200 entries is formatted and the result thrown away, so the timing covers
    // formatting as well as reading.
    for (const ChangeLogEntry &entry : ChangeLogReader(*m_database).entries(filter, 0, 200))
        lines.linesOf(entry);
}

void OfficeSeat::countStatistics()
{
    const QDate today = QDate::currentDate();
    click();
    // Counts from the root read at login, for today and the current year.
    StatisticsCounter(*m_database).countAll({m_root, true, today, today.year(), m_user.number});
}
