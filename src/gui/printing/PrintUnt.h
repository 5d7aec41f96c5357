#pragma once

#include "PagePreview.h"
#include "printing/RecordSheetContent.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrintPreviewDialog;
class QPrinter;
class PersonRecord;
class QWidget;

// The five long texts of one record, as the print command hands them to the sheet.
struct SheetLongTexts
{
    QString family;
    QString work;
    QString honor;
    QString education;
    QString training;
};

// The record sheet: holds one record's values and lays them out on a page for the preview,
// the printer or a PDF file. It is never shown itself; the detail window fills it and calls
// showPreview().
class TPrintFrm : public QObject
{
    Q_OBJECT

public:
    explicit TPrintFrm(QObject *parent = nullptr);

    // The short values keyed by Person column name, plus "班组名称"; missing ones print empty.
    void setRecord(const QHash<QString, QString> &shortValues);
    // Empties the five text boxes, then puts the texts into them.
    void setLongTexts(const SheetLongTexts &texts);
    const RecordSheetContent &content() const { return m_content; }

    // The user's short date format, which the system takes to be year, month and day with "-".
    static QString shortDateFormat() { return QStringLiteral("yyyy-MM-dd"); }

    // The short values of an employee read for the sheet, as the sheet prints them: each column's
    // text, the dates in the user's short date format (empty when the column is empty). Without
    // an employee every value is empty.
    static QHash<QString, QString> shortValuesOf(const PersonRecord *person);

    void paint(QPainter &painter) const;
    bool render(QPagedPaintDevice &device) const;
    bool writePdf(const QString &path) const;

    // Shows the sheet in a modal print preview, from which it can be printed or saved as PDF;
    // returns when the preview is closed.
    // The PDF's file name is asked through FileDialog.
    void showPreview(QWidget *parent);
    // Lets a test look at the preview without a modal loop (the runner returns once it is
    // closed); an empty runner restores exec().
    void setPreviewRunner(PagePreview::Runner runner);

    // The printer settings the preview starts with: the sheet's paper and margins, one copy.
    static void preparePrinter(QPrinter &printer);

signals:
    void pdfSaveFailed(const QString &path);

private:
    PagePreview preview() const;

    RecordSheetContent m_content;
    PagePreview::Runner m_previewRunner;
};
