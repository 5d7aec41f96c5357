/*
 * Runs leaving and rehire as a user would, from the employee list and the detail window, and
 * checks the leaving certificate by reading the words back out of its PDF. seed stores one granted
 * department with 张三, whose ID number, job and hire date feed the seniority and the certificate,
 * and 李四, who stays at work. answerNextDialog queues a zero-delay timer that only fires once the
 * modal dialog's own event loop runs, so it must be called before the click that opens the dialog.
 * pdfText runs the external pdftotext tool.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"

#include "data/DMUnt.h"
#include "gui/employees/DisUnt.h"
#include "gui/employees/LeaveDialogs.h"
#include "gui/employees/PersonListView.h"
#include "gui/printing/LeavingCertificatePreview.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"
#include "records/LeavingCertificate.h"
#include "gui/employees/PersonFieldControls.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace PageHelpers;

namespace {

// Database ids from seed, used later to tick rows and look them up.
struct Staff
{
    int department = 0;
    int zhang = 0;
    int li = 0;
};

Staff seed(TestDatabase &database)
{
    Staff staff;
    staff.department = database.addDepartment(1, QStringLiteral("研发部"));
    database.grant(TestDatabase::adminNumber(), staff.department);
    staff.zhang = database.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")},
                                      {QStringLiteral("BMID"), staff.department},
                                      {QStringLiteral("身份证号码"), QStringLiteral("11010519800101001X")},
                                      {QStringLiteral("职位"), QStringLiteral("工程师")},
                                      {QStringLiteral("入职日期"), QStringLiteral("2018-04-02")}});
    // 李四 never leaves, so he is the employee without a certificate.
    staff.li = database.addPerson(
        {{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), staff.department}});
    return staff;
}

// Answers the modal dialog that the next click opens.
template <typename Dialog>
void answerNextDialog(std::function<void(Dialog &)> answer)
{
    // Fires inside the dialog's event loop, where activeModalWidget is the dialog just opened.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // If no modal dialog of the given type is active, the check fails and answer is not
        // called.
        QVERIFY2(dialog, "the dialog did not open");
        answer(*dialog);
    });
}

// Passing - makes pdftotext write the UTF-8 text to standard output rather than to a file.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // Waits up to 60 s. On a timeout or a non-zero exit it returns a fixed text, which holds none
    // of the expected phrases, so each check fails and shows it.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// The leaving and rehire as a clerk does them: from the list, seen in 全部 and in the detail
// window, and the certificate printed.
class TestLeavingPages : public QObject
{
    Q_OBJECT

private slots:
    void leavingFromTheListShowsFormerStaffGreyed();
    void detailWindowShowsPeriodsAndTheCertificate();
};

void TestLeavingPages::leavingFromTheListShowsFormerStaffGreyed()
{
    AppFixture f;
    const Staff staff = seed(f.database());
    RecordingMessages messages;
    f.loginAsAdmin();
    auto *list = f.find<PersonListView>(QStringLiteral("TLVMyLX"));
    auto *tree = f.find<QTreeView>(QStringLiteral("TeTVBM"));
    clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
    // After choosing 研发部, both employees are at work and both are listed.
    QCOMPARE(rowCount(list), 2);

    tick(list, {staff.zhang});
    // Fills in the date, the type chosen by its text and the reason, then confirms with OK.
    answerNextDialog<TLeaveFrm>([](TLeaveFrm &dialog) {
        dialog.findChild<QDateEdit *>(QStringLiteral("DTPLeaveDate"))->setDate(QDate(2026, 3, 31));
        auto *type = dialog.findChild<QComboBox *>(QStringLiteral("TCBLeaveType"));
        type->setCurrentIndex(type->findText(QStringLiteral("协商解除")));
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("TELeaveReason"))->setPlainText(QStringLiteral("岗位调整"));
        dialog.findChild<QPushButton *>(QStringLiteral("TBOk"))->click();
    });
    f.find<QPushButton>(QStringLiteral("TBLeaveLX"))->click();
    // The view the list opens with drops 张三 once he has left.
    QCOMPARE(columnTexts(list), QStringList{QStringLiteral("李四")});

    auto *status = f.find<QComboBox>(QStringLiteral("TCBStatusLX"));
    status->setCurrentIndex(status->findText(QStringLiteral("全部")));
    // Under 全部, the former employee shows again next to 李四.
    QCOMPARE(rowCount(list), 2);
    const QModelIndex zhang = rowOf(list, staff.zhang);
    QCOMPARE(zhang.siblingAtColumn(PersonFieldControls::listLeavingDateColumn()).data().toString(),
             QStringLiteral("2026-03-31"));
    // Only former staff get a grey foreground; rows of staff at work set no colour at all.
    QCOMPARE(zhang.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QVERIFY(!rowOf(list, staff.li).data(Qt::ForegroundRole).isValid());

    // Leaving again is refused in the program's words; the list is shown afresh.
    messages.clear();
    tick(list, {staff.zhang});
    // The dialog is accepted unchanged; the refusal comes after it closes.
    answerNextDialog<TLeaveFrm>([](TLeaveFrm &dialog) { dialog.accept(); });
    f.find<QPushButton>(QStringLiteral("TBLeaveLX"))->click();
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("beep"),
                          QStringLiteral("error:员工“张三”已经离职（记录可能刚被他人更改），不能再次办理离职。")}));

    // Rehire from the list: the former employee is at work again.
    status->setCurrentIndex(status->findText(QStringLiteral("离职")));
    QCOMPARE(columnTexts(list), QStringList{QStringLiteral("张三")});
    tick(list, {staff.zhang});
    answerNextDialog<TRehireFrm>([](TRehireFrm &dialog) {
        dialog.findChild<QDateEdit *>(QStringLiteral("DTPRehireDate"))->setDate(QDate(2026, 5, 6));
        dialog.accept();
    });
    f.find<QPushButton>(QStringLiteral("TBRehireLX"))->click();
    // In the 离职 view the rehired employee is no longer listed.
    QCOMPARE(rowCount(list), 0);
    // Rehiring opens a second employment period next to the one that ended.
    QCOMPARE(EmploymentStore(f.app().session()).periods(staff.zhang).size(), 2);
}

void TestLeavingPages::detailWindowShowsPeriodsAndTheCertificate()
{
    AppFixture f;
    const Staff staff = seed(f.database());
    f.loginAsAdmin();
    Database &database = f.app().dataModule().AC_SMS;
    // The type at index 1 is the one the periods list later shows as 协商解除.
    const int agreed = LeaveTypeStore(database).types().at(1).id;
    // Records 张三 leaving on 2026-03-31 with a reason, entered by the admin on 2026-04-01.
    EmploymentStore(f.app().session())
        .leave({staff.zhang}, {QDate(2026, 3, 31), agreed, QStringLiteral("岗位调整")}, TestDatabase::adminNumber(),
               QDate(2026, 4, 1));

    TDisFrm &detail = f.app().disFrm();
    detail.loadPerson(staff.li);
    // 李四 is at work, so his certificate button stays disabled.
    QVERIFY(!detail.findChild<QPushButton *>(QStringLiteral("TBLeaveCert"))->isEnabled());
    detail.loadPerson(staff.zhang);
    QCOMPARE(detail.findChild<QLineEdit *>(QStringLiteral("TEHireDate"))->text(), QStringLiteral("2018-04-02"));
    // 2018-04-02 .. 2026-03-31: 2921 days, 95 whole months.
    QCOMPARE(detail.findChild<QLineEdit *>(QStringLiteral("TESeniority"))->text(), QStringLiteral("7年11个月"));
    auto *periods = detail.findChild<QTreeWidget *>(QStringLiteral("TLVPeriods"));
    QCOMPARE(periods->topLevelItemCount(), 1);
    // Column 1 holds the period's leaving date and column 2 its leave type.
    QCOMPARE(periods->topLevelItem(0)->text(1), QStringLiteral("2026-03-31"));
    QCOMPARE(periods->topLevelItem(0)->text(2), QStringLiteral("协商解除"));
    QVERIFY(detail.findChild<QPushButton *>(QStringLiteral("TBLeaveCert"))->isEnabled());

    QString previewName;
    // The runner replaces showing the preview, so the click neither blocks nor shows a window, and
    // the preview's object name is captured instead.
    detail.setCertificateRunner([&](QPrintPreviewDialog &preview) { previewName = preview.objectName(); });
    detail.findChild<QPushButton *>(QStringLiteral("TBLeaveCert"))->click();
    QCOMPARE(previewName, QStringLiteral("certificatePreview"));

    // The certificate's words read back from its PDF.
    const std::optional<LeavingCertificate> certificate
        = LeavingCertificate::of(f.app().session(), staff.zhang, QDate(2026, 4, 2));
    QVERIFY(certificate);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("certificate.pdf"));
    QVERIFY(LeavingCertificatePreview::of(*certificate).writePdf(pdf));
    // pdftotext adds line breaks and spaces by layout, so all whitespace is removed and the
    // expected phrases hold none.
    const QString text = pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &expected :
         {QStringLiteral("离职证明"), QStringLiteral("兹证明张三（身份证号码：11010519800101001X）"),
          QStringLiteral("于2018年4月2日至2026年3月31日在我单位工作，任研发部工程师职位。"),
          QStringLiteral("劳动关系已于2026年3月31日解除（终止），在我单位工作年限为7年11个月。"),
          QStringLiteral("总公司"), QStringLiteral("（盖章）"), QStringLiteral("2026年4月2日")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));

    // A person at work has no certificate.
    QVERIFY_THROWS_EXCEPTION(Refusal, LeavingCertificate::of(f.app().session(), staff.li, QDate(2026, 4, 2)));
}

QTEST_MAIN(TestLeavingPages)
#include "TestLeavingPages.moc"
