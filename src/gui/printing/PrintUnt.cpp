/*
 * Holds one employee record's printable content and hands it to RecordSheetPainter, which lays it
 * out on the employee record sheet. Short values come from shortValuesOf, or from the caller
 * through setRecord; long texts come through setLongTexts. Painting, rendering, PDF writing and
 * the preview all read the same m_content, so they show whatever was set last.
 */
#include "PrintUnt.h"

#include "printing/RecordSheetPainter.h"
#include "records/PersonRecord.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QDate>
#include <QVariant>

namespace {

QString sheetTitle()
{
    return RecordSheetLayout::employeeRecord().title.text;
}

bool isDateColumn(const QString &column)
{
    // A column the field list does not know is treated as text, not as a date.
    const PersonFields::Field *field = PersonFields::find(column);
    return field && field->kind == PersonFields::Kind::Date;
}

// An empty date prints empty; a text that is no date prints as it stands.
QString dateText(const QString &stored)
{
    const QDate date = DbValues::parseDate(stored);
    return date.isValid() ? date.toString(TPrintFrm::shortDateFormat()) : stored;
}

} // namespace

TPrintFrm::TPrintFrm(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TPrintFrm"));
}

void TPrintFrm::setRecord(const QHash<QString, QString> &shortValues)
{
    m_content.shortValues = shortValues;
}

void TPrintFrm::setLongTexts(const SheetLongTexts &texts)
{
    // The texts go in the order family, work, honor, education, training, and that order decides
    // which box each one fills.
    m_content.longTexts = {texts.family, texts.work, texts.honor, texts.education, texts.training};
}

QHash<QString, QString> TPrintFrm::shortValuesOf(const PersonRecord *person)
{
    QHash<QString, QString> values;
    // Keys come from the sheet layout, so every sheet value has an entry, and each is empty when
    // there is no person.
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

PagePreview TPrintFrm::preview() const
{
    // The render function captures this, so the preview draws the current content and must not
    // outlive this object.
    PagePreview preview(sheetTitle(), RecordSheetLayout::employeeRecord().pageLayout,
                        [this](QPagedPaintDevice &device) { return render(device); });
    preview.setObjectName(QStringLiteral("sheetPreview"));
    // An empty m_previewRunner leaves the preview on exec().
    preview.setRunner(m_previewRunner);
    return preview;
}

bool TPrintFrm::writePdf(const QString &path) const
{
    return preview().writePdf(path);
}

void TPrintFrm::preparePrinter(QPrinter &printer)
{
    // No render function is needed, because preparePrinter reads only the title and the layout.
    PagePreview(sheetTitle(), RecordSheetLayout::employeeRecord().pageLayout, {}).preparePrinter(printer);
}

void TPrintFrm::showPreview(QWidget *parent)
{
    PagePreview shown = preview();
    // A failed PDF save comes out as this object's pdfSaveFailed signal.
    shown.onPdfSaveFailed([this](const QString &path) { emit pdfSaveFailed(path); });
    shown.show(parent);
}

void TPrintFrm::setPreviewRunner(PagePreview::Runner runner)
{
    m_previewRunner = std::move(runner);
}
