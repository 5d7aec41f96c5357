#pragma once

#include "printing/ChineseFontFamily.h"

class QApplication;

namespace ChineseFont {

// Makes a Simplified Chinese font the fallback of the application's font, so that Chinese
// never shows as boxes and never in a Japanese glyph variant.
void install(QApplication &app);

} // namespace ChineseFont
