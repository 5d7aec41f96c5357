#include "StatementLog.h"
#include "TestDatabase.h"
#include "SignedIn.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/PersonExporter.h"
#include "records/PersonImporter.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using PersonFields::Field;

namespace {

QString col(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Texts that break careless writers and readers, one set of them in every employee: separators
// and quotes, line breaks of both kinds, tabs, a four-byte emoji and a joined one, leading
// zeros, 18-digit ID card numbers, texts that look like numbers, formulas, booleans or errors,
// markup, blanks at either end (only the name is trimmed by the import, so the name has none),
// a long text, and NULL in every column that may be empty, dates included.
QVariantMap hostileEmployee(int n, int departmentId)
{
    const QString number = QString::number(n);
    const QList<QString> names = {col("张三") + number, col("O'Brien “老王” \"王\"") + number,
                                  col("逗号,姓名") + number, col("表情😀") + number, col("多行\n名字") + number};
    const QList<QDate> dates
        = {QDate(1985, 3, 4), QDate(1899, 12, 31), QDate(1900, 1, 1),   QDate(1900, 2, 28),
           QDate(1900, 3, 1), QDate(2000, 2, 29),  QDate(9999, 12, 31), QDate(1970, 1, 1).addDays(n * 17)};
    auto orNull = [n](int every, const QVariant &value) { return n % every == 0 ? QVariant() : value; };
    auto date
        = [&](int offset) { return orNull(7 + offset, dates.at((n + offset) % dates.size()).toString(Qt::ISODate)); };
    return {
        {col("姓名"), names.at(n % names.size())},
        {QStringLiteral("BMID"), departmentId},
        {col("性别"), orNull(3, n % 2 ? col("男") : col("女"))},
        {col("民族"), col("  前后空格  ")},
        {col("政治面貌"), QList<QString>{col("=1+1"), col("+86"), col("-5"), col("@SUM(A1)")}.at(n % 4)},
        {col("出生日期"), date(0)},
        {col("最高学历"), orNull(5, col("本科"))},
        {col("户口所在地"), col("第一行\r\n第二行\n第三行\r")},
        {col("籍贯"), col("a,b\"c\",\"\"")},
        {col("身份证号码"),
         QList<QString>{QStringLiteral("110101198503041234"), QStringLiteral("11010119850304123X"),
                        QStringLiteral("012345678901234567")}
             .at(n % 3)},
        {col("现居住地址"), col("<地址> & \"号\" '单' ]]>")},
        {col("联系方式"), n % 4 == 0 ? QStringLiteral("013800138000") : QString::number(13800000000LL + n)},
        {col("第二联系方式"),
         QList<QVariant>{QStringLiteral("0"), QStringLiteral("00123"), QStringLiteral("1.50"), QStringLiteral("1E5"),
                         QVariant()}
             .at(n % 5)},
        {col("家庭成员情况"), orNull(2, QString(2000 + n, QChar(u'家')))},
        {col("职位"), col("👨‍👩‍👧 工程师😀")},
        {col("职级"),
         QList<QString>{QStringLiteral("TRUE"), QStringLiteral("#N/A"), QStringLiteral("FALSE")}.at(n % 3)},
        {col("工作履历"), col("2001-2005\t某某公司\n2005至今 本单位")},
        {col("个人荣誉"), col("反斜杠\\t与\\n不是转义，_x000D_ 与 _x005F_x0041_ 也不是")},
        {col("学历信息"), col("   ")},
        {col("培训信息"), QVariant()},
        {col("级别"), col("A")},
        {col("证书编号"), QStringLiteral("00000%1").arg(n)},
        {col("发证日期"), date(3)},
    };
}

// Every column of Person but the id, as stored, by id.
QHash<int, QVariantMap> storedRows(TestDatabase &db, const QString &where, const QVariantList &values)
{
    QSqlQuery query(db.db());
    query.prepare(QStringLiteral("select * from Person where ") + where);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("select failed");
    QHash<int, QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        for (const Field &field : PersonFields::all())
            row.insert(field.column, query.value(field.column));
        rows.insert(query.value(QStringLiteral("id")).toInt(), row);
    }
    return rows;
}

// The cells a reader must find in the export of these rows: the header, then every value with
// text, the department's name in place of its id.
QList<XlsSheet::Cell> expectedCells(const QList<QVariantMap> &rows, const QString &departmentName)
{
    QList<XlsSheet::Cell> cells;
    const QList<TableColumn> columns = PersonExporter::columns();
    for (int c = 0; c < columns.size(); ++c)
        cells.append({0, quint16(c), columns.at(c).name});
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < PersonFields::all().size(); ++c) {
            const QString &column = PersonFields::all().at(c).column;
            const QString text
                = column == PersonFields::departmentColumn() ? departmentName : rows.at(r).value(column).toString();
            if (!text.isEmpty())
                cells.append({quint32(r + 1), quint16(c), text});
        }
        // Every one of them at work, without a hire date: the status alone of the employment columns.
        cells.append({quint32(r + 1), quint16(PersonFields::all().size()), QStringLiteral("在职")});
    }
    return cells;
}

QStringList withoutSheetLines(QStringList lines)
{
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("SHEET\t")); });
    return lines;
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A row as the writer gets it, for comparisons: texts as they stand, dates as yyyy-mm-dd, "-" for empty.
QString shown(const TableRow &row)
{
    QStringList texts;
    for (const TableCell &cell : row) {
        if (const auto *text = std::get_if<QString>(&cell))
            texts.append(*text);
        else if (const auto *date = std::get_if<QDate>(&cell))
            texts.append(date->toString(Qt::ISODate));
        else
            texts.append(QStringLiteral("-"));
    }
    return texts.join(QLatin1Char('|'));
}

QStringList shownRows(PersonExporter &exporter, const QList<int> &ids)
{
    const NextTableRow next = exporter.rows(ids);
    QStringList rows;
    TableRow row;
    while (next(row))
        rows.append(shown(row));
    return rows;
}

// One row per format the export writes, each with a file name of that format.
void addFormatRows(const QString &baseName)
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << baseName + QStringLiteral(".xlsx");
    QTest::newRow("csv") << baseName + QStringLiteral(".csv");
}

} // namespace

class TestPersonExporter : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowTheGivenIds();
    void longListsAreReadInChunks();
    void stoppedExportLeavesTheFileAsItWas_data();
    void stoppedExportLeavesTheFileAsItWas();
    void hostileEmployeesComeBackUnchanged_data();
    void hostileEmployeesComeBackUnchanged();
};

// Rows come in the order of the ids, whatever order the database finds them in, each with its
// department's name; an employee deleted meanwhile is passed over.
void TestPersonExporter::rowsFollowTheGivenIds()
{
    TestDatabase db;
    const int research = db.addDepartment(1, col("研发部"));
    const int sales = db.addDepartment(1, col("市场部"));
    const int zhang = db.addPerson({{col("姓名"), col("张三")},
                                    {QStringLiteral("BMID"), research},
                                    {col("出生日期"), QStringLiteral("1985-03-03")},
                                    {col("联系方式"), QStringLiteral("13800138000")}});
    const int li = db.addPerson(
        {{col("姓名"), col("李四")}, {QStringLiteral("BMID"), sales}, {col("身份证号码"), QStringLiteral("0011")}});
    const int gone = db.addPerson({{col("姓名"), col("王五")}, {QStringLiteral("BMID"), sales}});
    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    db.exec(QStringLiteral("delete from Person where id = ?"), {gone});

    PersonExporter exporter(data.AC_SMS);
    const QString zhangRow
        = col("张三|研发部|-|-|-|1985-03-03|-|-|-|-|-|13800138000|-|-|-|-|-|-|-|-|-|-|-|在职|-|-|-|-");
    const QString liRow = col("李四|市场部|-|-|-|-|-|-|-|0011|-|-|-|-|-|-|-|-|-|-|-|-|-|在职|-|-|-|-");
    QCOMPARE(shownRows(exporter, {li, gone, zhang}), QStringList({liRow, zhangRow}));
    QCOMPARE(shownRows(exporter, {zhang, li}), QStringList({zhangRow, liRow}));
    QCOMPARE(shownRows(exporter, {}), QStringList());
}

// A list longer than a chunk is read a chunk of ids at a time, every id bound as a value, and
// the rows still come in the list's order across the chunks.
void TestPersonExporter::longListsAreReadInChunks()
{
    TestDatabase db;
    const int research = db.addDepartment(1, col("研发部"));
    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    const int perRead = data.AC_SMS.engine().idsPerStatement();
    const int count = 2 * perRead + 1;
    // Named 员工10000, 员工10001, ... in one statement: a server takes thousands of rows a chunk.
    db.exec(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ?) "
                           "insert into Person(姓名, BMID) select '员工' || (10000 + i), ? from n"),
            {count - 1, research});
    const DbRows stored = data.AC_SMS.queryAll(QStringLiteral("select id from Person order by id"));
    QList<int> ids;
    for (int row = 0; row < stored.size(); ++row)
        ids.append(stored.integer(row, QStringLiteral("id")));
    QCOMPARE(ids.size(), count);
    std::reverse(ids.begin(), ids.end());

    StatementLog log(data.AC_SMS);
    PersonExporter exporter(data.AC_SMS);
    const QStringList rows = shownRows(exporter, ids);
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < count; ++i)
        QVERIFY2(rows.at(i).startsWith(QStringLiteral("员工%1|").arg(10000 + count - 1 - i)), qPrintable(rows.at(i)));

    const QList<ExecutedStatement> reads = log.starting(QStringLiteral("select"));
    QCOMPARE(reads.size(), 3);
    QList<int> bound;
    for (const ExecutedStatement &read : reads) {
        QVERIFY(read.sql.contains(QStringLiteral("join Department")));
        QVERIFY(read.params.size() <= perRead);
        for (const DbParam &param : read.params)
            bound.append(param.value.toInt());
    }
    QCOMPARE(bound, ids);
}

void TestPersonExporter::stoppedExportLeavesTheFileAsItWas_data()
{
    addFormatRows(QStringLiteral("名单"));
}

void TestPersonExporter::stoppedExportLeavesTheFileAsItWas()
{
    QFETCH(QString, name);
    TestDatabase db;
    QList<int> ids;
    for (int n = 0; n < 20; ++n)
        ids.append(db.addPerson({{col("姓名"), QStringLiteral("员工%1").arg(n)}, {QStringLiteral("BMID"), 1}}));
    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    QTemporaryDir folder;
    const QString target = folder.filePath(name);
    QVERIFY(TestFiles::write(target, "old content"));

    int asked = 0;
    const std::optional<qint64> written
        = PersonExporter(data.AC_SMS).write(target, ids, {}, [&asked] { return ++asked > 10; });
    QVERIFY(!written);
    QCOMPARE(asked, 11);
    QCOMPARE(folderEntries(folder.path()), QStringList({name}));
    QCOMPARE(TestFiles::contentsOf(target), QByteArray("old content"));

    // Not stopped, the same export replaces the file.
    QCOMPARE(PersonExporter(data.AC_SMS).write(target, ids), std::optional<qint64>(20));
    QCOMPARE(folderEntries(folder.path()), QStringList({name}));
}

void TestPersonExporter::hostileEmployeesComeBackUnchanged_data()
{
    addFormatRows(QStringLiteral("员工"));
}

// 1,000 employees with hostile texts, exported in an order of their own: an independent reader
// (openpyxl, Python's csv module) finds every value under its header, and the import, into
// another department, stores every field as it was.
void TestPersonExporter::hostileEmployeesComeBackUnchanged()
{
    QFETCH(QString, name);
    TestDatabase db;
    const QString sourceName = col("源部门,\"引号\"\n😀");
    const int source = db.addDepartment(1, sourceName);
    const int target = db.addDepartment(1, col("目标部门"));
    QList<int> ids;
    db.exec(QStringLiteral("begin"));
    for (int n = 0; n < 1000; ++n)
        ids.append(db.addPerson(hostileEmployee(n, source)));
    db.exec(QStringLiteral("commit"));
    // Every third one first, then the rest backwards: no order the database would pick.
    QList<int> order;
    for (int i = 0; i < ids.size(); i += 3)
        order.append(ids.at(i));
    for (int i = int(ids.size()) - 1; i >= 0; --i) {
        if (i % 3 != 0)
            order.append(ids.at(i));
    }
    const QHash<int, QVariantMap> stored = storedRows(db, QStringLiteral("BMID = ?"), {source});
    QList<QVariantMap> exported;
    for (int id : order)
        exported.append(stored.value(id));

    TDataModuleSMS data;
    data.setDatabase(db.settings());
    data.reconnect();
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QCOMPARE(PersonExporter(data.AC_SMS).write(path, order), std::optional<qint64>(1000));

    const QStringList expected
        = withoutSheetLines(XlsOracle::dumpOf({XlsSheet(QString(), expectedCells(exported, sourceName))}));
    QString problem;
    QStringList theirs;
    if (name.endsWith(QLatin1String(".csv"))) {
        QVERIFY(TestFiles::contentsOf(path).startsWith("\xEF\xBB\xBF"));
        theirs = XlsOracle::csvDump(path, QStringLiteral("utf-8-sig"), QLatin1Char(','), &problem);
    } else {
        const XlsOracle::Dump dump = XlsOracle::openpyxlDump(path, &problem);
        QVERIFY2(!dump.rejected, qPrintable(dump.reason));
        QCOMPARE(dump.lines.value(0), QStringLiteral("SHEET\t员工"));
        theirs = withoutSheetLines(dump.lines);
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(theirs == expected, qPrintable(XlsOracle::firstDifference(theirs, expected)));

    const ImportOutcome outcome = PersonImporter(SignedIn(data.AC_SMS)).importFile(path, target);
    QVERIFY2(!outcome.failure, qPrintable(outcome.failure ? outcome.failure->describe() : QString()));
    QCOMPARE(outcome.rows.count(), 1000);
    const QHash<int, QVariantMap> imported = storedRows(db, QStringLiteral("BMID = ?"), {target});
    QCOMPARE(imported.size(), 1000);
    for (int i = 0; i < exported.size(); ++i) {
        QVariantMap expectedRow = exported.at(i);
        expectedRow.insert(QStringLiteral("BMID"), target);
        const QVariantMap got = imported.value(outcome.rows.ids().at(i));
        for (const Field &field : PersonFields::all()) {
            const QVariant want = expectedRow.value(field.column);
            const QVariant have = got.value(field.column);
            QVERIFY2(
                want.isNull() == have.isNull() && want.toString() == have.toString(),
                qPrintable(QStringLiteral("row %1, %2: stored %3, imported %4")
                               .arg(i)
                               .arg(field.column, want.isNull() ? QStringLiteral("NULL") : want.toString().left(60),
                                    have.isNull() ? QStringLiteral("NULL") : have.toString().left(60))));
        }
    }
}

QTEST_MAIN(TestPersonExporter)
#include "TestPersonExporter.moc"
