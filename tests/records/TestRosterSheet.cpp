#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DbSettings.h"
#include "records/ColumnMapStore.h"
#include "records/ImportColumnNames.h"
#include "records/RosterSheet.h"

#include <QSet>
#include <QTest>

namespace {

// A sheet of the given rows, a cell for every text that is not empty.
SheetTable sheetOf(const QList<QStringList> &rows)
{
    QList<XlsSheet::Cell> cells;
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column)
            cells.append({quint32(row), quint16(column), rows.at(row).at(column)});
    }
    return SheetTable(XlsSheet(QStringLiteral("花名册"), cells));
}

const QString kTitle = QStringLiteral("某某公司员工花名册（2026年12月）");
const QStringList kHeader{QStringLiteral("序号"),       QStringLiteral("姓名"),     QStringLiteral("性别"),
                          QStringLiteral("身份证号码"), QStringLiteral("联系方式"), QStringLiteral("备注")};
const QStringList kZhang{QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男"),
                         QStringLiteral("110101198503030011"), QStringLiteral("13800138000")};
const QStringList kLi{QStringLiteral("2"), QStringLiteral("李四"), QStringLiteral("女"),
                      QStringLiteral("110105199012310027"), QStringLiteral("13900139000")};

// The import column each named column of the roster goes to, "" for one left out.
QStringList targetsOf(const RosterSheet &roster)
{
    QStringList targets;
    for (int column = 0; column < roster.columnCount(); ++column)
        targets.append(roster.map().target(column));
    return targets;
}

} // namespace

// A roster as an office keeps it: where its header stands, what its columns are called, where its
// data ends; and the column maps the clerks confirmed, shared by every seat.
class TestRosterSheet : public QObject
{
    Q_OBJECT

private slots:
    void headerIsFound_data();
    void headerIsFound();
    void noHeaderSaysWhereItLooked_data();
    void noHeaderSaysWhereItLooked();
    void namesMatchAfterBlanksAndByOtherNames_data();
    void namesMatchAfterBlanksAndByOtherNames();
    void otherNamesStandForOneColumnEach();
    void headerNamesGiveTheMap();
    void dataEndsAtATotalOrANumberAlone_data();
    void dataEndsAtATotalOrANumberAlone();
    void mapIsKeptPerHeader();
    void onlyAdministratorsKeepMapsOnAServer();
};

void TestRosterSheet::headerIsFound_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("top"); // the header's rows as the sheet numbers them
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("firstNames"); // the names of the data rows, in order
    QTest::addColumn<bool>("needsConfirmation");

    const QStringList targets{QString(),
                              QStringLiteral("姓名"),
                              QStringLiteral("性别"),
                              QStringLiteral("身份证号码"),
                              QStringLiteral("联系方式"),
                              QString()};
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四")};
    QTest::newRow("header on the first row")
        << QList<QStringList>{kHeader, kZhang, kLi} << 1 << 1 << kHeader << targets << names << true;
    QTest::newRow("under a title") << QList<QStringList>{{kTitle}, kHeader, kZhang, kLi} << 2 << 2 << kHeader << targets
                                   << names << true;
    QTest::newRow("under empty rows and a title")
        << QList<QStringList>{{}, {}, {kTitle}, kHeader, kZhang, kLi} << 4 << 4 << kHeader << targets << names << true;
    QStringList notes;
    for (int n = 1; n <= 8; ++n)
        notes.append(QStringLiteral("说明%1").arg(n));
    QList<QStringList> tenth{{kTitle}};
    for (const QString &note : notes)
        tenth.append({note});
    QTest::newRow("on the tenth row") << tenth + QList<QStringList>{kHeader, kZhang} << 10 << 10 << kHeader << targets
                                      << QStringList{QStringLiteral("张三")} << true;

    // Group names over the lower row's names; the columns outside a group stand in the upper row.
    const QStringList upper{QStringLiteral("序号"),     QStringLiteral("基本信息"), QString(), QString(),
                            QStringLiteral("身份证号"), QStringLiteral("联系方式")};
    const QStringList lower{QString(), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族")};
    const QStringList zhangOfFive{QStringLiteral("1"), QStringLiteral("张三"), QStringLiteral("男"),
                                  QStringLiteral("汉族"), QStringLiteral("110101198503030011")};
    QTest::newRow("two rows, the names below")
        << QList<QStringList>{{kTitle}, upper, lower, zhangOfFive} << 2 << 3
        << QStringList{QStringLiteral("序号"), QStringLiteral("姓名"),     QStringLiteral("性别"),
                       QStringLiteral("民族"), QStringLiteral("身份证号"), QStringLiteral("联系方式")}
        << QStringList{QString(),
                       QStringLiteral("姓名"),
                       QStringLiteral("性别"),
                       QStringLiteral("民族"),
                       QStringLiteral("身份证号码"),
                       QStringLiteral("联系方式")}
        << QStringList{QStringLiteral("张三")} << true;
    // 姓名 merged down over both rows: the upper row is found first, and the lower one joins it.
    const QStringList upperWithName{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("基本信息"),
                                    QStringLiteral("身份证号码"), QStringLiteral("联系方式")};
    const QStringList lowerBesideName{QString(), QString(), QStringLiteral("性别")};
    QTest::newRow("two rows, the name above")
        << QList<QStringList>{upperWithName, lowerBesideName, kZhang, kLi} << 1 << 2
        << QStringList{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                       QStringLiteral("身份证号码"), QStringLiteral("联系方式")}
        << QStringList{QString(), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("身份证号码"),
                       QStringLiteral("联系方式")}
        << names << true;
    // A date and a remark over a header whose every cell is filled are a title, not a header row.
    QTest::newRow("a title of two cells")
        << QList<QStringList>{{kTitle, QString(), QString(), QStringLiteral("制表日期：2026-12-01")}, kHeader, kZhang}
        << 2 << 2 << kHeader << targets << QStringList{QStringLiteral("张三")} << true;

    // The template's own header, every field by its name: nothing to confirm.
    QStringList templateRow = ImportColumnNames::importColumns();
    QStringList zhang(templateRow.size());
    zhang[0] = QStringLiteral("张三");
    QTest::newRow("the template") << QList<QStringList>{templateRow, zhang} << 1 << 1 << templateRow << templateRow
                                  << QStringList{QStringLiteral("张三")} << false;
    // Unknown columns beside the template's do not call for a confirmation either.
    QTest::newRow("the template and a note")
        << QList<QStringList>{templateRow + QStringList{QStringLiteral("备注")}, zhang} << 1 << 1
        << templateRow + QStringList{QStringLiteral("备注")} << templateRow + QStringList{QString()}
        << QStringList{QStringLiteral("张三")} << false;
}

void TestRosterSheet::headerIsFound()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QStringList, names);
    QFETCH(QStringList, targets);
    QFETCH(QStringList, firstNames);
    QFETCH(bool, needsConfirmation);
    const RosterSheet roster(sheetOf(rows));
    QVERIFY2(roster.hasHeader(), qPrintable(roster.headerProblem()));
    QCOMPARE(roster.table().headerTop() + 1, top);
    QCOMPARE(roster.table().headerRow() + 1, bottom);
    QCOMPARE(roster.headerNames(), names);
    QCOMPARE(targetsOf(roster), targets);
    QCOMPARE(roster.needsConfirmation(), needsConfirmation);
    // The table answers to the import's names, and its rows are the sheet's rows under the header.
    QStringList read;
    for (int row = 0; row < roster.table().rowCount(); ++row)
        read.append(roster.table().text(row, QStringLiteral("姓名")));
    QCOMPARE(read, firstNames);
}

void TestRosterSheet::noHeaderSaysWhereItLooked_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("problem");
    QList<QStringList> eleventh{{kTitle}};
    for (int n = 1; n <= 9; ++n)
        eleventh.append({QStringLiteral("说明%1").arg(n)});
    const QString tenRows = QStringLiteral("第1行到第10行中没有找到标题行。");
    QTest::newRow("header on the eleventh row") << eleventh + QList<QStringList>{kHeader, kZhang} << tenRows;
    QTest::newRow("the rows counted from the first with text")
        << QList<QStringList>{{}, {}, {kTitle}, {}, {}, {}, {}, {}, {}, {}, {}, {}, kHeader, kZhang}
        << QStringLiteral("第3行到第12行中没有找到标题行。");
    QTest::newRow("姓名 and one more") << QList<QStringList>{
        {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("备注")},
        kZhang} << QStringLiteral("第1行到第2行中没有找到标题行。");
    QTest::newRow("no 姓名") << QList<QStringList>{{QStringLiteral("名字"), QStringLiteral("性别"),
                                                    QStringLiteral("民族"), QStringLiteral("联系方式")}}
                             << QStringLiteral("第1行到第1行中没有找到标题行。");
    QTest::newRow("an empty sheet") << QList<QStringList>{} << QStringLiteral("工作表“花名册”是空的，没有标题行。");
}

void TestRosterSheet::noHeaderSaysWhereItLooked()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, problem);
    const RosterSheet roster(sheetOf(rows));
    QVERIFY(!roster.hasHeader());
    QVERIFY2(roster.headerProblem().startsWith(problem), qPrintable(roster.headerProblem()));
}

void TestRosterSheet::namesMatchAfterBlanksAndByOtherNames_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("column");
    QTest::newRow("the name itself") << QStringLiteral("身份证号码") << QStringLiteral("身份证号码");
    QTest::newRow("blanks around") << QStringLiteral(" 性别\t") << QStringLiteral("性别");
    QTest::newRow("full-width space inside") << QStringLiteral("姓\u3000名") << QStringLiteral("姓名");
    QTest::newRow("wrapped in its cell") << QStringLiteral("户口\n所在地") << QStringLiteral("户口所在地");
    QTest::newRow("手机号码") << QStringLiteral("手机号码") << QStringLiteral("联系方式");
    QTest::newRow("手机 with a blank") << QStringLiteral("手 机") << QStringLiteral("联系方式");
    QTest::newRow("身份证号") << QStringLiteral("　身份证号　") << QStringLiteral("身份证号码");
    QTest::newRow("学历") << QStringLiteral("学历") << QStringLiteral("最高学历");
    QTest::newRow("岗位") << QStringLiteral("岗位") << QStringLiteral("职位");
    QTest::newRow("户籍地") << QStringLiteral("户籍地") << QStringLiteral("户口所在地");
    QTest::newRow("the hire date") << QStringLiteral("入职时间") << QStringLiteral("入职日期");
    QTest::newRow("序号 is no import column") << QStringLiteral("序号") << QString();
    QTest::newRow("nor 部门") << QStringLiteral("部门") << QString();
    // A name stays a name: a letter more is another name.
    QTest::newRow("part of a name") << QStringLiteral("手机号码1") << QString();
    // A column the import does not read yet has its line waiting, and no column answers it.
    const bool contractsImported = ImportColumnNames::importColumns().contains(QStringLiteral("合同开始日期"));
    QTest::newRow("a column the import does not read")
        << QStringLiteral("合同起始日") << (contractsImported ? QStringLiteral("合同开始日期") : QString());
}

void TestRosterSheet::namesMatchAfterBlanksAndByOtherNames()
{
    QFETCH(QString, header);
    QFETCH(QString, column);
    QCOMPARE(ImportColumnNames::columnNamed(header), column);
}

// Each line of the table adds names for its column alone: a name standing for two columns, or a
// column's own name given to another, would send a roster's column to whichever came first.
void TestRosterSheet::otherNamesStandForOneColumnEach()
{
    QHash<QString, QString> columnOf;
    QStringList lineColumns;
    for (const ImportColumnNames::Synonyms &line : ImportColumnNames::table()) {
        QVERIFY2(!lineColumns.contains(line.column), qPrintable(line.column));
        lineColumns.append(line.column);
        for (const QString &name : QStringList{line.column} + line.names) {
            const QString key = ImportColumnNames::normalized(name);
            QVERIFY2(!columnOf.contains(key),
                     qPrintable(QStringLiteral("%1 stands for %2 and %3").arg(name, columnOf.value(key), line.column)));
            columnOf.insert(key, line.column);
        }
    }
    // Every column the import reads has its line, the columns the offices add next are waiting.
    for (const QString &column : ImportColumnNames::importColumns())
        QVERIFY2(lineColumns.contains(column), qPrintable(column));
    for (const char *column : {"合同类型", "合同编号", "合同开始日期", "合同结束日期", "试用期至", "退休年龄类别"})
        QVERIFY2(lineColumns.contains(QString::fromUtf8(column)), column);
}

void TestRosterSheet::headerNamesGiveTheMap()
{
    // An exact name wins over another name to its left; a repeated name goes to its leftmost column.
    const QStringList header{QStringLiteral("手机"), QStringLiteral("姓名"), QStringLiteral("联系方式"),
                             QStringLiteral("姓名"), QStringLiteral("学历"), QStringLiteral("文化程度")};
    const ImportColumnMap map = ImportColumnMap::ofHeader(header);
    QCOMPARE(map.targets(),
             (QStringList{QString(), QStringLiteral("姓名"), QStringLiteral("联系方式"), QString(),
                          QStringLiteral("最高学历"), QString()}));
    QVERIFY(map.problem().isEmpty());
    QVERIFY(!map.matchesExactly(header));
    QVERIFY(map.missingFields().contains(QStringLiteral("民族")));
    QVERIFY(!map.missingFields().contains(QStringLiteral("最高学历")));

    ImportColumnMap twice = map;
    twice.setTarget(0, QStringLiteral("联系方式"));
    QCOMPARE(twice.problem(), QStringLiteral("“联系方式”对应了表中的2列（A、C列），请只选其中一列。"));
    ImportColumnMap nameless = map;
    nameless.setTarget(1, QString());
    QCOMPARE(nameless.problem(), QStringLiteral("请为“姓名”选择表中的一列：没有姓名的行不会导入。"));
}

void TestRosterSheet::dataEndsAtATotalOrANumberAlone_data()
{
    QTest::addColumn<QList<QStringList>>("after"); // the rows after 张三 and 李四
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("endRow"); // as the sheet numbers it; 0 when the data runs to the end
    const QStringList wang{QStringLiteral("3"), QStringLiteral("王五")};
    const QStringList signedBy{QString(), QStringLiteral("制表人：周八")};
    QTest::newRow("nothing after") << QList<QStringList>{} << 2 << 0;
    QTest::newRow("合计") << QList<QStringList>{
        {QString(), QStringLiteral("合计"), QString(), QString(), QStringLiteral("2人")},
        signedBy} << 2 << 4;
    QTest::newRow("总 计 with blanks") << QList<QStringList>{{QString(), QStringLiteral(" 总　计 ")}, wang} << 2 << 4;
    QTest::newRow("小计") << QList<QStringList>{{QString(), QStringLiteral("小计")}} << 2 << 4;
    QTest::newRow("numbered rows left empty")
        << QList<QStringList>{{QStringLiteral("3")}, {QStringLiteral("4")}, signedBy} << 2 << 4;
    // Rows without a name go on as they always did: they are passed over, and the data runs on.
    QTest::newRow("an empty row") << QList<QStringList>{{}, wang} << 4 << 0;
    QTest::newRow("a number and more") << QList<QStringList>{{QStringLiteral("3"), QString(), QStringLiteral("男")},
                                                             wang}
                                       << 4 << 0;
    QTest::newRow("a word in 序号") << QList<QStringList>{{QStringLiteral("注")}, wang} << 4 << 0;
    QTest::newRow("a number elsewhere") << QList<QStringList>{
        {QString(), QString(), QString(), QString(), QStringLiteral("3")},
        wang} << 4 << 0;
}

void TestRosterSheet::dataEndsAtATotalOrANumberAlone()
{
    QFETCH(QList<QStringList>, after);
    QFETCH(int, rowCount);
    QFETCH(int, endRow);
    const RosterSheet roster(sheetOf(QList<QStringList>{kHeader, kZhang, kLi} + after));
    QCOMPARE(roster.table().rowCount(), rowCount);
    QCOMPARE(roster.dataEndRow() + 1, endRow);
    QCOMPARE(roster.rowsToImport(), rowCount == 2 ? 2 : 3);
}

void TestRosterSheet::mapIsKeptPerHeader()
{
    TestDatabase database;
    TDataModuleSMS data;
    data.setDatabase(database.settings());
    data.reconnect();
    Database &db = data.AC_SMS;
    const QStringList header{QStringLiteral("序号"), QStringLiteral("员工姓名"), QStringLiteral("工号"),
                             QStringLiteral("手机")};
    ColumnMapStore store(db);
    QVERIFY(!store.find(header, 4));

    const ImportColumnMap chosen(
        {QString(), QStringLiteral("姓名"), QStringLiteral("证书编号"), QStringLiteral("第二联系方式")});
    store.remember(header, chosen);
    QCOMPARE(store.find(header, 4), chosen);
    // Blanks in the names do not make another header; a column of data past the header is left out.
    const QStringList spaced{QStringLiteral("序 号"), QStringLiteral("员工姓名 "), QStringLiteral("工号"),
                             QStringLiteral("手\u3000机")};
    QCOMPARE(store.find(spaced, 5), ImportColumnMap(chosen.targets() + QStringList{QString()}));
    QVERIFY(!store.find(QStringList{QStringLiteral("员工姓名"), QStringLiteral("工号"), QStringLiteral("手机")}, 3));

    // Confirmed again, the header keeps one map: the last one.
    const ImportColumnMap again({QString(), QStringLiteral("姓名"), QString(), QStringLiteral("联系方式")});
    store.remember(spaced, again);
    QCOMPARE(store.find(header, 4), again);
    QCOMPARE(database.count(QStringLiteral("AppSettings"), QStringLiteral("key like 'import_column_map:%'")), 1);

    // A map that no longer fits the import is not used: a column it names is gone, or no 姓名.
    for (const char *kept : {R"(["","姓名","籍贯（旧）",""])", R"(["","","证书编号",""])", "not json"}) {
        database.exec(QStringLiteral("update AppSettings set value = ? where key = ?"),
                      {QString::fromUtf8(kept), ColumnMapStore::keyOf(header)});
        QVERIFY2(!store.find(header, 4), kept);
    }
}

// On a server the settings are written by administrators alone; the map an administrator confirmed
// is read by every seat.
void TestRosterSheet::onlyAdministratorsKeepMapsOnAServer()
{
    if (!TestDatabase::onServer())
        QSKIP("the server's row-level security; a database file's boundary is its owner-only mode");
    TestDatabase database;
    database.addUser(QStringLiteral("a2"), QStringLiteral("secret-a2"), 1, QStringLiteral("管理员二"));
    database.addUser(QStringLiteral("u1"), QStringLiteral("secret-u1"), 0, QStringLiteral("用户一"));
    const QStringList header{QStringLiteral("员工姓名"), QStringLiteral("手机")};
    const ImportColumnMap chosen({QStringLiteral("姓名"), QStringLiteral("联系方式")});

    TDataModuleSMS admin;
    admin.setDatabase(database.settings());
    admin.reconnect();
    QCOMPARE(AccountStore(Session(admin.AC_SMS)).login(QStringLiteral("a2"), QStringLiteral("secret-a2")).result,
             LoginOutcome::Result::LoggedIn);
    ColumnMapStore(admin.AC_SMS).remember(header, chosen);

    TDataModuleSMS user;
    user.setDatabase(database.settings());
    user.reconnect();
    QCOMPARE(AccountStore(Session(user.AC_SMS)).login(QStringLiteral("u1"), QStringLiteral("secret-u1")).result,
             LoginOutcome::Result::LoggedIn);
    QCOMPARE(ColumnMapStore(user.AC_SMS).find(header, 2), chosen);
    QVERIFY_THROWS_EXCEPTION(DbError, ColumnMapStore(user.AC_SMS).remember(header, ImportColumnMap()));
    QCOMPARE(ColumnMapStore(admin.AC_SMS).find(header, 2), chosen);
}

QTEST_GUILESS_MAIN(TestRosterSheet)
#include "TestRosterSheet.moc"
