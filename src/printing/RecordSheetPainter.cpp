#include "RecordSheetPainter.h"

#include "RecordSheetFonts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr qreal millimetresPerInch = 25.4;

} // namespace

PaperToDevice::PaperToDevice(qreal dotsPerMmX, qreal dotsPerMmY, QPointF paintAreaOrigin)
    : m_dotsPerMmX(dotsPerMmX), m_dotsPerMmY(dotsPerMmY), m_paintAreaOrigin(paintAreaOrigin)
{
}

PaperToDevice PaperToDevice::forDevice(const QPaintDevice &device)
{
    QPointF origin;
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(&device))
        origin = paged->pageLayout().paintRectPixels(device.logicalDpiX()).topLeft();
    return PaperToDevice(device.logicalDpiX() / millimetresPerInch, device.logicalDpiY() / millimetresPerInch, origin);
}

QPointF PaperToDevice::point(const QPointF &mm) const
{
    return QPointF(mm.x() * m_dotsPerMmX, mm.y() * m_dotsPerMmY) - m_paintAreaOrigin;
}

QRectF PaperToDevice::rect(const QRectF &mm) const
{
    return QRectF(point(mm.topLeft()), point(mm.bottomRight()));
}

QLineF PaperToDevice::line(const QLineF &mm) const
{
    return QLineF(point(mm.p1()), point(mm.p2()));
}

qreal PaperToDevice::length(qreal mm) const
{
    return mm * m_dotsPerMmX;
}

RecordSheetPainter::RecordSheetPainter(const RecordSheetLayout &layout) : m_layout(layout) { }

bool RecordSheetPainter::render(QPagedPaintDevice &device, const RecordSheetContent &content) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    paint(painter, content);
    return painter.end();
}

void RecordSheetPainter::paint(QPainter &painter, const RecordSheetContent &content) const
{
    const PaperToDevice paper = PaperToDevice::forDevice(*painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    drawText(painter, paper, m_layout.title.text, m_layout.title.topLeftMm,
             RecordSheetFonts::font(m_layout.title.style));

    QPen outline(Qt::black, paper.length(m_layout.outlineWidthMm), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::white);
    for (const QRectF &box : m_layout.boxesMm)
        painter.drawRect(paper.rect(box));

    for (const SheetText &label : m_layout.labels)
        drawText(painter, paper, label.text, label.topLeftMm, RecordSheetFonts::font(label.style));

    const QFont valueFont = RecordSheetFonts::font(SheetTextStyle::Field);
    for (const SheetValue &value : m_layout.values)
        drawText(painter, paper, content.shortValues.value(value.column), value.topLeftMm, valueFont);

    painter.setPen(outline);
    for (const QLineF &rule : m_layout.rulesMm)
        painter.drawLine(paper.line(rule));

    for (const SheetTextBox &box : m_layout.textBoxes)
        drawTextBox(painter, paper, content.longText(box.content), box.areaMm);

    painter.restore();
}

// The point is the top-left corner of the text's line box in the Latin font, so Latin and
// Chinese texts of one row share their baseline.
void RecordSheetPainter::drawText(QPainter &painter, const PaperToDevice &paper, const QString &text,
                                  const QPointF &topLeftMm, const QFont &font) const
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    painter.drawText(paper.point(topLeftMm) + QPointF(0, metrics.ascent()), text);
}

// Lines follow each other at the Latin font's line height with their baselines where a Latin
// line would have them, as the labels do; the Chinese face's taller line box would otherwise
// push every Chinese line down and fit fewer lines into a box than the sheet was made for.
// Only lines that fit whole are drawn: the box keeps its size and the rest of the text is
// left off the page rather than hidden under a clip, where a PDF reader would still find it.
void RecordSheetPainter::drawTextBox(QPainter &painter, const PaperToDevice &paper, const QString &text,
                                     const QRectF &areaMm) const
{
    if (text.isEmpty())
        return;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\n', QChar::LineSeparator);

    const QRectF area = paper.rect(areaMm);
    const QFont font = RecordSheetFonts::font(SheetTextStyle::LongText);
    const QFontMetricsF latin(font, painter.device());
    QTextLayout layout(lines, font, painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    int fittingLines = 0;
    qreal top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (top + latin.height() > area.height())
            break;
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, top + latin.ascent() - line.ascent()));
        top += latin.height();
        ++fittingLines;
    }
    layout.endLayout();

    painter.setPen(Qt::black);
    for (int i = 0; i < fittingLines; ++i)
        layout.lineAt(i).draw(&painter, area.topLeft());
}
