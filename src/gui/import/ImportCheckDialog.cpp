/*
 * Dialog listing each issue an ImportCheck found, with a summary of the affected rows and three
 * ways out that exec() returns: SkipRows, ImportAll or Cancel. The list can be saved as CSV
 * without closing the dialog. The dialog keeps a reference to the check, so the check must outlive
 * it.
 */
#include "ImportCheckDialog.h"

#include "gui/ui/FileDialog.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(const char *objectName, const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(objectName));
    // Buttons don't become default on focus, so Enter reaches only the button made default below.
    made->setAutoDefault(false);
    return made;
}

} // namespace

TImportCheckFrm::TImportCheckFrm(const ImportCheck &check, int rowsToImport, QWidget *parent)
    : QDialog(parent), m_check(check)
{
    setObjectName(QStringLiteral("TImportCheckFrm"));
    setWindowTitle(QStringLiteral("导入前检查"));
    auto *layout = new QVBoxLayout(this);

    // rows counts distinct flagged sheet rows and issues counts every problem, so one row with two
    // problems gives 1 and 2.
    const int rows = int(check.sheetRows().size());
    m_summary = new QLabel(QStringLiteral("工作表中有%1行需要核对（共%2处），表中的数据还没有导入。\n"
                                          "“跳过这些行”只导入其余的%3行；“全部导入”按原样导入全部%4行；"
                                          "“取消”什么也不导入。")
                               .arg(rows)
                               .arg(check.issues().size())
                               .arg(qMax(0, rowsToImport - rows))
                               .arg(rowsToImport),
                           this);
    m_summary->setObjectName(QStringLiteral("TLImportCheckSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    TLVImportCheck = new QTreeWidget(this);
    TLVImportCheck->setObjectName(QStringLiteral("TLVImportCheck"));
    TLVImportCheck->setRootIsDecorated(false);
    TLVImportCheck->setAlternatingRowColors(true);
    TLVImportCheck->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TLVImportCheck->setHeaderLabels(ImportCheck::columnCaptions());
    // The items are built first and added in one call instead of one at a time.
    QList<QTreeWidgetItem *> items;
    items.reserve(check.issues().size());
    for (const ImportIssue &issue : check.issues()) {
        auto *item = new QTreeWidgetItem(
            QStringList{QString::number(issue.sheetRow), issue.column, issue.problem, issue.existing});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // The tooltips show the full problem and existing-employee text, which the column widths
        // may cut off.
        item->setToolTip(2, issue.problem);
        item->setToolTip(3, issue.existing);
        items.append(item);
    }
    TLVImportCheck->addTopLevelItems(items);
    TLVImportCheck->setColumnWidth(0, 50);
    TLVImportCheck->setColumnWidth(1, 80);
    TLVImportCheck->setColumnWidth(2, 420);
    TLVImportCheck->header()->setStretchLastSection(true);
    layout->addWidget(TLVImportCheck, 1);

    auto *buttons = new QHBoxLayout;
    TBSaveCheck = button("TBSaveCheck", QStringLiteral("保存清单"), this);
    TBSkipRows = button("TBSkipRows", QStringLiteral("跳过这些行"), this);
    TBImportAll = button("TBImportAll", QStringLiteral("全部导入"), this);
    TBCancelCheck = button("TBCancelCheck", QStringLiteral("取消"), this);
    // Enter cancels, as closing the window does: importing is always a click of its own.
    TBCancelCheck->setDefault(true);
    buttons->addWidget(TBSaveCheck);
    buttons->addStretch();
    buttons->addWidget(TBSkipRows);
    buttons->addWidget(TBImportAll);
    buttons->addWidget(TBCancelCheck);
    layout->addLayout(buttons);

    connect(TBSaveCheck, &QPushButton::clicked, this, guarded([this] { saveList(); }));
    // done() with these values makes exec() return them. Closing the window returns Rejected,
    // which equals Cancel.
    connect(TBSkipRows, &QPushButton::clicked, this, [this] { done(SkipRows); });
    connect(TBImportAll, &QPushButton::clicked, this, [this] { done(ImportAll); });
    connect(TBCancelCheck, &QPushButton::clicked, this, [this] { done(Cancel); });
    resize(860, 460);
}

void TImportCheckFrm::saveList()
{
    const QString path
        = FileDialog::getSaveFileName(this, QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("导入检查清单.csv"));
    // An empty path means the save dialog was cancelled, so nothing is written.
    if (path.isEmpty())
        return;
    m_check.writeCsv(path);
    // Only the file name, without its folder, appears in the message.
    Messages::information(QStringLiteral("清单已经保存到“%1”！").arg(QFileInfo(path).fileName()));
}
