#pragma once

#include "app/TitledPage.h"

class QPushButton;
class TDataModuleSMS;

// "查询员工信息": finds employees by the beginning of their mobile number or name.
class SearchPage : public TitledPage
{
    Q_OBJECT
public:
    explicit SearchPage(TDataModuleSMS &data, QWidget *parent = nullptr);

    // Ordinary users search and view only.
    void disableEditing();

signals:
    void backRequested();
    void message(const QString &text);

private:
    TDataModuleSMS &m_data;
    QPushButton *TBQueryMobile;
    QPushButton *TBDeleteMobile;
    QPushButton *TBUpdateMobile;
    QPushButton *TBBackMobile;
};
