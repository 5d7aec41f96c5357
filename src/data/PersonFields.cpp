#include "PersonFields.h"

#include "AppError.h"
#include "DbValues.h"

#include <algorithm>

namespace PersonFields {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QVector<Field> buildFields()
{
    using K = Kind;
    using G = Group;
    const QStringList political{s("中共党员"), s("中共预备党员"), s("中共团员"), s("无党派人士"), s("群众"), s("其他")};
    const QStringList education{s("博士"), s("硕士"), s("本科"), s("专科"), s("中专"), s("其他")};
    // column, kind, group, editor control, label, default, choices, detail control,
    // list position, list width, grid width
    return {
        {s("姓名"), K::Text, G::Basic, s("TEName"), s("姓名"), {}, {}, s("TEName"), 0, 80, 110},
        {s("BMID"), K::Integer, G::Work, s("TELBID"), s("班组名称"), {}, {}, s("TELB"), -1, 0, 0},
        {s("性别"), K::Text, G::Basic, s("TBYes"), s("性别"), s("男"), {}, s("TESex"), 1, 40, 80},
        {s("民族"), K::Text, G::Basic, s("TEPeople"), s("民族"), s("汉族"), {}, s("TEPeople"), 2, 50, 50},
        {s("政治面貌"), K::Text, G::Basic, s("TCBPolitical"), s("政治面貌"), s("中共团员"), political, s("TEPolitical"),
         3, 65, -1},
        {s("出生日期"),
         K::Date,
         G::Basic,
         s("DTPBirthday"),
         s("出生日期"),
         s("1981-01-01"),
         {},
         s("TEBirthday"),
         4,
         90,
         120},
        {s("最高学历"), K::Text, G::Basic, s("TCBXueLi"), s("最高学历"), s("本科"), education, s("TEXueLi"), 5, 65, 80},
        {s("户口所在地"), K::Text, G::Basic, s("TEHuKou"), s("户口所在地"), {}, {}, s("TEHuKou"), -1, 0, 0},
        {s("籍贯"), K::Text, G::Basic, s("TEJiGuan"), s("籍贯"), {}, {}, s("TEJiGuan"), 7, 65, 0},
        {s("身份证号码"), K::Text, G::Basic, s("TeID"), s("身份证号码"), {}, {}, s("TeID"), -1, 0, 150},
        {s("现居住地址"), K::Text, G::Basic, s("TeAddress"), s("现居住地"), {}, {}, s("TeAddress"), 8, 90, 0},
        {s("联系方式"), K::Text, G::Basic, s("TeMobile"), s("联系方式"), {}, {}, s("TeMobile"), 6, 90, 180},
        {s("第二联系方式"), K::Text, G::Basic, s("TETel"), s("第二联系方式"), {}, {}, s("TETel"), -1, 0, 0},
        {s("家庭成员情况"), K::LongText, G::Basic, s("TREFamily"), s("家庭成员情况"), {}, {}, s("TREFamily"), -1, 0, 0},
        {s("职位"), K::Text, G::Work, s("TeZhiWei"), s("职位"), {}, {}, s("TeZhiWei"), -1, 0, 0},
        {s("职级"), K::Text, G::Work, s("TeZhiDuan"), s("职级/职段"), {}, {}, s("TeZhiDuan"), -1, 0, 0},
        {s("工作履历"), K::LongText, G::Work, s("TREWork"), s("工作履历"), {}, {}, s("TREWork"), -1, 0, 0},
        {s("个人荣誉"), K::LongText, G::Work, s("TREHonor"), s("个人荣誉"), {}, {}, s("TREHonor"), -1, 0, 0},
        {s("学历信息"), K::LongText, G::Career, s("TREXueLi"), s("学历信息"), {}, {}, s("TREXueLi"), -1, 0, 0},
        {s("培训信息"), K::LongText, G::Career, s("TRETrain"), s("培训信息"), {}, {}, s("TRETrain"), -1, 0, 0},
        {s("级别"), K::Text, G::Career, s("TEJiBie"), s("岗位能力级别"), {}, {}, s("TEJiBie"), -1, 0, 0},
        {s("证书编号"), K::Text, G::Career, s("TePaper"), s("证书编号"), {}, {}, s("TePaper"), -1, 0, 0},
        {s("发证日期"),
         K::Date,
         G::Career,
         s("DTPPaper"),
         s("发证日期"),
         s("2005-01-01"),
         {},
         s("TEPaperDate"),
         -1,
         0,
         0},
    };
}

QVector<ListColumn> buildListColumns()
{
    QVector<ListColumn> columns;
    for (const Field &field : all()) {
        if (field.listPosition >= 0)
            columns.append({field.column, field.column, field.listWidth, field.kind == Kind::Date});
    }
    std::sort(columns.begin(), columns.end(), [](const ListColumn &a, const ListColumn &b) {
        return find(a.column)->listPosition < find(b.column)->listPosition;
    });
    // Former staff show the day they left; the staff's rows leave it empty.
    columns.append({s("离职日期"), leavingDateColumn(), 90, true});
    columns.append({s("编号"), idColumn(), 0, false});
    return columns;
}

} // namespace

const QVector<Field> &all()
{
    static const QVector<Field> fields = buildFields();
    return fields;
}

const Field *find(const QString &column)
{
    for (const Field &field : all()) {
        if (field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

int indexOf(const QString &column)
{
    const Field *field = find(column);
    return field ? int(field - all().constData()) : -1;
}

QStringList businessColumns()
{
    QStringList columns;
    for (const Field &field : all()) {
        if (field.column != departmentColumn())
            columns.append(field.column);
    }
    return columns;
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

int listLeavingDateColumn()
{
    return listIdColumn() - 1;
}

QVariant storedValue(const Field &field, const QString &text)
{
    switch (field.kind) {
    case Kind::Date: {
        if (text.isEmpty())
            return QVariant();
        if (DbValues::isStoredDateText(text))
            return text;
        const QDate date = DbValues::parseDate(text);
        if (!date.isValid())
            throw InvalidValueError(QStringLiteral("“%1”不是日期，日期的格式为yyyy-mm-dd").arg(text));
        return DbValues::dateText(date);
    }
    case Kind::Integer: {
        if (text.isEmpty())
            return QVariant();
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        if (!ok)
            throw InvalidValueError(QStringLiteral("“%1”不是整数").arg(text));
        return number;
    }
    case Kind::Text:
    case Kind::LongText:
        break;
    }
    return text;
}

QString groupTitle(Group group)
{
    switch (group) {
    case Group::Basic:
        return s("基本资料");
    case Group::Work:
        return s("工作资料");
    case Group::Career:
        return s("职业化塑造");
    }
    return {};
}

QString idColumn()
{
    return QStringLiteral("id");
}

QString departmentColumn()
{
    return QStringLiteral("BMID");
}

QString nameColumn()
{
    return all().at(0).column;
}

QString mobileColumn()
{
    return QStringLiteral("联系方式");
}

QString idNumberColumn()
{
    return s("身份证号码");
}

QString birthDateColumn()
{
    return s("出生日期");
}

QString sexColumn()
{
    return s("性别");
}

QString hireDateColumn()
{
    return QStringLiteral("入职日期");
}

QString leavingDateColumn()
{
    return QStringLiteral("离职日期");
}

const Field &hireDateField()
{
    static const Field field{
        hireDateColumn(), Kind::Date, Group::Work, s("DTPHireDate"), s("入职日期"), {}, {}, s("TEHireDate"), -1, 0, 90};
    return field;
}

} // namespace PersonFields
