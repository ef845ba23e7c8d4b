// Reads a worksheet part with the cells of its <sheetData> taken straight from the inflated
// bytes by a scanner of their own, several times faster than the XML parser, which reads the
// rest of the part. The scanner gives the worksheet reader the very events the parser would
// give it (elements, attributes as the parser normalises them, text), so the model is the same
// whichever read a cell.
//
// The scanner takes element tags with plain names (ASCII letters, digits, '_', '-', '.', ':'),
// attributes, text, the five predefined entities and character references, all in UTF-8. It
// hands the rest of the part to the parser, from the start of the construct, at the first:
// comment, processing instruction, CDATA section, other entity, carriage return, character
// that XML does not allow or byte that is not UTF-8, "]]>" in text, name with other
// characters, duplicated attribute, end tag that does not match, nesting deeper than a cell's
// rich text goes, or construct longer than 1 MiB; and when the part ends inside <sheetData>.
// Whatever is malformed among these, the parser refuses as it always does. The parser hands
// back to the scanner after the end of a row that it read.
#pragma once

#include <string>

#include "xml.h"
#include "zip_reader.h"

namespace excel_model::detail {

// Streams the worksheet part `entry` through the parser and the scanner to `handler`.
void streamWorksheet(XmlHandler& handler, const std::string& entry, ZipReader& zip);

}  // namespace excel_model::detail
