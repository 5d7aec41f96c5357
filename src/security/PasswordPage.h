#pragma once

#include "app/TitledPage.h"

class QPushButton;
class TDataModuleSMS;

// "修改登录密码": every user changes the own password.
class PasswordPage : public TitledPage
{
    Q_OBJECT
public:
    explicit PasswordPage(TDataModuleSMS &data, QWidget *parent = nullptr);

signals:
    void backRequested();

private:
    TDataModuleSMS &m_data;
    QPushButton *tefxButton3;
};
