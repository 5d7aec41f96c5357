/*
 * Draws a one-page A4 certificate: a centred bold title, then body paragraphs flowed downward with
 * a first-line indent, then right-aligned signature lines below them. Positions are given in
 * millimetres from the paper's corner and mapped to device pixels through PaperToDevice, so the
 * page lands on the same spot of any paged device. render opens and ends the painter around paint,
 * which saves and restores the painter's state.
 */
#include "CertificatePainter.h"

#include "RecordSheetFonts.h"
#include "RecordSheetPainter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace CertificatePainter {

namespace {

constexpr qreal kMarginMm = 25;
constexpr qreal kTitleTopMm = 45;
constexpr qreal kBodyTopMm = 75;
constexpr qreal kLineSpacing = 1.9;

// Draws a paragraph with its first line indented by two characters, as Chinese prose is set;
// returns where the next paragraph starts.
qreal drawParagraph(QPainter &painter, const QString &text, const QFont &font, qreal left, qreal top, qreal width)
{
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font, painter.device());
    const qreal indent = metrics.horizontalAdvance(QStringLiteral("中中"));
    // Lines advance 1.9 times the font height; at a 20-pixel font height each line moves y down 38
    // pixels.
    const qreal lineHeight = metrics.height() * kLineSpacing;
    qreal y = top;
    layout.beginLayout();
    // Runs until the layout has no text left; only the first line is narrowed by the indent and
    // shifted right by it.
    for (bool first = true;; first = false) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const qreal shift = first ? indent : 0;
        line.setLineWidth(width - shift);
        line.setPosition(QPointF(left + shift, y));
        y += lineHeight;
    }
    layout.endLayout();
    // Lines were placed at absolute device positions, so the layout is drawn from the origin.
    layout.draw(&painter, QPointF());
    return y;
}

} // namespace

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paint(QPainter &painter, const CertificateText &text)
{
    const PaperToDevice paper = PaperToDevice::forDevice(*painter.device());
    const QSizeF pageMm = pageLayout().pageSize().size(QPageSize::Millimeter);
    painter.save();
    painter.setPen(Qt::black);

    const QFont title = RecordSheetFonts::proseFont(22, true);
    painter.setFont(title);
    // The title box is 15 mm tall and spans the page between the 25 mm margins: 210 − 50 = 160 mm
    // wide on A4.
    const QRectF titleArea = paper.rect(QRectF(kMarginMm, kTitleTopMm, pageMm.width() - 2 * kMarginMm, 15));
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop, text.title);

    const QFont body = RecordSheetFonts::proseFont(14);
    painter.setFont(body);
    const qreal left = paper.point(QPointF(kMarginMm, 0)).x();
    const qreal width = paper.length(pageMm.width() - 2 * kMarginMm);
    qreal y = paper.point(QPointF(0, kBodyTopMm)).y();
    for (const QString &paragraph : text.body)
        y = drawParagraph(painter, paragraph, body, left, y, width);

    // The signature block stands to the right, a little below the body, with room for the seal.
    const QFontMetricsF metrics(body, painter.device());
    // The gap is measured from where the last paragraph's next line would have started.
    y += paper.length(25);
    // Signature lines end 10 mm inside the right margin: 210 − 25 − 10 = 175 mm from the paper's
    // left edge.
    const qreal right = paper.point(QPointF(pageMm.width() - kMarginMm - 10, 0)).x();
    for (const QString &line : text.signature) {
        const qreal lineWidth = metrics.horizontalAdvance(line);
        painter.drawText(QPointF(right - lineWidth, y + metrics.ascent()), line);
        y += metrics.height() * kLineSpacing;
    }
    painter.restore();
}

bool render(QPagedPaintDevice &device, const CertificateText &text)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    paint(painter, text);
    return painter.end();
}

} // namespace CertificatePainter
