// The application's standard palette of indexed colours, by which styles name colours.
#pragma once

#include <cstdint>

namespace excel_model {

// 0xRRGGBB of palette entry `index`: 0-63 the standard palette (8-63 are the entries a workbook
// may redefine), 64 the system's foreground (black) and 65 its background (white); any other
// index gives black.
uint32_t indexedColor(unsigned index);

}  // namespace excel_model
