/*
 * Builds the import page, with a department picker tree that DeptTrees styles and sets to single
 * expansion, created hidden at a fixed size.
 */
#include "ImportPage.h"

#include "departments/DeptTrees.h"

#include <QVBoxLayout>
#include <QTreeWidget>

ImportPage::ImportPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_Import"), QStringLiteral("Label7"), QStringLiteral("批量倒入"), parent),
      m_data(data)
{
    TTVImport = new QTreeWidget(this);
    TTVImport->setObjectName(QStringLiteral("TTVImport"));
    TTVImport->setFixedSize(149, 210);
    DeptTrees::styleTree(TTVImport);
    DeptTrees::makeSingleExpand(TTVImport);
    TTVImport->hide();
    body()->addStretch(1);
}
