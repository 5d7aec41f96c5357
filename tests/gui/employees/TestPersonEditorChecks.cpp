/*
 * Drives the employee editor page through an application fixture to check how the ID-number field
 * behaves: the message beside it while typing and on leaving, the birth date and sex it fills in,
 * and the questions asked before saving. Each test builds a fresh fixture, seeds one department
 * with two employees, logs in as admin and then works through the Editor helper, which finds
 * controls by object name and sends key presses. Save-time dialogs are intercepted by
 * RecordingMessages, which answers with the queued choice and logs each message as entries such as
 * "choose:…", "beep" or "info:…". The tests compare that log and the Person row count, and the
 * data-driven ones pair each answer with the question expected.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "StatementLog.h"
#include "TypeText.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/PersonForm.h"
#include "gui/employees/PersonListView.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace PageHelpers;

namespace {

// Answers are picked by label, so these must match the choices exactly as the page offers them;
// the logged question ends with those labels joined by slashes.
const QString kKeep = QStringLiteral("仍然保存");
const QString kChange = QStringLiteral("返回修改");
const QString kOpen = QStringLiteral("打开已有记录");

// Valid numbers: a woman born 1949-12-31 (张三's), a man born 1990-03-07, a woman born
// 1970-05-05; only the first is on record.
const QString kWoman = QStringLiteral("11010519491231002X");
const QString kYoungMan = QStringLiteral("110101199003070118");
const QString kOtherWoman = QStringLiteral("110105197005050045");

// Row ids returned by seed, so a test can open a seeded employee by id instead of looking it up by
// name.
struct Company
{
    int research = 0;
    int zhang = 0; // 研发部: kWoman, 13800000001, born 1949-12-31, 女
    int li = 0; // 研发部: "无" for a number, 13800000002, born 1990-06-15, 男
};

// Grants the admin account the new department, then adds two employees in it. The first has a
// valid number matching its birth date and sex. The second's number is not digits, so a record
// opened for update starts with a wrong number. Its mobile is the one the duplicate-mobile rows
// repeat.
Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    db.grant(TestDatabase::adminNumber(), c.research);
    c.zhang = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")},
                            {QStringLiteral("BMID"), c.research},
                            {QStringLiteral("身份证号码"), kWoman},
                            {QStringLiteral("联系方式"), QStringLiteral("13800000001")},
                            {QStringLiteral("出生日期"), QStringLiteral("1949-12-31")},
                            {QStringLiteral("性别"), QStringLiteral("女")}});
    c.li = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")},
                         {QStringLiteral("BMID"), c.research},
                         {QStringLiteral("身份证号码"), QStringLiteral("无")},
                         {QStringLiteral("联系方式"), QStringLiteral("13800000002")},
                         {QStringLiteral("出生日期"), QStringLiteral("1990-06-15")},
                         {QStringLiteral("性别"), QStringLiteral("男")}});
    return c;
}

// The editor as a clerk uses it: the number typed key by key, the field left with Enter.
class Editor
{
public:
    // Holds only a reference, so the fixture must outlive the Editor.
    explicit Editor(AppFixture &f) : m_f(f) { }

    PersonEditorPage *page() const { return m_f.mainFrm().editorPage(); }
    QLineEdit *number() const { return m_f.find<QLineEdit>(QStringLiteral("TeID")); }
    QLabel *check() const { return m_f.find<QLabel>(QStringLiteral("TLIDCheck")); }
    QDateEdit *birthDate() const { return m_f.find<QDateEdit>(QStringLiteral("DTPBirthday")); }
    // Sex is read from the TBNo button: the tests expect it checked for a woman and click TBYes to
    // pick a man.
    bool isWoman() const { return m_f.find<QRadioButton>(QStringLiteral("TBNo"))->isChecked(); }
    // What TLIDCheck says, and after a line break its tooltip; empty while it is hidden.
    QString shown() const
    {
        // A hidden label gives an empty string, so comparing with QString() checks that the
        // message is hidden, whatever text it still holds.
        return check()->isVisible() ? check()->text() + QLatin1Char('\n') + check()->toolTip() : QString();
    }

    void openAdd()
    {
        m_f.mainFrm().editorPage()->prepareAdd(1, QStringLiteral("总公司"));
        m_f.mainFrm().showPage(page());
    }
    void openUpdate(int personId)
    {
        // QVERIFY returns only from this helper, so if prepareUpdate fails, the calling test goes
        // on and fails at its later checks.
        QVERIFY(page()->prepareUpdate(personId));
        m_f.mainFrm().showPage(page());
    }
    // The number goes through typeText, key by key, so the page's per-keystroke message updates
    // run; set below uses setText for fields whose checks are not under test.
    void type(const QString &text) { typeText(number(), text); }
    // Return is how the field is left; short and 15-digit numbers are only judged at that point.
    void leave() { QTest::keyClick(number(), Qt::Key_Return); }
    void clear()
    {
        // Select all and Backspace empties the field through a key press, as a clerk would.
        number()->selectAll();
        QTest::keyClick(number(), Qt::Key_Backspace);
    }
    void set(const char *control, const QString &text)
    {
        m_f.find<QLineEdit>(QString::fromLatin1(control))->setText(text);
    }
    void save() { clickButton(m_f, "TBMyLXCommit"); }
    QVariant stored(int personId, const QString &column)
    {
        // The column name is spliced into the statement text while the id is bound, so only
        // literal column names should be passed.
        return m_f.database().scalar(QStringLiteral("select %1 from Person where id = ?").arg(column), {personId});
    }
    // Takes the largest id as the row just added, which holds while ids grow with each insert.
    int newest() { return m_f.database().scalar(QStringLiteral("select max(id) from Person")).toInt(); }

private:
    AppFixture &m_f;
};

} // namespace

// The ID number on the employee editor: the message beside it while it is typed and left, the
// birth date and sex it fills, and the questions before saving, with each of their answers.
class TestPersonEditorChecks : public QObject
{
    Q_OBJECT

private slots:
    void messageFollowsTheTyping();
    void numberFillsWhatHoldsItsDefault_data();
    void numberFillsWhatHoldsItsDefault();
    void wrongNumberIsAskedAbout_data();
    void wrongNumberIsAskedAbout();
    void duplicatesAreAskedAbout_data();
    void duplicatesAreAskedAbout();
    void openingTheExistingRecordKeepsWhatWasTyped();
    void unchangedRecordIsSavedWithoutQuestions();
};

void TestPersonEditorChecks::messageFollowsTheTyping()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    Editor editor(f);
    editor.openAdd();
    // A freshly prepared add page shows no message at all.
    QVERIFY(editor.check()->isHidden());

    // Nothing is said of a number being typed until it is as long as a number gets.
    for (const QChar digit : QStringLiteral("11010519491231002")) {
        editor.type(digit);
        QCOMPARE(editor.shown(), QString());
    }
    // Leaving at 17 characters is what brings the length message.
    editor.leave();
    QCOMPARE(editor.shown(),
             QStringLiteral("应为18位或15位，现在是17位\n身份证号码应为18位（旧式号码为15位），现在是17位。"));
    // The last character makes a valid number: the message goes.
    editor.type(QStringLiteral("x"));
    QCOMPARE(editor.shown(), QString());
    // end(false) moves the cursor to the end without selecting, so Backspace removes just the last
    // character.
    editor.number()->end(false);
    QTest::keyClick(editor.number(), Qt::Key_Backspace);
    // At full length the check character is judged at once: with 7 in place of X the message names
    // X as the expected last character.
    editor.type(QStringLiteral("7"));
    QCOMPARE(
        editor.shown(),
        QStringLiteral("校验码不符，末位应为“X”\n身份证号码的校验码不符：按前17位计算，最后一位应为“X”，请核对号码。"));
    // Past 18 characters the length message appears at once, without leaving.
    editor.type(QStringLiteral("1"));
    QCOMPARE(editor.shown(),
             QStringLiteral("应为18位或15位，现在是19位\n身份证号码应为18位（旧式号码为15位），现在是19位。"));

    // What no number holds is said at once.
    editor.clear();
    // Emptying the field hides the message.
    QCOMPARE(editor.shown(), QString());
    // A single non-digit is reported immediately, with no need to reach full length or leave.
    editor.type(QStringLiteral("见"));
    QCOMPARE(editor.shown(),
             QStringLiteral("只能是数字，末位可以是X\n身份证号码只能由数字组成，18位号码的最后一位可以是X。"));
    editor.clear();
    // Full-width digits get their own message rather than the non-digit one.
    editor.type(QStringLiteral("１１０"));
    QCOMPARE(editor.shown(), QStringLiteral("请用半角数字\n身份证号码中有全角字符，请用半角数字输入。"));

    // A 15-digit number is judged when the field is left; its date is read as of the 1900s.
    editor.clear();
    // Fifteen characters raise nothing while typing, since that length is only judged on leaving.
    editor.type(QStringLiteral("110105490230002"));
    QCOMPARE(editor.shown(), QString());
    editor.leave();
    // Digits 7 to 12, 490230, are read as 1949-02-30, a day that does not exist.
    QCOMPARE(editor.shown(), QStringLiteral("出生日期“490230”不存在\n身份证号码第7至12位的出生日期“490230”不存在。"));

    // Reset clears it; a record opened with a wrong number shows what is wrong with it.
    clickButton(f, "TBMyLXClear");
    QCOMPARE(editor.shown(), QString());
    // seed's return was dropped here, so the second employee is looked up by name.
    const int li = f.database().scalar(QStringLiteral("select id from Person where 姓名 = '李四'")).toInt();
    editor.openUpdate(li);
    // The stored "无" is judged as soon as the record is opened, with nothing typed.
    QCOMPARE(editor.shown(),
             QStringLiteral("只能是数字，末位可以是X\n身份证号码只能由数字组成，18位号码的最后一位可以是X。"));
}

void TestPersonEditorChecks::numberFillsWhatHoldsItsDefault_data()
{
    QTest::addColumn<QString>("opened"); // "" for a new employee, else whom
    QTest::addColumn<QString>("before"); // what the clerk did first: "", "date", "man"
    QTest::addColumn<QStringList>("typed"); // numbers typed one after another, each left with Enter
    QTest::addColumn<QDate>("birthDate");
    QTest::addColumn<bool>("woman");

    // Each row ends with the birth date and sex the page must show after typing; rows where
    // nothing is filled show the new-employee defaults, 1981-01-01 and not a woman.
    QTest::newRow("new: both filled") << QString() << QString() << QStringList{kWoman} << QDate(1949, 12, 31) << true;
    QTest::newRow("new: lower-case x and blanks")
        << QString() << QString() << QStringList{QStringLiteral("110105 19491231 002x")} << QDate(1949, 12, 31) << true;
    QTest::newRow("new: 15 digits") << QString() << QString() << QStringList{QStringLiteral("110105491231001")}
                                    << QDate(1949, 12, 31) << false;
    // The second number replaces the first's birth date and sex, because they still hold what the
    // first number put there.
    QTest::newRow("new: corrected, the filled fields follow")
        << QString() << QString() << QStringList{kWoman, kYoungMan} << QDate(1990, 3, 7) << false;
    // kWoman's digits with a wrong last character: nothing is filled, so the defaults stay.
    QTest::newRow("new: a wrong number fills nothing")
        << QString() << QString() << QStringList{QStringLiteral("110105194912310027")} << QDate(1981, 1, 1) << false;
    // A date the clerk set before typing is kept even though the number gives another.
    QTest::newRow("new: the date picked first stays")
        << QString() << QStringLiteral("date") << QStringList{kWoman} << QDate(2000, 1, 1) << true;
    QTest::newRow("new: the sex picked first stays")
        << QString() << QStringLiteral("man") << QStringList{kWoman} << QDate(1949, 12, 31) << false;
    // On a stored record the birth date on file stays, but the sex on file still changes to woman.
    QTest::newRow("stored: a birth date on record stays, the default sex follows")
        << QStringLiteral("李四") << QString() << QStringList{kWoman} << QDate(1990, 6, 15) << true;
}

void TestPersonEditorChecks::numberFillsWhatHoldsItsDefault()
{
    QFETCH(QString, opened);
    QFETCH(QString, before);
    QFETCH(QStringList, typed);
    QFETCH(QDate, birthDate);
    QFETCH(bool, woman);

    AppFixture f;
    const Company c = seed(f.database());
    f.loginAsAdmin();
    Editor editor(f);
    if (opened.isEmpty())
        editor.openAdd();
    else
        editor.openUpdate(c.li);
    // These steps come before any typing, so the page must treat them as the clerk's own choices.
    if (before == QLatin1String("date"))
        editor.birthDate()->setDate(QDate(2000, 1, 1));
    else if (before == QLatin1String("man"))
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("TBYes")), Qt::LeftButton);
    for (const QString &number : typed) {
        // Each number replaces the last rather than being appended to it.
        editor.clear();
        editor.type(number);
        editor.leave();
    }
    QCOMPARE(editor.birthDate()->date(), birthDate);
    QCOMPARE(editor.isWoman(), woman);
}

void TestPersonEditorChecks::wrongNumberIsAskedAbout_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("manByHand");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");

    const QString checkCharacter
        = QStringLiteral("身份证号码的校验码不符：按前17位计算，最后一位应为“8”，请核对号码。\n\n"
                         "如果证件上的号码确实如此，可以仍然保存。");
    // kYoungMan with its last digit changed, so only the check character is wrong.
    QTest::newRow("check character, back to it")
        << QStringLiteral("110101199003070117") << false << kChange << checkCharacter;
    QTest::newRow("check character, saved as on paper")
        << QStringLiteral("110101199003070117") << false << kKeep << checkCharacter;
    const QString disagrees = QStringLiteral("按身份证号码，性别应为女，填写的是男。\n\n"
                                             "请核对身份证号码、出生日期和性别；与证件相符时可以仍然保存。");
    // A valid woman's number, with the man button clicked afterwards to contradict it.
    QTest::newRow("sex against the number, back to it") << kOtherWoman << true << kChange << disagrees;
    QTest::newRow("sex against the number, saved") << kOtherWoman << true << kKeep << disagrees;
}

void TestPersonEditorChecks::wrongNumberIsAskedAbout()
{
    QFETCH(QString, number);
    QFETCH(bool, manByHand);
    QFETCH(QString, answer);
    QFETCH(QString, question);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    Editor editor(f);
    editor.openAdd();
    editor.set("TEName", QStringLiteral("赵六"));
    editor.set("TeMobile", QStringLiteral("13900000000"));
    // The last character is lower-cased as typed; comparing the stored value with number below
    // shows what form the page stores.
    editor.type(number.left(17) + number.back().toLower());
    editor.leave();
    // Clicked after leaving, so it overrides the sex the number filled.
    if (manByHand)
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("TBYes")), Qt::LeftButton);
    const int before = f.database().count(QStringLiteral("Person"));

    RecordingMessages messages;
    // The answer is queued before save, so the dialog raised inside save is answered at once.
    messages.chooseNext(answer);
    editor.save();
    // The logged entry is the question followed by the offered choices.
    QCOMPARE(messages.log().first(), QStringLiteral("choose:%1 | 仍然保存/返回修改").arg(question));
    if (answer == kChange) {
        QCOMPARE(messages.log().size(), 1);
        QCOMPARE(f.database().count(QStringLiteral("Person")), before);
        // Going back stores nothing, raises no further message and puts focus back on the number
        // field.
        QCOMPARE(f.mainFrm().focusWidget(), editor.number());
        return;
    }
    // Keeping it stores the row, with a beep and then the success message.
    QCOMPARE(messages.log().mid(1), (QStringList{QStringLiteral("beep"), QStringLiteral("info:添加[赵六]已经成功！")}));
    QCOMPARE(f.database().count(QStringLiteral("Person")), before + 1);
    // Stored as on paper, in the form numbers are compared in.
    QCOMPARE(editor.stored(editor.newest(), QStringLiteral("身份证号码")).toString(), number);
    // The sex clicked by hand is stored even though the number says otherwise.
    QCOMPARE(editor.stored(editor.newest(), QStringLiteral("性别")).toString(), QStringLiteral("男"));
}

void TestPersonEditorChecks::duplicatesAreAskedAbout_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");

    const QString sameNumber = QStringLiteral(
        "身份证号码11010519491231002X已是员工张三（研发部）的号码。\n\n"
        "同一个人只应有一份档案。请先查看已有记录，确实不是同一个人时再保存。 | 打开已有记录/仍然保存/返回修改");
    // Blanks and a lower-case x still match the seeded kWoman, so numbers are compared in a common
    // form.
    QTest::newRow("same number, back to it")
        << QStringLiteral("110105 19491231 002x") << QStringLiteral("13900000000") << kChange << sameNumber;
    QTest::newRow("same number, saved") << QStringLiteral("110105 19491231 002x") << QStringLiteral("13900000000")
                                        << kKeep << sameNumber;
    const QString sameMobile = QStringLiteral(
        "联系方式13800000002与员工李四（研发部）相同。\n\n"
        "可能是同一个人。请先查看已有记录，确实不是同一个人时再保存。 | 打开已有记录/仍然保存/返回修改");
    // No number, only the second employee's mobile, so only the mobile check can fire.
    QTest::newRow("same mobile, back to it") << QString() << QStringLiteral("13800000002") << kChange << sameMobile;
    QTest::newRow("same mobile, saved") << QString() << QStringLiteral("13800000002") << kKeep << sameMobile;
}

void TestPersonEditorChecks::duplicatesAreAskedAbout()
{
    QFETCH(QString, number);
    QFETCH(QString, mobile);
    QFETCH(QString, answer);
    QFETCH(QString, question);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    Editor editor(f);
    editor.openAdd();
    editor.set("TEName", QStringLiteral("王五"));
    editor.set("TeMobile", mobile);
    editor.type(number);
    editor.leave();
    const int before = f.database().count(QStringLiteral("Person"));

    RecordingMessages messages;
    messages.chooseNext(answer);
    editor.save();
    // These questions carry three choices, so the data row already includes the choice list.
    QCOMPARE(messages.log().first(), QStringLiteral("choose:") + question);
    // Only keeping adds a row; going back adds nothing.
    QCOMPARE(f.database().count(QStringLiteral("Person")), answer == kKeep ? before + 1 : before);
    if (answer == kKeep)
        QCOMPARE(messages.log().last(), QStringLiteral("info:添加[王五]已经成功！"));
    else
        QCOMPARE(messages.log().size(), 1);
}

// "打开已有记录" shows the employee on record in the detail window; nothing is stored and the
// editor keeps what was typed, to be saved or changed afterwards.
void TestPersonEditorChecks::openingTheExistingRecordKeepsWhatWasTyped()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    Editor editor(f);
    editor.openAdd();
    editor.set("TEName", QStringLiteral("王五"));
    editor.set("TeMobile", QStringLiteral("13900000000"));
    editor.type(kWoman);
    editor.leave();
    const int before = f.database().count(QStringLiteral("Person"));

    QString shownName;
    QString shownNumber;
    // Scheduled before save because the detail window is modal and blocks inside save; the zero
    // timer fires within its event loop, reads its fields and closes it by clicking its commit
    // button.
    QTimer::singleShot(0, this, [&] {
        QWidget *detail = QApplication::activeModalWidget();
        QVERIFY2(detail, "the detail window did not open");
        shownName = detail->findChild<QLineEdit *>(QStringLiteral("TEName"))->text();
        shownNumber = detail->findChild<QLineEdit *>(QStringLiteral("TeID"))->text();
        QTest::mouseClick(detail->findChild<QPushButton *>(QStringLiteral("TBMyLXCommit")), Qt::LeftButton);
    });
    RecordingMessages messages;
    messages.chooseNext(kOpen);
    editor.save();
    QCOMPARE(shownName, QStringLiteral("张三"));
    QCOMPARE(shownNumber, kWoman);
    // Opening the existing record stores nothing, and the editor page stays current with the typed
    // name and number.
    QCOMPARE(f.database().count(QStringLiteral("Person")), before);
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(editor.number()->text(), kWoman);
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("TEName"))->text(), QStringLiteral("王五"));
}

// A record on file is questioned only about what changed since it was opened: saving a change of
// something else is one update, whatever its number or mobile repeats.
void TestPersonEditorChecks::unchangedRecordIsSavedWithoutQuestions()
{
    AppFixture f;
    const Company c = seed(f.database());
    // Gives the second employee the first's mobile, so the opened record already repeats a mobile
    // and holds a wrong number.
    f.database().exec(QStringLiteral("update Person set 联系方式 = '13800000001' where id = ?"), {c.li});
    f.loginAsAdmin();
    Editor editor(f);
    editor.openUpdate(c.li);
    editor.set("TeZhiWei", QStringLiteral("工程师"));

    RecordingMessages messages;
    // Records the statements run on AC_SMS during save so the updates can be counted.
    StatementLog statements(f.app().dataModule().AC_SMS);
    editor.save();
    // No question is asked: the only message is the success notice.
    QCOMPARE(messages.log(), QStringList{QStringLiteral("info:修改[李四]已经成功！")});
    QCOMPARE(statements.containing(QStringLiteral("update Person set")).size(), 1);
    QCOMPARE(editor.stored(c.li, QStringLiteral("职位")).toString(), QStringLiteral("工程师"));
    // The unchanged wrong number is kept as stored.
    QCOMPARE(editor.stored(c.li, QStringLiteral("身份证号码")).toString(), QStringLiteral("无"));
}

// Creates the application object and runs each private slot; the moc include is needed because
// this Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPersonEditorChecks)
#include "TestPersonEditorChecks.moc"
