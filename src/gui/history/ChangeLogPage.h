#pragma once

#include "gui/ui/TitledPage.h"

#include <functional>

class ChangeLogList;
class ChangeLogPager;
class DepartmentTree;
class OptionalDateEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;
class TRestoreDeptFrm;
struct ChangeLogFilter;

// "操作日志": the administrators' view of the whole change history, filtered by date range,
// user, department, action and text, newest first and a page at a time; its export, and the
// restore of a deleted employee from the entry of its deletion.
class ChangeLogPage : public TitledPage
{
    Q_OBJECT
public:
    explicit ChangeLogPage(const Session &session, QWidget *parent = nullptr);

    // Offers the writers and departments as they are now, and shows the newest entries.
    void pageShown() override;

    // Shows the department dialog and answers whether a department was chosen; by default the
    // dialog's exec(). Tests choose through the dialog's own tree and buttons.
    void setDepartmentRunner(std::function<bool(TRestoreDeptFrm &)> runner) { m_departmentRunner = std::move(runner); }

    ChangeLogList *list() const { return TLVChangeLog; }

private:
    void buildFilters();
    void buildButtons();
    void fillChoices();
    ChangeLogFilter chosenFilter() const;
    void TBLogQueryClick();
    void TBLogMoreClick();
    void TBLogExportClick();
    void TBRestorePersonClick();
    void updateButtons();

    const Session &m_session;
    OptionalDateEdit *DTPLogFrom;
    OptionalDateEdit *DTPLogTo;
    QComboBox *TCBLogUser;
    QComboBox *TCBLogDept;
    QComboBox *TCBLogAction;
    QLineEdit *TELogText;
    QPushButton *TBLogQuery;
    ChangeLogList *TLVChangeLog;
    QLabel *TLLogCount;
    QPushButton *TBLogMore;
    QPushButton *TBLogExport;
    QPushButton *TBRestorePerson;
    ChangeLogPager *m_pager;
    std::function<bool(TRestoreDeptFrm &)> m_departmentRunner;
};
