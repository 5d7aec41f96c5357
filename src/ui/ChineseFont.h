#pragma once

class QApplication;

namespace ChineseFont {

// Makes a Simplified Chinese font the fallback of the application's font, so that Chinese
// never shows as boxes and never in a Japanese glyph variant.
void install(QApplication &app);

// The family used for Chinese text where a font is chosen by hand (the record sheet).
const char *simplifiedChineseFamily();

} // namespace ChineseFont
