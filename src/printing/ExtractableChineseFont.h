#pragma once

#include "SfntTables.h"

#include <QString>

// The Simplified Chinese face in a form whose PDF text reads back as the characters drawn.
//
// Qt's PDF writer tells readers which character a glyph stands for by taking, for every
// glyph, the lowest code point that maps to it. In the CJK faces a Kangxi radical or a
// stroke shares its glyph with the ideograph it looks like, and sorts below it, so a PDF
// reader would find "⼥" where "女" was drawn. The copy registered here has the same glyphs
// but leaves those look-alike code points out of its character map.
class ExtractableChineseFont
{
public:
    // The family to draw Chinese with. The copy is registered (regular and bold) on the first
    // call; when the Simplified Chinese face is missing or cannot be copied, the face's own
    // family is returned and a warning is logged, so that the sheet still prints.
    static QString family();

    // The map without every code point that shares its glyph with an ideograph without
    // being one (radicals, strokes and similar symbols).
    static Sfnt::CharacterMap withoutIdeographLookAlikes(const Sfnt::CharacterMap &map);

private:
    static QString registerCopy();
};
