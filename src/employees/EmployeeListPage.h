#pragma once

#include "app/TitledPage.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TDataModuleSMS;

// "我的联系人": the department tree TeTVBM and the employees of the selected department.
class EmployeeListPage : public TitledPage
{
    Q_OBJECT
public:
    explicit EmployeeListPage(TDataModuleSMS &data, QWidget *parent = nullptr);

    QTreeWidget *deptTree() const { return TeTVBM; }
    QTreeWidget *personList() const { return TLVMyLX; }

    // Ordinary users browse only.
    void disableEditing();

signals:
    void searchRequested();
    void message(const QString &text);

private:
    TDataModuleSMS &m_data;
    QTreeWidget *TeTVBM;
    QTreeWidget *TLVMyLX;
    QPushButton *TBMyLXAdd;
    QPushButton *TBMyLXUpdate;
    QPushButton *TBMyLXDelete;
    QPushButton *TBMyLXQuery;
    QCheckBox *TCBAllSelect;
};
