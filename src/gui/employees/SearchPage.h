#pragma once

#include "gui/ui/TitledPage.h"

class PersonListView;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Session;

// "查询员工信息": finds employees by the beginning of their mobile number or name.
class SearchPage : public TitledPage
{
    Q_OBJECT
public:
    explicit SearchPage(const Session &session, QWidget *parent = nullptr);

    // Ordinary users search, view and export only.
    void allowEditing(bool allowed);

signals:
    // "修改": the first ticked employee.
    void editRequested(int personId);

private:
    void TRGQueryClick(int item);
    void TBQueryMobileClick();
    void TBDeleteMobileClick();
    void TBUpdateMobileClick();
    void TBExportMobileClick();
    void TBLeaveMobileClick();
    void TBRehireMobileClick();
    // Runs the last search again, as the status choice now says; nothing before the first search.
    // `anotherView` keeps the ticks and the highlighted row of the employees still listed.
    void searchAgain(bool anotherView = false);
    void TCBStatusMobileChange();
    int runSearch(int kind, const QString &typed, bool anotherView = false);

    const Session &m_session;
    QGroupBox *TRGQuery;
    QButtonGroup *m_queryKinds;
    QGroupBox *TGBQuery;
    QLineEdit *TSEQuery;
    PersonListView *TLVMobile;
    QPushButton *TBQueryMobile;
    QPushButton *TBDeleteMobile;
    QPushButton *TBUpdateMobile;
    QPushButton *TBExportMobile;
    QPushButton *TBBackMobile;
    QPushButton *TBLeaveMobile;
    QPushButton *TBRehireMobile;
    QComboBox *TCBStatusMobile;
    // The last search run, which the status choice and a leaving run again.
    int m_lastKind = -1;
    QString m_lastTyped;
};
