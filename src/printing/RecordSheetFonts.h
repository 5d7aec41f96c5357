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

} // namespace RecordSheetFonts
