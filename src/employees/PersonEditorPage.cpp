/*
 * Builds the employee editor page: a hidden department picker TTVLB in which selecting a node
 * expands it, and a back button whose click is relayed as backRequested.
 */
#include "PersonEditorPage.h"

#include "departments/DeptTrees.h"

#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

PersonEditorPage::PersonEditorPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_AddMyLX"), QStringLiteral("Label51"), QStringLiteral("添加联系人"), parent),
      m_data(data)
{
    TTVLB = new QTreeWidget(this);
    TTVLB->setObjectName(QStringLiteral("TTVLB"));
    TTVLB->setFixedSize(149, 210);
    DeptTrees::styleTree(TTVLB);
    DeptTrees::makeSingleExpand(TTVLB);
    // The picker is not added to any layout, so it keeps its own fixed size and position once
    // shown.
    TTVLB->hide();

    body()->addStretch(1);
    auto *buttons = new QHBoxLayout;
    TBBack = new QPushButton(QStringLiteral("返回"), this);
    TBBack->setObjectName(QStringLiteral("TBBack"));
    buttons->addWidget(TBBack);
    buttons->addStretch();
    body()->addLayout(buttons);

    connect(TBBack, &QPushButton::clicked, this, &PersonEditorPage::backRequested);
}
