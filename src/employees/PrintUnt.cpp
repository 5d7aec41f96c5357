/*
 * Holds one employee record for the record sheet and sends it to a painter, a paged device, a PDF
 * file or a modal print preview. Short values come from a query row through shortValuesFromRow, or
 * from setRecord; the five long texts come from setLongTexts. Both go into m_content, which
 * RecordSheetPainter draws with the employee record layout. The PDF file prompt and the preview
 * runner are replaceable functions; each falls back to its default when given an empty one.
 */
#include "PrintUnt.h"

#include "RecordSheetPainter.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlRecord>
#include <QToolBar>
#include <QVariant>

namespace {

const QString sheetTitle = QStringLiteral("员工档案资料");
const QString savePdfText = QStringLiteral("保存为PDF");

bool isDateColumn(const QString &column)
{
    const PersonFields::Field *field = PersonFields::find(column);
    // Only a column that PersonFields knows and marks as Date counts as a date; unknown columns
    // print as plain text.
    return field && field->kind == PersonFields::Kind::Date;
}

// Dates are kept as "yyyy-MM-dd" text; a driver that hands out a date type is read as well.
QString dateText(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    QDate date;
    if (stored.typeId() == QMetaType::QDate)
        date = stored.toDate();
    else if (stored.typeId() == QMetaType::QDateTime)
        date = stored.toDateTime().date();
    else
        date = DbValues::parseDate(stored.toString());
    // Text that does not parse to a valid date prints as stored rather than being dropped.
    return date.isValid() ? date.toString(TPrintFrm::shortDateFormat()) : stored.toString();
}

void execPreview(QPrintPreviewDialog &preview)
{
    // The default runner blocks until the preview is closed.
    preview.exec();
}

QString askPdfFileName(QWidget *parent)
{
    // Proposes a file named after the sheet title; a cancelled dialog returns an empty path.
    return QFileDialog::getSaveFileName(parent, savePdfText, sheetTitle + QStringLiteral(".pdf"),
                                        QStringLiteral("PDF (*.pdf)"));
}

} // namespace

TPrintFrm::TPrintFrm(QObject *parent)
    : QObject(parent), m_pdfFileNamePrompt(askPdfFileName), m_previewRunner(execPreview)
{
    setObjectName(QStringLiteral("TPrintFrm"));
}

void TPrintFrm::setRecord(const QHash<QString, QString> &shortValues)
{
    m_content.shortValues = shortValues;
}

void TPrintFrm::setLongTexts(const SheetLongTexts &texts)
{
    // The order is family, work, honor, education, training, and the sheet's text boxes rely on
    // it.
    m_content.longTexts = {texts.family, texts.work, texts.honor, texts.education, texts.training};
}

QHash<QString, QString> TPrintFrm::shortValuesFromRow(const QSqlRecord &row)
{
    QHash<QString, QString> values;
    // Only the columns the layout prints are read; a column missing from the row gives a null
    // value, which prints as empty.
    for (const SheetValue &value : RecordSheetLayout::employeeRecord().values) {
        const QVariant stored = row.value(value.column);
        values.insert(value.column, isDateColumn(value.column) ? dateText(stored) : stored.toString());
    }
    return values;
}

void TPrintFrm::paint(QPainter &painter) const
{
    RecordSheetPainter(RecordSheetLayout::employeeRecord()).paint(painter, m_content);
}

bool TPrintFrm::render(QPagedPaintDevice &device) const
{
    return RecordSheetPainter(RecordSheetLayout::employeeRecord()).render(device, m_content);
}

bool TPrintFrm::writePdf(const QString &path) const
{
    QPdfWriter writer(path);
    // The PDF gets the same paper and margins as the printed sheet.
    writer.setPageLayout(RecordSheetLayout::employeeRecord().pageLayout);
    writer.setTitle(sheetTitle);
    return render(writer);
}

void TPrintFrm::preparePrinter(QPrinter &printer)
{
    printer.setPageLayout(RecordSheetLayout::employeeRecord().pageLayout);
    printer.setCopyCount(1);
    printer.setDocName(sheetTitle);
}

void TPrintFrm::showPreview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("sheetPreview"));
    // The preview asks again whenever it needs pages, for example after a paper or zoom change,
    // and the sheet is rendered again each time.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { render(*target); });

    // The action is a child of the preview and is destroyed with it, so capturing the preview by
    // reference below stays valid.
    auto *savePdf = new QAction(savePdfText, &preview);
    savePdf->setObjectName(QStringLiteral("savePdfAction"));
    savePdf->setShortcut(QKeySequence::Save);
    connect(savePdf, &QAction::triggered, this, [this, &preview] { savePdfFromPreview(&preview); });
    preview.addAction(savePdf);
    // When no toolbar is found, the action still works through its Save shortcut on the preview.
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
    }
    // Goes through the runner rather than calling exec directly, so the way the preview is shown
    // can be replaced.
    m_previewRunner(preview);
}

void TPrintFrm::setPdfFileNamePrompt(PdfFileNamePrompt prompt)
{
    m_pdfFileNamePrompt = prompt ? std::move(prompt) : PdfFileNamePrompt(askPdfFileName);
}

void TPrintFrm::setPreviewRunner(PreviewRunner runner)
{
    m_previewRunner = runner ? std::move(runner) : PreviewRunner(execPreview);
}

void TPrintFrm::savePdfFromPreview(QWidget *preview)
{
    const QString path = m_pdfFileNamePrompt(preview);
    // An empty path means the user cancelled: nothing is written and no signal is sent.
    if (path.isEmpty())
        return;
    // A failed write is reported only through the signal, carrying the path.
    if (!writePdf(path))
        emit pdfSaveFailed(path);
}
