/*
 * Checks the person editor page for adding and updating employees, driving the real main window
 * the way a user reaches it. EditorDriver wraps an AppFixture: it selects departments, ticks rows
 * on the employee or search list, presses the add, update, save, reset and back buttons, and reads
 * or fills the editor controls that PersonFieldControls assigns to each PersonFields field.
 * Results are judged from RecordingMessages, the current page and caption, the statements seen on
 * the data module's connection, and the Person row read back column by column. Several tests
 * change the database behind the editor's back to check refusals when a record is gone or was
 * changed elsewhere.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "StatementLog.h"

#include "data/DMUnt.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/PersonListView.h"
#include "gui/employees/PersonFieldControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace PageHelpers;
using PersonFields::Field;
using PersonFields::Kind;

namespace {

// Error text expected whenever the record to update no longer exists, whether before opening or
// when saving.
const QString kGone = QStringLiteral("该记录已经不存在，无法修改！");

QString column(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The field whose editor is the TBYes radio button is text-kinded but takes no text, so it is left
// out; set would fail on it.
bool isTextField(const Field &field)
{
    return (field.kind == Kind::Text || field.kind == Kind::LongText)
        && PersonFieldControls::of(field).editor != QLatin1String("TBYes");
}

// The list an update starts from; the _data functions pass it as int and cast it back.
enum class Source
{
    EmployeeList,
    SearchList
};

// Drives the editor the way a user reaches it: from the department tree, the employee list or
// the search page.
class EditorDriver
{
public:
    explicit EditorDriver(AppFixture &f) : m_f(f) { }

    TestDatabase &db() { return m_f.database(); }
    QTreeView *deptTree() const { return m_f.find<QTreeView>(QStringLiteral("TeTVBM")); }
    PersonListView *employeeList() const { return m_f.find<PersonListView>(QStringLiteral("TLVMyLX")); }
    QTreeView *picker() const { return m_f.find<QTreeView>(QStringLiteral("TTVLB")); }
    // Label51 carries the editor caption, which tells add mode from update mode.
    QString caption() const { return m_f.find<QLabel>(QStringLiteral("Label51"))->text(); }
    QString page() const { return currentPageName(m_f); }

    // Switches to the employee list page only when another page is current, then clicks the
    // department node.
    void selectDepartment(const QString &name)
    {
        if (page() != QLatin1String("TeTS_LMMy"))
            clickButton(m_f, "TeBtn_LMMy");
        clickItem(deptTree(), nodeNamed(deptTree(), name));
    }

    void openAdd(const QString &department)
    {
        selectDepartment(department);
        clickButton(m_f, "TBMyLXAdd");
    }

    // Ticks the rows (topmost first wins) and presses the update command of the list.
    void openUpdate(Source source, const QList<int> &ticked, const QString &department = QString())
    {
        if (source == Source::EmployeeList) {
            if (page() != QLatin1String("TeTS_LMMy"))
                clickButton(m_f, "TeBtn_LMMy");
            if (!department.isEmpty()) {
                // By way of the root, so that the list is filled afresh.
                clickItem(deptTree(), deptTree()->model()->index(0, 0));
                clickItem(deptTree(), nodeNamed(deptTree(), department));
            }
            // Ticking replaces nothing on its own; the update command then loads the topmost
            // ticked row.
            tick(employeeList(), ticked);
            clickButton(m_f, "TBMyLXUpdate");
            return;
        }
        // The search path ignores the department argument; it searches with "%" after choosing
        // TRGQueryItem1.
        clickButton(m_f, "TeBtn_QueryEmp");
        m_f.find<QRadioButton>(QStringLiteral("TRGQueryItem1"))->setChecked(true);
        m_f.find<QLineEdit>(QStringLiteral("TSEQuery"))->setText(QStringLiteral("%"));
        clickButton(m_f, "TBQueryMobile");
        tick(m_f.find<PersonListView>(QStringLiteral("TLVMobile")), ticked);
        clickButton(m_f, "TBUpdateMobile");
    }

    // Returns null for a column PersonFields does not know, and the widget found by its editor
    // name otherwise.
    QWidget *control(const QString &columnName) const
    {
        const Field *field = PersonFields::find(columnName);
        return field ? m_f.find<QWidget>(PersonFieldControls::of(*field).editor) : nullptr;
    }

    // Combos are edited through their edit text, so a value outside the choices can still be
    // typed. A failing QVERIFY2 or QFAIL here only returns from this helper; the calling test
    // records the failure and carries on.
    void set(const QString &columnName, const QString &text)
    {
        QWidget *widget = control(columnName);
        QVERIFY2(widget, qPrintable(columnName));
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setEditText(text);
        else if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
            box->setPlainText(text);
        else
            QFAIL(qPrintable(QStringLiteral("%1 takes no text").arg(columnName)));
    }

    // Dates come back as ISO text, e.g. 1990-06-15; radio buttons and unknown columns give an
    // empty string.
    QString text(const QString &columnName) const
    {
        QWidget *widget = control(columnName);
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            return combo->currentText();
        if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
            return box->toPlainText();
        if (auto *date = qobject_cast<QDateEdit *>(widget))
            return date->date().toString(Qt::ISODate);
        return QString();
    }

    QDateEdit *dateEdit(const QString &columnName) const { return qobject_cast<QDateEdit *>(control(columnName)); }
    QRadioButton *male() const { return m_f.find<QRadioButton>(QStringLiteral("TBYes")); }
    QRadioButton *female() const { return m_f.find<QRadioButton>(QStringLiteral("TBNo")); }
    QString departmentName() const { return m_f.find<QLineEdit>(QStringLiteral("TELB"))->text(); }
    QString departmentId() const { return m_f.find<QLineEdit>(QStringLiteral("TELBID"))->text(); }
    QString personIdText() const { return m_f.find<QLineEdit>(QStringLiteral("TEMyLXID"))->text(); }

    void save() { clickButton(m_f, "TBMyLXCommit"); }
    void reset() { clickButton(m_f, "TBMyLXClear"); }
    void back() { clickButton(m_f, "TBBack"); }

    // The column name is spliced into the SQL text and only the id is bound, so columnName must be
    // a real column.
    QVariant stored(int personId, const QString &columnName)
    {
        return db().scalar(QStringLiteral("select %1 from Person where id = ?").arg(columnName), {personId});
    }

    // Every column of one row, by name.
    QVariantMap storedRow(int personId)
    {
        QVariantMap row;
        for (const Field &field : PersonFields::all())
            row.insert(field.column, stored(personId, field.column));
        return row;
    }

private:
    // Borrowed fixture; the driver never owns it.
    AppFixture &m_f;
};

struct Company
{
    int research = 0;
    int sales = 0;
};

// Only the admin is granted the two departments here; these tests always log in as admin.
Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    c.sales = db.addDepartment(1, QStringLiteral("市场部"));
    db.grant(TestDatabase::adminNumber(), c.research);
    db.grant(TestDatabase::adminNumber(), c.sales);
    return c;
}

// An employee with a value in every column.
int addFullPerson(TestDatabase &db, int deptId, const QString &name)
{
    QVariantMap columns;
    for (const Field &field : PersonFields::all()) {
        if (field.kind == Kind::Date)
            columns.insert(field.column, QStringLiteral("1990-06-15"));
        else if (field.kind != Kind::Integer)
            columns.insert(field.column, field.column + QStringLiteral("内容"));
    }
    columns.insert(column("姓名"), name);
    columns.insert(column("性别"), QStringLiteral("男"));
    columns.insert(column("联系方式"), QStringLiteral("13812345678"));
    columns.insert(QStringLiteral("BMID"), deptId);
    return db.addPerson(columns);
}

} // namespace

class TestPersonEditor : public QObject
{
    Q_OBJECT

private slots:
    void formFollowsTheFieldTable();
    void addOpensWithTheDepartmentAndDefaults();
    void addNeedsADepartment();
    void updateNeedsATickedRow();
    void validation_data();
    void validation();
    void addTrimsAndStays();
    void updateWritesAsTypedAndReturns();
    void savingTwiceAddsTwoRows();
    void topmostTickedRowIsLoaded();
    void quotesRoundTrip();
    void femaleRoundTrips();
    void zeroDatesLoadAndSave();
    void resetKeepsDepartmentAndMode();
    void backWritesNothing();
    void longTextsRoundTrip_data();
    void longTextsRoundTrip();
    void goneBeforeOpening_data();
    void goneBeforeOpening();
    void deletedWhileEditing();
    void changedElsewhereWhileEditing();
    void pickerShowsPicksAndHides();
    void pickedDepartmentMovesTheEmployee();
};

void TestPersonEditor::formFollowsTheFieldTable()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    // Before any add the page already shows the add caption and the placeholder department text.
    QCOMPARE(editor.caption(), QStringLiteral("添加联系人"));
    QCOMPARE(editor.departmentName(), QStringLiteral("请选择类别"));
    editor.openAdd(QStringLiteral("研发部"));

    QList<QGroupBox *> groups;
    for (auto group : {PersonFields::Group::Basic, PersonFields::Group::Work, PersonFields::Group::Career}) {
        QGroupBox *box = nullptr;
        // The group box is matched by title; if several matched, the last one would win.
        for (QGroupBox *candidate : f.mainFrm().editorPage()->findChildren<QGroupBox *>())
            box = candidate->title() == PersonFields::groupTitle(group) ? candidate : box;
        QVERIFY2(box, qPrintable(PersonFields::groupTitle(group)));
        groups.append(box);
        for (const Field &field : PersonFields::all()) {
            if (field.group != group)
                continue;
            // Each field's editor must sit inside the group box of its own group, with a label
            // carrying its label text.
            QWidget *control = box->findChild<QWidget *>(PersonFieldControls::of(field).editor);
            QVERIFY2(control, qPrintable(PersonFieldControls::of(field).editor));
            bool labelled = false;
            for (QLabel *label : box->findChildren<QLabel *>())
                labelled = labelled || label->text() == field.label;
            QVERIFY2(labelled, qPrintable(field.label));
            if (field.kind == Kind::LongText)
                QCOMPARE(control->width(), 628);
            // Fields with choices must be editable combos listing exactly those choices in order.
            if (!field.choices.isEmpty()) {
                auto *combo = qobject_cast<QComboBox *>(control);
                QVERIFY(combo && combo->isEditable());
                QStringList items;
                for (int i = 0; i < combo->count(); ++i)
                    items.append(combo->itemText(i));
                QCOMPARE(items, field.choices);
            }
        }
    }
    // Stacked from top to bottom.
    QVERIFY(groups.at(0)->y() < groups.at(1)->y());
    QVERIFY(groups.at(1)->y() < groups.at(2)->y());

    QTreeView *picker = editor.picker();
    // The picker starts hidden at 149 by 210 pixels.
    QCOMPARE(picker->size(), QSize(149, 210));
    QVERIFY(picker->isHidden());
}

void TestPersonEditor::addOpensWithTheDepartmentAndDefaults()
{
    AppFixture f;
    const Company c = seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
    // Leave something behind; the next add starts afresh.
    for (const Field &field : PersonFields::all()) {
        if (isTextField(field))
            editor.set(field.column, QStringLiteral("旧值"));
    }
    editor.female()->setChecked(true);
    editor.dateEdit(column("出生日期"))->setDate(QDate(2000, 2, 2));
    editor.back();

    editor.openAdd(QStringLiteral("市场部"));
    QCOMPARE(editor.caption(), QStringLiteral("添加联系人"));
    QCOMPARE(editor.departmentName(), QStringLiteral("市场部"));
    QCOMPARE(editor.departmentId(), QString::number(c.sales));
    // Defaults after reopening: male checked, each text or date field at its defaultValue, and two
    // combos at their third entry.
    QVERIFY(editor.male()->isChecked());
    for (const Field &field : PersonFields::all()) {
        if (isTextField(field) || field.kind == Kind::Date)
            QCOMPARE(editor.text(field.column), field.defaultValue);
    }
    QCOMPARE(qobject_cast<QComboBox *>(editor.control(column("政治面貌")))->currentIndex(), 2);
    QCOMPARE(qobject_cast<QComboBox *>(editor.control(column("最高学历")))->currentIndex(), 2);
}

void TestPersonEditor::addNeedsADepartment()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    RecordingMessages messages;
    // No department has been selected since login, so the add command must refuse and stay on the
    // list page.
    clickButton(f, "TBMyLXAdd");
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("beep"), QStringLiteral("error:您需要选中类别之后，才能添加联系人！")}));
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_LMMy"));
}

void TestPersonEditor::updateNeedsATickedRow()
{
    AppFixture f;
    const Company c = seed(f.database());
    addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    RecordingMessages messages;
    // Empty tick lists on both pages: each refusal must keep its page current.
    editor.openUpdate(Source::EmployeeList, {});
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_LMMy"));
    editor.openUpdate(Source::SearchList, {});
    QCOMPARE(currentPageName(f), QStringLiteral("TETS_QueryMobile"));
    const QString noTick = QStringLiteral("error:请先选中一条记录,再进行修改!");
    // The search itself beeps too.
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("beep"), noTick, QStringLiteral("beep"), QStringLiteral("beep"), noTick}));
}

// The cases pin the mobile rule: blank after trimming gives noMobile, otherwise the untrimmed text
// must measure 11 with a full-width or Chinese character counting 2. Thus " 1381234567" passes at
// 1 + 10, "13812345678 " fails at 12, eleven full-width digits fail at 22, and "一二三四五6" passes at
// 5 × 2 + 1. Letters pass since only the length is checked.
void TestPersonEditor::validation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("failure");

    const QString noName = QStringLiteral("请输入员工的姓名！");
    const QString noMobile = QStringLiteral("请输入员工的手机号！");
    const QString badLength = QStringLiteral("您输入的手机号码不正确，请输入11位的手机号码！");
    QTest::newRow("ten digits after a space") << QStringLiteral("张三") << QStringLiteral(" 1381234567") << QString();
    QTest::newRow("eleven letters") << QStringLiteral("张三") << QStringLiteral("abcdefghijk") << QString();
    QTest::newRow("eleven spaces") << QStringLiteral("张三") << QStringLiteral("           ") << noMobile;
    QTest::newRow("empty mobile") << QStringLiteral("张三") << QString() << noMobile;
    QTest::newRow("eleven digits and a space") << QStringLiteral("张三") << QStringLiteral("13812345678 ") << badLength;
    QTest::newRow("ten digits") << QStringLiteral("张三") << QStringLiteral("1381234567") << badLength;
    QTest::newRow("eleven full-width digits count 22")
        << QStringLiteral("张三") << QStringLiteral("１３８１２３４５６７８") << badLength;
    QTest::newRow("five Chinese characters and a digit count 11")
        << QStringLiteral("张三") << QStringLiteral("一二三四五6") << QString();
    QTest::newRow("spaces only name") << QStringLiteral("   ") << QStringLiteral("13812345678") << noName;
    // With both empty, only the name message appears, so the name is checked before the mobile.
    QTest::newRow("name is checked first") << QString() << QString() << noName;
}

void TestPersonEditor::validation()
{
    QFETCH(QString, name);
    QFETCH(QString, mobile);
    QFETCH(QString, failure);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    editor.set(column("姓名"), name);
    editor.set(column("联系方式"), mobile);

    RecordingMessages messages;
    editor.save();
    // On success exactly one row is added; on failure no row is added and the typed mobile stays
    // in its field. Either way the editor page stays current.
    if (failure.isEmpty()) {
        QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
        QCOMPARE(messages.log().last(), QStringLiteral("info:添加[张三]已经成功！"));
    } else {
        QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + failure}));
        QCOMPARE(f.database().count(QStringLiteral("Person")), 0);
        QCOMPARE(editor.text(column("联系方式")), mobile);
    }
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
}

void TestPersonEditor::addTrimsAndStays()
{
    AppFixture f;
    const Company c = seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    // Leading and trailing blanks, tabs and newlines are trimmed on add; " 1381234567" passes
    // validation by its 11 characters and is stored as the 10 digits.
    editor.set(column("姓名"), QStringLiteral(" 张三 "));
    editor.set(column("联系方式"), QStringLiteral(" 1381234567"));
    editor.set(column("民族"), QStringLiteral("\t回族 "));
    editor.set(column("政治面貌"), QStringLiteral(" 群众 "));
    editor.set(column("家庭成员情况"), QStringLiteral("\n 父亲：张大 \n"));
    editor.female()->setChecked(true);
    editor.dateEdit(column("出生日期"))->setDate(QDate(1988, 8, 8));

    RecordingMessages messages;
    editor.save();
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("info:添加[张三]已经成功！")}));
    QCOMPARE(messagePanel(f), QStringLiteral("您已经成功地添加了一条记录！"));

    const int id = f.database().scalar(QStringLiteral("select max(id) from Person")).toInt();
    QCOMPARE(editor.stored(id, column("姓名")).toString(), QStringLiteral("张三"));
    QCOMPARE(editor.stored(id, column("联系方式")).toString(), QStringLiteral("1381234567"));
    QCOMPARE(editor.stored(id, column("民族")).toString(), QStringLiteral("回族"));
    QCOMPARE(editor.stored(id, column("政治面貌")).toString(), QStringLiteral("群众"));
    QCOMPARE(editor.stored(id, column("家庭成员情况")).toString(), QStringLiteral("父亲：张大"));
    QCOMPARE(editor.stored(id, column("性别")).toString(), QStringLiteral("女"));
    QCOMPARE(editor.stored(id, column("出生日期")).toString(), QStringLiteral("1988-08-08"));
    // 发证日期 was never touched, so its default 2005-01-01 is stored.
    QCOMPARE(editor.stored(id, column("发证日期")).toString(), QStringLiteral("2005-01-01"));
    QCOMPARE(editor.stored(id, QStringLiteral("BMID")).toInt(), c.research);

    // The page keeps its mode and what was typed.
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(editor.caption(), QStringLiteral("添加联系人"));
    // The form itself still shows the untrimmed text after saving.
    QCOMPARE(editor.text(column("姓名")), QStringLiteral(" 张三 "));
}

// Unlike add, update stores the text exactly as typed, blanks included, shows no beep and goes
// back to the list page.
void TestPersonEditor::updateWritesAsTypedAndReturns()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(editor.caption(), QStringLiteral("修改联系人"));
    QCOMPARE(editor.personIdText(), QString::number(id));
    QCOMPARE(editor.text(column("职位")), QStringLiteral("职位内容"));
    QCOMPARE(editor.departmentName(), QStringLiteral("研发部"));

    editor.set(column("姓名"), QStringLiteral(" 张三 "));
    editor.set(column("联系方式"), QStringLiteral(" 1381234567"));
    editor.set(column("家庭成员情况"), QStringLiteral("\n 父亲：张大 \n"));
    editor.set(column("最高学历"), QStringLiteral(" 硕士 "));

    RecordingMessages messages;
    StatementLog statements(f.app().dataModule().AC_SMS);
    editor.save();
    QCOMPARE(messages.log(), QStringList{QStringLiteral("info:修改[张三]已经成功！")});
    QCOMPARE(editor.page(), QStringLiteral("TeTS_LMMy"));
    QCOMPARE(messagePanel(f), QStringLiteral("您已经成功地修改了 张三 的纪录！"));

    // On a server the update travels in one statement with its history entry.
    QCOMPARE(statements.containing(QStringLiteral("update Person set")).size(), 1);
    const QString statement = statements.containing(QStringLiteral("update Person set")).at(0).sql;
    // Parameters run from :p1 to :p23 in field order, starting with 姓名, BMID and 性别 and ending
    // with 发证日期; the expected text keeps the two spaces after "set".
    QVERIFY2(statement.contains(QStringLiteral("update Person set  姓名=:p1,BMID=:p2,性别=:p3,")),
             qPrintable(statement));
    QVERIFY2(statement.contains(QStringLiteral(",发证日期=:p23 where id =:id")), qPrintable(statement));

    QCOMPARE(editor.stored(id, column("姓名")).toString(), QStringLiteral(" 张三 "));
    QCOMPARE(editor.stored(id, column("联系方式")).toString(), QStringLiteral(" 1381234567"));
    QCOMPARE(editor.stored(id, column("家庭成员情况")).toString(), QStringLiteral("\n 父亲：张大 \n"));
    QCOMPARE(editor.stored(id, column("最高学历")).toString(), QStringLiteral(" 硕士 "));
    // Fields not touched keep the values addFullPerson gave them.
    QCOMPARE(editor.stored(id, column("出生日期")).toString(), QStringLiteral("1990-06-15"));
    QCOMPARE(editor.stored(id, QStringLiteral("BMID")).toInt(), c.research);
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
}

void TestPersonEditor::savingTwiceAddsTwoRows()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    editor.set(column("姓名"), QStringLiteral("张三"));
    editor.set(column("联系方式"), QStringLiteral("13812345678"));
    RecordingMessages messages;
    editor.save();
    // The second time the employee repeats the first; the clerk saves it all the same.
    messages.chooseNext(QStringLiteral("仍然保存"));
    editor.save();
    QCOMPARE(messages.lastButtons(),
             (QStringList{QStringLiteral("打开已有记录"), QStringLiteral("仍然保存"), QStringLiteral("返回修改")}));
    QCOMPARE(f.database().count(QStringLiteral("Person")), 2);
    // In a fresh database the two saves get ids 1 and 2, and every field of the two rows must
    // match.
    QCOMPARE(editor.storedRow(1), editor.storedRow(2));
}

void TestPersonEditor::topmostTickedRowIsLoaded()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int zhang = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    const int li = addFullPerson(f.database(), c.research, QStringLiteral("李四"));
    const int a = addFullPerson(f.database(), c.research, QStringLiteral("阿明"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    // 阿明 is only made current, not ticked, so it must not be the row loaded.
    clickItem(editor.employeeList(), rowOf(editor.employeeList(), a));
    editor.openUpdate(Source::EmployeeList, {zhang, li});
    // 李四 is loaded although 张三 was ticked first, because the list shows 李四 above 张三.
    QCOMPARE(editor.personIdText(), QString::number(li));
    QCOMPARE(editor.text(column("姓名")), QStringLiteral("李四"));
}

void TestPersonEditor::quotesRoundTrip()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    QVariantMap typed;
    for (const Field &field : PersonFields::all()) {
        if (!isTextField(field))
            continue;
        // An ID number is stored without blanks.
        const QString value = field.column == column("联系方式") ? QStringLiteral("138'4567890")
            : field.column == PersonFields::idNumberColumn()     ? QStringLiteral("O'Neil's") + field.column
                                                                 : QStringLiteral("O'Neil's ") + field.column;
        editor.set(field.column, value);
        typed.insert(field.column, value);
    }
    RecordingMessages messages;
    // What the papers say is kept, however wrong a number it is.
    messages.chooseNext(QStringLiteral("仍然保存"));
    editor.save();
    const int id = f.database().scalar(QStringLiteral("select max(id) from Person")).toInt();
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
        QCOMPARE(editor.stored(id, it.key()), it.value());

    const QVariantMap added = editor.storedRow(id);
    // Reopening by way of the department refills the list, so the saved row is read afresh.
    editor.openUpdate(Source::EmployeeList, {id}, QStringLiteral("研发部"));
    for (auto it = typed.constBegin(); it != typed.constEnd(); ++it)
        QCOMPARE(editor.text(it.key()), it.value().toString());
    // Saving unchanged values must leave the row exactly as added.
    editor.save();
    QCOMPARE(messages.log().last(), QStringLiteral("info:修改[O'Neil's 姓名]已经成功！"));
    QCOMPARE(editor.storedRow(id), added);
}

void TestPersonEditor::femaleRoundTrips()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("李娜"));
    // The sex is set to 女 directly in the database, to check loading as well as saving.
    f.database().exec(QStringLiteral("update Person set 性别 = '女' where id = ?"), {id});
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    QVERIFY(editor.female()->isChecked());
    QVERIFY(!editor.male()->isChecked());
    RecordingMessages messages;
    editor.save();
    QCOMPARE(editor.stored(id, column("性别")).toString(), QStringLiteral("女"));
}

void TestPersonEditor::zeroDatesLoadAndSave()
{
    AppFixture f;
    const Company c = seed(f.database());
    // Only name, mobile and department are set, so both date columns start without a value.
    const int id = f.database().addPerson({{column("姓名"), QStringLiteral("张三")},
                                           {column("联系方式"), QStringLiteral("13812345678")},
                                           {QStringLiteral("BMID"), c.research}});
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    // Dates without a value load as 1899-12-30, and saving writes that date back.
    QCOMPARE(editor.dateEdit(column("出生日期"))->date(), QDate(1899, 12, 30));
    QCOMPARE(editor.dateEdit(column("发证日期"))->date(), QDate(1899, 12, 30));
    RecordingMessages messages;
    editor.save();
    QCOMPARE(editor.stored(id, column("出生日期")).toString(), QStringLiteral("1899-12-30"));
    QCOMPARE(editor.stored(id, column("发证日期")).toString(), QStringLiteral("1899-12-30"));
}

void TestPersonEditor::resetKeepsDepartmentAndMode()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);

    // Add mode, department from the picker.
    editor.openAdd(QStringLiteral("研发部"));
    // The picker button opens the department tree; a double-click picks 市场部 in place of the
    // department the add started from.
    f.find<QToolButton>(QStringLiteral("TeSpeedButton1"))->click();
    doubleClickItem(editor.picker(), nodeNamed(editor.picker(), QStringLiteral("市场部")));
    editor.set(column("姓名"), QStringLiteral("临时"));
    editor.set(column("籍贯"), QStringLiteral("上海"));
    // Reset clears the typed fields but keeps the picked department and the add caption.
    editor.reset();
    QCOMPARE(editor.text(column("姓名")), QString());
    QCOMPARE(editor.text(column("籍贯")), QString());
    QCOMPARE(editor.departmentName(), QStringLiteral("市场部"));
    QCOMPARE(editor.departmentId(), QString::number(c.sales));
    QCOMPARE(editor.caption(), QStringLiteral("添加联系人"));

    // Update mode: the same record is changed with what the fields then hold.
    editor.openUpdate(Source::EmployeeList, {id}, QStringLiteral("研发部"));
    // In update mode reset keeps the record id, the department and the update caption, while the
    // fields return to their defaults.
    editor.reset();
    QCOMPARE(editor.caption(), QStringLiteral("修改联系人"));
    QCOMPARE(editor.personIdText(), QString::number(id));
    QCOMPARE(editor.departmentName(), QStringLiteral("研发部"));
    QCOMPARE(editor.text(column("职位")), QString());
    editor.set(column("姓名"), QStringLiteral("张三"));
    editor.set(column("联系方式"), QStringLiteral("13912345678"));
    RecordingMessages messages;
    editor.save();
    // The count stays 1, so the save updated the record rather than adding one; 民族 and 出生日期 take
    // the defaults 汉族 and 1981-01-01.
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
    QCOMPARE(editor.stored(id, column("职位")).toString(), QString());
    QCOMPARE(editor.stored(id, column("民族")).toString(), QStringLiteral("汉族"));
    QCOMPARE(editor.stored(id, column("出生日期")).toString(), QStringLiteral("1981-01-01"));
    QCOMPARE(editor.stored(id, QStringLiteral("BMID")).toInt(), c.research);
}

void TestPersonEditor::backWritesNothing()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    const QVariantMap before = editor.storedRow(id);
    editor.openUpdate(Source::EmployeeList, {id});
    editor.set(column("姓名"), QStringLiteral("李四"));

    RecordingMessages messages;
    StatementLog statements(f.app().dataModule().AC_SMS);
    // Back discards the typed name: no update statement, no message, the row unchanged.
    editor.back();
    QCOMPARE(editor.page(), QStringLiteral("TeTS_LMMy"));
    QVERIFY(statements.containing(QStringLiteral("update Person set")).isEmpty());
    QVERIFY(messages.log().isEmpty());
    QCOMPARE(editor.storedRow(id), before);
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
}

void TestPersonEditor::longTextsRoundTrip_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("from the employee list") << int(Source::EmployeeList);
    QTest::newRow("from the search list") << int(Source::SearchList);
}

void TestPersonEditor::longTextsRoundTrip()
{
    QFETCH(int, source);

    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    // The text starts with an indented line and an empty line, then 60 numbered lines, and ends
    // with a newline, to see that blanks and line breaks survive loading and saving.
    QStringList lines{QStringLiteral("  缩进的第一行"), QString()};
    for (int i = 1; i <= 60; ++i)
        lines.append(QStringLiteral("%1. 2001年至2005年在某公司担任工程师，负责产品研发与测试工作。").arg(i));
    const QString longText = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    for (const Field &field : PersonFields::all()) {
        if (field.kind == Kind::LongText)
            f.database().exec(QStringLiteral("update Person set %1 = ? where id = ?").arg(field.column),
                              {longText, id});
    }
    f.loginAsAdmin();
    EditorDriver editor(f);
    const QVariantMap before = editor.storedRow(id);

    editor.openUpdate(Source(source), {id}, QStringLiteral("研发部"));
    for (const Field &field : PersonFields::all()) {
        if (field.kind == Kind::LongText)
            QCOMPARE(editor.text(field.column), longText);
    }
    RecordingMessages messages;
    editor.save();
    QCOMPARE(messages.log(), QStringList{QStringLiteral("info:修改[张三]已经成功！")});
    // Saving without changes must leave every column as it was, long texts included.
    QCOMPARE(editor.storedRow(id), before);
}

void TestPersonEditor::goneBeforeOpening_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("removal");
    // Two ways to lose the record and two lists to start from; the third row deletes every
    // department but id 1, which is the parent of both seeded ones.
    QTest::newRow("employee deleted, employee list")
        << int(Source::EmployeeList) << QStringLiteral("delete from Person");
    QTest::newRow("employee deleted, search list") << int(Source::SearchList) << QStringLiteral("delete from Person");
    QTest::newRow("department deleted, employee list")
        << int(Source::EmployeeList) << QStringLiteral("delete from Department where id > 1");
}

void TestPersonEditor::goneBeforeOpening()
{
    QFETCH(int, source);
    QFETCH(QString, removal);

    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    const QString pageBefore
        = source == int(Source::EmployeeList) ? QStringLiteral("TeTS_LMMy") : QStringLiteral("TETS_QueryMobile");
    if (source == int(Source::EmployeeList)) {
        // The removal goes straight to the database after login, so the employee list still offers
        // the row.
        f.database().exec(removal);
    } else {
        // The search page's own deletion leaves the row listed and ticked.
        clickButton(f, "TeBtn_QueryEmp");
        f.find<QLineEdit>(QStringLiteral("TSEQuery"))->setText(QStringLiteral("138"));
        clickButton(f, "TBQueryMobile");
        tick(f.find<PersonListView>(QStringLiteral("TLVMobile")), {id});
        RecordingMessages deletion;
        // The deletion's confirmation is answered yes before the button is pressed.
        deletion.answerNext(true);
        clickButton(f, "TBDeleteMobile");
        QCOMPARE(f.database().count(QStringLiteral("Person")), 0);
    }

    RecordingMessages messages;
    StatementLog statements(f.app().dataModule().AC_SMS);
    if (source == int(Source::EmployeeList)) {
        tick(editor.employeeList(), {id});
        clickButton(f, "TBMyLXUpdate");
    } else {
        clickButton(f, "TBUpdateMobile");
    }
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + kGone}));
    QCOMPARE(editor.page(), pageBefore);
    // A refused open leaves the editor in add mode with no record id, and no update statement
    // runs.
    QCOMPARE(editor.caption(), QStringLiteral("添加联系人"));
    QCOMPARE(editor.personIdText(), QString());
    QVERIFY(statements.containing(QStringLiteral("update Person set")).isEmpty());
}

void TestPersonEditor::deletedWhileEditing()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    const int other = addFullPerson(f.database(), c.research, QStringLiteral("李四"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    const QVariantMap otherBefore = editor.storedRow(other);
    // The row vanishes after the editor loaded it; the save must then refuse rather than insert it
    // again.
    f.database().exec(QStringLiteral("delete from Person where id = ?"), {id});

    RecordingMessages messages;
    editor.save();
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + kGone}));
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
    // The other employee is checked untouched, so the refused save changed no other row.
    QCOMPARE(editor.storedRow(other), otherBefore);
    QVERIFY(messagePanel(f) != QStringLiteral("您已经成功地修改了张三的纪录！"));
}

// Another seat saves the employee while the editor shows it: the editor's save would put back the
// position the other seat changed, so it is refused and the other seat's change stays.
void TestPersonEditor::changedElsewhereWhileEditing()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    // The outside change is to 职位, a column the editor does not touch, while the editor changes
    // 职级; the refusal must come from the stored row having changed since loading.
    f.database().exec(QStringLiteral("update Person set 职位 = '经理' where id = ?"), {id});
    editor.set(column("职级"), QStringLiteral("三级"));
    const QVariantMap stored = editor.storedRow(id);
    const int entries = f.database().count(QStringLiteral("ChangeLog"));

    RecordingMessages messages;
    editor.save();
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("beep"),
                          QStringLiteral("error:") + PersonStore::changedMeanwhileMessage(QStringLiteral("张三"))}));
    QCOMPARE(editor.page(), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(editor.storedRow(id), stored);
    QCOMPARE(stored.value(QStringLiteral("职位")).toString(), QStringLiteral("经理"));
    // The ChangeLog count is unchanged, so no history entry is written for the refused save.
    QCOMPARE(f.database().count(QStringLiteral("ChangeLog")), entries);
}

void TestPersonEditor::pickerShowsPicksAndHides()
{
    AppFixture f;
    const Company c = seed(f.database());
    // A team under 市场部, granted too, so the picker has a nested node to expand and pick.
    const int team = f.database().addDepartment(c.sales, QStringLiteral("华东组"));
    f.database().grant(TestDatabase::adminNumber(), team);
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openAdd(QStringLiteral("研发部"));
    QTreeView *picker = editor.picker();
    auto *button = f.find<QToolButton>(QStringLiteral("TeSpeedButton1"));
    auto *name = f.find<QLineEdit>(QStringLiteral("TELB"));
    QGroupBox *workGroup = nullptr;
    for (QGroupBox *box : f.mainFrm().editorPage()->findChildren<QGroupBox *>())
        workGroup = box->title() == QStringLiteral("工作资料") ? box : workGroup;
    QVERIFY(workGroup);

    button->click();
    QVERIFY(picker->isVisible());
    // The picker opens with 市场部 expanded, so its team is visible at once.
    QVERIFY(picker->isExpanded(nodeNamed(picker, QStringLiteral("市场部"))));
    // Under the left end of the department's name, drawn above the controls below it.
    QCOMPARE(picker->mapToGlobal(QPoint(0, 0)), name->mapToGlobal(QPoint(0, name->height())));
    // 60 pixels down the picker reaches over the controls below the name, so widgetAt must find
    // the picker there.
    const QPoint belowName = picker->mapToGlobal(QPoint(10, 60));
    QCOMPARE(QApplication::widgetAt(belowName)->window(), picker->window());
    QVERIFY(picker->isAncestorOf(QApplication::widgetAt(belowName)));
    QTest::keyClick(picker, Qt::Key_Escape);
    QVERIFY(picker->isHidden());

    button->click();
    // A click on the work group away from the picker closes it without changing the department.
    QTest::mouseClick(workGroup, Qt::LeftButton, {}, QPoint(workGroup->width() - 8, workGroup->height() / 2));
    QVERIFY(picker->isHidden());
    QCOMPARE(editor.departmentName(), QStringLiteral("研发部"));

    button->click();
    // A double-click picks the team: the picker hides and both the name and the id fields follow.
    doubleClickItem(picker, nodeNamed(picker, QStringLiteral("华东组")));
    QVERIFY(picker->isHidden());
    QCOMPARE(editor.departmentName(), QStringLiteral("华东组"));
    QCOMPARE(editor.departmentId(), QString::number(team));

    // Showing the page again hides a picker left open.
    button->click();
    editor.back();
    editor.openAdd(QStringLiteral("研发部"));
    QVERIFY(picker->isHidden());
}

void TestPersonEditor::pickedDepartmentMovesTheEmployee()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int id = addFullPerson(f.database(), c.research, QStringLiteral("张三"));
    f.loginAsAdmin();
    EditorDriver editor(f);
    editor.openUpdate(Source::EmployeeList, {id});
    f.find<QToolButton>(QStringLiteral("TeSpeedButton1"))->click();
    // Picking 市场部 in update mode and saving must move the employee there.
    doubleClickItem(editor.picker(), nodeNamed(editor.picker(), QStringLiteral("市场部")));
    RecordingMessages messages;
    editor.save();
    QCOMPARE(editor.stored(id, QStringLiteral("BMID")).toInt(), c.sales);
}

QTEST_MAIN(TestPersonEditor)
#include "TestPersonEditor.moc"
