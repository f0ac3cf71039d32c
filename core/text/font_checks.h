#pragma once
// Which font faces the text watermark can draw with: the face a style request
// lands on, and the two checks validation and the font dialog run on a family.

#include <string_view>
#include <vector>

#include "core/text/font_catalogue.h"

namespace rz {

// The face for a style request. An exact match is taken at once; otherwise a
// face with the wanted boldness or italic but the other flag differing (the last
// such one wins), else the first face that keeps an unwanted style off, else the
// first face. `faces` must not be empty.
const FontFace& selectFontFace(const std::vector<FontFace>& faces, bool boldWanted,
                               bool italicWanted);

// The family is in the catalogue and the library can measure "a" with its first
// face.
bool fontIsUsable(const FontCatalogue& catalogue, std::string_view family);

// The family is one of the Chinese families (a font file the user mapped is
// taken on trust), is usable, and draws 中 wider than "a": a font without the
// glyph would draw an empty box or nothing.
bool fontSupportsChinese(const FontCatalogue& catalogue, std::string_view family);

}  // namespace rz
