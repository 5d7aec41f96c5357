/*
 * Holds the Person field table, built once and shared, and looks up its entries by column name
 * without regard to case. It converts entered text into the value each kind stores and names the
 * columns other code refers to.
 */
#include "PersonFields.h"

#include "AppError.h"
#include "DbValues.h"

namespace PersonFields {

namespace {

// Builds a QString from UTF-8 bytes; the field table below uses it for its non-ASCII names.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QVector<Field> buildFields()
{
    using K = Kind;
    using G = Group;
    // Only the political and education fields offer these choices; every other field has none.
    const QStringList political{s("中共党员"), s("中共预备党员"), s("中共团员"), s("无党派人士"), s("群众"), s("其他")};
    const QStringList education{s("博士"), s("硕士"), s("本科"), s("专科"), s("中专"), s("其他")};
    // column, kind, group, label, default, choices
    return {
        {s("姓名"), K::Text, G::Basic, s("姓名"), {}, {}},
        {s("BMID"), K::Integer, G::Work, s("班组名称"), {}, {}},
        {s("性别"), K::Text, G::Basic, s("性别"), s("男"), {}},
        {s("民族"), K::Text, G::Basic, s("民族"), s("汉族"), {}},
        {s("政治面貌"), K::Text, G::Basic, s("政治面貌"), s("中共团员"), political},
        {s("出生日期"), K::Date, G::Basic, s("出生日期"), s("1981-01-01"), {}},
        {s("最高学历"), K::Text, G::Basic, s("最高学历"), s("本科"), education},
        {s("户口所在地"), K::Text, G::Basic, s("户口所在地"), {}, {}},
        {s("籍贯"), K::Text, G::Basic, s("籍贯"), {}, {}},
        {s("身份证号码"), K::Text, G::Basic, s("身份证号码"), {}, {}},
        {s("现居住地址"), K::Text, G::Basic, s("现居住地"), {}, {}},
        {s("联系方式"), K::Text, G::Basic, s("联系方式"), {}, {}},
        {s("第二联系方式"), K::Text, G::Basic, s("第二联系方式"), {}, {}},
        {s("家庭成员情况"), K::LongText, G::Basic, s("家庭成员情况"), {}, {}},
        {s("职位"), K::Text, G::Work, s("职位"), {}, {}},
        {s("职级"), K::Text, G::Work, s("职级/职段"), {}, {}},
        {s("工作履历"), K::LongText, G::Work, s("工作履历"), {}, {}},
        {s("个人荣誉"), K::LongText, G::Work, s("个人荣誉"), {}, {}},
        {s("学历信息"), K::LongText, G::Career, s("学历信息"), {}, {}},
        {s("培训信息"), K::LongText, G::Career, s("培训信息"), {}, {}},
        {s("级别"), K::Text, G::Career, s("岗位能力级别"), {}, {}},
        {s("证书编号"), K::Text, G::Career, s("证书编号"), {}, {}},
        {s("发证日期"), K::Date, G::Career, s("发证日期"), s("2005-01-01"), {}},
    };
}

} // namespace

const QVector<Field> &all()
{
    // The table is built on first use and never changes, so the pointers find returns and the
    // positions indexOf computes stay valid.
    static const QVector<Field> fields = buildFields();
    return fields;
}

const Field *find(const QString &column)
{
    for (const Field &field : all()) {
        // The comparison ignores case: "bmid" finds the BMID field.
        if (field.column.compare(column, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

int indexOf(const QString &column)
{
    const Field *field = find(column);
    // The position is pointer arithmetic within all(): BMID, the second entry, gives 1.
    return field ? int(field - all().constData()) : -1;
}

QStringList businessColumns()
{
    QStringList columns;
    for (const Field &field : all()) {
        // The comparison is exact, so only BMID is left out.
        if (field.column != departmentColumn())
            columns.append(field.column);
    }
    return columns;
}

QVariant storedValue(const Field &field, const QString &text)
{
    switch (field.kind) {
    case Kind::Date: {
        if (text.isEmpty())
            return QVariant();
        // Text already in stored form is kept as it is. Any other date is parsed and rewritten, so
        // "2005/1/2" becomes "2005-01-02".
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
        // The text is trimmed, so " 7 " is stored as 7.
        const int number = text.trimmed().toInt(&ok);
        if (!ok)
            throw InvalidValueError(QStringLiteral("“%1”不是整数").arg(text));
        return number;
    }
    case Kind::Text:
    case Kind::LongText:
        break;
    }
    // Text kinds keep even empty text as an empty string rather than NULL.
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
    // Reached only for a value outside the enum, which gets an empty title.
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
    // The name column is whichever field comes first in all().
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
    // This field is not in all(), so find, indexOf and businessColumns never return it.
    static const Field field{hireDateColumn(), Kind::Date, Group::Work, s("入职日期"), {}, {}};
    return field;
}

} // namespace PersonFields
