#pragma once

#include "RecordSheetLayout.h"

#include <QFont>
#include <QString>

namespace RecordSheetFonts {

// "Arial" where it is installed, else its metric twin "Liberation Sans".
QString latinFamily();

// The font of a style: the Latin family first, then the Simplified Chinese face at the same
// size for every character the Latin family lacks.
QFont font(SheetTextStyle style);
// The long-text face at a size of its own, for pages set in running text (a certificate, a
// report): a PDF reader reads its text back as the characters drawn.
QFont proseFont(qreal points, bool bold = false);

} // namespace RecordSheetFonts
