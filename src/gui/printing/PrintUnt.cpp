#include "PrintUnt.h"

#include "printing/RecordSheetPainter.h"
#include "gui/ui/FileDialog.h"
#include "records/PersonRecord.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QAction>
#include <QDate>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVariant>

namespace {

QString sheetTitle()
{
    return RecordSheetLayout::employeeRecord().title.text;
}

const QString savePdfText = QStringLiteral("保存为PDF");

bool isDateColumn(const QString &column)
{
    const PersonFields::Field *field = PersonFields::find(column);
    return field && field->kind == PersonFields::Kind::Date;
}

// An empty date prints empty; a text that is no date prints as it stands.
QString dateText(const QString &stored)
{
    const QDate date = DbValues::parseDate(stored);
    return date.isValid() ? date.toString(TPrintFrm::shortDateFormat()) : stored;
}

void execPreview(QPrintPreviewDialog &preview)
{
    preview.exec();
}

} // namespace

TPrintFrm::TPrintFrm(QObject *parent) : QObject(parent), m_previewRunner(execPreview)
{
    setObjectName(QStringLiteral("TPrintFrm"));
}

void TPrintFrm::setRecord(const QHash<QString, QString> &shortValues)
{
    m_content.shortValues = shortValues;
}

void TPrintFrm::setLongTexts(const SheetLongTexts &texts)
{
    m_content.longTexts = {texts.family, texts.work, texts.honor, texts.education, texts.training};
}

QHash<QString, QString> TPrintFrm::shortValuesOf(const PersonRecord *person)
{
    QHash<QString, QString> values;
    for (const SheetValue &value : RecordSheetLayout::employeeRecord().values) {
        const QString stored = person ? person->text(value.column) : QString();
        values.insert(value.column, isDateColumn(value.column) ? dateText(stored) : stored);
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
    writer.setPageLayout(RecordSheetLayout::employeeRecord().pageLayout);
    writer.setTitle(sheetTitle());
    return render(writer);
}

void TPrintFrm::preparePrinter(QPrinter &printer)
{
    printer.setPageLayout(RecordSheetLayout::employeeRecord().pageLayout);
    printer.setCopyCount(1);
    printer.setDocName(sheetTitle());
}

void TPrintFrm::showPreview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("sheetPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { render(*target); });

    auto *savePdf = new QAction(savePdfText, &preview);
    savePdf->setObjectName(QStringLiteral("savePdfAction"));
    savePdf->setShortcut(QKeySequence::Save);
    connect(savePdf, &QAction::triggered, this, [this, &preview] { savePdfFromPreview(&preview); });
    preview.addAction(savePdf);
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
    }
    m_previewRunner(preview);
}

void TPrintFrm::setPreviewRunner(PreviewRunner runner)
{
    m_previewRunner = runner ? std::move(runner) : PreviewRunner(execPreview);
}

void TPrintFrm::savePdfFromPreview(QWidget *preview)
{
    const QString path
        = FileDialog::getSaveFileName(preview, QStringLiteral("PDF (*.pdf)"), sheetTitle() + QStringLiteral(".pdf"));
    if (path.isEmpty())
        return;
    if (!writePdf(path))
        emit pdfSaveFailed(path);
}
