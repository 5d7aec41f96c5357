/*
 * One statistics tab: a read-only table of a breakdown's rows beside the chart drawn from the same
 * table. A click on a table row, a slice or a bar ends in categoryChosen with the category's row.
 * Chart clicks go through choose, which also selects that row in the table. setChart deletes each
 * chart it replaces, so the panel owns the chart on show.
 */
#include "BreakdownPanel.h"

#include "BreakdownChart.h"

#include "statistics/StatisticsTables.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

BreakdownPanel::BreakdownPanel(const QString &key, const QStringList &header, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_table = new QTreeWidget(this);
    m_table->setObjectName(QStringLiteral("TLVStat_") + key);
    m_table->setHeaderLabels(header);
    m_table->setRootIsDecorated(false);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->header()->setStretchLastSection(false);
    m_table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The first column stretches and the figure columns fit their contents, so names take the
    // spare width.
    for (int column = 1; column < header.size(); ++column)
        m_table->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Table and chart share what the page leaves beside the department tree at the main window's
    // first size.
    m_table->setMinimumWidth(header.size() > 3 ? 290 : 220);
    // Table and chart share the width in the ratio 2 to 3.
    layout->addWidget(m_table, 2);

    m_chartView = new QChartView(this);
    m_chartView->setObjectName(QStringLiteral("TCHStat_") + key);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumSize(290, 240);
    layout->addWidget(m_chartView, 3);

    connect(m_table, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { emit categoryChosen(m_table->indexOfTopLevelItem(item)); });
}

void BreakdownPanel::fillRows(const QList<QStringList> &rows)
{
    m_table->clear();
    QList<QTreeWidgetItem *> items;
    for (const QStringList &row : rows) {
        auto *item = new QTreeWidgetItem(row);
        // Every column after the first holds figures and is right-aligned.
        for (int column = 1; column < row.size(); ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    // The items are added in one call after clear(), so old rows never mix with new ones.
    m_table->addTopLevelItems(items);
}

void BreakdownPanel::setChart(QChart *chart)
{
    QChart *previous = m_chartView->chart();
    m_chartView->setChart(chart);
    // The view gives up the chart it showed but does not delete it.
    if (previous && previous != chart)
        delete previous;
}

void BreakdownPanel::choose(int row)
{
    // topLevelItem returns null for a row out of range. The selection then stays as it was, but
    // the row is still emitted.
    if (QTreeWidgetItem *item = m_table->topLevelItem(row))
        m_table->setCurrentItem(item);
    emit categoryChosen(row);
}

void BreakdownPanel::showTable(const BreakdownTable &table)
{
    fillRows(StatisticsTables::rows(table));
    setChart(BreakdownChart::make(table, [this](int row) { choose(row); }));
}

void BreakdownPanel::showMonthly(const MonthlyTable &table)
{
    fillRows(StatisticsTables::monthlyRows(table));
    setChart(BreakdownChart::makeMonthly(table, [this](int row) { choose(row); }));
}

void BreakdownPanel::clear()
{
    m_table->clear();
    // An empty chart replaces the old one, so setChart deletes it and the view shows nothing.
    setChart(new QChart);
}
