#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

namespace PersonFields {
struct Field;
}

#include "gui/printing/PagePreview.h"

class Session;
class QLineEdit;
class QTreeWidget;
class QPlainTextEdit;
class QPushButton;
class QRect;
class QWidget;
class Database;
class THistoryFrm;
class TPrintFrm;

// "员工详细信息": a read-only view of one employee with the department's name, from which
// the record sheet is printed. Created once and reused for every employee.
class TDisFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TDisFrm(const Session &session, QWidget *parent = nullptr);

    // The sheet the print command fills; it is created after this window.
    void setRecordSheet(TPrintFrm *sheet);

    // Fills the window with the employee and shows it modally; returns when it is closed.
    // A database error ends it before the window shows.
    void showPerson(int personId);
    // The filling part of showPerson: every control from the record as stored now. A record
    // or department that is gone leaves the fields empty and the dates at the zero date.
    void loadPerson(int personId);

    // "打印(&P)": the sheet of the record as stored at the moment of printing, in the preview.
    void tefxButton1Click();
    // "关闭(&X)"
    void TBMyLXCommitClick();
    // "离职证明": the certificate of the former employee shown, in its preview.
    void TBLeaveCertClick();
    // Lets a test look at the certificate's preview without a modal loop.
    void setCertificateRunner(PagePreview::Runner runner) { m_certificateRunner = std::move(runner); }
    // "变更记录": the employee's own change history, in THistoryFrm.
    void TBHistoryClick();
    // Shows the history window; by default its exec(). Tests look at it without a modal loop.
    void setHistoryRunner(std::function<void(THistoryFrm &)> runner) { m_historyRunner = std::move(runner); }

private:
    void buildGroups();
    // Names the control after the field and puts its label to its left.
    void placeField(QWidget *control, const PersonFields::Field &field, const QRect &place);
    void clearLongTexts();
    void buildEmploymentGroup();
    void loadEmployment(int personId);
    void showPdfSaveFailure(const QString &path);

    Database &m_database;
    const Session &m_session;
    TPrintFrm *m_sheet = nullptr;
    // The employee shown, whom the print command prints; TePID shows it.
    int m_personId = 0;

    // By Person column; BMID's control shows the department's name.
    QHash<QString, QLineEdit *> m_lineFields;
    QHash<QString, QPlainTextEdit *> m_textFields;

    QLineEdit *TePID;
    QPushButton *tefxButton1;
    QPushButton *TBMyLXCommit;
    QPushButton *TBLeaveCert;
    QPushButton *TBHistory;
    THistoryFrm *m_history = nullptr;
    std::function<void(THistoryFrm &)> m_historyRunner;
    QLineEdit *TEHireDate;
    QLineEdit *TESeniority;
    QTreeWidget *TLVPeriods;
    PagePreview::Runner m_certificateRunner;
};
