/*
 * Builds the titled page with one 返回 button, pushed to the bottom right by stretches. Its click is
 * forwarded as backRequested. The data module is kept by reference and must outlive the page.
 */
#include "UserManagePage.h"

#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

UserManagePage::UserManagePage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTSUserManage"), QStringLiteral("Label3"), QStringLiteral("员工管理"), parent),
      m_data(data)
{
    body()->addStretch(1);
    auto *buttons = new QHBoxLayout;
    tefxButton4 = new QPushButton(QStringLiteral("返回"), this);
    tefxButton4->setObjectName(QStringLiteral("tefxButton4"));
    buttons->addStretch();
    buttons->addWidget(tefxButton4);
    body()->addLayout(buttons);
    connect(tefxButton4, &QPushButton::clicked, this, &UserManagePage::backRequested);
}
