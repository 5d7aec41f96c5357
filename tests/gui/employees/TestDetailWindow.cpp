// The detail window is driven through the application as the lists will drive it: the main
// window's showPersonDetail(id) for the modal path, TDisFrm::loadPerson(id) where only the
// filling matters. The print command is checked at the sheet it fills, and the preview is
// taken over through TPrintFrm's preview runner so that no modal loop waits for a person.

#include "AppFixture.h"
#include "RecordingMessages.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/ChineseFont.h"
#include "gui/main/MainUnt.h"
#include "data/PersonFields.h"
#include "gui/employees/PersonFieldControls.h"
#include "gui/employees/DisUnt.h"
#include "gui/printing/PrintUnt.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using PersonFields::Field;
using PersonFields::Kind;

// Date controls show this text when the stored date is empty, as emptyDatesShowTheZeroDate and
// goneRecordOpensWithEmptyFields expect.
const QString zeroDateText = QStringLiteral("1899-12-30");
// The key in the sheet's short values that holds the department's name.
const QString departmentAlias = QStringLiteral("班组名称");

// A value of its own for every column, made from the field table. The long texts have
// several lines, inner and trailing blanks, so that any trimming or added paragraph shows.
QVariantMap fixtureColumns(int departmentId)
{
    // Each value is distinct, so a control showing the wrong column is caught.
    QVariantMap columns;
    // n counts fields from 1. The third field, if it is a date, gets 1983-04-04: month 3 % 12 + 1
    // and day 3 % 28 + 1.
    int n = 0;
    for (const Field &field : PersonFields::all()) {
        ++n;
        // The department column stores the id, not a name. The window is expected to show the
        // department's name instead.
        if (field.column == PersonFields::departmentColumn())
            columns.insert(field.column, departmentId);
        else if (field.kind == Kind::Date)
            columns.insert(field.column,
                           QDate(1980 + n, n % 12 + 1, n % 28 + 1).toString(QStringLiteral("yyyy-MM-dd")));
        else if (field.kind == Kind::LongText)
            columns.insert(field.column, field.label + QStringLiteral("第一行\n  第二行 \n\n第四行  "));
        else
            columns.insert(field.column, field.label + QLatin1Char('-') + QString::number(n));
    }
    return columns;
}

// Reads a line edit or a plain text edit. Any other widget, or null, gives a marker text that
// never equals an expected value.
QString controlText(const QWidget *control)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *text = qobject_cast<const QPlainTextEdit *>(control))
        return text->toPlainText();
    return QStringLiteral("<no text control>");
}

} // namespace

class TestDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowFrame();
    void groupsHoldTheirFieldsThreeToARow();
    void everyControlIsReadOnly();
    void fieldsShowTheRecord_data();
    void fieldsShowTheRecord();
    void emptyDatesShowTheZeroDate();
    void goneRecordOpensWithEmptyFields_data();
    void goneRecordOpensWithEmptyFields();
    void windowIsModalAndClosedByItsButton();
    void databaseErrorShowsTheDefaultBoxAndNoWindow();

    void sheetCarriesTheRecordAsStoredAtPrintTime();
    void printingTwiceFillsTheSameBoxes();
    void previewIsModalOverTheDetailWindow();
    void databaseErrorOnPrintShowsNoPreview();
    void failedPdfSaveShowsAnErrorBox();

private:
    // The detail window and the sheet belong to the fixture's application, so they are the same
    // objects that showPersonDetail uses.
    TDisFrm &disFrm() { return m_fixture->app().disFrm(); }
    TPrintFrm &sheet() { return m_fixture->app().printFrm(); }
    QWidget *control(const QString &name) { return disFrm().findChild<QWidget *>(name); }
    // Prints through the button; returns the sheet as the preview would show it, or nothing
    // when no preview opened.
    std::optional<RecordSheetContent> printAndCapture();

    // Created before the fixture in init and reset after it in cleanup, so the recorder outlives
    // the fixture in every test.
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<AppFixture> m_fixture;
    // The department every fixture person belongs to; the window is expected to show its name.
    int m_departmentId = 0;
    // The values the fixture person was stored with. Every field check compares against these.
    QVariantMap m_columns;
    int m_personId = 0;
};

void TestDetailWindow::initTestCase()
{
    // Installed once for the whole run, before any test builds a window. Label fonts are checked
    // by family.
    ChineseFont::install(*qApp);
}

void TestDetailWindow::init()
{
    m_messages = std::make_unique<RecordingMessages>();
    // Each test gets a new application and database with one department, one fully filled person
    // and an admin login.
    m_fixture = std::make_unique<AppFixture>();
    m_departmentId = m_fixture->database().addDepartment(1, QStringLiteral("生产一组"));
    m_columns = fixtureColumns(m_departmentId);
    m_personId = m_fixture->database().addPerson(m_columns);
    m_fixture->loginAsAdmin();
}

void TestDetailWindow::cleanup()
{
    m_fixture.reset();
    m_messages.reset();
}

std::optional<RecordSheetContent> TestDetailWindow::printAndCapture()
{
    std::optional<RecordSheetContent> shown;
    // The runner replaces the preview's modal run. It captures the sheet only when the preview's
    // parent is the detail window, so a preview opened elsewhere leaves the result empty.
    sheet().setPreviewRunner([&](QPrintPreviewDialog &preview) {
        if (preview.parentWidget() == &disFrm())
            shown = sheet().content();
    });
    QTest::mouseClick(disFrm().findChild<QPushButton *>(QStringLiteral("tefxButton1")), Qt::LeftButton);
    // Resets the runner, because the lambda holds a reference to the local shown, which ends with
    // this call.
    sheet().setPreviewRunner({});
    return shown;
}

void TestDetailWindow::windowFrame()
{
    TDisFrm &window = disFrm();
    QCOMPARE(window.windowTitle(), QStringLiteral("员工详细信息"));
    // Fixed at 751 by 891; the next line checks that it cannot be resized.
    QCOMPARE(window.size(), QSize(751, 891));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    auto *print = window.findChild<QPushButton *>(QStringLiteral("tefxButton1"));
    auto *close = window.findChild<QPushButton *>(QStringLiteral("TBMyLXCommit"));
    QVERIFY(print && close);
    QCOMPARE(print->text(), QStringLiteral("打印(&P)"));
    QCOMPARE(close->text(), QStringLiteral("关闭(&X)"));
    QVERIFY(print->geometry().right() < close->geometry().left());
    QCOMPARE(print->y(), close->y());

    QList<QGroupBox *> groups = window.findChildren<QGroupBox *>();
    // Groups are sorted by vertical position so their titles are compared from top to bottom.
    std::sort(groups.begin(), groups.end(), [](QGroupBox *a, QGroupBox *b) { return a->y() < b->y(); });
    QStringList titles;
    for (QGroupBox *group : groups)
        titles << group->title();
    QCOMPARE(titles,
             (QStringList{QStringLiteral("基本资料"), QStringLiteral("工作资料"), QStringLiteral("职业化塑造"),
                          QStringLiteral("任职记录")}));
    // Each group ends above the next one, and the last ends above the buttons.
    for (int i = 1; i < groups.size(); ++i)
        QVERIFY(groups[i - 1]->geometry().bottom() < groups[i]->y());
    QVERIFY(groups.last()->geometry().bottom() < print->y());

    auto *id = window.findChild<QLineEdit *>(QStringLiteral("TePID"));
    QVERIFY(id);
    // The id box exists but stays hidden; later tests still read its text.
    QVERIFY(id->isHidden());
}

void TestDetailWindow::groupsHoldTheirFieldsThreeToARow()
{
    const QColor teal(0, 128, 128);
    QMap<QString, QList<QLineEdit *>> rowsByGroup;
    for (const Field &field : PersonFields::all()) {
        // The detail control's name comes from PersonFieldControls. A missing control fails with
        // that name.
        QWidget *widget = control(PersonFieldControls::of(field).detail);
        QVERIFY2(widget, qPrintable(PersonFieldControls::of(field).detail));
        auto *group = qobject_cast<QGroupBox *>(widget->parentWidget());
        QVERIFY(group);
        QCOMPARE(group->title(), PersonFields::groupTitle(field.group));

        // A label is named after its control with "Label" appended, and must be that control's
        // buddy.
        auto *label = group->findChild<QLabel *>(PersonFieldControls::of(field).detail + QStringLiteral("Label"));
        QVERIFY2(label, qPrintable(PersonFieldControls::of(field).detail));
        QCOMPARE(label->text(), field.label);
        QCOMPARE(label->buddy(), widget);
        QVERIFY(label->alignment().testFlag(Qt::AlignRight));
        QCOMPARE(label->palette().color(QPalette::WindowText), teal);
        QCOMPARE(label->font().family(), QStringLiteral("宋体"));
        QCOMPARE(label->font().pointSize(), 9);
        QVERIFY(label->geometry().right() < widget->x());
        QCOMPARE(label->y(), widget->y());

        // Multi-line boxes are used only for long-text fields. Every other field is a 150-wide
        // line edit, gathered per group for the row check.
        if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
            QCOMPARE(field.kind, Kind::LongText);
            QCOMPARE(text->width(), 628);
            QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(text->font().pointSize(), 9);
        } else {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            QVERIFY(edit);
            QCOMPARE(edit->width(), 150);
            rowsByGroup[group->title()].append(edit);
        }
    }

    // Single-line fields: rows of three, left to right, the next row lower down.
    for (const auto &edits : std::as_const(rowsByGroup)) {
        // Each group holds a multiple of three single-line fields, in field-table order.
        QCOMPARE(edits.size() % 3, 0);
        for (int i = 0; i < edits.size(); ++i) {
            // For i = 1 and 2 the edit shares the row of the one before it; at i = 3 a new row
            // starts below the edit at i = 2.
            if (i % 3 != 0) {
                QCOMPARE(edits[i]->y(), edits[i - 1]->y());
                QVERIFY(edits[i]->x() > edits[i - 1]->geometry().right());
            } else if (i > 0) {
                QVERIFY(edits[i]->y() > edits[i - 1]->geometry().bottom());
            }
        }
    }

    // The multi-line boxes are as high as their texts need.
    const std::map<QString, int> heights{{QStringLiteral("TREFamily"), 86},
                                         {QStringLiteral("TREWork"), 66},
                                         {QStringLiteral("TREHonor"), 65},
                                         {QStringLiteral("TREXueLi"), 54},
                                         {QStringLiteral("TRETrain"), 55}};
    for (const auto &[name, height] : heights)
        QCOMPARE(control(name)->height(), height);
}

void TestDetailWindow::everyControlIsReadOnly()
{
    disFrm().loadPerson(m_personId);
    const QList<QLineEdit *> edits = disFrm().findChildren<QLineEdit *>();
    const QList<QPlainTextEdit *> texts = disFrm().findChildren<QPlainTextEdit *>();
    // and TePID, TEHireDate, TESeniority
    QCOMPARE(edits.size() + texts.size(), PersonFields::all().size() + 3);
    for (QLineEdit *edit : edits)
        QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
    for (QPlainTextEdit *text : texts)
        QVERIFY2(text->isReadOnly(), qPrintable(text->objectName()));

    // Shown so key clicks reach the widgets. Typing into the name box and the family text must
    // leave both unchanged.
    disFrm().show();
    auto *name = disFrm().findChild<QLineEdit *>(QStringLiteral("TEName"));
    QTest::keyClicks(name, QStringLiteral("xyz"));
    auto *family = disFrm().findChild<QPlainTextEdit *>(QStringLiteral("TREFamily"));
    // A plain text edit takes its keyboard input through its viewport.
    QTest::keyClicks(family->viewport(), QStringLiteral("xyz"));
    disFrm().hide();
    QCOMPARE(name->text(), m_columns.value(QStringLiteral("姓名")).toString());
    QCOMPARE(family->toPlainText(), m_columns.value(QStringLiteral("家庭成员情况")).toString());
}

void TestDetailWindow::fieldsShowTheRecord_data()
{
    QTest::addColumn<QString>("column");
    // One row per field, named after the field's detail control.
    for (const Field &field : PersonFields::all())
        QTest::newRow(qPrintable(PersonFieldControls::of(field).detail)) << field.column;
}

void TestDetailWindow::fieldsShowTheRecord()
{
    QFETCH(QString, column);
    const Field &field = *PersonFields::find(column);
    // Another employee shown first: every control is overwritten.
    QVariantMap otherColumns{{QStringLiteral("姓名"), QStringLiteral("另一人")}, {PersonFields::departmentColumn(), 1}};
    // The other person keeps department 1. Every other tested field gets an old value that loading
    // the fixture person must replace.
    if (field.column != PersonFields::departmentColumn())
        otherColumns.insert(field.column,
                            field.kind == Kind::Date ? QStringLiteral("2001-02-03") : QStringLiteral("旧值\n"));
    disFrm().loadPerson(m_fixture->database().addPerson(otherColumns));

    disFrm().loadPerson(m_personId);
    // The department control is expected to show the department's name, not the stored id.
    const QString expected = field.column == PersonFields::departmentColumn()
        ? QStringLiteral("生产一组")
        : m_columns.value(field.column).toString();
    QCOMPARE(controlText(control(PersonFieldControls::of(field).detail)), expected);
    QCOMPARE(controlText(control(QStringLiteral("TePID"))), QString::number(m_personId));
}

void TestDetailWindow::emptyDatesShowTheZeroDate()
{
    // A person with only a name and a department. Loading it after the full person shows that
    // empty values clear the controls.
    const int sparse = m_fixture->database().addPerson(
        {{QStringLiteral("姓名"), QStringLiteral("张三")}, {QStringLiteral("BMID"), m_departmentId}});
    disFrm().loadPerson(m_personId);
    disFrm().loadPerson(sparse);
    for (const Field &field : PersonFields::all()) {
        QString expected;
        // Dates show the zero date and the name and department show their values. Every other
        // field shows empty text.
        if (field.kind == Kind::Date)
            expected = zeroDateText;
        else if (field.column == QStringLiteral("姓名"))
            expected = QStringLiteral("张三");
        else if (field.column == PersonFields::departmentColumn())
            expected = QStringLiteral("生产一组");
        QCOMPARE(controlText(control(PersonFieldControls::of(field).detail)), expected);
    }
}

void TestDetailWindow::goneRecordOpensWithEmptyFields_data()
{
    QTest::addColumn<QString>("removal");
    // The removal runs after the window was filled, either on the person row or on its department
    // row.
    QTest::newRow("record deleted") << QStringLiteral("delete from Person where id = ?");
    QTest::newRow("department deleted") << QStringLiteral(
        "delete from Department where id = (select BMID from Person where id = ?)");
}

void TestDetailWindow::goneRecordOpensWithEmptyFields()
{
    QFETCH(QString, removal);
    disFrm().loadPerson(m_personId);
    m_fixture->database().exec(removal, {m_personId});

    std::optional<QStringList> shown;
    // Runs once showPersonDetail's modal loop has started. It reads every field and closes the
    // window so the call returns. If the window is not the modal widget, shown stays empty and the
    // test fails.
    QTimer::singleShot(0, this, [&] {
        if (QApplication::activeModalWidget() != &disFrm())
            return;
        QStringList texts;
        for (const Field &field : PersonFields::all())
            texts << controlText(control(PersonFieldControls::of(field).detail));
        shown = texts;
        disFrm().close();
    });
    m_fixture->mainFrm().showPersonDetail(m_personId);

    QVERIFY(shown);
    QStringList expected;
    // Every field is expected to be cleared, with dates at the zero date. The id box still shows
    // the requested id, and no box is shown.
    for (const Field &field : PersonFields::all())
        expected << (field.kind == Kind::Date ? zeroDateText : QString());
    QCOMPARE(*shown, expected);
    QCOMPARE(controlText(control(QStringLiteral("TePID"))), QString::number(m_personId));
    QCOMPARE(m_messages->log(), QStringList());
}

void TestDetailWindow::windowIsModalAndClosedByItsButton()
{
    QWidget *modal = nullptr;
    bool applicationModal = false;
    QString nameWhileShown;
    // Runs inside the modal loop. It records the modal widget, the modality and the name, then
    // clicks the close button to end the loop.
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        applicationModal = disFrm().isModal() && disFrm().windowModality() == Qt::ApplicationModal;
        nameWhileShown = controlText(control(QStringLiteral("TEName")));
        QTest::mouseClick(disFrm().findChild<QPushButton *>(QStringLiteral("TBMyLXCommit")), Qt::LeftButton);
    });
    m_fixture->mainFrm().showPersonDetail(m_personId);

    QCOMPARE(modal, &disFrm());
    QVERIFY(applicationModal);
    QCOMPARE(nameWhileShown, m_columns.value(QStringLiteral("姓名")).toString());
    // The button hid the window, yet the next line expects the loaded contents to remain.
    QVERIFY(!disFrm().isVisible());
    // The contents stay until the next opening.
    QCOMPARE(controlText(control(QStringLiteral("TEName"))), nameWhileShown);
}

void TestDetailWindow::databaseErrorShowsTheDefaultBoxAndNoWindow()
{
    // The tree's department chosen before, so that the focus coming back to it after the box asks
    // nothing of the broken database: one failure, one box.
    auto *tree = m_fixture->find<QTreeView>(QStringLiteral("TeTVBM"));
    QVERIFY(tree);
    // Makes the root current before the database breaks.
    tree->setCurrentIndex(tree->model()->index(0, 0));
    // Renaming the table makes the detail query fail.
    m_fixture->database().exec(QStringLiteral("alter table Department rename to Department_old"));
    QWidget *modal = nullptr;
    // Closes any modal widget that comes up. The test expects none at all, neither the detail
    // window nor a box.
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        if (modal)
            modal->close();
    });
    m_fixture->mainFrm().showPersonDetail(m_personId);
    // Lets queued events run, such as focus returning to the tree, before the log is read.
    QCoreApplication::processEvents();

    QCOMPARE(modal, nullptr);
    const QStringList log = m_messages->log();
    QVERIFY2(log.size() == 1, qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(log.first().startsWith(QStringLiteral("apperror:")) && log.first().contains(QStringLiteral("Department")),
             qPrintable(log.first()));
}

void TestDetailWindow::sheetCarriesTheRecordAsStoredAtPrintTime()
{
    disFrm().loadPerson(m_personId);
    TestDatabase &db = m_fixture->database();
    // These changes come after the window loaded. The sheet must show them; the window must not.
    db.exec(QStringLiteral("update Department set name = ? where id = ?"),
            {QStringLiteral("装配二组"), m_departmentId});
    db.exec(QStringLiteral("update Person set 工作履历 = ? where id = ?"),
            {QStringLiteral("新履历\n第二行 "), m_personId});

    const std::optional<RecordSheetContent> shown = printAndCapture();
    QVERIFY(shown);
    QCOMPARE(m_messages->log(), QStringList());

    // The window still shows what it loaded; the sheet shows the database now.
    QCOMPARE(controlText(control(QStringLiteral("TELB"))), QStringLiteral("生产一组"));
    QCOMPARE(shown->shortValues.value(departmentAlias), QStringLiteral("装配二组"));
    QCOMPARE(shown->longText(LongText::Work), QStringLiteral("新履历\n第二行 "));
    for (LongText which : {LongText::Family, LongText::Honor, LongText::Education, LongText::Training})
        QCOMPARE(shown->longText(which), m_columns.value(longTextColumn(which)).toString());

    // Every other short value as stored; dates in the user's short date form, year first.
    QCOMPARE(shown->shortValues.size(), 18);
    for (auto it = shown->shortValues.constBegin(); it != shown->shortValues.constEnd(); ++it) {
        if (it.key() != departmentAlias)
            QCOMPARE(it.value(), m_columns.value(it.key()).toString());
    }
    QCOMPARE(shown->shortValues.value(QStringLiteral("出生日期")),
             m_columns.value(QStringLiteral("出生日期")).toString());
}

void TestDetailWindow::printingTwiceFillsTheSameBoxes()
{
    disFrm().loadPerson(m_personId);
    // Printing the same person twice must give identical boxes, with nothing appended the second
    // time.
    const std::optional<RecordSheetContent> first = printAndCapture();
    const std::optional<RecordSheetContent> second = printAndCapture();
    QVERIFY(first && second);
    for (LongText which : allLongTexts) {
        QCOMPARE(second->longText(which), first->longText(which));
        QCOMPARE(second->longText(which), m_columns.value(longTextColumn(which)).toString());
    }
    QCOMPARE(second->shortValues, first->shortValues);

    // Another employee replaces the texts instead of adding to them.
    const int sparse = m_fixture->database().addPerson(
        {{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), m_departmentId}});
    disFrm().loadPerson(sparse);
    const std::optional<RecordSheetContent> third = printAndCapture();
    QVERIFY(third);
    for (LongText which : allLongTexts)
        QCOMPARE(third->longText(which), QString());
    QCOMPARE(third->shortValues.value(QStringLiteral("姓名")), QStringLiteral("李四"));
    // A value the sparse person never had prints as empty text.
    QCOMPARE(third->shortValues.value(QStringLiteral("发证日期")), QString());
}

// The whole path with real modal loops: the list's call opens the window, "打印" opens the
// preview over it, and each waits until it is closed.
void TestDetailWindow::previewIsModalOverTheDetailWindow()
{
    QWidget *detail = nullptr;
    QPrintPreviewDialog *preview = nullptr;
    QWidget *previewParent = nullptr;
    QString departmentInPreview;
    bool detailVisibleAfterPreview = false;
    // Nested single-shots: the outer one runs in the detail window's modal loop and clicks print.
    // The inner one runs in the real preview's loop, reads the sheet and rejects the preview,
    // which lets the click return.
    QTimer::singleShot(0, this, [&] {
        detail = QApplication::activeModalWidget();
        QTimer::singleShot(0, this, [&] {
            preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            previewParent = preview->parentWidget();
            departmentInPreview = sheet().content().shortValues.value(departmentAlias);
            preview->reject();
        });
        QTest::mouseClick(disFrm().findChild<QPushButton *>(QStringLiteral("tefxButton1")), Qt::LeftButton);
        // The detail window is still open after the preview closes. Closing it ends
        // showPersonDetail.
        detailVisibleAfterPreview = disFrm().isVisible();
        disFrm().close();
    });
    m_fixture->mainFrm().showPersonDetail(m_personId);

    QCOMPARE(detail, &disFrm());
    QVERIFY(preview);
    QCOMPARE(previewParent, &disFrm());
    QCOMPARE(departmentInPreview, QStringLiteral("生产一组"));
    QVERIFY(detailVisibleAfterPreview);
    QCOMPARE(m_messages->log(), QStringList());
}

void TestDetailWindow::databaseErrorOnPrintShowsNoPreview()
{
    disFrm().loadPerson(m_personId);
    // Renaming Person makes the print's read fail after the window was filled. The test expects
    // exactly one app error box and no preview.
    m_fixture->database().exec(QStringLiteral("alter table Person rename to Person_old"));
    QVERIFY(!printAndCapture());
    const QStringList log = m_messages->log();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("apperror:")), qPrintable(log.first()));
}

void TestDetailWindow::failedPdfSaveShowsAnErrorBox()
{
    disFrm().loadPerson(m_personId);
    const QString path = QStringLiteral("/no-such-folder/员工档案资料.pdf");
    // The next file dialog answers with a path inside a folder that does not exist.
    FileDialog::setNextFileName(path);
    sheet().setPreviewRunner([](QPrintPreviewDialog &preview) {
        // The runner triggers the preview's save-to-PDF action, which uses the queued file name.
        if (auto *save = preview.findChild<QAction *>(QStringLiteral("savePdfAction")))
            save->trigger();
    });
    QTest::mouseClick(disFrm().findChild<QPushButton *>(QStringLiteral("tefxButton1")), Qt::LeftButton);
    sheet().setPreviewRunner({});
    // The queued name must have been used, and the failed write must give exactly one error box
    // naming the path.
    QVERIFY(!FileDialog::nextFileNamePending());
    QCOMPARE(m_messages->log(), QStringList{QStringLiteral("error:无法保存PDF文件：") + path});
}

QTEST_MAIN(TestDetailWindow)
#include "TestDetailWindow.moc"
