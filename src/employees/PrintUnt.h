#pragma once

#include "RecordSheetContent.h"

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QSqlRecord;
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
    // Asks where to save a PDF; an empty answer cancels.
    using PdfFileNamePrompt = std::function<QString(QWidget *parent)>;

    explicit TPrintFrm(QObject *parent = nullptr);

    // The short values keyed by Person column name, plus "班组名称"; missing ones print empty.
    void setRecord(const QHash<QString, QString> &shortValues);
    // Empties the five text boxes, then puts the texts into them.
    void setLongTexts(const SheetLongTexts &texts);
    const RecordSheetContent &content() const { return m_content; }

    // The short values of the print query's row as the sheet prints them: each column's text,
    // the two dates in the locale's short date format (empty when the column is empty).
    static QHash<QString, QString> shortValuesFromRow(const QSqlRecord &row,
                                                      const QLocale &locale = QLocale());

    void paint(QPainter &painter) const;
    bool render(QPagedPaintDevice &device) const;
    bool writePdf(const QString &path) const;

    // Shows the sheet in a modal print preview, from which it can be printed or saved as PDF;
    // returns when the preview is closed.
    void showPreview(QWidget *parent);
    void setPdfFileNamePrompt(PdfFileNamePrompt prompt);

    // The printer settings the preview starts with: the sheet's paper and margins, one copy.
    static void preparePrinter(QPrinter &printer);

signals:
    void pdfSaveFailed(const QString &path);

private:
    void savePdfFromPreview(QWidget *preview);

    RecordSheetContent m_content;
    PdfFileNamePrompt m_pdfFileNamePrompt;
};
