#pragma once

#include "app/TitledPage.h"

class QPushButton;
class TDataModuleSMS;

// Login users, their kind and the departments each may see.
class UserManagePage : public TitledPage
{
    Q_OBJECT
public:
    explicit UserManagePage(TDataModuleSMS &data, QWidget *parent = nullptr);

signals:
    void backRequested();

private:
    TDataModuleSMS &m_data;
    QPushButton *tefxButton4;
};
