// A cell's text measured as the spreadsheet lays it out: the height it gives a line of a font,
// and a text wrapped into lines that fit a width. Lengths are in points.
#pragma once

#include <string>
#include <vector>

#include "printing/fonts.h"

namespace printing {

// The height the application gives a line of the font's text (and a row that holds one): the
// face's full height in whole screen pixels (96 to the inch) and two more.
double lineHeight(const Font& font);

// The text broken into lines no wider than the width: at line feeds, then at spaces, and a word
// too long for a line of its own where it must (each line holds one character at least).
std::vector<std::string> wrapLines(const Font& font, const std::string& text, double width);

}  // namespace printing
