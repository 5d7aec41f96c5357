#pragma once

#include <QHash>
#include <QMainWindow>

class BackupCommands;
class ChangeLogPage;
class DepartmentEditor;
class DepartmentMenu;
class DeptTrees;
class EmployeeListPage;
class ImportPage;
class PasswordPage;
class PersonEditorPage;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class SearchPage;
class Session;
class StatisticsPage;
class TDisFrm;
class TitledPage;
class UserManagePage;

// The main window: navigation on the left, one working page at a time, the status bar.
class TMainFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainFrm(const Session &session, QWidget *parent = nullptr);
    ~TMainFrm() override;

    // Enables the ten editing commands and the restore, and shows the change log, only when the
    // authority is 1.
    void ApplyAuthority(int authority);
    // Shared click handler of the six navigation buttons other than "退出系统".
    void SelFunction(QObject *sender);

    // Makes a page the active one; the page already shown runs no handler.
    void showPage(TitledPage *page);
    TitledPage *currentPage() const;

    // The status bar's message panel (panel 2).
    void setMessage(const QString &text);
    QLabel *statusPanel(int index) const;

    DeptTrees &deptTrees() const { return *m_trees; }
    DepartmentMenu &departmentMenu() const { return *m_deptMenu; }
    DepartmentEditor &departmentEditor() const { return *m_deptEditor; }

    EmployeeListPage *listPage() const { return m_listPage; }
    PersonEditorPage *editorPage() const { return m_editorPage; }
    SearchPage *searchPage() const { return m_searchPage; }
    ImportPage *importPage() const { return m_importPage; }
    UserManagePage *userPage() const { return m_userPage; }
    PasswordPage *passwordPage() const { return m_passwordPage; }
    ChangeLogPage *changeLogPage() const { return m_changeLogPage; }
    StatisticsPage *statisticsPage() const { return m_statisticsPage; }

    // The employee detail window, created after this window. Not owned.
    void setDetailWindow(TDisFrm *window) { m_detailWindow = window; }
    // Opens the detail window on an employee of either list (the double-click handlers);
    // returns when it is closed. A database error reaches the default error box instead.
    void showPersonDetail(int personId);

signals:
    // A different page became the active one, after its show handler ran.
    void pageChanged(TitledPage *page);
    // The close was confirmed and the tree records released; the application ends.
    void closed();
    // A backup was restored over the records and the connection closed: the user logs in again.
    void databaseReplaced();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    QFrame *buildNavigation();
    QPushButton *addNavButton(QGroupBox *box, const char *name, const QString &caption);
    // Puts a page on the stack: its messages reach the status bar, "返回" leads back to the employee
    // list, a chosen employee opens the detail window.
    void registerPage(TitledPage *page);
    // A navigation button in the group (named and captioned as given, and returned) that shows the page.
    QPushButton *addPageButton(TitledPage *page, QGroupBox *group, const char *buttonName, const QString &caption);
    // The commands of the navigation that show no page: backup, restore, help, exit.
    void addCommandButtons();
    void buildStatusBar();
    void connectPages();

    const Session &m_session;
    QFrame *m_navigation;
    QGroupBox *m_recordsGroup;
    QGroupBox *m_systemGroup;
    QStackedWidget *TePC_Main;
    QHash<QObject *, TitledPage *> m_pageOfButton;

    QPushButton *TeBtn_LMMy;
    QPushButton *TeBtn_IMMy;
    QPushButton *TeBtn_QueryEmp;
    QPushButton *TeBtn_Statistics;
    QPushButton *TeBtn_UserInfo;
    QPushButton *TeBtn_ChangeLog;
    QPushButton *TeBtn_UserPwd;
    QPushButton *TeBtn_Backup;
    QPushButton *TeBtn_Restore;
    QPushButton *TeBtn_Help;
    QPushButton *TebtnClose;

    EmployeeListPage *m_listPage;
    PersonEditorPage *m_editorPage;
    SearchPage *m_searchPage;
    ImportPage *m_importPage;
    UserManagePage *m_userPage;
    PasswordPage *m_passwordPage;
    ChangeLogPage *m_changeLogPage;
    StatisticsPage *m_statisticsPage;

    QList<QLabel *> m_statusPanels;
    DeptTrees *m_trees;
    DepartmentMenu *m_deptMenu;
    TDisFrm *m_detailWindow = nullptr;
    DepartmentEditor *m_deptEditor;
    BackupCommands *m_backup;
};
