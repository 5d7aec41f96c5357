/*
 * Page for the bulk import of employees from an Excel or CSV sheet into one chosen department, in
 * steps. The clerk picks the workbook, which fills a preview grid, then picks the department from
 * a floating picker, then imports, and can roll back. tbImportClick checks both choices.
 * ImportExcel then reads the sheet, has the clerk confirm columns if needed, shows the pre-import
 * check and hands the sheet to m_importer. While this runs, setImporting disables the controls,
 * and start, storing and update drive the progress bar and status text. The imported rows stay in
 * m_imported for rollback until the page is hidden or another import starts.
 */
#include "ImportPage.h"

#include "ColumnMapDialog.h"
#include "ImportCheckDialog.h"
#include "accounts/Session.h"
#include "gui/ui/RowsTableModel.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "data/Database.h"
#include "data/PersonFields.h"
#include "gui/employees/PersonFieldControls.h"
#include "gui/departments/DepartmentTreeView.h"
#include "data/AppError.h"
#include "records/ColumnMapStore.h"
#include "records/ImportCheck.h"
#include "records/PersonExporter.h"
#include "records/RosterSheet.h"

#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString workbookPrompt()
{
    return QStringLiteral("请选择要打开的Excel路径");
}

// Every kind of file the import reads, together and each alone.
QString workbookFilter()
{
    return QStringLiteral("Excel 或 CSV 文件 (*.xls *.xlsx *.csv);;Excel 97-2003 工作簿 (*.xls);;"
                          "Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)");
}

QString importFinished()
{
    return QStringLiteral("Excel中的数据已经导入完毕！");
}

// The items are separated by a blank line in the note.
QStringList noteLines()
{
    return {
        QStringLiteral("批量导入说明："),
        QStringLiteral("1、请按上述步骤，进行导入操作"),
        QStringLiteral("2、如果导入有误，请不要离开本页，直接点击 回滚本次导入 按钮即可"),
        QStringLiteral("3、请按照模板进行导入。模板是一个Excel文件，和安装程序在一个目录下"),
        QStringLiteral("4、姓名、联系方式 为必填字段，请确保不为空，否则无法导入"),
        QStringLiteral("5、出生日期、发证日期的格式为：yyyy-mm-dd,譬如2008-03-03"),
        QStringLiteral(
            "6、如果导入有问题，请将Excel中的内容粘贴到文本文件中，然后再从文本文件粘贴回Excel，从而过滤掉多余的格式"),
    };
}

// Each step is a titled box laid out as a single row with thin vertical margins.
QGroupBox *stepBox(const char *objectName, const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 2, 10, 2);
    return box;
}

// Read-only: the text changes only from code, after a choice in a dialog or the picker.
QLineEdit *readOnlyEdit(const char *objectName, const QString &text, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setReadOnly(true);
    edit->setFixedWidth(width);
    return edit;
}

} // namespace

ImportPage::ImportPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_Import"), QStringLiteral("Label7"), QStringLiteral("批量倒入"), parent),
      m_database(session.database()), m_session(session), m_importer(session),
      DataSourceIn(new RowsTableModel(QStringLiteral("DataSourceIn"), this))
{
    // The boxes appear top to bottom in this order, and only the grid stretches.
    body()->addWidget(buildWorkbookStep());
    body()->addWidget(buildDepartmentStep());
    body()->addWidget(buildImportStep());
    body()->addWidget(buildUndoBox());
    body()->addWidget(buildGrid(), 1);
    body()->addWidget(buildNote());

    // The picker floats over the boxes below the department's name; it belongs to the page so
    // that the boxes' layouts leave it alone.
    TTVImport = new DepartmentPicker(QStringLiteral("TTVImport"), this);
    // The filter lets a press on the department box hide the picker; see eventFilter.
    TeEffectGroupBox11->installEventFilter(this);

    connect(TeSpeedButton4, &QPushButton::clicked, this, guarded([this] { TeSpeedButton4Click(); }));
    connect(TBTemplate, &QPushButton::clicked, this, guarded([this] { TBTemplateClick(); }));
    connect(TSBTree, &QPushButton::clicked, this, guarded([this] { TSBTreeClick(); }));
    connect(TTVImport, &DepartmentPicker::departmentPicked, this,
            [this](const DepartmentNode &department) { runGuarded([&] { TTVImportDblClick(department); }); });
    connect(tbImport, &QPushButton::clicked, this, guarded([this] { tbImportClick(); }));
    connect(TBCancelImport, &QPushButton::clicked, this, guarded([this] { TBCancelImportClick(); }));
}

QGroupBox *ImportPage::buildWorkbookStep()
{
    m_workbookStep = stepBox("TeEffectGroupBox10", QStringLiteral("第一步"), this);
    TeExcel = readOnlyEdit("TeExcel", workbookPrompt(), 460, m_workbookStep);
    m_workbookStep->layout()->addWidget(TeExcel);
    // stepBox made this layout a QHBoxLayout, so the casts to QBoxLayout hold.
    TeSpeedButton4
        = addButton(static_cast<QBoxLayout *>(m_workbookStep->layout()), "TeSpeedButton4", QStringLiteral("选择..."));
    TBTemplate
        = addButton(static_cast<QBoxLayout *>(m_workbookStep->layout()), "TBTemplate", QStringLiteral("下载导入模板"));
    static_cast<QBoxLayout *>(m_workbookStep->layout())->addStretch();
    return m_workbookStep;
}

QGroupBox *ImportPage::buildDepartmentStep()
{
    TeEffectGroupBox11 = stepBox("TeEffectGroupBox11", QStringLiteral("第二步"), this);
    auto *row = static_cast<QBoxLayout *>(TeEffectGroupBox11->layout());
    TSEBM = readOnlyEdit("TSEBM", QStringLiteral("请选择要导入哪个班组"), 220, TeEffectGroupBox11);
    row->addWidget(TSEBM);
    TSEBMID = new QLineEdit(TeEffectGroupBox11);
    TSEBMID->setObjectName(QStringLiteral("TSEBMID"));
    // TSEBMID holds the chosen department id as text and is hidden here.
    TSEBMID->hide();
    TSBTree = addButton(row, "TSBTree", QStringLiteral("选择..."));
    row->addStretch();
    return TeEffectGroupBox11;
}

QGroupBox *ImportPage::buildImportStep()
{
    m_importStep = stepBox("TeEffectGroupBox12", QStringLiteral("第三步"), this);
    auto *row = static_cast<QBoxLayout *>(m_importStep->layout());
    tbImport = addButton(row, "tbImport", QStringLiteral("导入数据"));
    m_progress = new QProgressBar(m_importStep);
    m_progress->setObjectName(QStringLiteral("PBImport"));
    m_progress->setFixedWidth(300);
    m_progress->setValue(0);
    row->addWidget(m_progress);
    row->addStretch();
    return m_importStep;
}

QGroupBox *ImportPage::buildUndoBox()
{
    m_undoBox = stepBox("TeEffectGroupBox13", QStringLiteral("如果出现意外 ，请回滚"), this);
    auto *row = static_cast<QBoxLayout *>(m_undoBox->layout());
    TBCancelImport = addButton(row, "TBCancelImport", QStringLiteral("取消本次导入"));
    row->addStretch();
    return m_undoBox;
}

QTableView *ImportPage::buildGrid()
{
    suiDBGrid4 = new QTableView(this);
    suiDBGrid4->setObjectName(QStringLiteral("suiDBGrid4"));
    suiDBGrid4->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suiDBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
    suiDBGrid4->verticalHeader()->setDefaultSectionSize(22);
    suiDBGrid4->setModel(DataSourceIn);
    // The header forgets widths and hidden columns whenever the rows are replaced.
    connect(DataSourceIn, &QAbstractItemModel::modelReset, this, &ImportPage::applyGridColumns);
    return suiDBGrid4;
}

void ImportPage::applyGridColumns()
{
    // A column named after a person field takes that field's grid width, and other columns get 0;
    // 0 means hidden.
    const QStringList &columns = DataSourceIn->rows().columnNames();
    for (int column = 0; column < columns.size(); ++column) {
        const PersonFields::Field *field = PersonFields::find(columns.at(column));
        int width = field ? PersonFieldControls::of(*field).gridWidth : 0;
        // A preview shows every column the import would fill, so that the clerk sees where each goes,
        // after the sheet's row numbers.
        if (m_showsPreview && width == 0)
            width = column == 0 ? 50 : -1;
        suiDBGrid4->setColumnHidden(column, width == 0);
        if (width != 0)
            suiDBGrid4->setColumnWidth(column,
                                       width > 0 ? width : suiDBGrid4->horizontalHeader()->defaultSectionSize());
    }
}

QPlainTextEdit *ImportPage::buildNote()
{
    TeRichEdit2 = new QPlainTextEdit(this);
    TeRichEdit2->setObjectName(QStringLiteral("TeRichEdit2"));
    TeRichEdit2->setReadOnly(true);
    TeRichEdit2->setPlainText(noteLines().join(QStringLiteral("\n\n")));
    // Tall enough for every line of the note.
    TeRichEdit2->setFixedHeight(226);
    return TeRichEdit2;
}

void ImportPage::TeSpeedButton4Click()
{
    // A cancelled dialog leaves the earlier path and preview as they were.
    const QString path = FileDialog::getOpenFileName(this, workbookFilter());
    if (path.isEmpty())
        return;
    m_workbookPath = path;
    TeExcel->setText(path);
    showPreview(path);
}

void ImportPage::showPreview(const QString &path)
{
    // This is set before reading so that applyGridColumns, which runs on each model reset, shows
    // every column the preview fills.
    m_showsPreview = true;
    try {
        RosterSheet roster = RosterSheet::read(path);
        if (!roster.hasHeader()) {
            // An empty row set clears any earlier preview.
            DataSourceIn->setRows(DbRows());
            emit message(roster.headerProblem());
            return;
        }
        // A map remembered for these headers shapes the preview as it will shape the import.
        roster.useRememberedMap(m_database);
        DataSourceIn->setRows(roster.preview());
        emit message(roster.summary());
    } catch (const AppError &error) {
        // The import says it again in its box, should the clerk go on with this file.
        DataSourceIn->setRows(DbRows());
        emit message(error.message());
    }
}

void ImportPage::TBTemplateClick()
{
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                                     QStringLiteral("员工导入模板.xlsx"));
    if (path.isEmpty())
        return;
    // The suffix check ignores case, so .XLSX is accepted; any other suffix is refused before
    // writing.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        Messages::refuse(QStringLiteral("导入模板是Excel工作簿，文件名须以.xlsx结尾！"));
        return;
    }
    PersonExporter::writeTemplate(path);
    Messages::beep();
    Messages::information(QStringLiteral("导入模板已经保存！"));
    // The status line names only the file, without its folder.
    emit message(QStringLiteral("导入模板已经保存到“%1”").arg(QFileInfo(path).fileName()));
}

void ImportPage::TSBTreeClick()
{
    // Shows the picker beneath the department name field.
    TTVImport->popUnder(TSEBM);
}

void ImportPage::TTVImportDblClick(const DepartmentNode &department)
{
    // The import uses m_departmentId; the two text fields only display the choice.
    m_departmentId = department.id;
    TSEBM->setText(department.name);
    TSEBMID->setText(QString::number(department.id));
}

void ImportPage::TeEffectGroupBox11Click()
{
    TTVImport->hide();
}

bool ImportPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses on the department box are handled here; every event still goes on to the base
    // filter, so nothing is swallowed.
    if (watched == TeEffectGroupBox11 && event->type() == QEvent::MouseButtonPress)
        runGuarded([this] { TeEffectGroupBox11Click(); });
    return TitledPage::eventFilter(watched, event);
}

void ImportPage::tbImportClick()
{
    // Returns at once if an import is already running, for example a click delivered while update
    // processes events.
    if (m_importing)
        return;
    if (m_workbookPath.isEmpty()) {
        Messages::refuse(QStringLiteral("请选择需要导入数据的Excel！"));
        return;
    }
    if (m_departmentId == 0) {
        Messages::refuse(QStringLiteral("请选择需要导入哪个班组"));
        return;
    }
    // The previous import's rows are forgotten here, so after a new attempt, even a cancelled one,
    // rollback has nothing to undo.
    resetImportedCount();
    // An error of the database goes on to the default error box; only what the workbook got
    // wrong is a format error.
    const std::optional<ImportOutcome> outcome = ImportExcel(m_workbookPath, m_departmentId);
    // No outcome means the clerk cancelled the column or check dialog.
    if (!outcome) {
        emit message(QStringLiteral("导入已取消，没有导入任何数据。"));
        return;
    }
    if (outcome->failure) {
        emit message(outcome->failure->describe());
        // A missing header shows its own reason; any other failure shows the general format
        // message.
        Messages::refuse(outcome->failure->noHeader
                             ? outcome->failure->reason
                             : QStringLiteral("Excel格式有误，请确保标题栏中没有空数据和空格！"));
        return;
    }
    // Kept so that TBCancelImportClick can roll it back.
    m_imported = outcome->rows;
    ShowImportedRows(m_imported);
    Messages::beep();
    Messages::information(importFinished());
    emit message(importFinished());
}

std::optional<ImportOutcome> ImportPage::ImportExcel(const QString &path, int departmentId)
{
    setImporting(true);
    // The scope guard re-enables the controls on every return path, including an exception thrown
    // by the read or the importer.
    const auto ended = qScopeGuard([this] { setImporting(false); });
    m_progress->reset();
    RosterSheet roster = RosterSheet::read(path);
    // A sheet without a header counts as a failure, not a cancel, so tbImportClick shows its
    // reason.
    if (!roster.hasHeader())
        return ImportOutcome{ImportedRows(), ImportFailure::headerNotFound(roster.headerProblem())};
    if (!confirmColumns(roster))
        return std::nullopt;
    const SheetTable &sheet = roster.table();
    // What the sheet repeats or gets wrong about ID and mobile numbers is shown before anything
    // is stored; the clerk decides what goes in.
    const ImportCheck check = ImportCheck::ofSheet(sheet, m_database);
    QSet<int> skipped;
    if (!check.isEmpty()) {
        TImportCheckFrm dialog(check, check.rowCount(), this);
        // Tests can set m_checkRunner to answer without showing the dialog. Any result other than
        // SkipRows or ImportAll, including closing the window, cancels.
        switch (m_checkRunner ? m_checkRunner(dialog) : dialog.exec()) {
        case TImportCheckFrm::SkipRows:
            // Skipping leaves out every sheet row with at least one issue.
            skipped = check.sheetRows();
            break;
        case TImportCheckFrm::ImportAll:
            break;
        default:
            return std::nullopt;
        }
    }
    return m_importer.importSheet(sheet, departmentId, this, skipped);
}

bool ImportPage::confirmColumns(RosterSheet &roster)
{
    // A sheet laid out as the template goes as it always did, and one without rows has nothing to map.
    if (!roster.needsConfirmation() || !roster.table().hasDataRows())
        return true;
    // The remembered map presets the drop-downs the dialog shows.
    roster.useRememberedMap(m_database);
    TColumnMapFrm dialog(roster, this);
    if ((m_columnMapRunner ? m_columnMapRunner(dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    const ImportColumnMap chosen = dialog.map();
    // The map is remembered under the sheet's headers only after the dialog is accepted, so a
    // cancel stores nothing.
    ColumnMapStore(m_database).remember(roster.headerNames(), chosen);
    // Applies the choice to this roster before ImportExcel takes its table.
    roster.useMap(chosen);
    return true;
}

void ImportPage::setImporting(bool importing)
{
    // The picker is hidden as well as disabled, so it cannot stay open over a running import.
    m_importing = importing;
    if (importing)
        TTVImport->hide();
    // The progress bar stays lit beside the disabled button.
    for (QWidget *control :
         {static_cast<QWidget *>(m_workbookStep), static_cast<QWidget *>(TeEffectGroupBox11),
          static_cast<QWidget *>(tbImport), static_cast<QWidget *>(m_undoBox), static_cast<QWidget *>(TTVImport),
          static_cast<QWidget *>(suiDBGrid4), static_cast<QWidget *>(TeRichEdit2)})
        control->setEnabled(!importing);
    emit importRunning(importing);
}

void ImportPage::start(int rowCount)
{
    // The range is 0 to rowCount and update sets absolute counts, so 50 of 200 fills a quarter of
    // the bar.
    m_progress->setRange(0, rowCount);
    m_progress->setValue(0);
    m_eventPacer.restart();
}

void ImportPage::storing(const QString &name)
{
    emit message(QStringLiteral("正在导入") + name + QStringLiteral("，请稍候．．．"));
}

void ImportPage::update(int rowsDone)
{
    m_progress->setValue(rowsDone);
    // Paints the status text and the bar; every control that could disturb the import is disabled.
    m_eventPacer.handleEvents(rowsDone >= m_progress->maximum());
}

void ImportPage::ShowImportedRows(const ImportedRows &rows)
{
    // Clearing the preview flag before setRows makes the reset show only field columns that have a
    // width.
    m_showsPreview = false;
    DataSourceIn->setRows(rows.read(m_database));
}

void ImportPage::TBCancelImportClick()
{
    // Nothing imported since the last reset means there is nothing to roll back.
    if (m_imported.isEmpty()) {
        Messages::refuse(QStringLiteral("没有可以回滚的记录！"));
        return;
    }
    // remove takes the session; the grid is then refilled by reading the same rows again.
    m_imported.remove(m_session);
    ShowImportedRows(m_imported);
    Messages::beep();
    Messages::information(QStringLiteral("记录已经成功回滚！"));
    // The rows are cleared afterwards, so a second rollback is refused.
    resetImportedCount();
}

void ImportPage::resetImportedCount()
{
    m_imported = ImportedRows();
}

void ImportPage::pageHidden()
{
    // Leaving the page ends the chance to roll back the last import.
    resetImportedCount();
}
