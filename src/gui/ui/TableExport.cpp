#include "TableExport.h"

#include "FileDialog.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <memory>

namespace TableExport {

namespace {

QString fileFilter()
{
    return QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件（UTF-8，逗号分隔） (*.csv)");
}

bool isExportName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

// The dialog of a long export: the rows written so far, and a button that stops the export.
// While it is up the window beneath takes no input, but keeps painting. Without a known length
// it shows that work goes on and how many rows are written.
std::unique_ptr<QProgressDialog> progressDialog(QWidget *page, qint64 rowCount)
{
    const bool known = rowCount >= 0;
    const QString label = known ? QStringLiteral("正在导出%1条记录，请稍候．．．").arg(rowCount)
                                : QStringLiteral("正在导出，请稍候．．．");
    auto dialog
        = std::make_unique<QProgressDialog>(label, QStringLiteral("停止导出"), 0, known ? int(rowCount) : 0, page);
    dialog->setObjectName(QStringLiteral("exportProgress"));
    dialog->setWindowTitle(QStringLiteral("导出"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    QCoreApplication::processEvents();
    return dialog;
}

} // namespace

QString run(QWidget *page, qint64 rowCount, const QString &suggestedName, const Writer &write)
{
    const QString path = FileDialog::getSaveFileName(page, fileFilter(), suggestedName);
    if (path.isEmpty())
        return {};
    if (!isExportName(path)) {
        Messages::refuse(QStringLiteral("只能导出为Excel工作簿（.xlsx）或CSV文件（.csv），请重新输入文件名！"));
        return {};
    }

    std::unique_ptr<QProgressDialog> dialog;
    TableWriteProgress progress;
    std::function<bool()> stopRequested;
    if (rowCount < 0 || rowCount >= ProgressFrom) {
        dialog = progressDialog(page, rowCount);
        progress.every = ProgressStep;
        progress.report = [&dialog, rowCount](qint64 rowsWritten) {
            if (rowCount >= 0)
                dialog->setValue(int(rowsWritten));
            else
                dialog->setLabelText(QStringLiteral("正在导出，已写入%1条记录．．．").arg(rowsWritten));
            QCoreApplication::processEvents();
        };
        stopRequested = [&dialog] { return dialog->wasCanceled(); };
    }
    const std::optional<qint64> written = write(path, progress, stopRequested);
    dialog.reset();
    if (!written)
        return QStringLiteral("导出已停止，没有保存任何文件");
    Messages::beep();
    Messages::information(QStringLiteral("已经导出%1条记录！").arg(*written));
    // The panel is narrow: the file's name, not its folder.
    return QStringLiteral("已经导出%1条记录到“%2”").arg(*written).arg(QFileInfo(path).fileName());
}

} // namespace TableExport
