/*
 * Checks duplicate detection for employees against a seeded test database. It covers
 * DuplicateFinder's bulk lookups by ID number, mobile and name with birth date, and
 * PersonSaveCheck's concerns and the two question texts built from them. It also covers
 * ImportCheck's per-row issues and CSV output, and PersonImporter skipping the rows a check names.
 * init seeds two departments and three employees, then connects a TDataModuleSMS. Every lookup
 * runs on that connection, some under a StatementLog that records the selects actually run. The
 * signed-in session is made lazily and released first in cleanup, ahead of the connection and the
 * database it depends on.
 */
#include "StatementLog.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "records/DuplicateFinder.h"
#include "records/ImportCheck.h"
#include "records/ImportedRows.h"
#include "records/PersonImporter.h"
#include "records/PersonSaveCheck.h"
#include "spreadsheets/SheetTable.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Kind = SaveConcern::Kind;

namespace {

// Fixed so the checks that take a current date give the same answers on every run.
const QDate kToday(2025, 6, 30);

// A valid 18-character number of Beijing's Dongcheng district born on `born`; odd sequence
// numbers are men's.
QString idNumber(const QDate &born, int sequence)
{
    // Six region digits, eight of the birth date and a three-digit zero-padded sequence. Sequence
    // 1 becomes 001, completing the seventeen characters the check character is computed from.
    const QString first17 = QStringLiteral("110101%1%2")
                                .arg(born.toString(QStringLiteral("yyyyMMdd")))
                                .arg(sequence, 3, 10, QLatin1Char('0'));
    return first17 + ResidentIdNumber::checkCharacter(first17);
}

// A sheet of the import's header and one row per entry: name, ID number, mobile.
SheetTable sheetOf(const QList<QStringList> &rows)
{
    // Row 0 carries every business column as the header, so the sheet reads like a real import.
    // Data starts at row 1 with only the name, ID number and mobile cells filled; value(i) gives
    // an empty cell for a short entry.
    const QStringList header = PersonFields::businessColumns();
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    const QStringList columns{PersonFields::nameColumn(), PersonFields::idNumberColumn(), PersonFields::mobileColumn()};
    for (int row = 0; row < rows.size(); ++row) {
        for (int i = 0; i < columns.size(); ++i)
            cells.append({quint32(row + 1), quint16(header.indexOf(columns.at(i))), rows.at(row).value(i)});
    }
    return SheetTable(XlsSheet(QStringLiteral("员工"), cells));
}

QStringList kinds(const QList<SaveConcern> &concerns)
{
    // Short labels let a data row list its expected concerns in order. A kind missing from this
    // hash would show as an empty string.
    const QHash<Kind, QString> names{{Kind::InvalidIdNumber, QStringLiteral("invalid")},
                                     {Kind::IdNumberDisagrees, QStringLiteral("disagrees")},
                                     {Kind::SameIdNumber, QStringLiteral("same number")},
                                     {Kind::SameMobile, QStringLiteral("same mobile")},
                                     {Kind::SameNameAndBirthDate, QStringLiteral("same name and birth date")}};
    QStringList listed;
    for (const SaveConcern &concern : concerns)
        listed.append(names.value(concern.kind));
    return listed;
}

QStringList issueLines(const ImportCheck &check)
{
    QStringList lines;
    // Each issue becomes sheet row, column, problem and the existing employee's description joined
    // by bars. The first arg takes the int, and the second fills the three strings at once.
    for (const ImportIssue &issue : check.issues())
        lines.append(
            QStringLiteral("%1|%2|%3|%4").arg(issue.sheetRow).arg(issue.column, issue.problem, issue.existing));
    return lines;
}

} // namespace

// The duplicates an employee may repeat, looked up by index a chunk at a time; the questions the
// editor asks before saving; the check of a sheet before an import, and the import that skips the
// rows it names.
class TestDuplicateChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbersAreLookedUpInChunksOfBoundValues();
    void anyTextIsLookedUpAsItself();
    void numbersAndMobilesNameEachHolderOnce();
    void lookupsSeekTheColumnsIndex_data();
    void lookupsSeekTheColumnsIndex();
    void saveConcerns_data();
    void saveConcerns();
    void questionsNameTheEmployees();
    void sheetCheckListsEveryKindOfProblem();
    void skippedRowsAreLeftOutAndUndoneAlone();

private:
    // The connection every lookup and check runs on, owned by m_data.
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        // SignedIn wraps the module's connection, so it can only be built after init has
        // connected, and it must be dropped before that module.
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }
    int addPerson(const QString &name, int department, const QString &number, const QString &mobile,
                  const QString &born)
    {
        // Every seeded employee is 男, so a sex that disagrees with an ID number comes only from
        // the values a test supplies.
        return m_database->addPerson({{PersonFields::nameColumn(), name},
                                      {PersonFields::departmentColumn(), department},
                                      {PersonFields::idNumberColumn(), number},
                                      {PersonFields::mobileColumn(), mobile},
                                      {PersonFields::birthDateColumn(), born},
                                      {PersonFields::sexColumn(), QStringLiteral("男")}});
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    // Department the seeded staff, the extra mobile holders and the import's new rows go to.
    int m_research = 0;
    int m_zhang = 0; // 研发部, 11010519491231002X, 13800000001, born 1949-12-31
    int m_li = 0; // 市场部, left; 110105194912310011, 13800000002
    int m_wang = 0; // 研发部, "无" for an ID number, 13800000003
};

void TestDuplicateChecks::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    const int sales = m_database->addDepartment(1, QStringLiteral("市场部"));
    m_zhang = addPerson(QStringLiteral("张三"), m_research, QStringLiteral("11010519491231002X"),
                        QStringLiteral("13800000001"), QStringLiteral("1949-12-31"));
    m_li = addPerson(QStringLiteral("李四"), sales, QStringLiteral("110105194912310011"), QStringLiteral("13800000002"),
                     QStringLiteral("1960-01-01"));
    // A leaving date makes m_li a former employee, which descriptions mark as 已离职.
    m_database->exec(QStringLiteral("update Person set 离职日期 = '2024-03-31' where id = ?"), {m_li});
    // m_wang's ID number is the text 无, so lookups must find it exactly as stored.
    m_wang = addPerson(QStringLiteral("王五"), m_research, QStringLiteral("无"), QStringLiteral("13800000003"),
                       QStringLiteral("1970-05-05"));
    // The module connects only after all rows are seeded.
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
}

void TestDuplicateChecks::cleanup()
{
    // Released in reverse order of dependence: the session uses the module's connection, and the
    // module uses the test database's settings.
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

// A sheet's worth of numbers goes in chunks the engine takes, each value bound; the holders come
// back under the number as asked, however the case of its X, and the employee itself is left out.
void TestDuplicateChecks::numbersAreLookedUpInChunksOfBoundValues()
{
    // 1200 generated numbers, three of them then replaced by seeded values: index 5 is m_zhang's
    // with a lowercase x, 700 is m_li's and 1150 is m_wang's 无. A repeat of index 700 is appended,
    // making 1201 values.
    QStringList numbers;
    for (int i = 0; i < 1200; ++i)
        numbers.append(idNumber(QDate(1980, 1, 1).addDays(i), 1));
    numbers[5] = QStringLiteral("11010519491231002x");
    numbers[700] = QStringLiteral("110105194912310011");
    numbers[1150] = QStringLiteral("无");
    numbers.append(numbers.at(700));

    StatementLog statements(db());
    DuplicateFinder finder(db());
    const QHash<QString, QList<ExistingEmployee>> holders = finder.byNumbers(numbers, {}).byIdNumber;
    // Only the three seeded values find holders, and the repeated number is one key, not two.
    QCOMPARE(holders.size(), 3);
    QCOMPARE(holders.value(numbers.at(5)).size(), 1);
    QCOMPARE(holders.value(numbers.at(5)).first().id, m_zhang);
    // describe() gives the name with the department, and adds 已离职 for m_li.
    QCOMPARE(holders.value(numbers.at(5)).first().describe(), QStringLiteral("张三（研发部）"));
    QCOMPARE(holders.value(numbers.at(700)).first().describe(), QStringLiteral("李四（市场部，已离职）"));
    QCOMPARE(holders.value(numbers.at(1150)).first().id, m_wang);

    // As many a statement as the engine takes well: a file 500, a server all of them at once.
    const int perStatement = db().engine().idsPerStatement();
    const QList<ExecutedStatement> selects = statements.starting(QStringLiteral("select"));
    // With 500 per statement, (1200 + 499) / 500 = 3 selects; an engine taking all values at once
    // gives (1200 + n - 1) / n = 1.
    QCOMPARE(selects.size(), int((1200 + perStatement - 1) / perStatement));
    for (const ExecutedStatement &select : selects) {
        QVERIFY(select.params.size() <= perStatement + 1);
        // Bound, never written into the statement.
        for (const QString &number : {numbers.at(0), numbers.at(5), numbers.at(700)})
            QVERIFY2(!select.sql.contains(number, Qt::CaseInsensitive), qPrintable(select.sql.left(200)));
    }

    // Passing m_zhang's own id as the one being changed leaves its number without a holder.
    QVERIFY(finder.byNumbers({QStringLiteral("11010519491231002X")}, {}, m_zhang).byIdNumber.isEmpty());
    const QHash<QString, QList<ExistingEmployee>> mobiles
        = finder.byNumbers({}, {QStringLiteral(" 13800000002 "), QStringLiteral("13900000000"), QString()}).byMobile;
    QCOMPARE(mobiles.keys(), QStringList{QStringLiteral("13800000002")});
    QCOMPARE(mobiles.value(QStringLiteral("13800000002")).first().id, m_li);
    // The name is trimmed before comparing. A birth date one day off, or excluding m_zhang, finds
    // nobody.
    QCOMPARE(finder.byNameAndBirthDate(QStringLiteral(" 张三 "), QDate(1949, 12, 31)).size(), 1);
    QVERIFY(finder.byNameAndBirthDate(QStringLiteral("张三"), QDate(1949, 12, 30)).isEmpty());
    QVERIFY(finder.byNameAndBirthDate(QStringLiteral("张三"), QDate(1949, 12, 31), m_zhang).isEmpty());
}

// A sheet's mobile column may hold anything: a list's separators, quotes and escape inside a
// value find that value and nothing else, however the engine carries the list.
void TestDuplicateChecks::anyTextIsLookedUpAsItself()
{
    // Quotes, a backslash, a comma, braces, the word NULL and a blank are the characters that
    // could change a value list's meaning if it were written out rather than bound.
    const QStringList awkward{QStringLiteral("1\"2"), QStringLiteral("3\\4"), QStringLiteral("5,6"),
                              QStringLiteral("{7}"),  QStringLiteral("NULL"), QStringLiteral("8 9")};
    QHash<QString, int> holders;
    for (int i = 0; i < awkward.size(); ++i)
        holders.insert(awkward.at(i),
                       addPerson(QStringLiteral("员工%1").arg(i), m_research, QString(), awkward.at(i),
                                 QStringLiteral("1980-01-01")));
    // One without a mobile, which no text finds.
    addPerson(QStringLiteral("赵六"), m_research, QString(), QString(), QString());
    // Two more texts nobody holds, a lone backslash and two quotes, must match nothing, and
    // neither may the employee without a mobile.
    const QHash<QString, QList<ExistingEmployee>> found
        = DuplicateFinder(db())
              .byNumbers({}, awkward + QStringList{QStringLiteral("\\"), QStringLiteral("\"\"")})
              .byMobile;
    // Exactly the six awkward mobiles are keys, each leading to its own holder.
    QCOMPARE(found.size(), awkward.size());
    for (const QString &mobile : awkward) {
        QCOMPARE(found.value(mobile).size(), 1);
        QCOMPARE(found.value(mobile).first().id, holders.value(mobile));
    }
}

// A sheet's ID numbers and mobiles, on a server in one statement a chunk. An employee whose mobile
// falls in one chunk and whose number in another is named once under each, and the one being
// changed never.
void TestDuplicateChecks::numbersAndMobilesNameEachHolderOnce()
{
    QStringList numbers;
    for (int i = 0; i < 600; ++i)
        numbers.append(idNumber(QDate(1980, 1, 1).addDays(i), 2));
    // With 500 per chunk, m_zhang's number at index 550 lands in the second chunk of numbers while
    // its mobile at index 2 lands in the first chunk of mobiles. m_li's mobile at 510 is in the
    // second chunk of mobiles.
    numbers[550] = QStringLiteral("11010519491231002X");
    QStringList mobiles;
    for (int i = 0; i < 520; ++i)
        mobiles.append(QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
    mobiles[2] = QStringLiteral(" 13800000001 ");
    mobiles[510] = QStringLiteral("13800000002");

    StatementLog statements(db());
    const NumberHolders holders = DuplicateFinder(db()).byNumbers(numbers, mobiles);
    // The ID number key is the string as asked, while the mobile key below is trimmed.
    QCOMPARE(holders.byIdNumber.keys(), QStringList{numbers.at(550)});
    QCOMPARE(holders.byIdNumber.value(numbers.at(550)).size(), 1);
    QCOMPARE(holders.byIdNumber.value(numbers.at(550)).first().id, m_zhang);
    QCOMPARE(holders.byMobile.size(), 2);
    QCOMPARE(holders.byMobile.value(QStringLiteral("13800000001")).size(), 1);
    QCOMPARE(holders.byMobile.value(QStringLiteral("13800000001")).first().id, m_zhang);
    QCOMPARE(holders.byMobile.value(QStringLiteral("13800000002")).first().id, m_li);
    const int perStatement = db().engine().idsPerStatement();
    // Ceiling division: with 500 per statement, 600 values take 2 selects and 520 take 2. A file
    // therefore runs 4, while a server looks up numbers and mobiles together, one statement per
    // chunk.
    const auto chunks = [perStatement](int values) { return (values + perStatement - 1) / perStatement; };
    QCOMPARE(statements.starting(QStringLiteral("select")).size(),
             TestDatabase::onServer() ? chunks(600) : chunks(600) + chunks(520));

    // Excluding m_zhang drops both its number and its mobile, leaving only m_li's mobile.
    const NumberHolders others = DuplicateFinder(db()).byNumbers(numbers, mobiles, m_zhang);
    QVERIFY(others.byIdNumber.isEmpty());
    QCOMPARE(others.byMobile.keys(), QStringList{QStringLiteral("13800000002")});
}

void TestDuplicateChecks::lookupsSeekTheColumnsIndex_data()
{
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<bool>("byMobile");
    QTest::newRow("ID number") << true << false;
    QTest::newRow("mobile") << false << true;
    // Both in one statement, each by its own index.
    QTest::newRow("both") << true << true;
}

// The lookups as they run, with their values bound, seek each column's index on both engines: on
// a server the values must take the column's type (citext), or the index would be passed over.
void TestDuplicateChecks::lookupsSeekTheColumnsIndex()
{
    QFETCH(bool, byNumber);
    QFETCH(bool, byMobile);
    // The index each column asked by must be sought by.
    QList<std::pair<QString, QString>> indexes;
    if (byNumber)
        indexes.append({QStringLiteral("PersonIdNumber"), PersonFields::idNumberColumn()});
    // On a file the search's index on the mobile serves; a server has one on the number as spelled.
    if (byMobile)
        indexes.append({TestDatabase::onServer() ? QStringLiteral("PersonMobileKey") : QStringLiteral("PersonMobile"),
                        PersonFields::mobileColumn()});
    StatementLog statements(db());
    const QStringList values{QStringLiteral("11010519491231002X"), QStringLiteral("13800000001")};
    // Both lists would get the same two values; only the columns this row asks about receive them.
    DuplicateFinder(db()).byNumbers(byNumber ? values : QStringList(), byMobile ? values : QStringList());
    const QList<ExecutedStatement> selects = statements.starting(QStringLiteral("select"));

    QStringList plan;
    // Each select is explained with its own bound parameters, and the plan's detail rows must show
    // a search through each expected index by equality on its column.
    if (!m_database->isOnServer()) {
        // A file looks each column up by a statement of its own.
        QCOMPARE(selects.size(), indexes.size());
        for (const ExecutedStatement &lookup : selects) {
            const DbRows rows = db().queryAll(QStringLiteral("explain query plan ") + lookup.sql, lookup.params);
            for (int row = 0; row < rows.size(); ++row)
                plan.append(rows.text(row, QStringLiteral("detail")));
        }
        for (const auto &[index, column] : indexes)
            QVERIFY2(plan.contains(QStringLiteral("SEARCH p USING INDEX %1 (%2=?)").arg(index, column)),
                     qPrintable(plan.join(QStringLiteral(" | "))));
    } else {
        QCOMPARE(selects.size(), 1);
        const ExecutedStatement &lookup = selects.first();
        // The statement prepared with untyped parameters, as the driver prepares it; a scan is
        // made dear so that a table this small still shows whether the index can serve.
        QString sql = lookup.sql;
        QStringList literals;
        // Named parameters become $1, $2 and so on. Going from the last one down means a later,
        // longer name that begins with an earlier one is replaced before the shorter one.
        for (int i = int(lookup.params.size()) - 1; i >= 0; --i)
            sql.replace(QLatin1Char(':') + lookup.params.at(i).name, QStringLiteral("$%1").arg(i + 1));
        // Values go in as quoted literals, leaving their types to be inferred from the prepared
        // statement, as with the driver's untyped parameters.
        for (const DbParam &param : lookup.params)
            literals.append(QLatin1Char('\'') + param.value.toString() + QLatin1Char('\''));
        QSqlQuery query(m_database->db());
        QVERIFY(query.exec(QStringLiteral("set enable_seqscan = off")));
        QVERIFY2(query.exec(QStringLiteral("prepare lookup as ") + sql), qPrintable(query.lastError().text()));
        QVERIFY2(query.exec(QStringLiteral("explain execute lookup(%1)").arg(literals.join(QLatin1Char(',')))),
                 qPrintable(query.lastError().text()));
        while (query.next())
            plan.append(query.value(0).toString());
        const QString planText = plan.join(QLatin1Char(' '));
        // The server folds unquoted index names to lower case, so the plan shows them that way.
        // Either a plain or a bitmap index scan counts.
        for (const auto &[index, column] : indexes)
            QVERIFY2(planText.contains(QStringLiteral("Index Scan using %1").arg(index.toLower()))
                         || planText.contains(QStringLiteral("Bitmap Index Scan on %1").arg(index.toLower())),
                     qPrintable(plan.join(QStringLiteral(" | "))));
    }
}

void TestDuplicateChecks::saveConcerns_data()
{
    QTest::addColumn<QString>("whom"); // "" for a new employee, else the one being changed
    QTest::addColumn<QStringList>("loaded"); // name, number, mobile, birth date, sex as opened
    QTest::addColumn<QStringList>("now");
    QTest::addColumn<QStringList>("expected");

    const QString born = QStringLiteral("1990-03-07");
    const QString valid = idNumber(QDate(1990, 3, 7), 11); // a man's
    // fresh is a new employee whose number agrees with the birth date and with 男, because sequence
    // 11 is odd.
    const QStringList fresh{QStringLiteral("赵六"), valid, QStringLiteral("13900000000"), born, QStringLiteral("男")};
    // Returns a changed copy, so each row builds on fresh or on a seeded employee without altering
    // them.
    auto with = [](QStringList values, int at, const QString &value) {
        values[at] = value;
        return values;
    };
    QTest::newRow("new, nothing to ask") << QString() << QStringList() << fresh << QStringList();
    // An empty ID number is not invalid and matches no one.
    QTest::newRow("new, empty number") << QString() << QStringList() << with(fresh, 1, QString()) << QStringList();
    // Replacing the check character with 0 makes the number invalid.
    QTest::newRow("new, invalid number") << QString() << QStringList()
                                         << with(fresh, 1, valid.left(17) + QStringLiteral("0"))
                                         << QStringList{QStringLiteral("invalid")};
    // Sequence 11 is odd, so the number says man and 女 disagrees.
    QTest::newRow("new, a woman by the number") << QString() << QStringList() << with(fresh, 4, QStringLiteral("女"))
                                                << QStringList{QStringLiteral("disagrees")};
    QTest::newRow("new, another birth date")
        << QString() << QStringList() << with(fresh, 3, QStringLiteral("1990-03-08"))
        << QStringList{QStringLiteral("disagrees")};
    // Blanks are dropped and x is upper-cased before comparing, so this matches m_zhang's number.
    // The date and 女 agree with it (sequence 002 is even), leaving only the duplicate.
    QTest::newRow("new, a staff member's number typed with blanks and x")
        << QString() << QStringList()
        << with(with(with(fresh, 1, QStringLiteral("110105 19491231 002x")), 3, QStringLiteral("1949-12-31")), 4,
                QStringLiteral("女"))
        << QStringList{QStringLiteral("same number")};
    // A former employee's number is still reported as held.
    QTest::newRow("new, a former employee's number")
        << QString() << QStringList()
        << with(with(fresh, 1, QStringLiteral("110105194912310011")), 3, QStringLiteral("1949-12-31"))
        << QStringList{QStringLiteral("same number")};
    // An inner blank and a last digit other than m_zhang's X make this invalid, and it matches no
    // one's number.
    QTest::newRow("new, a mistyped number")
        << QString() << QStringList() << with(fresh, 1, QStringLiteral("11010519491231002 7"))
        << QStringList{QStringLiteral("invalid")};
    // 无 is reported as invalid, not as a number m_wang shares.
    QTest::newRow("new, \"无\" as someone else has it")
        << QString() << QStringList() << with(fresh, 1, QStringLiteral("无")) << QStringList{QStringLiteral("invalid")};
    // The leading blank is trimmed, so the mobile matches m_wang's.
    QTest::newRow("new, a mobile someone has")
        << QString() << QStringList() << with(fresh, 2, QStringLiteral(" 13800000003"))
        << QStringList{QStringLiteral("same mobile")};
    // The name's leading blank is trimmed; with no number, only the name and birth date pair
    // matches m_zhang.
    QTest::newRow("new, same name and birth date")
        << QString() << QStringList()
        << with(with(with(fresh, 0, QStringLiteral(" 张三")), 1, QString()), 3, QStringLiteral("1949-12-31"))
        << QStringList{QStringLiteral("same name and birth date")};
    // The birth date is a day off from what the number encodes, hence disagrees. The name with
    // that date matches no one, so only the number and mobile duplicates follow, after the ID
    // number concern.
    QTest::newRow("new, everything at once")
        << QString() << QStringList()
        << QStringList{QStringLiteral("张三"), QStringLiteral("11010519491231002X"), QStringLiteral("13800000001"),
                       QStringLiteral("1949-12-30"), QStringLiteral("男")}
        << QStringList{QStringLiteral("disagrees"), QStringLiteral("same number"), QStringLiteral("same mobile")};

    const QStringList zhang{QStringLiteral("张三"), QStringLiteral("11010519491231002X"), QStringLiteral("13800000001"),
                            QStringLiteral("1949-12-31"), QStringLiteral("男")};
    // The employee being edited is left out of its own lookups, so unchanged values raise nothing.
    QTest::newRow("changed, as opened: not compared with itself, sex kept as stored")
        << QStringLiteral("张三") << zhang << zhang << QStringList();
    const QStringList wang{QStringLiteral("王五"), QStringLiteral("无"), QStringLiteral("13800000003"),
                           QStringLiteral("1970-05-05"), QStringLiteral("男")};
    // m_wang's 无, kept as opened, is not asked about again while the mobile changes to one nobody
    // has.
    QTest::newRow("changed, the invalid number kept")
        << QStringLiteral("王五") << wang << with(wang, 2, QStringLiteral("13900000009")) << QStringList();
    QTest::newRow("changed, a mobile someone has")
        << QStringLiteral("王五") << wang << with(wang, 2, QStringLiteral("13800000001"))
        << QStringList{QStringLiteral("same mobile")};
    QTest::newRow("changed, a number someone holds")
        << QStringLiteral("王五") << wang
        << with(with(wang, 1, QStringLiteral("110105194912310011")), 3, QStringLiteral("1949-12-31"))
        << QStringList{QStringLiteral("same number")};
    // The stored sex 女 differs from the 男 now saved, and the number's even sequence says woman, so
    // the change disagrees.
    QTest::newRow("changed, sex against the number kept")
        << QStringLiteral("张三") << with(zhang, 4, QStringLiteral("女")) << zhang
        << QStringList{QStringLiteral("disagrees")};
}

void TestDuplicateChecks::saveConcerns()
{
    QFETCH(QString, whom);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, now);
    QFETCH(QStringList, expected);
    auto identity = [](const QStringList &values) {
        return PersonIdentity{values.at(0), values.at(1), values.at(2), QDate::fromString(values.at(3), Qt::ISODate),
                              values.at(4)};
    };
    // 0 stands for a new employee; otherwise the row's name picks the seeded id that is excluded
    // from its own lookups.
    const int personId = whom.isEmpty() ? 0 : whom == QStringLiteral("张三") ? m_zhang : m_wang;
    // Left empty for a new employee, so concerns has no opened values to compare against.
    std::optional<PersonIdentity> opened;
    if (!loaded.isEmpty())
        opened = identity(loaded);
    const QList<SaveConcern> concerns = PersonSaveCheck(db(), kToday).concerns(identity(now), personId, opened);
    QCOMPARE(kinds(concerns), expected);
}

// The two questions in the program's words: the ID number's, then the duplicates', the surest
// first, each employee by name and department.
void TestDuplicateChecks::questionsNameTheEmployees()
{
    // m_zhang's number with a lowercase x, m_li's mobile, m_zhang's name and birth date, and 男,
    // which the number's even sequence contradicts.
    const PersonIdentity typed{QStringLiteral("张三"), QStringLiteral("11010519491231002x"),
                               QStringLiteral("13800000002"), QDate(1949, 12, 31), QStringLiteral("男")};
    const QList<SaveConcern> concerns = PersonSaveCheck(db(), kToday).concerns(typed);
    QCOMPARE(idNumberQuestion(concerns),
             QStringLiteral("按身份证号码，性别应为女，填写的是男。\n\n请核对身份证号码、出生日期和性别；"
                            "与证件相符时可以仍然保存。"));
    // The duplicate lines name the number upper-cased and each holder with a department. The
    // number, mobile and name-with-date lines come in that order.
    QCOMPARE(duplicateQuestion(concerns),
             QStringLiteral("身份证号码11010519491231002X已是员工张三（研发部）的号码。\n"
                            "联系方式13800000002与员工李四（市场部，已离职）相同。\n"
                            "姓名和出生日期（张三，1949-12-31）与员工张三（研发部）相同。\n\n"
                            "同一个人只应有一份档案。请先查看已有记录，确实不是同一个人时再保存。"));

    // The number's birth date digits form no real date, so the first question quotes them. The
    // second finds only m_wang's mobile and closes with a different sentence than when a number
    // matched.
    const PersonIdentity invalid{QStringLiteral("赵六"), QStringLiteral("110105194902300020"),
                                 QStringLiteral("13800000003"), QDate(1949, 2, 28), QStringLiteral("女")};
    const QList<SaveConcern> others = PersonSaveCheck(db(), kToday).concerns(invalid);
    QCOMPARE(idNumberQuestion(others),
             QStringLiteral("身份证号码第7至14位的出生日期“19490230”不存在。\n\n"
                            "如果证件上的号码确实如此，可以仍然保存。"));
    QCOMPARE(duplicateQuestion(others),
             QStringLiteral("联系方式13800000003与员工王五（研发部）相同。\n\n"
                            "可能是同一个人。请先查看已有记录，确实不是同一个人时再保存。"));
}

// Before an import: invalid numbers, numbers repeated within the sheet (the first one stands),
// numbers and mobiles of employees on record; rows without a name are not looked at.
void TestDuplicateChecks::sheetCheckListsEveryKindOfProblem()
{
    // Sheet rows count the header as row 1, so entry i sits on row i + 2: the second entry is row
    // 3.
    const QString fresh = idNumber(QDate(1990, 3, 7), 11);
    const SheetTable sheet = sheetOf({
        {QStringLiteral("赵六"), fresh, QStringLiteral("13900000001")},
        {QStringLiteral("钱七"), QStringLiteral("110105194912310098"), QStringLiteral("13900000002")},
        {QStringLiteral("孙八"), fresh.left(17) + fresh.back().toLower(), QStringLiteral("13900000003")},
        {QStringLiteral("周九"), QStringLiteral("11010519491231002X"), QStringLiteral("13900000004")},
        {QStringLiteral("吴十"), idNumber(QDate(1991, 1, 1), 22), QStringLiteral(" 13800000002 ")},
        {QString(), QStringLiteral("12345"), QStringLiteral("13800000001")},
        {QStringLiteral("郑一"), QStringLiteral("无"), QStringLiteral("13900000006")},
        {QStringLiteral("冯二"), QString(), QStringLiteral("13900000007")},
        {QStringLiteral("陈三"), QStringLiteral("无"), QString()},
    });
    const ImportCheck check = ImportCheck::ofSheet(sheet, db(), kToday);
    const QString number = PersonFields::idNumberColumn();
    // Row 4 repeats row 2's number with its last character lowercased, and row 6's mobile matches
    // m_li's once trimmed. Row 7 has no name, so its bad number and m_zhang's mobile go
    // unreported, and row 9's empty number raises nothing.
    QCOMPARE(
        issueLines(check),
        QStringList({
            QStringLiteral("3|%1|身份证号码的校验码不符：按前17位计算，最后一位应为“7”，请核对号码。|").arg(number),
            QStringLiteral("4|%1|与第2行的身份证号码相同。|").arg(number),
            QStringLiteral("5|%1|身份证号码已是已有员工的号码。|张三（研发部）").arg(number),
            QStringLiteral("6|联系方式|联系方式与已有员工相同。|李四（市场部，已离职）"),
            QStringLiteral("8|%1|身份证号码只能由数字组成，18位号码的最后一位可以是X。|").arg(number),
            QStringLiteral("10|%1|身份证号码只能由数字组成，18位号码的最后一位可以是X。|").arg(number),
        }));
    // Each row with an issue appears once.
    QCOMPARE(check.sheetRows(), (QSet<int>{3, 4, 5, 6, 8, 10}));
    // Nine entries less the nameless one leaves 8 rows counted.
    QCOMPARE(check.rowCount(), 8);

    // Cells the reader could not use are left to the import, which names them where it reads them.
    const QStringList header = PersonFields::businessColumns();
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    cells.append({1, quint16(header.indexOf(PersonFields::nameColumn())), QStringLiteral("赵六")});
    cells.append({2, quint16(header.indexOf(PersonFields::nameColumn())), QStringLiteral("钱七")});
    const QList<XlsSheet::UnusableCell> unusable{
        {1, quint16(header.indexOf(PersonFields::idNumberColumn())), QStringLiteral("数值“一”无效")},
        {2, quint16(header.indexOf(PersonFields::mobileColumn())), QStringLiteral("数值“二”无效")}};
    const ImportCheck unread
        = ImportCheck::ofSheet(SheetTable(XlsSheet(QStringLiteral("员工"), cells, unusable)), db(), kToday);
    // Cells the reader marked unusable raise no issue here, though both named rows are still
    // counted.
    QVERIFY(unread.isEmpty());
    QCOMPARE(unread.rowCount(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("清单.csv"));
    check.writeCsv(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A byte order mark first, so that Excel reads the Chinese.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header line plus the six issues.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(0), QStringLiteral("行,列,问题,已有员工"));
    // The fourth issue, row 6, written as the same four fields separated by commas.
    QCOMPARE(lines.at(4), QStringLiteral("6,联系方式,联系方式与已有员工相同。,李四（市场部，已离职）"));
}

// "Skip these rows" stores the others, all in one transaction, the numbers in their compared form;
// the undo removes exactly what the import stored.
void TestDuplicateChecks::skippedRowsAreLeftOutAndUndoneAlone()
{
    const SheetTable sheet = sheetOf({
        {QStringLiteral("赵六"), QStringLiteral("110101 19900307 029x"), QStringLiteral("13900000001")},
        {QStringLiteral("周九"), QStringLiteral("11010519491231002X"), QStringLiteral("13900000004")},
        {QStringLiteral("吴十"), QString(), QStringLiteral("13800000002")},
        {QStringLiteral("郑一"), QStringLiteral("无"), QStringLiteral("13900000006")},
    });
    // Rows 3, 4 and 5 hold m_zhang's number, m_li's mobile and 无, leaving only row 2 to store.
    const ImportCheck check = ImportCheck::ofSheet(sheet, db(), kToday);
    QCOMPARE(check.sheetRows(), (QSet<int>{3, 4, 5}));
    const int before = m_database->count(QStringLiteral("Person"));
    // The check's rows are passed as the rows to skip.
    const ImportOutcome outcome = PersonImporter(session()).importSheet(sheet, m_research, nullptr, check.sheetRows());
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.rows.count(), 1);
    QCOMPARE(m_database->count(QStringLiteral("Person")), before + 1);
    // The stored number has its blanks removed and its x upper-cased.
    QCOMPARE(
        m_database->scalar(QStringLiteral("select 身份证号码 from Person where id = ?"), {outcome.rows.ids().first()})
            .toString(),
        QStringLiteral("11010119900307029X"));
    // The new employee gets exactly one employment period.
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod"), QStringLiteral("personId = ?"),
                               {outcome.rows.ids().first()}),
             1);

    // Undo removes only the imported row, and all three seeded employees remain.
    outcome.rows.remove(session());
    QCOMPARE(m_database->count(QStringLiteral("Person")), before);
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("id in (?, ?, ?)"), {m_zhang, m_li, m_wang}),
             3);
}

QTEST_GUILESS_MAIN(TestDuplicateChecks)
#include "TestDuplicateChecks.moc"
