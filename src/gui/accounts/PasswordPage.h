#pragma once

#include "gui/ui/TitledPage.h"

class QGridLayout;
class QLineEdit;
class QPushButton;
class Session;

// "修改登录密码": every user changes the own password, giving the old one again.
class PasswordPage : public TitledPage
{
    Q_OBJECT
public:
    explicit PasswordPage(const Session &session, QWidget *parent = nullptr);

    // Whoever comes to the page starts with empty fields.
    void pageShown() override;

private:
    QLineEdit *addPasswordRow(QGridLayout *grid, int row, const char *name, const QString &label);
    void clearFields();
    void TBPassCommitClick();

    const Session &m_session;
    QLineEdit *EditOld;
    QLineEdit *EditNew;
    QLineEdit *EditNewRep;
    QPushButton *TBPassCommit;
    QPushButton *TBPassClear;
    QPushButton *tefxButton3;
};
