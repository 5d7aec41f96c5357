/*
 * Builds the employee page: the department tree TeTVBM on the left, and on the right the person
 * list TLVMyLX above a row of buttons and a select-all box, all placed in the titled page's body.
 * Only the query button is connected here, and it is relayed as searchRequested. The other buttons
 * and the check box get object names and captions but no handlers on this page. disableEditing
 * greys out adding, changing and deleting.
 */
#include "EmployeeListPage.h"

#include "departments/DeptTrees.h"

#include <QVBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>

EmployeeListPage::EmployeeListPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_LMMy"), QStringLiteral("Label6"), QStringLiteral("员工管理"), parent),
      m_data(data)
{
    auto *columns = new QHBoxLayout;
    TeTVBM = new QTreeWidget(this);
    TeTVBM->setObjectName(QStringLiteral("TeTVBM"));
    // The fixed width keeps the tree column steady; the right column takes all extra width because
    // it is added with stretch 1.
    TeTVBM->setFixedWidth(185);
    TeTVBM->setToolTip(QStringLiteral("鼠标右键可以添加联系人类别"));
    // Gives this tree the same indent, node pictures and read-only captions as the other
    // department trees.
    DeptTrees::styleTree(TeTVBM);
    columns->addWidget(TeTVBM);

    auto *right = new QVBoxLayout;
    TLVMyLX = new QTreeWidget(this);
    TLVMyLX->setObjectName(QStringLiteral("TLVMyLX"));
    right->addWidget(TLVMyLX, 1);

    auto *buttons = new QHBoxLayout;
    // Buttons are laid out left to right in the order they are created, each with an object name
    // so it can be found by name.
    auto makeButton = [this, buttons](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    TBMyLXAdd = makeButton("TBMyLXAdd", QStringLiteral("添加联系人"));
    TBMyLXUpdate = makeButton("TBMyLXUpdate", QStringLiteral("修改联系人"));
    TBMyLXDelete = makeButton("TBMyLXDelete", QStringLiteral("删除联系人"));
    TBMyLXQuery = makeButton("TBMyLXQuery", QStringLiteral("查询联系人"));
    TCBAllSelect = new QCheckBox(QStringLiteral("全选"), this);
    TCBAllSelect->setObjectName(QStringLiteral("TCBAllSelect"));
    buttons->addWidget(TCBAllSelect);
    // The stretch after the check box packs the buttons and the box against the left edge.
    buttons->addStretch();
    right->addLayout(buttons);
    columns->addLayout(right, 1);
    body()->addLayout(columns, 1);

    // Signal-to-signal connection: the click is forwarded without any handling on this page.
    connect(TBMyLXQuery, &QPushButton::clicked, this, &EmployeeListPage::searchRequested);
}

void EmployeeListPage::disableEditing()
{
    // Query and select-all stay enabled, so browsing and searching still work.
    TBMyLXAdd->setEnabled(false);
    TBMyLXUpdate->setEnabled(false);
    TBMyLXDelete->setEnabled(false);
}
