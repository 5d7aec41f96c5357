#include "PasswordPage.h"

#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

PasswordPage::PasswordPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_UserPwd"), QStringLiteral("Label12"), QStringLiteral("修改登录密码"), parent),
      m_data(data)
{
    body()->addStretch(1);
    auto *buttons = new QHBoxLayout;
    tefxButton3 = new QPushButton(QStringLiteral("返回"), this);
    tefxButton3->setObjectName(QStringLiteral("tefxButton3"));
    buttons->addStretch();
    buttons->addWidget(tefxButton3);
    body()->addLayout(buttons);
    connect(tefxButton3, &QPushButton::clicked, this, &PasswordPage::backRequested);
}
