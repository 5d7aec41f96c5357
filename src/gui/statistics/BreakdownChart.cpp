/*
 * Builds Qt Charts for the statistics tables. make chooses a pie or horizontal bars from the
 * breakdown's chart kind, and makeMonthly draws joiners and leavers side by side for each month.
 * All three charts take their title font, legend font and margins from newChart. Each click
 * handler reports the category's index in the table, mapping back from the chart's own order where
 * the two differ. The returned chart is newly allocated and belongs to the caller; its series,
 * sets and axes belong to the chart once added.
 */
#include "BreakdownChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace BreakdownChart {

namespace {

QFont chartFont(int pointSize)
{
    // The application's font carries the Chinese fallback.
    QFont font = QGuiApplication::font();
    // Only the size changes, so the application font's family and its fallback are kept.
    font.setPointSize(pointSize);
    return font;
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(chartFont(11));
    chart->legend()->setFont(chartFont(9));
    // With no animation, the chart is complete as soon as it is shown or rendered.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    return chart;
}

QChart *pieOf(const BreakdownTable &table, const std::function<void(int)> &chosen)
{
    QChart *chart = newChart(Breakdowns::title(table.kind));
    auto *series = new QPieSeries;
    for (int i = 0; i < table.categories.size(); ++i) {
        const StatisticsCategory &category = table.categories.at(i);
        QPieSlice *slice = series->append(
            QStringLiteral("%1 %2").arg(category.label, Breakdowns::share(category.count, table.total)),
            category.count);
        slice->setLabelFont(chartFont(9));
        // Only slices large enough to hold their label show it; the legend names them all.
        slice->setLabelVisible(table.total > 0 && category.count * 20 >= table.total);
        if (chosen)
            QObject::connect(slice, &QPieSlice::clicked, chart, [chosen, i] { chosen(i); });
    }
    series->setPieSize(0.6);
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart *barsOf(const BreakdownTable &table, const std::function<void(int)> &chosen)
{
    QChart *chart = newChart(Breakdowns::title(table.kind));
    // Long category names read better down the side than under the bars.
    auto *series = new QHorizontalBarSeries;
    auto *set = new QBarSet(QStringLiteral("人数"));
    QStringList labels;
    int largest = 0;
    // The first category on top.
    for (qsizetype i = table.categories.size() - 1; i >= 0; --i) {
        const StatisticsCategory &category = table.categories.at(i);
        // A horizontal bar series draws index 0 at the bottom, so categories are appended last
        // first. Counts and labels come from the same loop, so they stay in step.
        set->append(category.count);
        labels.append(category.label);
        largest = qMax(largest, category.count);
    }
    set->setLabelFont(chartFont(8));
    set->setLabelColor(Qt::black);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    if (chosen) {
        // A click reports the bar's index in the reversed order, and last - index maps it back.
        // With 5 categories, the bottom bar has index 0 and is category 4.
        const int last = int(table.categories.size()) - 1;
        QObject::connect(series, &QAbstractBarSeries::clicked, chart,
                         [chosen, last](int index, QBarSet *) { chosen(last - index); });
    }
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsFont(chartFont(9));
    categories->setTruncateLabels(false);
    chart->addAxis(categories, Qt::AlignLeft);
    series->attachAxis(categories);
    auto *counts = new QValueAxis;
    // The range is at least 4, so an all-zero table still has an axis. Otherwise it reaches 15%
    // above the largest count, leaving room for the labels beyond the bar ends: a largest count of
    // 20 gives 23 before applyNiceNumbers rounds it.
    counts->setRange(0, qMax(4.0, largest * 1.15));
    counts->applyNiceNumbers();
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setLabelsFont(chartFont(8));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    // A single set needs no legend.
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace

bool isPie(Breakdown kind)
{
    return Breakdowns::of(kind).chart == ChartKind::Pie;
}

QChart *make(const BreakdownTable &table, const std::function<void(int)> &chosen)
{
    return isPie(table.kind) ? pieOf(table, chosen) : barsOf(table, chosen);
}

QChart *makeMonthly(const MonthlyTable &table, const std::function<void(int)> &chosen)
{
    // The title carries the year the months belong to.
    QChart *chart = newChart(QStringLiteral("%1年每月入职与离职").arg(table.year));
    auto *series = new QBarSeries;
    auto *joiners = new QBarSet(QStringLiteral("入职"));
    auto *leavers = new QBarSet(QStringLiteral("离职"));
    QStringList months;
    int largest = 0;
    for (const MonthFigures &month : table.months) {
        joiners->append(month.joiners);
        leavers->append(month.leavers);
        // Numbers alone fit under twelve narrow groups of bars; the axis says they are months.
        months.append(QString::number(month.month));
        largest = qMax(largest, qMax(month.joiners, month.leavers));
    }
    series->append(joiners);
    series->append(leavers);
    // Both sets share the category index, so a click on either bar of a month reports that month's
    // position in table.months.
    if (chosen)
        QObject::connect(series, &QAbstractBarSeries::clicked, chart,
                         [chosen](int index, QBarSet *) { chosen(index); });
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis;
    axis->append(months);
    axis->setTitleText(QStringLiteral("月份"));
    axis->setTitleFont(chartFont(8));
    axis->setLabelsFont(chartFont(8));
    axis->setTruncateLabels(false);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    auto *counts = new QValueAxis;
    // Same headroom rule as the bars: at least 4, or else 15% above the larger of any month's
    // joiners and leavers.
    counts->setRange(0, qMax(4.0, largest * 1.15));
    counts->applyNiceNumbers();
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->setLabelsFont(chartFont(8));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace BreakdownChart
