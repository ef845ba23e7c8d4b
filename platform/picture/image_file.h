// Picture files that documents place (pictures on a worksheet), decoded for the printer: BMP,
// JPEG and GIF as the picture loader decodes them, and PNG through the same decoding library.
#pragma once

#include <memory>
#include <string>

#include "printing/image.h"

namespace picture {

// Nothing for a file of another format, a broken one, or one too large to decode.
std::shared_ptr<const printing::Image> decodeImageFile(std::string bytes);

}  // namespace picture
