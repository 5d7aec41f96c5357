#include "PrintUnt.h"

#include "RecordSheetPainter.h"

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
    return column == QStringLiteral("出生日期") || column == QStringLiteral("发证日期");
}

// Dates are kept as "yyyy-MM-dd" text; a driver that hands out a date type is read as well.
QString dateText(const QVariant &stored, const QLocale &locale)
{
    if (stored.isNull())
        return {};
    QDate date;
    if (stored.typeId() == QMetaType::QDate)
        date = stored.toDate();
    else if (stored.typeId() == QMetaType::QDateTime)
        date = stored.toDateTime().date();
    else
        date = QDate::fromString(stored.toString().trimmed(), Qt::ISODate);
    return date.isValid() ? locale.toString(date, QLocale::ShortFormat) : stored.toString();
}

QString askPdfFileName(QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, savePdfText, sheetTitle + QStringLiteral(".pdf"),
                                        QStringLiteral("PDF (*.pdf)"));
}

} // namespace

TPrintFrm::TPrintFrm(QObject *parent) : QObject(parent), m_pdfFileNamePrompt(askPdfFileName)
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

QHash<QString, QString> TPrintFrm::shortValuesFromRow(const QSqlRecord &row, const QLocale &locale)
{
    QHash<QString, QString> values;
    for (const SheetValue &value : RecordSheetLayout::employeeRecord().values) {
        const QVariant stored = row.value(value.column);
        values.insert(value.column, isDateColumn(value.column) ? dateText(stored, locale) : stored.toString());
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
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { render(*target); });

    auto *savePdf = new QAction(savePdfText, &preview);
    savePdf->setObjectName(QStringLiteral("savePdfAction"));
    savePdf->setShortcut(QKeySequence::Save);
    connect(savePdf, &QAction::triggered, this, [this, &preview] { savePdfFromPreview(&preview); });
    preview.addAction(savePdf);
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
    }
    preview.exec();
}

void TPrintFrm::setPdfFileNamePrompt(PdfFileNamePrompt prompt)
{
    m_pdfFileNamePrompt = prompt ? std::move(prompt) : PdfFileNamePrompt(askPdfFileName);
}

void TPrintFrm::savePdfFromPreview(QWidget *preview)
{
    const QString path = m_pdfFileNamePrompt(preview);
    if (path.isEmpty())
        return;
    if (!writePdf(path))
        emit pdfSaveFailed(path);
}
