#pragma once

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

// The five long texts of a record, in the order the sheet's boxes are filled.
enum class LongText
{
    Family,
    Work,
    Honor,
    Education,
    Training
};
inline constexpr int LongTextCount = 5;
inline constexpr std::array<LongText, LongTextCount> allLongTexts{LongText::Family, LongText::Work, LongText::Honor,
                                                                  LongText::Education, LongText::Training};

// The Person column a long text is read from.
QString longTextColumn(LongText text);

enum class SheetTextStyle
{
    Title, // 20 pt
    SectionTitle, // 10 pt bold
    Field, // 8 pt: labels and short values
    LongText, // 10 pt, wrapped in its box
};

// A text whose line box has its top-left corner at the point.
struct SheetText
{
    QString text;
    QPointF topLeftMm;
    SheetTextStyle style;
};

// The short value of a column, on one line from the point.
struct SheetValue
{
    QString column;
    QPointF topLeftMm;
};

// A long text wrapped inside an area; what does not fit is left off.
struct SheetTextBox
{
    LongText content;
    QRectF areaMm;
};

// One page in millimetres from the paper's top-left corner, x to the right, y downwards.
struct RecordSheetLayout
{
    QPageLayout pageLayout; // paper, orientation and margins the sheet is printed with
    SheetText title;
    QList<QRectF> boxesMm; // outlined, white inside
    qreal outlineWidthMm = 0; // of boxes and rules
    QList<SheetText> labels; // section titles and field labels
    QList<SheetValue> values;
    QList<QLineF> rulesMm;
    QList<SheetTextBox> textBoxes;

    // The employee record sheet.
    static const RecordSheetLayout &employeeRecord();
};
