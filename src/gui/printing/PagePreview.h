#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// A modal print preview of printed pages, from which they are printed or saved as PDF ("保存为PDF").
class PagePreview
{
public:
    using Render = std::function<bool(QPagedPaintDevice &device)>;
    // Runs the prepared preview and returns once it is closed; by default exec().
    using Runner = std::function<void(QPrintPreviewDialog &preview)>;

    PagePreview(QString title, QPageLayout layout, Render render);

    // The preview's object name, for whoever looks for it among the windows.
    void setObjectName(const QString &name) { m_objectName = name; }
    void setRunner(Runner runner);
    // Told the path of a PDF file that could not be written.
    void onPdfSaveFailed(std::function<void(const QString &path)> failed) { m_pdfFailed = std::move(failed); }

    // The printer settings the preview starts with: the pages' paper and margins, one copy.
    void preparePrinter(QPrinter &printer) const;
    bool writePdf(const QString &path) const;
    void show(QWidget *parent);

private:
    void savePdfFrom(QWidget *preview);

    QString m_title;
    QPageLayout m_layout;
    Render m_render;
    QString m_objectName;
    Runner m_runner;
    std::function<void(const QString &path)> m_pdfFailed;
};
