#include "ImportDriver.h"
#include "RecordingMessages.h"
#include "XlsOracle.h"

#include "data/DbSettings.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>

namespace {

const QString kFinished = QStringLiteral("Excel中的数据已经导入完毕！");
const QStringList kFinishedLog = {QStringLiteral("beep"), QStringLiteral("info:") + kFinished};
const QString kNoHeader = QStringLiteral("第1行到第10行中没有找到标题行。标题行须含“姓名”和至少两个其他列名"
                                         "（如“性别”“身份证号码”“联系方式”），且在表中前10行之内。");

// The columns the rosters fill, as the stored rows are compared.
const QStringList kCompared{QStringLiteral("姓名"),     QStringLiteral("性别"),       QStringLiteral("民族"),
                            QStringLiteral("出生日期"), QStringLiteral("身份证号码"), QStringLiteral("联系方式"),
                            QStringLiteral("最高学历"), QStringLiteral("职位"),       QStringLiteral("户口所在地"),
                            QStringLiteral("入职日期")};

// The three employees of the rosters (roster_fixtures.py), every compared column filled.
const QStringList kStaff{
    QStringLiteral("张三|男|汉族|1985-03-03|110101198503030011|13800138000|本科|工程师|北京市海淀区|2020-03-01"),
    QStringLiteral("李四|女|回族|1990-12-31|110105199012310027|13900139000|硕士|会计|上海市浦东新区|2021-07-15"),
    QStringLiteral("王五|男|汉族|1978-06-01|130602197806010037|13700137000|大专|司机|河北省保定市|2019-01-02"),
};

// The employees fixture of the import page's tests (employee_fixtures.py), without a hire date.
const QStringList kEmployees{
    QStringLiteral("张三|男|汉族|1985-03-03|110101198503030011|13800138000|本科|工程师|北京市海淀区|"),
    QStringLiteral("李四|女||1990-12-31|| 139 0000 0000 ||||"),
    QStringLiteral("王五|||||||||"),
};

// A stored value as compared: a day as yyyy-MM-dd on either engine, NULL as "".
QString textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(Qt::ISODate);
    return value.toString();
}

} // namespace

// Rosters as offices keep them, imported through the page as a clerk does, in every format the
// import reads: where the header stands, other names of the columns, columns the import leaves
// out, the end of the data, and the map of the columns the clerk confirmed, kept for the next one.
class TestRosterImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rostersImportAsTheyCome_data();
    void rostersImportAsTheyCome();
    void previewShowsWhatWouldBeImported();
    void columnMapShowsEveryColumnAndRefusesWhatCannotGo();
    void mapIsRememberedAndReused_data();
    void mapIsRememberedAndReused();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // The compared columns of the employees imported after `after`, one line per employee.
    static QStringList storedAfter(TestDatabase &db, int after, const QStringList &columns = kCompared);

    QTemporaryDir m_dir;
};

void TestRosterImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *script : {"roster_fixtures.py", "employee_fixtures.py"}) {
        QString output;
        QString problem;
        QVERIFY2(XlsOracle::runScript(QString::fromLatin1(script), {m_dir.path()}, {}, &output, &problem),
                 qPrintable(problem));
    }
}

QStringList TestRosterImport::storedAfter(TestDatabase &db, int after, const QStringList &columns)
{
    QSqlQuery query(db.db());
    query.prepare(QStringLiteral("select %1 from Person where id > ? order by id").arg(columns.join(QLatin1Char(','))));
    query.addBindValue(after);
    if (!query.exec())
        return {QStringLiteral("query failed")};
    QStringList lines;
    while (query.next()) {
        QStringList values;
        for (int column = 0; column < columns.size(); ++column)
            values.append(textOf(query.value(column)));
        lines.append(values.join(QLatin1Char('|')));
    }
    return lines;
}

void TestRosterImport::rostersImportAsTheyCome_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status"); // once the workbook is chosen
    QTest::addColumn<bool>("confirmed"); // the columns were shown before the check
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("messages");

    const QString noHeader = QStringLiteral("error:") + kNoHeader;
    struct Case
    {
        const char *tag;
        const char *roster;
        QString status;
        bool confirmed;
        QStringList stored;
    };
    QStringList fewColumns;
    for (const QString &line : kStaff) {
        const QStringList values = line.split(QLatin1Char('|'));
        fewColumns.append(QStringList{values.at(0), values.at(1), QString(), QString(), values.at(4), QString(),
                                      QString(), QString(), QString(), QString()}
                              .join(QLatin1Char('|')));
    }
    // The employees fixture without one of its columns (its sheet writes no cell under a name it changed).
    const auto without = [](int column) {
        QStringList lines;
        for (const QString &line : kEmployees) {
            QStringList values = line.split(QLatin1Char('|'));
            values[column].clear();
            lines.append(values.join(QLatin1Char('|')));
        }
        return lines;
    };
    const QList<Case> cases{
        {"the template, unchanged", "roster_template", QStringLiteral("第1行为标题行，将导入3行"), false, kStaff},
        {"a title row", "roster_title", QStringLiteral("第2行为标题行，将导入3行；不导入的列：序号、备注"), false,
         kStaff},
        {"a header of two rows", "roster_two_rows", QStringLiteral("第2、3行为标题行，将导入3行；不导入的列：序号"),
         true, kStaff},
        {"other names", "roster_synonyms", QStringLiteral("第1行为标题行，将导入3行"), true, kStaff},
        {"blanks in the names", "roster_padded_names", QStringLiteral("第1行为标题行，将导入3行"), true, kStaff},
        {"unknown columns", "roster_unknown", QStringLiteral("第1行为标题行，将导入3行；不导入的列：工号、部门、备注"),
         false, kStaff},
        {"a total row", "roster_total",
         QStringLiteral("第2行为标题行，将导入3行；不导入的列：序号、备注；第6行为“合计”，此行及以下不导入"), false,
         kStaff},
        {"numbered rows left empty", "roster_serials",
         QStringLiteral("第1行为标题行，将导入2行；不导入的列：序号、备注；第4行只有序号，此行及以下不导入"), false,
         kStaff.mid(0, 2)},
        {"the header on the tenth row", "roster_header_row_10", QStringLiteral("第10行为标题行，将导入3行"), false,
         kStaff},
        {"a few of the fields", "roster_few_columns", QStringLiteral("第1行为标题行，将导入3行"), true, fewColumns},
        // The page's workbooks that were refused before: a blank after a name, and no 联系方式.
        {"a blank after 性别", "blank_in_header", QStringLiteral("第1行为标题行，将导入3行"), true, without(1)},
        {"no 联系方式 column", "no_mobile_column", QStringLiteral("第1行为标题行，将导入3行"), true, without(5)},
    };
    for (const QString &format : {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        for (const Case &c : cases)
            QTest::addRow("%s %s", qPrintable(format), c.tag)
                << fixture(QLatin1String(c.roster) + QLatin1Char('.') + format) << c.status << c.confirmed << c.stored
                << kFinishedLog;
        // Nothing is stored when no header is found, and the message says where the page looked.
        QTest::addRow("%s the header on the twelfth row", qPrintable(format))
            << fixture(QStringLiteral("roster_header_row_12.") + format) << kNoHeader << false << QStringList()
            << QStringList{QStringLiteral("beep"), noHeader};
        QTest::addRow("%s no 姓名 column", qPrintable(format))
            << fixture(QStringLiteral("no_name_column.") + format)
            << QStringLiteral("第1行到第7行中没有找到标题行。标题行须含“姓名”和至少两个其他列名"
                              "（如“性别”“身份证号码”“联系方式”），且在表中前10行之内。")
            << false << QStringList()
            << QStringList{QStringLiteral("beep"),
                           QStringLiteral("error:第1行到第7行中没有找到标题行。标题行须含“姓名”和至少两个其他列名"
                                          "（如“性别”“身份证号码”“联系方式”），且在表中前10行之内。")};
    }
}

void TestRosterImport::rostersImportAsTheyCome()
{
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, messages);
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages shown;
    d.chooseWorkbook(path);
    QCOMPARE(d.status(), status);
    d.chooseDepartment(QStringLiteral("研发部"));
    d.import();

    QCOMPARE(shown.log(), messages);
    QCOMPARE(d.columnMapsShown().size(), confirmed ? 1 : 0);
    QCOMPARE(storedAfter(f.database(), company.veteran), stored);
    QCOMPARE(d.page()->importedCount(), stored.size());
    QCOMPARE(d.status(), stored.isEmpty() ? status : kFinished);
    // The clerk's confirmation is kept for the header; a sheet that needed none keeps nothing.
    QCOMPARE(f.database().count(QStringLiteral("AppSettings"), QStringLiteral("key like 'import_column_map:%'")),
             confirmed ? 1 : 0);
}

// Choosing a workbook shows at once the rows it would import under the import's names, and the
// status line says where its header stands; the import then shows the rows as stored.
void TestRosterImport::previewShowsWhatWouldBeImported()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    d.chooseWorkbook(fixture(QStringLiteral("roster_total.xlsx")));
    QCOMPARE(d.status(),
             QStringLiteral("第2行为标题行，将导入3行；不导入的列：序号、备注；第6行为“合计”，此行及以下不导入"));
    // Every column the import fills is shown, after the sheet's row numbers; 合计 and the line
    // under it are not.
    QStringList previewColumns{QStringLiteral("行")};
    previewColumns += PersonFields::businessColumns();
    previewColumns.append(PersonFields::hireDateColumn());
    QCOMPARE(d.gridColumns(), previewColumns);
    QCOMPARE(d.gridColumn(QStringLiteral("行")), (QStringList{"3", "4", "5"}));
    QCOMPARE(d.gridColumn(QStringLiteral("姓名")), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(d.gridColumn(QStringLiteral("联系方式")), (QStringList{"13800138000", "13900139000", "13700137000"}));
    QCOMPARE(d.gridColumn(QStringLiteral("入职日期")), (QStringList{"2020-03-01", "2021-07-15", "2019-01-02"}));
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);

    // Another name and a header of two rows: shown under the import's names.
    d.chooseWorkbook(fixture(QStringLiteral("roster_two_rows.csv")));
    QCOMPARE(d.status(), QStringLiteral("第2、3行为标题行，将导入3行；不导入的列：序号"));
    QCOMPARE(d.gridColumns(),
             (QStringList{"行", "姓名", "性别", "民族", "出生日期", "最高学历", "户口所在地", "身份证号码", "联系方式",
                          "职位", "入职日期"}));
    QCOMPARE(d.gridColumn(QStringLiteral("户口所在地")),
             (QStringList{"北京市海淀区", "上海市浦东新区", "河北省保定市"}));

    // No header, or no workbook at all: nothing to preview, and the status line says why.
    d.chooseWorkbook(fixture(QStringLiteral("roster_header_row_12.xls")));
    QCOMPARE(d.status(), kNoHeader);
    QCOMPARE(d.grid()->model()->rowCount(), 0);
    d.chooseWorkbook(fixture(QStringLiteral("roster_total.xlsx")));
    d.chooseWorkbook(fixture(QStringLiteral("nowhere.xlsx")));
    QVERIFY2(d.status().startsWith(QStringLiteral("“nowhere.xlsx”不是可读取的")), qPrintable(d.status()));
    QCOMPARE(d.grid()->model()->rowCount(), 0);

    // Imported, the grid shows the rows as stored, in the list's columns.
    RecordingMessages messages;
    d.importFile(fixture(QStringLiteral("roster_total.xls")), QStringLiteral("研发部"));
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.gridColumns(),
             (QStringList{"姓名", "性别", "民族", "政治面貌", "出生日期", "最高学历", "身份证号码", "联系方式"}));
    QCOMPARE(d.gridColumn(QStringLiteral("姓名")), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(storedAfter(f.database(), company.veteran), kStaff);
}

// The dialog lists every column with its header, values and where it goes; "确定" refuses a map
// the import cannot go by and stays open, and goes on once the map is right.
void TestRosterImport::columnMapShowsEveryColumnAndRefusesWhatCannotGo()
{
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    QString title;
    QString summary;
    QString missing;
    QStringList refusals;
    QList<int> resultsAfterRefusal;
    RecordingMessages messages;
    d.onColumnMap = [&](TColumnMapFrm &dialog) {
        title = dialog.windowTitle();
        summary = dialog.findChild<QLabel *>(QStringLiteral("TLColumnMapSummary"))->text();
        missing = dialog.findChild<QLabel *>(QStringLiteral("TLColumnMapMissing"))->text();
        auto *mobile = dialog.findChild<QComboBox *>(QStringLiteral("TCBColumnMap_G"));
        auto *name = dialog.findChild<QComboBox *>(QStringLiteral("TCBColumnMap_B"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("TBColumnMapOk"));
        // The ID number twice, then no name: each refused with the dialog still open.
        mobile->setCurrentText(QStringLiteral("身份证号码"));
        QTest::mouseClick(ok, Qt::LeftButton);
        resultsAfterRefusal.append(dialog.result());
        mobile->setCurrentText(QStringLiteral("第二联系方式"));
        name->setCurrentText(QStringLiteral("不导入"));
        QTest::mouseClick(ok, Qt::LeftButton);
        resultsAfterRefusal.append(dialog.result());
        name->setCurrentText(QStringLiteral("姓名"));
        refusals = messages.log();
        messages.clear();
    };
    d.importFile(fixture(QStringLiteral("roster_two_rows.xlsx")), QStringLiteral("研发部"));

    QCOMPARE(title, QStringLiteral("核对导入的列"));
    QVERIFY2(summary.startsWith(QStringLiteral("第2、3行为标题行，将导入3行；不导入的列：序号。\n")),
             qPrintable(summary));
    const QStringList lines{
        QStringLiteral("A|序号|1，2，3|不导入"),
        QStringLiteral("B|员工姓名|张三，李四，王五|姓名"),
        QStringLiteral("C|性 别|男，女，男|性别"),
        QStringLiteral("D|民族|汉族，回族，汉族|民族"),
        QStringLiteral("E|出生年月|1985-03-03，1990-12-31，1978-06-01|出生日期"),
        QStringLiteral("F|身份证号|110101198503030011，110105199012310027，130602197806010037|身份证号码"),
        QStringLiteral("G|手机号码|13800138000，13900139000，13700137000|联系方式"),
        QStringLiteral("H|学历|本科，硕士，大专|最高学历"),
        QStringLiteral("I|岗位|工程师，会计，司机|职位"),
        QStringLiteral("J|户籍地|北京市海淀区，上海市浦东新区，河北省保定市|户口所在地"),
        QStringLiteral("K|入职时间|2020-03-01，2021-07-15，2019-01-02|入职日期"),
    };
    QCOMPARE(d.columnMapsShown(), QList<QStringList>{lines});
    QCOMPARE(missing,
             QStringLiteral("表中没有这些项，导入后为空：政治面貌、籍贯、现居住地址、第二联系方式、家庭成员情况、"
                            "职级、工作履历、个人荣誉、学历信息、培训信息、级别、证书编号、发证日期"));
    QCOMPARE(refusals,
             (QStringList{QStringLiteral("beep"),
                          QStringLiteral("error:“身份证号码”对应了表中的2列（F、G列），请只选其中一列。"),
                          QStringLiteral("beep"),
                          QStringLiteral("error:请为“姓名”选择表中的一列：没有姓名的行不会导入。")}));
    QCOMPARE(resultsAfterRefusal, (QList<int>{0, 0}));
    // Accepted as the clerk left it: the mobile numbers went to 第二联系方式.
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(storedAfter(f.database(), company.veteran,
                         {QStringLiteral("姓名"), QStringLiteral("联系方式"), QStringLiteral("第二联系方式")}),
             (QStringList{"张三||13800138000", "李四||13900139000", "王五||13700137000"}));
}

void TestRosterImport::mapIsRememberedAndReused_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"xls", "xlsx", "csv"})
        QTest::newRow(format) << QString::fromLatin1(format);
}

// The clerk sends 工号 to 证书编号 once; next month's roster of the same header, under another
// title, goes the same way from the start, on this seat or any other. "取消" keeps nothing.
void TestRosterImport::mapIsRememberedAndReused()
{
    QFETCH(QString, format);
    AppFixture f;
    const Company company = seed(f.database());
    f.loginAsAdmin();
    ImportDriver d(f);
    d.open();
    RecordingMessages messages;
    d.onColumnMap = [](TColumnMapFrm &dialog) {
        dialog.findChild<QComboBox *>(QStringLiteral("TCBColumnMap_B"))->setCurrentText(QStringLiteral("证书编号"));
    };
    d.importFile(fixture(QStringLiteral("roster_month_1.") + format), QStringLiteral("研发部"));
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.columnMapsShown().size(), 1);
    QVERIFY2(d.columnMapsShown().first().contains(QStringLiteral("B|工号|G1001|不导入")),
             qPrintable(d.columnMapsShown().first().join(QLatin1Char('\n'))));
    const QList<int> first = d.idsAbove(company.veteran);
    QCOMPARE(storedAfter(f.database(), company.veteran, {QStringLiteral("姓名"), QStringLiteral("证书编号")}),
             QStringList{"张三|G1001"});

    // Next month: the preview already sends 工号 to 证书编号, and so does the dialog.
    d.onColumnMap = nullptr;
    d.chooseWorkbook(fixture(QStringLiteral("roster_month_2.") + format));
    QCOMPARE(d.gridColumn(QStringLiteral("证书编号")), (QStringList{"G1004", "G1005"}));
    QCOMPARE(d.status(), QStringLiteral("第2行为标题行，将导入2行；不导入的列：序号"));
    messages.clear();
    d.import();
    QCOMPARE(messages.log(), kFinishedLog);
    QCOMPARE(d.columnMapsShown().size(), 2);
    QVERIFY(d.columnMapsShown().last().contains(QStringLiteral("B|工号|G1004，G1005|证书编号")));
    QCOMPARE(storedAfter(f.database(), first.last(), {QStringLiteral("姓名"), QStringLiteral("证书编号")}),
             (QStringList{"赵六|G1004", "钱七|G1005"}));

    // Another header, cancelled at its columns: nothing imported, nothing kept.
    const QList<int> before = d.personIds();
    d.answerColumnMapsWith(QStringLiteral("TBColumnMapCancel"));
    messages.clear();
    d.chooseWorkbook(fixture(QStringLiteral("roster_synonyms.") + format));
    d.import();
    QCOMPARE(d.columnMapsShown().size(), 3);
    QCOMPARE(messages.log(), QStringList());
    QCOMPARE(d.status(), QStringLiteral("导入已取消，没有导入任何数据。"));
    QCOMPARE(d.personIds(), before);
    QCOMPARE(f.database().count(QStringLiteral("AppSettings"), QStringLiteral("key like 'import_column_map:%'")), 1);
}

QTEST_MAIN(TestRosterImport)
#include "TestRosterImport.moc"
