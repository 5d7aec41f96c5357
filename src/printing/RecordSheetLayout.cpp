/*
 * Defines the employee record sheet as fixed millimetre geometry on a Letter page and maps each
 * long text to the Person column it comes from. makeEmployeeRecord fills the boxes, labels, value
 * anchors, rules and long-text areas; employeeRecord builds it on first use and returns the same
 * instance afterwards.
 */
#include "RecordSheetLayout.h"

#include <QPageSize>

// Each column name is also the text of the label beside that long text's box.
QString longTextColumn(LongText text)
{
    switch (text) {
    case LongText::Family:
        return QStringLiteral("家庭成员情况");
    case LongText::Work:
        return QStringLiteral("工作履历");
    case LongText::Honor:
        return QStringLiteral("个人荣誉");
    case LongText::Education:
        return QStringLiteral("学历信息");
    case LongText::Training:
        return QStringLiteral("培训信息");
    }
    Q_UNREACHABLE();
}

namespace {

RecordSheetLayout makeEmployeeRecord()
{
    RecordSheetLayout sheet;
    // The 10 mm margins do not move the sheet, because PaperToDevice measures from the paper's
    // corner.
    sheet.pageLayout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                   QPageLayout::Millimeter);
    sheet.title = {QStringLiteral("员工档案资料"), {69.32, 11.91}, SheetTextStyle::Title};

    constexpr qreal boxLeft = 13.76;
    constexpr qreal boxWidth = 168.54;
    // Each pair is a box's top and height; each box reaches about 0.26 mm, the outline width, into
    // the next, e.g. 23.28 + 6.35 = 29.63 against the next top of 29.37.
    const std::pair<qreal, qreal> boxRows[] = {
        {23.28, 6.35},  {29.37, 6.35},   {35.45, 6.09},   {41.28, 6.09},   {47.10, 6.09},
        {52.92, 19.58}, {71.97, 6.35},   {78.05, 6.09},   {83.87, 19.58},  {102.92, 19.58},
        {122.24, 6.35}, {128.32, 19.58}, {147.37, 15.88}, {162.98, 23.55},
    };
    for (const auto &[top, height] : boxRows)
        sheet.boxesMm.append(QRectF(boxLeft, top, boxWidth, height));
    sheet.outlineWidthMm = 0.26;

    const auto section = SheetTextStyle::SectionTitle;
    const auto field = SheetTextStyle::Field;
    // Labels are fixed text and need not match a value column: the label 职级/职段 sits beside the
    // value of column 职级.
    sheet.labels = {
        {QStringLiteral("基本资料"), {64.82, 24.08}, section},
        {QStringLiteral("姓名"), {16.93, 30.96}, field},
        {QStringLiteral("性别"), {65.88, 30.96}, field},
        {QStringLiteral("民族"), {118.80, 30.96}, field},
        {QStringLiteral("政治面貌"), {15.35, 37.31}, field},
        {QStringLiteral("出生日期"), {65.35, 37.31}, field},
        {QStringLiteral("最高学历"), {118.53, 36.25}, field},
        {QStringLiteral("户口所在地"), {15.61, 42.86}, field},
        {QStringLiteral("籍贯"), {68.53, 42.86}, field},
        {QStringLiteral("身份证号码"), {116.95, 42.60}, field},
        {QStringLiteral("现居住地址"), {15.61, 48.42}, field},
        {QStringLiteral("联系方式"), {66.41, 48.42}, field},
        {QStringLiteral("第二联系方式"), {115.89, 48.42}, field},
        {QStringLiteral("家庭成员情况"), {15.61, 59.53}, field},
        {QStringLiteral("工作资料"), {64.82, 73.29}, section},
        {QStringLiteral("班组名称"), {15.61, 79.38}, field},
        {QStringLiteral("职位"), {66.41, 79.38}, field},
        {QStringLiteral("职级/职段"), {115.89, 79.38}, field},
        {QStringLiteral("工作履历"), {15.61, 90.49}, field},
        {QStringLiteral("个人荣誉"), {15.61, 111.65}, field},
        {QStringLiteral("职业化塑造"), {64.82, 123.56}, section},
        {QStringLiteral("学历信息"), {17.20, 133.61}, field},
        {QStringLiteral("培训信息"), {17.20, 152.66}, field},
        {QStringLiteral("岗位能力级别"), {15.08, 171.71}, field},
        {QStringLiteral("级别"), {42.60, 165.36}, field},
        {QStringLiteral("证书编号"), {42.60, 172.77}, field},
        {QStringLiteral("发证日期"), {42.60, 180.18}, field},
    };

    sheet.values = {
        {QStringLiteral("姓名"), {38.10, 30.96}},        {QStringLiteral("性别"), {91.02, 30.96}},
        {QStringLiteral("民族"), {138.11, 30.96}},       {QStringLiteral("政治面貌"), {38.10, 36.78}},
        {QStringLiteral("出生日期"), {86.78, 36.51}},    {QStringLiteral("最高学历"), {138.11, 36.51}},
        {QStringLiteral("户口所在地"), {38.10, 42.07}},  {QStringLiteral("籍贯"), {86.78, 42.33}},
        {QStringLiteral("身份证号码"), {138.11, 42.33}}, {QStringLiteral("现居住地址"), {38.10, 48.15}},
        {QStringLiteral("联系方式"), {86.78, 48.15}},    {QStringLiteral("第二联系方式"), {138.11, 48.15}},
        {QStringLiteral("班组名称"), {38.10, 79.11}},    {QStringLiteral("职位"), {86.78, 79.11}},
        {QStringLiteral("职级"), {138.11, 79.11}},       {QStringLiteral("级别"), {82.55, 164.57}},
        {QStringLiteral("证书编号"), {82.55, 173.04}},   {QStringLiteral("发证日期"), {82.55, 180.45}},
    };

    const auto vertical = [](qreal x, qreal top, qreal bottom) { return QLineF(x, top, x, bottom); };
    sheet.rulesMm = {vertical(36.25, 29.37, 72.50)};
    // These four rules split the first four field rows, 29.37 to 53.18 mm, into the label and
    // value cells of the second and third columns.
    for (qreal x : {64.56, 83.61, 112.98, 136.26})
        sheet.rulesMm.append(vertical(x, 29.37, 53.18));
    sheet.rulesMm.append(vertical(35.98, 78.32, 122.51));
    for (qreal x : {64.56, 83.87, 113.77, 136.53})
        sheet.rulesMm.append(vertical(x, 78.32, 84.14));
    // Runs from the section's box top at 128.32 to 186.53, the bottom of the last box (162.98 +
    // 23.55).
    sheet.rulesMm.append(vertical(35.98, 128.32, 186.53));
    sheet.rulesMm.append(vertical(79.90, 162.98, 186.53));
    // Two horizontals separate the level, certificate number and issue date rows, whose labels lie
    // at 165.36, 172.77 and 180.18 mm.
    for (qreal y : {171.19, 178.59})
        sheet.rulesMm.append(QLineF(35.98, y, 182.29, y));

    // Each area starts at x 38.10 and is 142.08 mm wide, ending at 180.18; text below an area's
    // height is left off.
    sheet.textBoxes = {
        {LongText::Family, QRectF(38.10, 55.03, 142.08, 15.08)},
        {LongText::Work, QRectF(38.10, 86.78, 142.08, 15.08)},
        {LongText::Honor, QRectF(38.10, 105.83, 142.08, 15.08)},
        {LongText::Education, QRectF(38.10, 131.23, 142.08, 15.08)},
        {LongText::Training, QRectF(38.10, 150.28, 142.08, 11.38)},
    };
    return sheet;
}

} // namespace

const RecordSheetLayout &RecordSheetLayout::employeeRecord()
{
    // Built on the first call as a function-local static and shared by every later caller.
    static const RecordSheetLayout sheet = makeEmployeeRecord();
    return sheet;
}
