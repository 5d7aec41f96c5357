#pragma once

#include "statistics/Breakdown.h"

#include <QWidget>

class QChart;
class QChartView;
class QTreeWidget;

// One breakdown on the statistics page: its table (TLVStat_<key>) beside its chart. A click on a
// row, a slice or a bar chooses that category.
class BreakdownPanel : public QWidget
{
    Q_OBJECT
public:
    // `key` names the table: Dept, Gender, ..., Monthly.
    BreakdownPanel(const QString &key, const QStringList &header, QWidget *parent = nullptr);

    void showTable(const BreakdownTable &table);
    void showMonthly(const MonthlyTable &table);
    void clear();

    QTreeWidget *table() const { return m_table; }

signals:
    // The row of the category chosen, counting from 0.
    void categoryChosen(int row);

private:
    void fillRows(const QList<QStringList> &rows);
    void setChart(QChart *chart);
    void choose(int row);

    QTreeWidget *m_table;
    QChartView *m_chartView;
};
