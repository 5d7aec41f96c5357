#pragma once

#include "records/ImportedRows.h"
#include "records/PersonImporter.h"
#include "gui/ui/EventPacer.h"
#include "gui/ui/TitledPage.h"

#include <functional>
#include <optional>

class Session;
class QGroupBox;
class RosterSheet;
class RowsTableModel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class DepartmentPicker;
struct DepartmentNode;
class Database;
class TColumnMapFrm;
class TImportCheckFrm;

// "批量倒入": imports the employees of a worksheet (.xls, .xlsx) or CSV file into one department,
// with undo, and writes the template such a sheet follows. A sheet is read as a roster
// (RosterSheet): the grid previews the rows it would store as soon as it is chosen, and the
// clerk confirms its columns (TColumnMapFrm) when their names alone did not give them exactly.
class ImportPage : public TitledPage, private ImportProgress
{
    Q_OBJECT
public:
    explicit ImportPage(const Session &session, QWidget *parent = nullptr);

    DepartmentPicker *deptPicker() const { return TTVImport; }

    // The number of rows the last import stored and the undo may remove; 0 when there is
    // nothing to undo.
    int importedCount() const { return m_imported.count(); }
    // Forgets the last import: it can no longer be undone.
    void resetImportedCount();

    // True while an import runs; nothing may change the page or leave it meanwhile.
    bool isImporting() const { return m_importing; }

    void pageHidden() override;

    // Shows the check's dialog and returns its choice; by default the dialog's exec(). Tests
    // answer it through the dialog's own buttons.
    void setCheckRunner(std::function<int(TImportCheckFrm &)> runner) { m_checkRunner = std::move(runner); }
    // The same for the dialog of the columns.
    void setColumnMapRunner(std::function<int(TColumnMapFrm &)> runner) { m_columnMapRunner = std::move(runner); }

signals:
    // An import started (true) or ended (false).
    void importRunning(bool running);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TeSpeedButton4Click();
    void TBTemplateClick();
    void TSBTreeClick();
    void TTVImportDblClick(const DepartmentNode &department);
    void TeEffectGroupBox11Click();
    void tbImportClick();
    void TBCancelImportClick();

    // Nothing when the clerk cancelled at the columns' or the check's dialog.
    std::optional<ImportOutcome> ImportExcel(const QString &path, int departmentId);
    // Whether the import may go on with the roster's columns as the clerk confirmed them.
    bool confirmColumns(RosterSheet &roster);
    void ShowImportedRows(const ImportedRows &rows);
    // The rows the chosen workbook would import, and where its header stands.
    void showPreview(const QString &path);
    void setImporting(bool importing);

    QGroupBox *buildWorkbookStep();
    QGroupBox *buildDepartmentStep();
    QGroupBox *buildImportStep();
    QGroupBox *buildUndoBox();
    QTableView *buildGrid();
    QPlainTextEdit *buildNote();
    void applyGridColumns();

    // ImportProgress: the progress bar, the status text, and the window kept alive.
    void start(int rowCount) override;
    void storing(const QString &name) override;
    void update(int rowsDone) override;

    Database &m_database;
    const Session &m_session;
    PersonImporter m_importer;
    ImportedRows m_imported;
    bool m_importing = false;
    EventPacer m_eventPacer;
    std::function<int(TImportCheckFrm &)> m_checkRunner;
    std::function<int(TColumnMapFrm &)> m_columnMapRunner;
    // The grid shows a preview (every column it has) rather than the rows of the last import.
    bool m_showsPreview = false;
    // What the user chose; TeExcel and TSEBM/TSEBMID show it.
    QString m_workbookPath;
    int m_departmentId = 0;
    // The rows of the last import, or what is left of them after its undo.
    RowsTableModel *DataSourceIn;

    QGroupBox *m_workbookStep;
    QGroupBox *TeEffectGroupBox11;
    QGroupBox *m_importStep;
    QGroupBox *m_undoBox;
    QLineEdit *TeExcel;
    QPushButton *TeSpeedButton4;
    QPushButton *TBTemplate;
    QLineEdit *TSEBM;
    QLineEdit *TSEBMID;
    QPushButton *TSBTree;
    DepartmentPicker *TTVImport;
    QPushButton *tbImport;
    QProgressBar *m_progress;
    QPushButton *TBCancelImport;
    QTableView *suiDBGrid4;
    QPlainTextEdit *TeRichEdit2;
};
