/*
 * Dialog showing one employee's change log through a ChangeLogPager that fills its own
 * ChangeLogList. loadPerson sets the title and shows the first page, filtered by personId, and
 * older pages load as the list is scrolled.
 */
#include "HistoryUnt.h"

#include "ChangeLogList.h"
#include "ChangeLogPager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

THistoryFrm::THistoryFrm(Database &database, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("THistoryFrm"));
    setWindowTitle(QStringLiteral("变更记录"));
    resize(860, 480);
    auto *layout = new QVBoxLayout(this);
    TLVHistory = new ChangeLogList(QStringLiteral("TLVHistory"), this);
    layout->addWidget(TLVHistory, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    TBHistoryClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    TBHistoryClose->setObjectName(QStringLiteral("TBHistoryClose"));
    // With autoDefault off, the button does not become the default when it has focus.
    TBHistoryClose->setAutoDefault(false);
    buttons->addWidget(TBHistoryClose);
    layout->addLayout(buttons);
    // The pager is created after the list it fills and is parented to the dialog, so the two are
    // destroyed together.
    m_pager = new ChangeLogPager(database, *TLVHistory, this);
    connect(TBHistoryClose, &QPushButton::clicked, this, &QDialog::close);
}

void THistoryFrm::loadPerson(qint64 personId, const QString &personName)
{
    setWindowTitle(QStringLiteral("变更记录 - %1").arg(personName));
    ChangeLogFilter filter;
    filter.personId = personId;
    m_pager->show(filter);
}
