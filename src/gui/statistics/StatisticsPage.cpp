/*
 * The statistics page. A department tree and scope controls decide what is counted, and recount
 * starts a BackgroundCounter whose counted or failed signal arrives later. A count fills one
 * BreakdownPanel per breakdown plus a last panel for the months. Any change of department,
 * sub-department box, as-of date or year calls recount, which counts only while the page is
 * visible. showResult stores the result. Category clicks then list employees through listCategory,
 * using the stored result's scope. Export and print work from that same stored result and refuse
 * until a count has been shown.
 */
#include "StatisticsPage.h"

#include "BreakdownPanel.h"
#include "StatisticsReport.h"

#include "accounts/Session.h"
#include "data/Database.h"
#include "gui/departments/DepartmentTreeView.h"
#include "gui/employees/PersonListView.h"
#include "gui/printing/PagePreview.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "statistics/BackgroundCounter.h"
#include "statistics/StatisticsCounter.h"
#include "statistics/StatisticsTables.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString suffixOf(const QString &path)
{
    // Lower-cased, so .PDF and .pdf choose the same export.
    return QFileInfo(path).suffix().toLower();
}

} // namespace

StatisticsPage::StatisticsPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_Statistics"), QStringLiteral("LabelStat"), QStringLiteral("统计分析"), parent),
      m_session(session), m_counter(new BackgroundCounter(this))
{
    auto *columns = new QHBoxLayout;
    TTVStat = new DepartmentTreeView(QStringLiteral("TTVStat"), this);
    TTVStat->setFixedWidth(185);
    columns->addWidget(TTVStat);

    auto *right = new QVBoxLayout;
    buildControls();
    auto *controls = new QHBoxLayout;
    controls->addWidget(TCBIncludeSub);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("截至"), this));
    controls->addWidget(DTPAsOf);
    controls->addSpacing(12);
    controls->addWidget(new QLabel(QStringLiteral("入离职年份"), this));
    controls->addWidget(TSEStatYear);
    controls->addStretch(1);
    controls->addWidget(TBStatExport);
    controls->addWidget(TBStatPrint);
    right->addLayout(controls);
    right->addWidget(m_status);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("TPCStat"));
    // Panels are appended in Breakdowns::all() order, so m_panels index i shows result.breakdowns
    // index i, and the monthly panel is always last.
    for (Breakdown kind : Breakdowns::all()) {
        auto *panel = new BreakdownPanel(Breakdowns::key(kind), StatisticsTables::header(kind), m_tabs);
        m_tabs->addTab(panel, Breakdowns::title(kind));
        m_panels.append(panel);
    }
    auto *months = new BreakdownPanel(Breakdowns::monthlyKey(), StatisticsTables::monthlyHeader(), m_tabs);
    m_tabs->addTab(months, Breakdowns::monthlyTitle());
    m_panels.append(months);
    // Each panel's index is captured, so listCategory knows which table the chosen row belongs to.
    for (int i = 0; i < m_panels.size(); ++i)
        connect(m_panels.at(i), &BreakdownPanel::categoryChosen, this,
                [this, i](int row) { runGuarded([&] { listCategory(i, row); }); });

    auto *people = new QWidget(split);
    auto *peopleLayout = new QVBoxLayout(people);
    peopleLayout->setContentsMargins(0, 0, 0, 0);
    m_peopleCaption = new QLabel(
        QStringLiteral("点击表格的一行、饼图的一块或一根柱条，在此列出这些员工（双击查看详细信息）"), people);
    m_peopleCaption->setObjectName(QStringLiteral("TLStatPeople"));
    peopleLayout->addWidget(m_peopleCaption);
    TLVStatPeople = new PersonListView(QStringLiteral("TLVStatPeople"), people);
    // The people of a month or of a past day include those who have left since.
    TLVStatPeople->setShowsLeavingDate(true);
    peopleLayout->addWidget(TLVStatPeople, 1);
    split->addWidget(m_tabs);
    split->addWidget(people);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    right->addWidget(split, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns, 1);

    // Every scope control triggers a recount, and recount itself ignores changes while the page is
    // hidden.
    connect(TTVStat, &DepartmentTreeView::currentDepartmentChanged, this, guarded([this] { recount(); }));
    connect(TCBIncludeSub, &QCheckBox::toggled, this, guarded([this] { recount(); }));
    connect(DTPAsOf, &QDateEdit::dateChanged, this, guarded([this] { recount(); }));
    connect(TSEStatYear, &QSpinBox::valueChanged, this, guarded([this] { recount(); }));
    connect(TBStatExport, &QPushButton::clicked, this, guarded([this] { TBStatExportClick(); }));
    connect(TBStatPrint, &QPushButton::clicked, this, guarded([this] { TBStatPrintClick(); }));
    connect(TLVStatPeople, &PersonListView::rowActivated, this, &StatisticsPage::detailRequested);
    connect(m_counter, &BackgroundCounter::counted, this,
            [this](const StatisticsResult &result) { runGuarded([&] { showResult(result); }); });
    // A failure only reports; the previous result and panels stay as they were.
    connect(m_counter, &BackgroundCounter::failed, this, [this](const QString &reason) { showFailure(reason); });
}

StatisticsPage::~StatisticsPage() = default;

void StatisticsPage::buildControls()
{
    TCBIncludeSub = new QCheckBox(QStringLiteral("含下级部门"), this);
    TCBIncludeSub->setObjectName(QStringLiteral("TCBIncludeSub"));
    TCBIncludeSub->setChecked(true);
    DTPAsOf = new QDateEdit(QDate::currentDate(), this);
    DTPAsOf->setObjectName(QStringLiteral("DTPAsOf"));
    DTPAsOf->setCalendarPopup(true);
    DTPAsOf->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Wide enough for a full date plus the popup button.
    DTPAsOf->setMinimumWidth(DTPAsOf->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
    TSEStatYear = new QSpinBox(this);
    TSEStatYear->setObjectName(QStringLiteral("TSEStatYear"));
    TSEStatYear->setRange(1900, 2999);
    TSEStatYear->setValue(QDate::currentDate().year());
    TSEStatYear->setSuffix(QStringLiteral("年"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("TLStatStatus"));
    TBStatExport = new QPushButton(QStringLiteral("导出"), this);
    TBStatExport->setObjectName(QStringLiteral("TBStatExport"));
    TBStatPrint = new QPushButton(QStringLiteral("打印"), this);
    TBStatPrint->setObjectName(QStringLiteral("TBStatPrint"));
}

bool StatisticsPage::isCounting() const
{
    return m_counter->isCounting();
}

void StatisticsPage::pageShown()
{
    // The first visit counts the whole organisation; later visits keep the choice.
    const QModelIndex top = TTVStat->model() ? TTVStat->model()->index(0, 0) : QModelIndex();
    // When no node is current and the tree has a top node, setting that node leads to the count.
    // Otherwise the page recounts directly; with an empty tree, recount finds no department and
    // returns.
    if (!TTVStat->currentIndex().isValid() && top.isValid())
        TTVStat->setCurrentIndex(top);
    else
        recount();
}

QString StatisticsPage::chosenDepartmentName() const
{
    const std::optional<DepartmentNode> department = TTVStat->currentDepartment();
    return department ? department->name : QString();
}

void StatisticsPage::recount()
{
    // The current node: while it changes, the selection still names the one before.
    const std::optional<DepartmentNode> department = TTVStat->currentDepartment();
    // With no department or a hidden page there is no count, and pageShown recounts when the page
    // appears.
    if (!department || !isVisible())
        return;
    StatisticsScope scope;
    scope.departmentId = department->id;
    scope.includeSubDepartments = TCBIncludeSub->isChecked();
    scope.asOf = DTPAsOf->date();
    scope.year = TSEStatYear->value();
    // The scope carries the logged-in user's number along with the chosen settings.
    scope.userNum = m_session.user().number;
    m_status->setText(QStringLiteral("正在统计“%1”…").arg(department->name));
    // The status names the department being counted until showResult or showFailure replaces it.
    m_counter->start(m_session.workingSettings(), scope);
}

void StatisticsPage::showResult(const StatisticsResult &result)
{
    m_result = result;
    // The name is read from the tree when the result arrives, not when the count began.
    m_resultDepartment = chosenDepartmentName();
    // Filled up to the shorter of the two lists.
    for (int i = 0; i < result.breakdowns.size() && i < m_panels.size(); ++i)
        m_panels.at(i)->showTable(result.breakdowns.at(i));
    // The monthly panel is the last one, as the constructor appended it.
    m_panels.last()->showMonthly(result.monthly);
    // The listed people belong to the previous result, so they are cleared.
    TLVStatPeople->clear();
    m_status->setText(StatisticsReport::scopeLine(result, m_resultDepartment));
    emit countShown();
}

void StatisticsPage::showFailure(const QString &reason)
{
    m_status->setText(QStringLiteral("统计没有完成"));
    Messages::error(QStringLiteral("统计没有完成：%1").arg(reason));
}

void StatisticsPage::listCategory(int panel, int row)
{
    // Without a result, or with a negative row, there is nothing to list.
    if (!m_result || row < 0)
        return;
    // People are read from the session's database with the stored result's scope, so the list
    // matches the tables shown even if the controls changed since.
    StatisticsCounter counter(m_session.database());
    // Panels past the breakdowns are the monthly one.
    const bool monthly = panel >= m_result->breakdowns.size();
    QString label;
    if (monthly) {
        if (row >= m_result->monthly.months.size())
            return;
        // Row 0 is month 1: the month number passed and shown is row + 1.
        DbCursor people = counter.monthPeople(m_result->scope, row + 1);
        TLVStatPeople->fill(people);
        label = QStringLiteral("%1年%2月入职或离职的员工").arg(m_result->scope.year).arg(row + 1);
    } else {
        const BreakdownTable &table = m_result->breakdowns.at(panel);
        if (row >= table.categories.size())
            return;
        const StatisticsCategory &category = table.categories.at(row);
        DbCursor people = counter.people(m_result->scope, table.kind, category);
        TLVStatPeople->fill(people);
        label = QStringLiteral("%1：%2").arg(Breakdowns::title(table.kind), category.label);
    }
    // The count is taken from the ids the list actually shows.
    const int shown = int(TLVStatPeople->shownIds().size());
    m_peopleCaption->setText(QStringLiteral("%1，共 %2 人").arg(label).arg(shown));
    emit message(QStringLiteral("共检索到%1条记录！").arg(shown));
}

PagePreview StatisticsPage::reportPreview() const
{
    PagePreview report(QStringLiteral("统计分析"), StatisticsReport::pageLayout(),
                       [result = *m_result, department = m_resultDepartment](QPagedPaintDevice &device) {
                           return StatisticsReport::render(device, result, department);
                       });
    report.setObjectName(QStringLiteral("statisticsPreview"));
    return report;
}

void StatisticsPage::TBStatExportClick()
{
    if (!m_result) {
        Messages::refuse(QStringLiteral("统计完成后才能导出。"));
        return;
    }
    const QString path = FileDialog::getSaveFileName(
        this, QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv);;图表图片 PNG (*.png);;整页 PDF (*.pdf)"),
        QStringLiteral("统计分析.xlsx"));
    if (path.isEmpty())
        return;
    const QString suffix = suffixOf(path);
    QString done;
    // A PNG path writes one image per chart into the file's folder, named from its base name, and
    // the number written is reported.
    if (suffix == QLatin1String("png")) {
        const QFileInfo file(path);
        const QStringList written
            = StatisticsReport::writeChartImages(file.absolutePath(), file.completeBaseName(), *m_result);
        done = QStringLiteral("已导出 %1 张图表图片。").arg(written.size());
    } else if (suffix == QLatin1String("pdf")) {
        // Only a failed PDF is reported here, with the path in the message.
        if (!reportPreview().writePdf(path)) {
            Messages::error(QStringLiteral("无法保存“%1”。").arg(path));
            return;
        }
        done = QStringLiteral("统计分析已保存为 PDF。");
    } else {
        // Any other suffix, including xlsx and csv, is handed with the path to
        // StatisticsTables::write.
        StatisticsTables::write(path, *m_result);
        done = QStringLiteral("统计表已导出。");
    }
    emit message(done);
}

void StatisticsPage::TBStatPrintClick()
{
    if (!m_result) {
        Messages::refuse(QStringLiteral("统计完成后才能打印。"));
        return;
    }
    // The preview is modal and returns when it is closed.
    reportPreview().show(this);
}
