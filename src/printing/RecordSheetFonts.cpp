/*
 * Builds the sheet and prose fonts: the Latin family first, the extractable Chinese copy second,
 * with size and weight chosen by style.
 */
#include "RecordSheetFonts.h"

#include "ExtractableChineseFont.h"

#include <QFontDatabase>

namespace RecordSheetFonts {

QString latinFamily()
{
    // Looked up once and cached; a family installed later is not seen.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                                                    : QStringLiteral("Liberation Sans");
    return family;
}

QFont font(SheetTextStyle style)
{
    QFont font;
    font.setFamilies({latinFamily(), ExtractableChineseFont::family()});
    font.setStyleStrategy(QFont::PreferOutline);
    switch (style) {
    case SheetTextStyle::Title:
        font.setPointSizeF(20);
        break;
    case SheetTextStyle::SectionTitle:
        font.setPointSizeF(10);
        font.setBold(true);
        break;
    case SheetTextStyle::Field:
        font.setPointSizeF(8);
        break;
    case SheetTextStyle::LongText:
        font.setPointSizeF(10);
        break;
    }
    return font;
}

QFont proseFont(qreal points, bool bold)
{
    // Starts from the long-text style so the families and outline preference match the sheet, then
    // overrides size and weight.
    QFont made = font(SheetTextStyle::LongText);
    made.setPointSizeF(points);
    made.setBold(bold);
    return made;
}

} // namespace RecordSheetFonts
