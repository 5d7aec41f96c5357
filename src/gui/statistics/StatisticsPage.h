#pragma once

#include "gui/ui/TitledPage.h"
#include "statistics/Breakdown.h"

#include <QList>

#include <optional>

class DepartmentTreeView;
class BackgroundCounter;
class BreakdownPanel;
class PagePreview;
class PersonListView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class Session;

// "统计分析": the staff of a department counted by department, sex, ethnicity, political status,
// education, age, years of service and position, and the joiners and leavers of a year month by
// month; each table beside its chart. Choosing a category lists its employees below.
class StatisticsPage : public TitledPage
{
    Q_OBJECT
public:
    explicit StatisticsPage(const Session &session, QWidget *parent = nullptr);
    ~StatisticsPage() override;

    DepartmentTreeView *deptPicker() const { return TTVStat; }
    PersonListView *peopleList() const { return TLVStatPeople; }
    // The last count shown; nothing before the first one ends.
    const std::optional<StatisticsResult> &result() const { return m_result; }
    bool isCounting() const;

    void pageShown() override;

signals:
    // A count ended and its tables are shown (the tests wait for it).
    void countShown();

private:
    void buildControls();
    void recount();
    void showResult(const StatisticsResult &result);
    void showFailure(const QString &reason);
    void listCategory(int panel, int row);
    QString chosenDepartmentName() const;
    // The last count as printed pages.
    PagePreview reportPreview() const;
    void TBStatExportClick();
    void TBStatPrintClick();

    const Session &m_session;
    BackgroundCounter *m_counter;
    std::optional<StatisticsResult> m_result;
    QString m_resultDepartment;

    DepartmentTreeView *TTVStat;
    QCheckBox *TCBIncludeSub;
    QDateEdit *DTPAsOf;
    QSpinBox *TSEStatYear;
    QLabel *m_status;
    QPushButton *TBStatExport;
    QPushButton *TBStatPrint;
    QTabWidget *m_tabs;
    QList<BreakdownPanel *> m_panels; // in the order of Breakdown, then the months
    PersonListView *TLVStatPeople;
    QLabel *m_peopleCaption;
};
