/*
 * Turns a finished StatisticsResult into A4 report pages and into PNG chart pictures. blocksOf
 * flattens the result into one block per breakdown plus one for the months, each with its title,
 * its table text and which chart to draw. render walks the blocks down the page, starting a new
 * page when the next block would pass the bottom margin, and draws each table with drawTable
 * beside a chart that OffscreenChart lays out without a window. chartImage and writeChartImages
 * paint that same offscreen chart into pictures instead of pages. Every position is kept in
 * millimetres from the paper's edge and converted through PaperToDevice.
 */
#include "StatisticsReport.h"

#include "BreakdownChart.h"

#include "data/AppError.h"
#include "printing/RecordSheetFonts.h"
#include "printing/RecordSheetPainter.h"
#include "statistics/StatisticsTables.h"

#include <QChart>
#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <memory>

namespace StatisticsReport {

namespace {

// Lengths in millimetres on the page; PaperToDevice turns them into device units at each drawing
// call.
constexpr qreal kMarginMm = 15;
constexpr qreal kRowMm = 5.2;
constexpr qreal kChartHeightMm = 62; // three breakdowns to an A4 page
constexpr qreal kGapMm = 6;
// The chart column starts 4 mm to the right of this width.
constexpr qreal kTableWidthMm = 78;

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// One chart with its scene, drawn without a window.
struct OffscreenChart
{
    QGraphicsScene scene;
    QChart *chart = nullptr;

    // addItem hands the chart to the scene, so the chart is deleted with the scene; chart geometry
    // and scene rect get the same size, so rendering the scene rect draws exactly the chart.
    OffscreenChart(const StatisticsResult &result, std::optional<Breakdown> kind, const QSizeF &size)
    {
        // A kind picks the table at the position of its enum value in result.breakdowns; no kind
        // means the monthly chart.
        if (kind)
            chart = BreakdownChart::make(result.breakdowns.at(int(*kind)));
        else
            chart = BreakdownChart::makeMonthly(result.monthly);
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), size));
        scene.setSceneRect(QRectF(QPointF(0, 0), size));
    }
};

// One report section: heading, column header, rows of text, and the chart beside it (no kind for
// the months).
struct Block
{
    QString title;
    QStringList header;
    QList<QStringList> rows;
    std::optional<Breakdown> kind;
};

// The breakdowns come in the order of result.breakdowns, followed by the monthly block, whose
// title has the year appended in full-width brackets.
QList<Block> blocksOf(const StatisticsResult &result)
{
    QList<Block> blocks;
    for (const BreakdownTable &table : result.breakdowns)
        blocks.append({Breakdowns::title(table.kind), StatisticsTables::header(table.kind),
                       StatisticsTables::rows(table), table.kind});
    blocks.append({QStringLiteral("%1（%2年）").arg(Breakdowns::monthlyTitle()).arg(result.monthly.year),
                   StatisticsTables::monthlyHeader(), StatisticsTables::monthlyRows(result.monthly), std::nullopt});
    return blocks;
}

// The table as lines of text in columns: the first column left, the others right.
void drawTable(QPainter &painter, const PaperToDevice &paper, const Block &block, qreal left, qreal top)
{
    // A table of more than three columns gets a 16 mm first column, otherwise 40 mm; the rest of
    // the 78 mm is shared equally. Five columns give (78 - 16) / 4 = 15.5 mm each; two columns
    // give 38 mm.
    const int columns = int(block.header.size());
    const qreal firstWidth = columns > 3 ? 16 : 40;
    const qreal otherWidth = (kTableWidthMm - firstWidth) / (columns - 1);
    // Each cell is inset 1 mm on both sides so that neighbouring texts never touch.
    auto cellRect = [&](int column, qreal y) {
        const qreal x = column == 0 ? left : left + firstWidth + (column - 1) * otherWidth;
        return paper.rect(QRectF(x + 1, y, (column == 0 ? firstWidth : otherWidth) - 2, kRowMm));
    };
    // Cells beyond the header's column count are dropped, and each text is cut with an ellipsis to
    // its cell's width in device pixels.
    auto drawRow = [&](const QStringList &cells, qreal y) {
        for (int c = 0; c < cells.size() && c < columns; ++c)
            painter.drawText(
                cellRect(c, y), (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(cells.at(c), Qt::ElideRight, int(cellRect(c, y).width())));
    };
    // The bold header, a rule under it, the rows in the regular font, then a closing rule: (rows +
    // 1) × 5.2 mm in all.
    painter.setFont(RecordSheetFonts::proseFont(8.5, true));
    drawRow(block.header, top);
    painter.setPen(QPen(Qt::black, paper.length(0.2)));
    painter.drawLine(paper.line(QLineF(left, top + kRowMm, left + kTableWidthMm, top + kRowMm)));
    painter.setFont(RecordSheetFonts::proseFont(8.5));
    qreal y = top + kRowMm;
    for (const QStringList &row : block.rows) {
        drawRow(row, y);
        y += kRowMm;
    }
    painter.drawLine(paper.line(QLineF(left, y, left + kTableWidthMm, y)));
}

} // namespace

QString scopeLine(const StatisticsResult &result, const QString &departmentName)
{
    // The total goes in a second arg() call because the first one takes the three strings.
    return QStringLiteral("%1（%2），截至 %3，共 %4 人")
        .arg(departmentName,
             result.scope.includeSubDepartments ? QStringLiteral("含下级部门") : QStringLiteral("不含下级部门"),
             dateText(result.scope.asOf))
        .arg(result.total);
}

QPageLayout pageLayout()
{
    // No margins: render draws its own 15 mm margins, measuring from the paper's edge.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool render(QPagedPaintDevice &device, const StatisticsResult &result, const QString &departmentName)
{
    QPainter painter;
    // Nothing is drawn when the device cannot be opened for painting.
    if (!painter.begin(&device))
        return false;
    const PaperToDevice paper = PaperToDevice::forDevice(device);
    // The size comes from the A4 portrait layout, 210 × 297 mm, giving a 180 mm wide text area and
    // a bottom at 282 mm.
    const QSizeF pageMm = pageLayout().pageSize().size(QPageSize::Millimeter);
    const qreal width = pageMm.width() - 2 * kMarginMm;
    const qreal bottom = pageMm.height() - kMarginMm;
    painter.setPen(Qt::black);

    painter.setFont(RecordSheetFonts::proseFont(16, true));
    painter.drawText(paper.rect(QRectF(kMarginMm, kMarginMm, width, 10)), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("员工统计分析"));
    painter.setFont(RecordSheetFonts::proseFont(10));
    painter.drawText(paper.rect(QRectF(kMarginMm, kMarginMm + 11, width, 6)), Qt::AlignHCenter | Qt::AlignVCenter,
                     scopeLine(result, departmentName));
    // The 10 mm title and the 6 mm scope line put the first block 22 mm below the top margin.
    qreal y = kMarginMm + 22;

    const qreal chartLeft = kMarginMm + kTableWidthMm + 4;
    for (const Block &block : blocksOf(result)) {
        // A long table gets a chart as tall, so that each of its bars keeps its label.
        const QSizeF chartMm(width - kTableWidthMm - 4, qMax(kChartHeightMm, (block.rows.size() + 1) * kRowMm));
        // The 8 mm heading plus the taller of chart and table; 12 rows give a table of 13 × 5.2 +
        // 2 = 69.6 mm and a chart of 67.6 mm, so the block is 77.6 mm.
        const qreal height = 8 + qMax(chartMm.height(), (block.rows.size() + 1) * kRowMm + 2);
        // A block that does not fit below y starts on a new page at the top margin.
        if (y + height > bottom) {
            device.newPage();
            y = kMarginMm;
        }
        painter.setPen(Qt::black);
        painter.setFont(RecordSheetFonts::proseFont(11, true));
        painter.drawText(paper.rect(QRectF(kMarginMm, y, width, 7)), Qt::AlignLeft | Qt::AlignVCenter, block.title);
        drawTable(painter, paper, block, kMarginMm, y + 8);
        // The chart drawn as lines and text, sharp at any printer's resolution; laid out at
        // screen size, then scaled to its place.
        // Many bars are laid out larger, so that their labels fit beside them at a smaller print.
        const qreal scale = block.rows.size() > 10 ? 5.5 : 4;
        // The chart is laid out at 4 or 5.5 times its millimetre size in scene units, e.g. 98 mm
        // wide at scale 4 gives 392, then render fits it into its 98 mm place, keeping its aspect
        // ratio.
        OffscreenChart chart(result, block.kind, QSizeF(chartMm.width() * scale, chartMm.height() * scale));
        chart.scene.render(&painter, paper.rect(QRectF(QPointF(chartLeft, y + 8), chartMm)), chart.scene.sceneRect(),
                           Qt::KeepAspectRatio);
        // The next block starts 6 mm below this one.
        y += height + kGapMm;
    }
    return painter.end();
}

QImage chartImage(const StatisticsResult &result, std::optional<Breakdown> kind, const QSize &size)
{
    OffscreenChart chart(result, kind, QSizeF(size));
    // The image is filled white before painting, so the picture gets a white background;
    // antialiasing smooths its edges.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart.scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chart.scene.sceneRect());
    painter.end();
    return image;
}

QStringList writeChartImages(const QString &folder, const QString &prefix, const StatisticsResult &result)
{
    QList<std::pair<QString, std::optional<Breakdown>>> charts;
    for (const BreakdownTable &table : result.breakdowns)
        charts.append({Breakdowns::title(table.kind), table.kind});
    charts.append({Breakdowns::monthlyTitle(), std::nullopt});
    QStringList written;
    for (const auto &[title, kind] : charts) {
        // The breakdown title goes into the file name as it is.
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(prefix, title));
        // Every picture is 900 × 560 pixels; the first failed save throws, so later charts are not
        // written while earlier files stay on disk.
        if (!chartImage(result, kind, QSize(900, 560)).save(path, "PNG"))
            throw AppError(QStringLiteral("无法保存图片“%1”。").arg(QDir::toNativeSeparators(path)));
        written.append(path);
    }
    return written;
}

} // namespace StatisticsReport
