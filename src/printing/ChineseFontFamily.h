#pragma once

namespace ChineseFont {

// The family used for Chinese text: the windows fall back to it, and the record sheet chooses
// it by hand so that Chinese never shows in a Japanese glyph variant.
constexpr const char *simplifiedChineseFamily()
{
    return "Noto Sans CJK SC";
}

} // namespace ChineseFont
