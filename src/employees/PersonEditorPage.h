#pragma once

#include "app/TitledPage.h"

class QPushButton;
class QTreeWidget;
class TDataModuleSMS;

// The employee editor: adds a new employee or changes an existing one.
class PersonEditorPage : public TitledPage
{
    Q_OBJECT
public:
    explicit PersonEditorPage(TDataModuleSMS &data, QWidget *parent = nullptr);

    QTreeWidget *deptPicker() const { return TTVLB; }

signals:
    void backRequested();
    void message(const QString &text);

private:
    TDataModuleSMS &m_data;
    QTreeWidget *TTVLB;
    QPushButton *TBBack;
};
