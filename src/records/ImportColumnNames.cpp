/*
 * Names the import's columns and resolves a sheet's header text to one of them. importColumns
 * comes from PersonExporter::importColumns, which keeps the template and the import in step.
 * fieldColumns comes from PersonFields::businessColumns. columnNamed builds one hash, on its first
 * call, that maps normalized names to columns: first each column's own name, then the synonyms
 * from table(). Header texts are looked up after the same normalization.
 */
#include "ImportColumnNames.h"

#include "PersonExporter.h"
#include "data/PersonFields.h"

#include <QHash>

namespace ImportColumnNames {

// The list is built on the first call, and the same object is returned after that. A line whose
// column is not in importColumns() is skipped by columnNamed.
const QList<Synonyms> &table()
{
    // One line per column; a column added to the import later adds its line here.
    static const QList<Synonyms> synonyms{
        {QStringLiteral("姓名"), {QStringLiteral("员工姓名"), QStringLiteral("职工姓名"), QStringLiteral("人员姓名")}},
        {QStringLiteral("性别"), {}},
        {QStringLiteral("民族"), {QStringLiteral("族别")}},
        {QStringLiteral("政治面貌"),
         {QStringLiteral("政治面目"), QStringLiteral("政治身份"), QStringLiteral("党派"), QStringLiteral("党团关系")}},
        {QStringLiteral("出生日期"),
         {QStringLiteral("出生年月"), QStringLiteral("出生年月日"), QStringLiteral("出生时间"),
          QStringLiteral("生日")}},
        {QStringLiteral("最高学历"),
         {QStringLiteral("学历"), QStringLiteral("文化程度"), QStringLiteral("最终学历"), QStringLiteral("学历层次")}},
        {QStringLiteral("户口所在地"),
         {QStringLiteral("户籍地"), QStringLiteral("户籍所在地"), QStringLiteral("户籍"), QStringLiteral("户口地址"),
          QStringLiteral("户籍地址"), QStringLiteral("户口所在地址")}},
        {QStringLiteral("籍贯"), {QStringLiteral("祖籍")}},
        {QStringLiteral("身份证号码"),
         {QStringLiteral("身份证号"), QStringLiteral("身份证"), QStringLiteral("公民身份号码"),
          QStringLiteral("身份证件号码"), QStringLiteral("证件号码")}},
        {QStringLiteral("现居住地址"),
         {QStringLiteral("现住址"), QStringLiteral("现居住地"), QStringLiteral("现居地址"), QStringLiteral("居住地址"),
          QStringLiteral("家庭住址"), QStringLiteral("住址"), QStringLiteral("通讯地址"), QStringLiteral("联系地址")}},
        {QStringLiteral("联系方式"),
         {QStringLiteral("手机号码"), QStringLiteral("手机"), QStringLiteral("手机号"), QStringLiteral("联系电话"),
          QStringLiteral("电话"), QStringLiteral("电话号码"), QStringLiteral("移动电话")}},
        {QStringLiteral("第二联系方式"),
         {QStringLiteral("其他联系方式"), QStringLiteral("备用联系方式"), QStringLiteral("备用电话"),
          QStringLiteral("紧急联系电话"), QStringLiteral("固定电话"), QStringLiteral("座机"),
          QStringLiteral("办公电话"), QStringLiteral("家庭电话")}},
        {QStringLiteral("家庭成员情况"),
         {QStringLiteral("家庭成员"), QStringLiteral("主要家庭成员"), QStringLiteral("家庭成员及主要社会关系"),
          QStringLiteral("家庭情况")}},
        {QStringLiteral("职位"),
         {QStringLiteral("岗位"), QStringLiteral("职务"), QStringLiteral("岗位名称"), QStringLiteral("现任职务"),
          QStringLiteral("现任岗位")}},
        {QStringLiteral("职级"), {QStringLiteral("职务级别"), QStringLiteral("职等")}},
        {QStringLiteral("工作履历"),
         {QStringLiteral("工作经历"), QStringLiteral("工作简历"), QStringLiteral("简历"), QStringLiteral("履历")}},
        {QStringLiteral("个人荣誉"),
         {QStringLiteral("荣誉"), QStringLiteral("荣誉称号"), QStringLiteral("获奖情况"), QStringLiteral("奖惩情况")}},
        {QStringLiteral("学历信息"),
         {QStringLiteral("毕业院校"), QStringLiteral("毕业学校"), QStringLiteral("毕业院校及专业"),
          QStringLiteral("教育经历"), QStringLiteral("学习经历")}},
        {QStringLiteral("培训信息"),
         {QStringLiteral("培训经历"), QStringLiteral("培训情况"), QStringLiteral("培训记录")}},
        {QStringLiteral("级别"), {QStringLiteral("等级"), QStringLiteral("岗位等级"), QStringLiteral("岗位级别")}},
        {QStringLiteral("证书编号"),
         {QStringLiteral("证书号"), QStringLiteral("证书号码"), QStringLiteral("证书编码"),
          QStringLiteral("资格证书编号")}},
        {QStringLiteral("发证日期"),
         {QStringLiteral("发证时间"), QStringLiteral("取证日期"), QStringLiteral("取证时间"),
          QStringLiteral("证书日期")}},
        {QStringLiteral("入职日期"),
         {QStringLiteral("入职时间"), QStringLiteral("入职年月"), QStringLiteral("入职日"), QStringLiteral("到岗日期"),
          QStringLiteral("入司日期"), QStringLiteral("入司时间"), QStringLiteral("入厂日期"),
          QStringLiteral("进入本单位时间"), QStringLiteral("进单位时间")}},
        {QStringLiteral("合同类型"),
         {QStringLiteral("合同期限类型"), QStringLiteral("劳动合同类型"), QStringLiteral("合同种类"),
          QStringLiteral("合同性质")}},
        {QStringLiteral("合同编号"), {QStringLiteral("劳动合同编号"), QStringLiteral("合同号")}},
        {QStringLiteral("合同开始日期"),
         {QStringLiteral("合同起始日"), QStringLiteral("合同起始日期"), QStringLiteral("合同起始时间"),
          QStringLiteral("合同开始日"), QStringLiteral("合同开始时间"), QStringLiteral("合同生效日期")}},
        {QStringLiteral("合同结束日期"),
         {QStringLiteral("合同到期日"), QStringLiteral("合同到期日期"), QStringLiteral("合同终止日期"),
          QStringLiteral("合同截止日期"), QStringLiteral("合同结束日"), QStringLiteral("合同结束时间")}},
        {QStringLiteral("试用期至"),
         {QStringLiteral("试用期截止"), QStringLiteral("试用期截止日期"), QStringLiteral("试用期到期日"),
          QStringLiteral("试用期结束日期"), QStringLiteral("试用期满日期"), QStringLiteral("转正日期")}},
        {QStringLiteral("退休年龄类别"), {QStringLiteral("退休类别"), QStringLiteral("退休年龄类型")}},
    };
    return synonyms;
}

// The fields in PersonFields::all order, with the department left out, followed by the hire date
// column.
QStringList importColumns()
{
    QStringList columns;
    for (const TableColumn &column : PersonExporter::importColumns())
        columns.append(column.name);
    return columns;
}

QStringList fieldColumns()
{
    return PersonFields::businessColumns();
}

QString normalized(QStringView text)
{
    QString kept;
    // The result is never longer than the input, so one reservation is enough.
    kept.reserve(text.size());
    for (const QChar c : text) {
        // QChar::isSpace() takes in the full-width space U+3000 and the line breaks of a wrapped cell.
        if (!c.isSpace())
            kept.append(c);
    }
    return kept;
}

QString columnNamed(const QString &headerText)
{
    // Built once, on the first lookup. C++ static initialization makes that first build happen
    // only once even with concurrent callers.
    static const QHash<QString, QString> columnByName = [] {
        const QStringList columns = importColumns();
        QHash<QString, QString> byName;
        // Own names go in first, so no synonym can take them over.
        for (const QString &column : columns)
            byName.insert(normalized(column), column);
        for (const Synonyms &line : table()) {
            // Synonyms of a column the import does not read are ignored, so they cannot claim a
            // header.
            if (!columns.contains(line.column))
                continue;
            // A column's own name is never another column's synonym.
            for (const QString &name : line.names)
                byName.insert(normalized(name), byName.value(normalized(name), line.column));
        }
        return byName;
    }();
    // An unknown header gives value()'s default, an empty QString.
    return columnByName.value(normalized(headerText));
}

} // namespace ImportColumnNames
