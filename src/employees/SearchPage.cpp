/*
 * Builds the employee search page: an empty stretch above a row of query, delete, change and back
 * buttons, each created with an object name. Only the back button is connected here, and its click
 * is relayed as backRequested. disableEditing greys out delete and change.
 */
#include "SearchPage.h"

#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

SearchPage::SearchPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TETS_QueryMobile"), QStringLiteral("Label63"), QStringLiteral("查询员工信息"), parent),
      m_data(data)
{
    // The stretch above the buttons pushes them to the bottom of the page.
    body()->addStretch(1);
    auto *buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const char *name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    TBQueryMobile = makeButton("TBQueryMobile", QStringLiteral("查询"));
    TBDeleteMobile = makeButton("TBDeleteMobile", QStringLiteral("删除"));
    TBUpdateMobile = makeButton("TBUpdateMobile", QStringLiteral("修改"));
    TBBackMobile = makeButton("TBBackMobile", QStringLiteral("返回"));
    buttons->addStretch();
    body()->addLayout(buttons);

    connect(TBBackMobile, &QPushButton::clicked, this, &SearchPage::backRequested);
}

void SearchPage::disableEditing()
{
    // Query and back stay enabled, so ordinary users can still search and leave the page.
    TBDeleteMobile->setEnabled(false);
    TBUpdateMobile->setEnabled(false);
}
