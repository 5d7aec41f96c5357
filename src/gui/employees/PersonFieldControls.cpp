/*
 * Maps each Person column to where it appears in the employee windows, using a table keyed by the
 * column's name. From that table it derives the column list that the employee lists share. of()
 * looks a field up in a table built on first use. For a column the table lacks, it returns a
 * shared empty entry that no list shows. listColumns() keeps the fields with a non-negative list
 * position, orders them by that position and appends the id column last. The leaving-date column
 * lies one past its end.
 */
#include "PersonFieldControls.h"

#include <QHash>

#include <algorithm>

namespace PersonFieldControls {

namespace {

// Reads a literal as UTF-8, so the table's non-ASCII column names are keyed as the text they
// spell.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The listed fields take positions 0 to 8 with no gaps. buildListColumns sorts by these positions,
// so the order of the entries below does not matter.
QHash<QString, Controls> buildControls()
{
    // column: editor control, detail control, list position, list width, grid width
    return {
        {s("姓名"), {s("TEName"), s("TEName"), 0, 80, 110}},
        {s("BMID"), {s("TELBID"), s("TELB"), -1, 0, 0}},
        {s("性别"), {s("TBYes"), s("TESex"), 1, 40, 80}},
        {s("民族"), {s("TEPeople"), s("TEPeople"), 2, 50, 50}},
        {s("政治面貌"), {s("TCBPolitical"), s("TEPolitical"), 3, 65, -1}},
        {s("出生日期"), {s("DTPBirthday"), s("TEBirthday"), 4, 90, 120}},
        {s("最高学历"), {s("TCBXueLi"), s("TEXueLi"), 5, 65, 80}},
        {s("户口所在地"), {s("TEHuKou"), s("TEHuKou"), -1, 0, 0}},
        {s("籍贯"), {s("TEJiGuan"), s("TEJiGuan"), 7, 65, 0}},
        {s("身份证号码"), {s("TeID"), s("TeID"), -1, 0, 150}},
        {s("现居住地址"), {s("TeAddress"), s("TeAddress"), 8, 90, 0}},
        {s("联系方式"), {s("TeMobile"), s("TeMobile"), 6, 90, 180}},
        {s("第二联系方式"), {s("TETel"), s("TETel"), -1, 0, 0}},
        {s("家庭成员情况"), {s("TREFamily"), s("TREFamily"), -1, 0, 0}},
        {s("职位"), {s("TeZhiWei"), s("TeZhiWei"), -1, 0, 0}},
        {s("职级"), {s("TeZhiDuan"), s("TeZhiDuan"), -1, 0, 0}},
        {s("工作履历"), {s("TREWork"), s("TREWork"), -1, 0, 0}},
        {s("个人荣誉"), {s("TREHonor"), s("TREHonor"), -1, 0, 0}},
        {s("学历信息"), {s("TREXueLi"), s("TREXueLi"), -1, 0, 0}},
        {s("培训信息"), {s("TRETrain"), s("TRETrain"), -1, 0, 0}},
        {s("级别"), {s("TEJiBie"), s("TEJiBie"), -1, 0, 0}},
        {s("证书编号"), {s("TePaper"), s("TePaper"), -1, 0, 0}},
        {s("发证日期"), {s("DTPPaper"), s("TEPaperDate"), -1, 0, 0}},
        {s("入职日期"), {s("DTPHireDate"), s("TEHireDate"), -1, 0, 90}},
    };
}

QVector<ListColumn> buildListColumns()
{
    QVector<ListColumn> columns;
    for (const PersonFields::Field &field : PersonFields::all()) {
        const Controls &controls = of(field);
        if (controls.listPosition >= 0)
            columns.append({field.column, field.column, controls.listWidth, field.kind == PersonFields::Kind::Date});
    }
    // Orders by the table's list position. 性别 has position 1 and 姓名 has position 0, so the name
    // comes first.
    std::sort(columns.begin(), columns.end(), [](const ListColumn &a, const ListColumn &b) {
        return of(*PersonFields::find(a.column)).listPosition < of(*PersonFields::find(b.column)).listPosition;
    });
    // The id is appended after the sort, so listIdColumn() is always size() - 1. With nine listed
    // fields it is column 9.
    columns.append({s("编号"), PersonFields::idColumn(), 0, false});
    return columns;
}

} // namespace

const Controls &of(const PersonFields::Field &field)
{
    // Built on the first call only, so every caller gets a reference into the same table.
    static const QHash<QString, Controls> controls = buildControls();
    // A column the table does not name has no control and is in no list.
    static const Controls none{{}, {}, -1, 0, 0};
    const auto found = controls.constFind(field.column);
    return found != controls.constEnd() ? *found : none;
}

const QVector<ListColumn> &listColumns()
{
    static const QVector<ListColumn> columns = buildListColumns();
    return columns;
}

int listIdColumn()
{
    return int(listColumns().size()) - 1;
}

const ListColumn &listLeavingDate()
{
    static const ListColumn column{s("离职日期"), PersonFields::leavingDateColumn(), 90, true};
    return column;
}

// The leaving date sits one past the last shared column, so adding it never shifts the id. With
// ten shared columns it is column 10.
int listLeavingDateColumn()
{
    return int(listColumns().size());
}

} // namespace PersonFieldControls
