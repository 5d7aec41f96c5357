#pragma once

#include "app/TitledPage.h"

class QTreeWidget;
class TDataModuleSMS;

// "批量倒入": imports the employees of an Excel sheet into one department, with undo.
class ImportPage : public TitledPage
{
    Q_OBJECT
public:
    explicit ImportPage(TDataModuleSMS &data, QWidget *parent = nullptr);

    QTreeWidget *deptPicker() const { return TTVImport; }

signals:
    void message(const QString &text);

private:
    TDataModuleSMS &m_data;
    QTreeWidget *TTVImport;
};
