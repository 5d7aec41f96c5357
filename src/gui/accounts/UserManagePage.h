#pragma once

#include "accounts/UserStore.h"
#include "gui/ui/TitledPage.h"

class Session;
class DeptRightsList;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class Database;
class UserGridModel;

// Login users, their kind and the departments each may see.
class UserManagePage : public TitledPage
{
    Q_OBJECT
public:
    explicit UserManagePage(const Session &session, QWidget *parent = nullptr);

    void pageShown() override;

private:
    void buildDetails();
    void buildGrid();
    void buildButtons();

    void TeTSUserManageShow();
    void sDBUserCellClick(const QModelIndex &index);
    void teBtnAddClick();
    void teBtnDeleteClick();
    void teBtnUpdateClick();
    void teBtnResetPwdClick();

    void LoadUserGrid();
    void ShowNote();
    void LoadRightsList();
    void MarkUserDepts(const QString &number);

    // The typed values as every statement uses them: number and name trimmed, kind the item index.
    QString number() const;
    QString name() const;
    int kind() const;
    // A failed check: beep, the error box, and the focus back on the number.
    void refuse(const QString &text, bool emptyNumber);

    Database &m_database;
    const Session &m_session;
    UserStore m_accounts;
    UserGridModel *DataSourceUser;

    QLineEdit *teUserNum;
    QLineEdit *teUserName;
    QComboBox *tecbType;
    DeptRightsList *tlvDept;
    QPlainTextEdit *TeRichEdit3;
    QTableView *sDBUser;
    QPushButton *teBtnAdd;
    QPushButton *teBtnDelete;
    QPushButton *teBtnUpdate;
    QPushButton *teBtnResetPwd;
    QPushButton *tefxButton4;
};
