/*
 * Builds the change log page: a grid of filters (date range, user, department, action, text), a
 * ChangeLogList, and a row with a count label and the more, export and restore buttons. A
 * ChangeLogPager does the loading: TBLogQueryClick turns the filters into a ChangeLogFilter and
 * hands it to the pager, which fills the list and keeps that filter for export and for the reload
 * after a restore. updateButtons runs after every page shown and every change of the current line,
 * so the label and buttons follow the list. pageShown refreshes the user and department choices,
 * keeping earlier choices that still exist, and queries again.
 */
#include "ChangeLogPage.h"

#include "ChangeLogList.h"
#include "ChangeLogPager.h"
#include "RestoreDeptDialog.h"
#include "data/AppError.h"
#include "history/ChangeLogReader.h"
#include "accounts/Session.h"
#include "data/Database.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "gui/ui/OptionalDateEdit.h"
#include "gui/ui/TableExport.h"
#include "records/ChangeLogLines.h"
#include "records/DepartmentStore.h"
#include "records/PersonRestore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace {

QLabel *captionFor(QWidget *buddy, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The buddy links the caption to the field it names.
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A date filter left empty limits nothing.
OptionalDateEdit *dateFilter(const char *objectName, QWidget *parent)
{
    auto *edit = new OptionalDateEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setSpecialValueText(QStringLiteral("不限"));
    // QDate() is the empty value; TBLogQueryClick compares the dates only when both are valid.
    edit->setValue(QDate());
    return edit;
}

} // namespace

ChangeLogPage::ChangeLogPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_ChangeLog"), QStringLiteral("TLChangeLogTitle"), QStringLiteral("操作日志"),
                 parent),
      m_session(session)
{
    buildFilters();
    TLVChangeLog = new ChangeLogList(QStringLiteral("TLVChangeLog"), this);
    body()->addWidget(TLVChangeLog, 1);
    buildButtons();
    // Created after the list, which it fills.
    m_pager = new ChangeLogPager(session.database(), *TLVChangeLog, this);
    connect(m_pager, &ChangeLogPager::pageShown, this, [this] { updateButtons(); });
    connect(TLVChangeLog, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // Run once so the label and buttons match the empty list before the first query.
    updateButtons();
}

void ChangeLogPage::buildFilters()
{
    auto *grid = new QGridLayout;
    DTPLogFrom = dateFilter("DTPLogFrom", this);
    DTPLogTo = dateFilter("DTPLogTo", this);
    TCBLogUser = new QComboBox(this);
    TCBLogUser->setObjectName(QStringLiteral("TCBLogUser"));
    TCBLogDept = new QComboBox(this);
    TCBLogDept->setObjectName(QStringLiteral("TCBLogDept"));
    TCBLogDept->setToolTip(QStringLiteral("选中的部门及其下属部门"));
    TCBLogAction = new QComboBox(this);
    TCBLogAction->setObjectName(QStringLiteral("TCBLogAction"));
    // -1 stands for every action: chosenFilter sets filter.actions only for values of 0 and above.
    TCBLogAction->addItem(QStringLiteral("全部"), -1);
    for (ChangeAction action : ChangeActions::all())
        TCBLogAction->addItem(ChangeLogLines::actionCaption(action), int(action));
    TELogText = new QLineEdit(this);
    TELogText->setObjectName(QStringLiteral("TELogText"));
    TELogText->setPlaceholderText(QStringLiteral("姓名、字段内容或说明中的文字"));
    TBLogQuery = new QPushButton(QStringLiteral("查询"), this);
    TBLogQuery->setObjectName(QStringLiteral("TBLogQuery"));
    TBLogQuery->setDefault(true);

    grid->addWidget(captionFor(DTPLogFrom, QStringLiteral("日期从"), this), 0, 0);
    grid->addWidget(DTPLogFrom, 0, 1);
    grid->addWidget(captionFor(DTPLogTo, QStringLiteral("到"), this), 0, 2);
    grid->addWidget(DTPLogTo, 0, 3);
    grid->addWidget(captionFor(TCBLogUser, QStringLiteral("用户"), this), 0, 4);
    grid->addWidget(TCBLogUser, 0, 5);
    grid->addWidget(captionFor(TCBLogDept, QStringLiteral("部门"), this), 0, 6);
    grid->addWidget(TCBLogDept, 0, 7);
    grid->addWidget(captionFor(TCBLogAction, QStringLiteral("操作"), this), 1, 0);
    grid->addWidget(TCBLogAction, 1, 1);
    grid->addWidget(captionFor(TELogText, QStringLiteral("内容"), this), 1, 2);
    grid->addWidget(TELogText, 1, 3, 1, 5);
    grid->addWidget(TBLogQuery, 1, 8);
    grid->setColumnStretch(7, 1);
    body()->addLayout(grid);

    connect(TBLogQuery, &QPushButton::clicked, this, guarded([this] { TBLogQueryClick(); }));
    // Enter in the text runs the same handler as the button.
    connect(TELogText, &QLineEdit::returnPressed, this, guarded([this] { TBLogQueryClick(); }));
}

void ChangeLogPage::buildButtons()
{
    auto *row = new QHBoxLayout;
    TLLogCount = new QLabel(this);
    TLLogCount->setObjectName(QStringLiteral("TLLogCount"));
    row->addWidget(TLLogCount);
    row->addStretch();
    TBLogMore = addButton(row, "TBLogMore", QStringLiteral("更多"));
    TBLogMore->setToolTip(QStringLiteral("显示更早的记录（滚动到列表末尾时也会显示）"));
    TBLogExport = addButton(row, "TBLogExport", QStringLiteral("导出"));
    TBLogExport->setToolTip(QStringLiteral("把符合条件的全部记录导出为Excel工作簿或CSV文件"));
    TBRestorePerson = addButton(row, "TBRestorePerson", QStringLiteral("恢复此员工"));
    TBRestorePerson->setToolTip(QStringLiteral("从选中的“删除员工”记录恢复该员工"));
    body()->addLayout(row);

    connect(TBLogMore, &QPushButton::clicked, this, guarded([this] { TBLogMoreClick(); }));
    connect(TBLogExport, &QPushButton::clicked, this, guarded([this] { TBLogExportClick(); }));
    connect(TBRestorePerson, &QPushButton::clicked, this, guarded([this] { TBRestorePersonClick(); }));
}

void ChangeLogPage::pageShown()
{
    // The choices are refreshed before the query, so it reads the current users and departments.
    fillChoices();
    TBLogQueryClick();
}

void ChangeLogPage::fillChoices()
{
    // The chosen number survives the refill: findData gives -1 once that user is gone, and qMax
    // turns that into 全部 at index 0.
    const QString user = TCBLogUser->currentData().toString();
    TCBLogUser->clear();
    TCBLogUser->addItem(QStringLiteral("全部"), QString());
    for (const QString &number : ChangeLogReader(m_session.database()).writers())
        TCBLogUser->addItem(number, number);
    TCBLogUser->setCurrentIndex(qMax(0, TCBLogUser->findData(user)));

    // Indented by depth, so that the tree reads in a list.
    const int department = TCBLogDept->currentData().toInt();
    TCBLogDept->clear();
    TCBLogDept->addItem(QStringLiteral("全部"), 0);
    const DepartmentTree tree = DepartmentStore(m_session).loadVisibleTree(m_session.user().number);
    QList<int> depth;
    QSet<int> standing;
    for (const DepartmentNode &node : tree.nodes()) {
        standing.insert(node.id);
        // depth.at(parentIndex) needs every parent listed before its children.
        depth.append(node.parentIndex < 0 ? 0 : depth.at(node.parentIndex) + 1);
        TCBLogDept->addItem(QString(depth.last() * 2, QChar(0x3000)) + node.name, node.id);
    }
    // Their entries stay: what happened in a department before it was deleted can still be found.
    for (const auto &[id, name] : ChangeLogReader(m_session.database()).deletedDepartments()) {
        // A deleted department whose id belongs to a standing one is not listed twice.
        if (!standing.contains(id))
            TCBLogDept->addItem(QStringLiteral("%1（已删除）").arg(name), id);
    }
    // As with the user, a department no longer listed falls back to 全部.
    TCBLogDept->setCurrentIndex(qMax(0, TCBLogDept->findData(department)));
}

ChangeLogFilter ChangeLogPage::chosenFilter() const
{
    ChangeLogFilter filter;
    filter.from = DTPLogFrom->value();
    filter.to = DTPLogTo->value();
    filter.userNum = TCBLogUser->currentData().toString();
    // Department 0, 全部, sets no department ids.
    if (const int department = TCBLogDept->currentData().toInt()) {
        // The tree is read again: a department added below it since the page opened counts too.
        filter.departmentIds
            = DepartmentStore(m_session).loadVisibleTree(m_session.user().number).subtreeOf(department);
        // When subtreeOf returns nothing, as it may for a department no longer in the tree, the
        // chosen id alone is used.
        if (filter.departmentIds.isEmpty())
            filter.departmentIds = {department};
    }
    const int action = TCBLogAction->currentData().toInt();
    if (action >= 0)
        filter.actions = {ChangeAction(action)};
    // Surrounding spaces are dropped, so a text of only spaces becomes empty.
    filter.text = TELogText->text().trimmed();
    return filter;
}

void ChangeLogPage::TBLogQueryClick()
{
    const ChangeLogFilter filter = chosenFilter();
    // Only two set dates are compared; leaving either end open is never refused.
    if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to) {
        Messages::refuse(QStringLiteral("开始日期不能晚于结束日期！"));
        return;
    }
    // The pager reloads from its first page with this filter.
    m_pager->show(filter);
}

void ChangeLogPage::TBLogMoreClick()
{
    m_pager->showMore();
}

void ChangeLogPage::updateButtons()
{
    // hasMore decides whether the number is the total or only what has been loaded so far.
    TLLogCount->setText(m_pager->hasMore()
                            ? QStringLiteral("已显示%1条记录，还有更早的记录").arg(TLVChangeLog->entryCount())
                            : QStringLiteral("共%1条记录").arg(TLVChangeLog->entryCount()));
    TBLogMore->setEnabled(m_pager->hasMore());
    TBLogExport->setEnabled(TLVChangeLog->entryCount() > 0);
    // Restore is offered only on a line of a PersonDeleted entry; with no current line
    // currentAction is empty and compares unequal.
    TBRestorePerson->setEnabled(TLVChangeLog->currentAction() == ChangeAction::PersonDeleted);
}

void ChangeLogPage::TBLogExportClick()
{
    if (TLVChangeLog->entryCount() == 0) {
        Messages::refuse(QStringLiteral("没有可以导出的记录！"));
        return;
    }
    // What the list was last asked for, not what the filters read since.
    const ChangeLogFilter filter = m_pager->filter();
    const QString said = TableExport::run(
        this, -1, QStringLiteral("操作日志.xlsx"),
        [&](const QString &path, const TableWriteProgress &progress, const std::function<bool()> &stopRequested) {
            // The writer reads the database with the filter itself, so the export covers every
            // matching entry, not only the pages shown.
            return ChangeLogLines::write(m_session.database(), filter, path, progress, stopRequested);
        });
    if (!said.isEmpty())
        emit message(said);
}

void ChangeLogPage::TBRestorePersonClick()
{
    const qint64 entryId = TLVChangeLog->currentEntryId();
    PersonRestore restore(m_session);
    // When the entry cannot be restored, the reason is shown and nothing else happens.
    if (const std::optional<QString> refused = restore.refusal(entryId)) {
        Messages::refuse(*refused);
        return;
    }
    const ChangeLogEntry deleted = ChangeLogReader(m_session.database()).entry(entryId);
    int department = restore.formerDepartment(entryId);
    // 0 means there is no former department to return to; the user must pick one.
    if (department == 0) {
        TRestoreDeptFrm dialog(DepartmentStore(m_session).loadVisibleTree(m_session.user().number), deleted.objectName,
                               this);
        // m_departmentRunner, when set, runs the dialog in place of exec and says whether a choice
        // was made.
        const bool chosen = m_departmentRunner ? m_departmentRunner(dialog) : dialog.exec() == QDialog::Accepted;
        department = dialog.chosenDepartment();
        // Cancelling, or closing the dialog without a department, stops before the confirmation.
        if (!chosen || department == 0)
            return;
    }
    if (!Messages::confirm(QStringLiteral("确认恢复员工“%1”吗?").arg(deleted.objectName)))
        return;
    // Only Refusal is caught here; any other exception leaves this method before the reload below.
    try {
        restore.restore(entryId, department);
        Messages::information(QStringLiteral("员工“%1”已经恢复。").arg(deleted.objectName));
        emit message(QStringLiteral("已恢复员工“%1”").arg(deleted.objectName));
    } catch (const Refusal &refusal) {
        Messages::refuse(refusal.message());
    }
    // The restore is itself an entry: the list shows it on top, the deletion still highlighted.
    m_pager->show(m_pager->filter());
    // If the deletion is not on the reloaded page, nothing is highlighted.
    TLVChangeLog->selectEntry(entryId);
}
