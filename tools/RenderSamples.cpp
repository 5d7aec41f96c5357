// employee-samples FOLDER: writes what a person checks by eye after changing how the program
// looks, from a sample employee in a throwaway database: the record sheet and the leaving
// certificate as PDFs, and the first-start window, the login window, the main window with its
// employee list (staff and former staff), the leaving dialog, the detail window, the editor with
// a mistyped ID number and the questions on saving it, the check before an import, a roster's
// columns before it and its preview on the import page, the change history (an employee's "变更记录"
// and the page "操作日志"), and the statistics page over a few hundred generated employees as PNG
// pictures and as its PDF.

#include "app/EmployeeApplication.h"
#include "gui/main/MainUnt.h"
#include "accounts/Session.h"
#include "data/DMUnt.h"
#include "data/DefaultSettings.h"
#include "data/PersonFields.h"
#include "gui/employees/DisUnt.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonForm.h"
#include "gui/history/ChangeLogList.h"
#include "gui/history/ChangeLogPage.h"
#include "gui/history/HistoryUnt.h"
#include "gui/import/ColumnMapDialog.h"
#include "gui/import/ImportCheckDialog.h"
#include "gui/import/ImportPage.h"
#include "records/ImportCheck.h"
#include "records/RosterSheet.h"
#include "spreadsheets/SheetTable.h"
#include "gui/setup/FirstStartDialog.h"
#include "gui/printing/PrintUnt.h"
#include "gui/employees/LeaveDialogs.h"
#include "gui/printing/LeavingCertificatePreview.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"
#include "records/LeavingCertificate.h"
#include "records/PersonStore.h"
#include "gui/accounts/LoginUnt.h"
#include "setup/DatabaseCreator.h"
#include "gui/ui/ChineseFont.h"
#include "gui/departments/DeptTrees.h"
#include "gui/statistics/StatisticsPage.h"
#include "gui/ui/FileDialog.h"
#include "gui/employees/PersonListView.h"

#include "DataGenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

const QString kAdmin = QStringLiteral("admin");

// Every column of the sample employee by name; BMID is set apart.
QHash<QString, QString> sampleEmployee()
{
    return {
        {QStringLiteral("姓名"), QStringLiteral("张伟")},
        {QStringLiteral("性别"), QStringLiteral("女")},
        {QStringLiteral("民族"), QStringLiteral("汉族")},
        {QStringLiteral("政治面貌"), QStringLiteral("中共党员")},
        {QStringLiteral("出生日期"), QStringLiteral("1985-03-07")},
        {QStringLiteral("最高学历"), QStringLiteral("本科")},
        {QStringLiteral("户口所在地"), QStringLiteral("北京市海淀区")},
        {QStringLiteral("籍贯"), QStringLiteral("山东济南")},
        {QStringLiteral("身份证号码"), QStringLiteral("110108198503070026")},
        {QStringLiteral("现居住地址"), QStringLiteral("朝阳区建国路88号")},
        {QStringLiteral("联系方式"), QStringLiteral("13800138000")},
        {QStringLiteral("第二联系方式"), QStringLiteral("010-65001234")},
        {QStringLiteral("家庭成员情况"),
         QStringLiteral("父亲：张建国，退休教师\n母亲：李秀英，会计\n女儿：张小红，学生")},
        {QStringLiteral("职位"), QStringLiteral("人事专员")},
        {QStringLiteral("职级"), QStringLiteral("三级")},
        {QStringLiteral("工作履历"), QStringLiteral("2007年至2012年在华北机械厂任技术员\n2012年起在本单位工作")},
        {QStringLiteral("个人荣誉"),
         QStringLiteral("2016年度先进工作者\n2018年度优秀员工\n2020年度岗位能手\n2021年度先进工作者")},
        {QStringLiteral("学历信息"), QStringLiteral("2003年9月至2007年7月 北京理工大学 机械工程及自动化专业 本科")},
        {QStringLiteral("培训信息"), QStringLiteral("2015年 安全生产管理培训")},
        {QStringLiteral("级别"), QStringLiteral("高级")},
        {QStringLiteral("证书编号"), QStringLiteral("ZS-2019-0042")},
        {QStringLiteral("发证日期"), QStringLiteral("2019-06-30")},
    };
}

int addSampleEmployees(const Session &session, int departmentId)
{
    PersonStore people(session);
    const QHash<QString, QString> sample = sampleEmployee();
    PersonValues values;
    for (const PersonFields::Field &field : PersonFields::all())
        values.append(field.column == PersonFields::departmentColumn()
                          ? QVariant(departmentId)
                          : PersonFields::storedValue(field, sample.value(field.column)));
    const int id = int(people.insert(values, QStringLiteral("2012-07-01")));
    const QStringList others{QStringLiteral("李娜"), QStringLiteral("王强"), QStringLiteral("赵敏"),
                             QStringLiteral("陈静")};
    for (int i = 0; i < others.size(); ++i) {
        values[0] = others.at(i);
        values[PersonFields::indexOf(PersonFields::mobileColumn())] = QStringLiteral("1390000000%1").arg(i);
        people.insert(values);
    }
    return id;
}

// A few days' work of two clerks on the sample employees, through the stores as the pages do it.
void changeSampleEmployees(Database &database, int personId, int department)
{
    const auto changed = [&](int id, const QString &user, const QHash<QString, QString> &values) {
        Session clerk(database);
        clerk.begin({user, 0});
        PersonStore people(clerk);
        const std::optional<PersonRecord> person = people.load(id);
        PersonValues after;
        for (const PersonFields::Field &field : PersonFields::all()) {
            if (values.contains(field.column))
                after.append(PersonFields::storedValue(field, values.value(field.column)));
            else if (field.column == PersonFields::departmentColumn())
                after.append(department);
            else
                after.append(PersonFields::storedValue(field, person->text(field.column)));
        }
        const QString hired = person->text(PersonFields::hireDateColumn());
        people.update(id, after, hired.isEmpty() ? QVariant() : QVariant(hired.left(10)));
    };
    changed(personId, QStringLiteral("hr01"),
            {{QStringLiteral("联系方式"), QStringLiteral("13911112222")},
             {QStringLiteral("现居住地址"), QStringLiteral("朝阳区建国路88号院3号楼1单元502室")}});
    changed(personId, QStringLiteral("hr02"),
            {{QStringLiteral("职位"), QStringLiteral("人事主管")}, {QStringLiteral("职级"), QStringLiteral("四级")}});
    changed(personId + 2, QStringLiteral("hr01"), {{QStringLiteral("民族"), QStringLiteral("回族")}});
    Session admin(database);
    admin.begin({kAdmin, 1});
    PersonStore(admin).remove({personId + 3});
}

bool save(QWidget &window, const QString &path)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    QTest::qWait(100);
    const bool saved = window.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// Presses the editor's save button and writes the question it asks, as the message box shows it;
// the box is then closed, which stores nothing.
bool saveQuestion(TMainFrm &main, const QString &path)
{
    bool saved = false;
    QTimer::singleShot(300, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        saved = box->grab().save(path);
        box->close();
    });
    main.findChild<QPushButton *>(QStringLiteral("TBMyLXCommit"))->click();
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// A sheet whose rows show every problem the check before an import lists.
SheetTable sheetToCheck()
{
    const QStringList header = PersonFields::businessColumns();
    const QList<QStringList> rows{
        {QStringLiteral("刘洋"), QStringLiteral("110105198805120034"), QStringLiteral("13912345601")},
        {QStringLiteral("孙丽"), QStringLiteral("110105198805120035"), QStringLiteral("13912345602")},
        {QStringLiteral("周杰"), QStringLiteral("110105 19880512 0034"), QStringLiteral("13912345603")},
        {QStringLiteral("吴敏"), QStringLiteral("110108198503070026"), QStringLiteral("13912345604")},
        {QStringLiteral("郑强"), QStringLiteral("110105198802300031"), QStringLiteral("13900000001")},
        {QStringLiteral("冯静"), QStringLiteral("见复印件"), QStringLiteral("13912345606")},
    };
    const QStringList columns{PersonFields::nameColumn(), PersonFields::idNumberColumn(), PersonFields::mobileColumn()};
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    for (int row = 0; row < rows.size(); ++row) {
        for (int i = 0; i < columns.size(); ++i)
            cells.append({quint32(row + 1), quint16(header.indexOf(columns.at(i))), rows.at(row).at(i)});
    }
    return SheetTable(XlsSheet(QStringLiteral("员工"), cells));
}

// A roster as an office keeps it: a title, a header of two rows under the office's own names, a
// column of its own and a total row.
QList<QStringList> rosterRows()
{
    return {
        {QStringLiteral("某某公司员工花名册（2026年12月）")},
        {QStringLiteral("序号"), QStringLiteral("基本信息"), QString(), QString(), QStringLiteral("身份证号"),
         QStringLiteral("手机号码"), QStringLiteral("工作信息"), QString(), QStringLiteral("户籍地"),
         QStringLiteral("入职时间"), QStringLiteral("备注")},
        {QString(), QStringLiteral("员工姓名"), QStringLiteral("性 别"), QStringLiteral("出生年月"), QString(),
         QString(), QStringLiteral("部门"), QStringLiteral("岗位")},
        {QStringLiteral("1"), QStringLiteral("刘洋"), QStringLiteral("男"), QStringLiteral("1988-05-12"),
         QStringLiteral("110105198805120034"), QStringLiteral("13912345601"), QStringLiteral("生产部"),
         QStringLiteral("技术员"), QStringLiteral("北京市朝阳区"), QStringLiteral("2015-07-01")},
        {QStringLiteral("2"), QStringLiteral("孙丽"), QStringLiteral("女"), QStringLiteral("1990-03-08"),
         QStringLiteral("110105199003080020"), QStringLiteral("13912345602"), QStringLiteral("财务部"),
         QStringLiteral("会计"), QStringLiteral("河北省保定市"), QStringLiteral("2018-03-01"),
         QStringLiteral("试用期")},
        {QStringLiteral("3"), QStringLiteral("吴敏"), QStringLiteral("女"), QStringLiteral("1985-03-07"),
         QStringLiteral("110108198503070026"), QStringLiteral("13912345604"), QStringLiteral("生产部"),
         QStringLiteral("班组长"), QStringLiteral("北京市海淀区"), QStringLiteral("2009-09-01")},
        {QString(), QStringLiteral("合计")},
    };
}

SheetTable rosterToMap()
{
    const QList<QStringList> rows = rosterRows();
    QList<XlsSheet::Cell> cells;
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows.at(row).size(); ++column)
            cells.append({quint32(row), quint16(column), rows.at(row).at(column)});
    }
    return SheetTable(XlsSheet(QStringLiteral("花名册"), cells));
}

// The same roster as a CSV file (no value holds a comma), for the import page to preview.
bool writeRosterCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QStringList &row : rosterRows())
        file.write((row.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    return true;
}

} // namespace

// A company of a few hundred employees in departments two levels deep, with the careers the
// benchmarks generate, on the statistics page: its first breakdown with the employees of its first
// row listed, the sex chart, and the months.
bool saveStatistics(TMainFrm &main, const Session &session, const QString &path, const QDir &out)
{
    DataGenerator generator(20260615);
    Database &database = session.database();
    database.writeTransaction([&] {
        PersonStore people(session);
        for (const QString &name :
             {QStringLiteral("研发中心"), QStringLiteral("市场营销部"), QStringLiteral("生产制造部"),
              QStringLiteral("财务部"), QStringLiteral("人力资源部")}) {
            const int top = int(database.insert(QStringLiteral("insert into Department(pid, name) values(1, :name)"),
                                                {{QStringLiteral("name"), name}}));
            QList<int> departments{top};
            for (int team = 1; team <= 2; ++team)
                departments.append(int(
                    database.insert(QStringLiteral("insert into Department(pid, name) values(:pid, :name)"),
                                    {{QStringLiteral("pid"), top},
                                     {QStringLiteral("name"), QStringLiteral("%1%2组").arg(name.left(2)).arg(team)}})));
            for (int department : departments)
                database.execute(QStringLiteral("insert into UserDept(userNum, deptID) values(:user, :dept)"),
                                 {{QStringLiteral("user"), kAdmin}, {QStringLiteral("dept"), department}});
            const int staff = 40 + int(name.size()) * 25;
            for (int i = 0; i < staff; ++i)
                people.insert(generator.person(departments.at(i % departments.size())));
        }
    });
    generator.spreadCareers(path);
    main.deptTrees().ReloadDeptTrees();

    StatisticsPage *page = main.statisticsPage();
    QSignalSpy counted(page, &StatisticsPage::countShown);
    main.findChild<QPushButton *>(QStringLiteral("TeBtn_Statistics"))->click();
    if (counted.isEmpty() && !counted.wait(30000))
        return false;
    auto *depts = page->findChild<QTreeWidget *>(QStringLiteral("TLVStat_Dept"));
    depts->setCurrentItem(depts->topLevelItem(0));
    emit depts->itemClicked(depts->topLevelItem(0), 0);
    bool ok = save(main, out.filePath(QStringLiteral("statistics-page.png")));
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("TPCStat"));
    tabs->setCurrentIndex(1);
    ok = save(main, out.filePath(QStringLiteral("statistics-gender.png"))) && ok;
    tabs->setCurrentIndex(tabs->count() - 1);
    ok = save(main, out.filePath(QStringLiteral("statistics-monthly.png"))) && ok;
    // The whole page as the export writes it.
    const QString pdf = out.filePath(QStringLiteral("statistics.pdf"));
    FileDialog::setNextFileName(pdf);
    main.findChild<QPushButton *>(QStringLiteral("TBStatExport"))->click();
    const bool written = QFileInfo(pdf).size() > 0;
    std::printf("%s %s\n", written ? "wrote" : "could not write", qPrintable(pdf));
    return written && ok;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ChineseFont::install(app);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: employee-samples FOLDER\n");
        return 2;
    }
    const QDir out(app.arguments().at(1));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;

    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("Employee.mdb"));
    FirstStartDialog firstStart(path);
    bool ok = save(firstStart, out.filePath(QStringLiteral("first-start-window.png")));
    firstStart.hide();
    DatabaseCreator::createFile(path,
                                {QStringLiteral("总公司"), kAdmin, QStringLiteral("管理员"), QStringLiteral("sample"),
                                 DefaultSettings::newUserPassword()});

    EmployeeApplication employees;
    TDataModuleSMS &data = employees.dataModule();
    data.setDatabasePath(path);
    ok = save(employees.loginFrm(), out.filePath(QStringLiteral("login-window.png"))) && ok;
    employees.loginFrm().hide();

    data.reconnect();
    // The history names who did what, and the pages show what the user sees, as after a login.
    employees.session().begin({kAdmin, 1});
    const int department = int(data.AC_SMS.insert(QStringLiteral("insert into Department(pid, name) values(1, :name)"),
                                                  {{QStringLiteral("name"), QStringLiteral("生产一组")}}));
    data.AC_SMS.execute(QStringLiteral("insert into UserDept(userNum, deptID) values(:user, :dept)"),
                        {{QStringLiteral("user"), kAdmin}, {QStringLiteral("dept"), department}});
    const int personId = addSampleEmployees(employees.session(), department);
    // The sample employee left, and so did one other: the list shows both kinds.
    const int resignation = LeaveTypeStore(data.AC_SMS).types().first().id;
    EmploymentStore(employees.session())
        .leave({personId}, {QDate(2026, 11, 30), resignation, QStringLiteral("个人发展原因，本人提出辞职")}, kAdmin,
               QDate::currentDate());
    EmploymentStore(employees.session())
        .leave({personId + 1}, {QDate(2026, 10, 31), resignation + 3, QString()}, kAdmin, QDate::currentDate());
    // 全部 with the leaving date after the ten columns, then 在职 with the ten columns alone.
    if (auto *status = employees.mainFrm().findChild<QComboBox *>(QStringLiteral("TCBStatusLX"))) {
        status->setCurrentIndex(status->findText(QStringLiteral("全部")));
        ok = save(employees.mainFrm(), out.filePath(QStringLiteral("main-window.png"))) && ok;
        status->setCurrentIndex(status->findText(QStringLiteral("在职")));
        ok = save(employees.mainFrm(), out.filePath(QStringLiteral("main-window-employed.png"))) && ok;
        status->setCurrentIndex(status->findText(QStringLiteral("全部")));
    }

    TLeaveFrm leaving(QStringLiteral("所选员工"), LeaveTypeStore(data.AC_SMS).types(), nullptr,
                      [] { return QList<LeaveType>(); });
    ok = save(leaving, out.filePath(QStringLiteral("leave-dialog.png"))) && ok;
    leaving.hide();

    changeSampleEmployees(data.AC_SMS, personId, department);
    THistoryFrm history(data.AC_SMS);
    history.loadPerson(personId, QStringLiteral("张伟"));
    ok = save(history, out.filePath(QStringLiteral("history-window.png"))) && ok;
    history.hide();
    employees.mainFrm().showPage(employees.mainFrm().changeLogPage());
    // The newest entry is the deletion: highlighted, it offers "恢复此员工".
    ChangeLogList *log = employees.mainFrm().changeLogPage()->list();
    log->setCurrentItem(log->topLevelItem(0));
    ok = save(employees.mainFrm(), out.filePath(QStringLiteral("change-log-page.png"))) && ok;
    employees.mainFrm().showPage(employees.mainFrm().listPage());

    employees.disFrm().loadPerson(personId);
    ok = save(employees.disFrm(), out.filePath(QStringLiteral("detail-window.png"))) && ok;

    // A new employee whose ID number has a wrong check character: the message beside the field,
    // then the questions on saving it, and on saving the sample employee's number again.
    TMainFrm &main = employees.mainFrm();
    main.editorPage()->prepareAdd(department, QStringLiteral("生产一组"));
    main.showPage(main.editorPage());
    PersonForm &form = *main.editorPage()->form();
    form.findChild<QLineEdit *>(QStringLiteral("TEName"))->setText(QStringLiteral("刘洋"));
    form.findChild<QLineEdit *>(QStringLiteral("TeMobile"))->setText(QStringLiteral("13912345601"));
    QTest::keyClicks(form.idNumberEdit(), QStringLiteral("110105198805120035"));
    QTest::keyClick(form.idNumberEdit(), Qt::Key_Return);
    ok = save(main, out.filePath(QStringLiteral("editor-id-check.png"))) && ok;
    ok = saveQuestion(main, out.filePath(QStringLiteral("editor-invalid-question.png"))) && ok;
    form.idNumberEdit()->clear();
    QTest::keyClicks(form.idNumberEdit(), QStringLiteral("110108198503070026"));
    QTest::keyClick(form.idNumberEdit(), Qt::Key_Return);
    ok = saveQuestion(main, out.filePath(QStringLiteral("editor-duplicate-question.png"))) && ok;

    const ImportCheck check = ImportCheck::ofSheet(sheetToCheck(), data.AC_SMS);
    TImportCheckFrm checkDialog(check, check.rowCount());
    ok = save(checkDialog, out.filePath(QStringLiteral("import-check-dialog.png"))) && ok;
    checkDialog.hide();
    const RosterSheet roster(rosterToMap());
    TColumnMapFrm columnMap(roster);
    ok = save(columnMap, out.filePath(QStringLiteral("import-column-map.png"))) && ok;
    columnMap.hide();
    // The import page with that roster chosen: its preview and where its header stands.
    const QString rosterCsv = scratch.filePath(QStringLiteral("花名册.csv"));
    main.showPage(main.importPage());
    FileDialog::setNextFileName(rosterCsv);
    if (writeRosterCsv(rosterCsv))
        main.importPage()->findChild<QPushButton *>(QStringLiteral("TeSpeedButton4"))->click();
    ok = save(main, out.filePath(QStringLiteral("import-page-preview.png"))) && ok;
    main.showPage(main.listPage());

    const std::optional<PersonRecord> person = PersonStore(employees.session()).loadForSheet(personId);
    TPrintFrm &sheet = employees.printFrm();
    const auto longText = [&](const char *column) { return person->text(QString::fromUtf8(column)); };
    sheet.setLongTexts({longText("家庭成员情况"), longText("工作履历"), longText("个人荣誉"), longText("学历信息"),
                        longText("培训信息")});
    sheet.setRecord(TPrintFrm::shortValuesOf(&*person));
    const QString pdf = out.filePath(QStringLiteral("record-sheet.pdf"));
    const bool written = sheet.writePdf(pdf);
    std::printf("%s %s\n", written ? "wrote" : "could not write", qPrintable(pdf));

    const std::optional<LeavingCertificate> certificate
        = LeavingCertificate::of(employees.session(), personId, QDate::currentDate());
    const QString certificatePdf = out.filePath(QStringLiteral("leaving-certificate.pdf"));
    const bool certified = certificate && LeavingCertificatePreview::of(*certificate).writePdf(certificatePdf);
    std::printf("%s %s\n", certified ? "wrote" : "could not write", qPrintable(certificatePdf));

    ok = saveStatistics(main, employees.session(), path, out) && ok;
    return ok && written && certified ? 0 : 1;
}
