// Char arrays: made from UTF-8, read back as UTF-8.
#include <algorithm>
#include <cstring>

#include "array.h"

using namespace mx_detail;

extern "C" {

mxArray* mxCreateString(const char* text) {
  if (text == nullptr) {
    fault("mxCreateString", "null text");
    return nullptr;
  }
  const std::u16string wide = widen(text);
  // An empty text gives a 0-by-0 char array, as the real host does.
  mxArray* array = make2("mxCreateString", mxCHAR_CLASS, wide.empty() ? 0 : 1, wide.size());
  if (array != nullptr && !wide.empty()) {
    std::memcpy(array->data, wide.data(), wide.size() * sizeof(mxChar));
  }
  return array;
}

mxArray* mxCreateCharMatrixFromStrings(mwSize m, const char** rows) {
  if (m > 0 && rows == nullptr) {
    fault("mxCreateCharMatrixFromStrings", "null row list");
    return nullptr;
  }
  std::vector<std::u16string> wide;
  std::size_t width = 0;
  for (mwSize i = 0; i < m; ++i) {
    if (rows[i] == nullptr) {
      fault("mxCreateCharMatrixFromStrings", "null row");
      return nullptr;
    }
    wide.push_back(widen(rows[i]));
    width = std::max(width, wide.back().size());
  }
  mxArray* array = make2("mxCreateCharMatrixFromStrings", mxCHAR_CLASS, m, width);
  if (array == nullptr) return nullptr;
  // Shorter rows are padded with blanks; storage is column-major.
  auto* chars = static_cast<mxChar*>(array->data);
  for (mwSize i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < width; ++j) {
      chars[i + j * m] = j < wide[i].size() ? wide[i][j] : u' ';
    }
  }
  return array;
}

// NULL for every class but char; the caller frees the text with mxFree.
char* mxArrayToString(const mxArray* array) {
  if (!check("mxArrayToString", array) || array->classId != mxCHAR_CLASS) return nullptr;
  const std::string utf8 = narrow(static_cast<const mxChar*>(array->data), array->count);
  char* text = newText(utf8.size() + 1);
  if (text == nullptr) return nullptr;
  std::memcpy(text, utf8.c_str(), utf8.size() + 1);
  return text;
}

}  // extern "C"
