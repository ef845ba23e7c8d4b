// What a workbook keeps of the file it was read from, so that a saved copy carries every part
// the model does not hold unchanged.
#pragma once

#include <string>
#include <vector>

namespace excel_model::detail {

struct Package {
};

}  // namespace excel_model::detail
