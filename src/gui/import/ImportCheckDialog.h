#pragma once

#include "records/ImportCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// "导入前检查": what the check found in a sheet before anything of it is stored, one line per
// problem (行, 列, 问题, 已有员工), and the choice of what to import. The list can be saved as CSV.
class TImportCheckFrm : public QDialog
{
    Q_OBJECT
public:
    // What exec() returns; closing the window cancels.
    enum Choice
    {
        Cancel = QDialog::Rejected,
        SkipRows = 2,
        ImportAll = 3
    };

    // rowsToImport: how many rows of the sheet the import would store.
    TImportCheckFrm(const ImportCheck &check, int rowsToImport, QWidget *parent = nullptr);

private:
    void saveList();

    const ImportCheck &m_check;
    QLabel *m_summary;
    QTreeWidget *TLVImportCheck;
    QPushButton *TBSaveCheck;
    QPushButton *TBSkipRows;
    QPushButton *TBImportAll;
    QPushButton *TBCancelCheck;
};
