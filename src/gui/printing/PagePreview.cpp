/*
 * Turns a render function and a page layout into a modal print preview with an added save-as-PDF
 * action. show() prepares a high-resolution printer, lets the dialog call the render function
 * whenever it repaints, and hands the dialog to the runner. The save action asks for a path and
 * writes the file through writePdf. A failed write is passed to the onPdfSaveFailed callback.
 */
#include "PagePreview.h"

#include "gui/ui/FileDialog.h"

#include <QAction>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

void execPreview(QPrintPreviewDialog &preview)
{
    preview.exec();
}

} // namespace

PagePreview::PagePreview(QString title, QPageLayout layout, Render render)
    : m_title(std::move(title)), m_layout(std::move(layout)), m_render(std::move(render)), m_runner(execPreview)
{
}

void PagePreview::setRunner(Runner runner)
{
    // An empty runner falls back to exec(), so m_runner is never empty when show() calls it.
    m_runner = runner ? std::move(runner) : Runner(execPreview);
}

void PagePreview::preparePrinter(QPrinter &printer) const
{
    printer.setPageLayout(m_layout);
    printer.setCopyCount(1);
    printer.setDocName(m_title);
}

bool PagePreview::writePdf(const QString &path) const
{
    QPdfWriter writer(path);
    writer.setPageLayout(m_layout);
    writer.setTitle(m_title);
    // The render function's result is returned as it is, so false means the page could not be
    // drawn into the file.
    return m_render(writer);
}

void PagePreview::show(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(m_objectName);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter *target) { m_render(*target); });
    auto *savePdf = new QAction(QStringLiteral("保存为PDF"), &preview);
    savePdf->setObjectName(QStringLiteral("savePdfAction"));
    savePdf->setShortcut(QKeySequence::Save);
    QObject::connect(savePdf, &QAction::triggered, &preview, [this, &preview] { savePdfFrom(&preview); });
    // The action is added to the dialog itself, so its Save shortcut works even when no toolbar is
    // found.
    preview.addAction(savePdf);
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
    }
    m_runner(preview);
}

void PagePreview::savePdfFrom(QWidget *preview)
{
    const QString path
        = FileDialog::getSaveFileName(preview, QStringLiteral("PDF (*.pdf)"), m_title + QStringLiteral(".pdf"));
    // An empty path means the file dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // A failed write is reported only when a callback has been set.
    if (!writePdf(path) && m_pdfFailed)
        m_pdfFailed(path);
}
