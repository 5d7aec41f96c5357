/*
 * Dialog for checking which import column each sheet column feeds. The constructor lists each
 * sheet column that has a header or samples. targetBox gives each listed column a drop-down preset
 * from the roster's map, and keeps m_columns and m_targets in step, one entry per line. map() lays
 * the drop-downs over the initial map, and showMissingFields reruns on every change.
 */
#include "ColumnMapDialog.h"

#include "gui/ui/Messages.h"
#include "records/ImportColumnNames.h"
#include "records/RosterSheet.h"
#include "spreadsheets/CellPosition.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Label of the drop-down entry that leaves a column out; its item data is a null QString.
QString leftOut()
{
    return QStringLiteral("不导入");
}

QPushButton *button(const char *objectName, const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(objectName));
    // Focused buttons don't take Enter as default, so only the button made default explicitly
    // does.
    made->setAutoDefault(false);
    return made;
}

} // namespace

TColumnMapFrm::TColumnMapFrm(const RosterSheet &roster, QWidget *parent) : QDialog(parent), m_initial(roster.map())
{
    setObjectName(QStringLiteral("TColumnMapFrm"));
    setWindowTitle(QStringLiteral("核对导入的列"));
    auto *layout = new QVBoxLayout(this);

    m_summary = new QLabel(roster.summary()
                               + QStringLiteral("。\n请核对表中每一列导入为哪一项，不需要的选“不导入”。"
                                                "“确定”后按此导入，以后导入标题相同的表时沿用这些选择。"),
                           this);
    m_summary->setObjectName(QStringLiteral("TLColumnMapSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    TLVColumnMap = new QTreeWidget(this);
    TLVColumnMap->setObjectName(QStringLiteral("TLVColumnMap"));
    TLVColumnMap->setRootIsDecorated(false);
    TLVColumnMap->setAlternatingRowColors(true);
    TLVColumnMap->setSelectionMode(QAbstractItemView::NoSelection);
    TLVColumnMap->setHeaderLabels(
        {QStringLiteral("列"), QStringLiteral("表中的列名"), QStringLiteral("示例"), QStringLiteral("导入为")});
    for (int column = 0; column < roster.columnCount(); ++column) {
        // value() gives an empty name for a column beyond the header list instead of failing.
        const QString header = roster.headerNames().value(column).simplified();
        const QStringList samples = roster.samples(column);
        // A column without a name or a value cannot matter.
        if (header.isEmpty() && samples.isEmpty())
            continue;
        // The sample cell joins values with a full-width comma, and the tooltip shows them one per
        // line.
        auto *item = new QTreeWidgetItem(
            TLVColumnMap, {CellPosition::columnLetters(quint32(column)), header, samples.join(QStringLiteral("，"))});
        item->setToolTip(2, samples.join(QLatin1Char('\n')));
        // targetBox records the column, so skipped columns get no line and no entry in m_columns.
        TLVColumnMap->setItemWidget(item, 3, targetBox(column));
    }
    TLVColumnMap->setColumnWidth(0, 40);
    TLVColumnMap->setColumnWidth(1, 150);
    TLVColumnMap->setColumnWidth(2, 360);
    TLVColumnMap->header()->setStretchLastSection(true);
    layout->addWidget(TLVColumnMap, 1);

    m_missing = new QLabel(this);
    m_missing->setObjectName(QStringLiteral("TLColumnMapMissing"));
    m_missing->setWordWrap(true);
    layout->addWidget(m_missing);
    // Run once here so the note matches the initial map before any change.
    showMissingFields();

    auto *buttons = new QHBoxLayout;
    TBColumnMapOk = button("TBColumnMapOk", QStringLiteral("确定"), this);
    TBColumnMapCancel = button("TBColumnMapCancel", QStringLiteral("取消"), this);
    TBColumnMapOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(TBColumnMapOk);
    buttons->addWidget(TBColumnMapCancel);
    layout->addLayout(buttons);

    connect(TBColumnMapOk, &QPushButton::clicked, this, &TColumnMapFrm::accept);
    connect(TBColumnMapCancel, &QPushButton::clicked, this, &TColumnMapFrm::reject);
    resize(860, 520);
}

QComboBox *TColumnMapFrm::targetBox(int column)
{
    auto *box = new QComboBox(TLVColumnMap);
    box->setObjectName(QStringLiteral("TCBColumnMap_") + CellPosition::columnLetters(quint32(column)));
    box->addItem(leftOut(), QString());
    for (const QString &target : ImportColumnNames::importColumns())
        box->addItem(target, target);
    // findData returns -1 when the map's target is not offered; max turns that into 0, the
    // leave-out entry.
    box->setCurrentIndex(std::max(0, box->findData(m_initial.target(column))));
    // Every change recomputes the whole map to refresh the missing-fields note.
    connect(box, &QComboBox::currentIndexChanged, this, &TColumnMapFrm::showMissingFields);
    m_columns.append(column);
    m_targets.append(box);
    return box;
}

ImportColumnMap TColumnMapFrm::map() const
{
    // Starting from m_initial keeps the targets of columns that have no line, such as those
    // skipped for having neither name nor values.
    ImportColumnMap chosen = m_initial;
    for (int line = 0; line < m_columns.size(); ++line)
        chosen.setTarget(m_columns.at(line), m_targets.at(line)->currentData().toString());
    return chosen;
}

void TColumnMapFrm::showMissingFields()
{
    const QStringList missing = map().missingFields();
    m_missing->setText(missing.isEmpty()
                           ? QString()
                           : QStringLiteral("表中没有这些项，导入后为空：") + missing.join(QStringLiteral("、")));
    // The label is hidden when nothing is missing, so it takes no room.
    m_missing->setVisible(!missing.isEmpty());
}

void TColumnMapFrm::accept()
{
    const QString problem = map().problem();
    if (!problem.isEmpty()) {
        Messages::refuse(problem);
        return;
    }
    QDialog::accept();
}
