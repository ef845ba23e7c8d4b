// Helpers for tests: building inputs from a table, and reading arrays
// without touching the books.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "array.h"

namespace mx_host {

// An empty Element builds a 0-by-0 double array.
Element::Element() : kind_(Kind::empty) {}
Element::Element(double value) : kind_(Kind::number), number_(value) {}
Element::Element(int value) : kind_(Kind::number), number_(value) {}
// Kept as 1 or 0 in number_, but tagged logical so make builds a logical scalar, not a double.
Element::Element(bool value) : kind_(Kind::logical), number_(value ? 1 : 0) {}
Element::Element(const char* text) : kind_(Kind::text), text_(text) {}
Element::Element(const std::string& text) : kind_(Kind::text), text_(text) {}
// The Element adopts the array and frees it through ArrayDeleter; make hands out duplicates, so
// the adopted array is never given away.
Element::Element(mxArray* adopted) : kind_(Kind::array), array_(adopted, ArrayDeleter{}) {}

// Each call builds a fresh array that the caller owns.
mxArray* Element::make() const {
  switch (kind_) {
    case Kind::empty: return mxCreateDoubleMatrix(0, 0, mxREAL);
    case Kind::number: return mxCreateDoubleScalar(number_);
    case Kind::logical: return mxCreateLogicalScalar(number_ != 0);
    case Kind::text: return mxCreateString(text_.c_str());
    case Kind::array: return mxDuplicateArray(array_.get());
  }
  return nullptr;
}

Array number(double value) { return Array(mxCreateDoubleScalar(value)); }
Array text(const std::string& utf8) { return Array(mxCreateString(utf8.c_str())); }

// The table is read row by row but stored column-major: row i, column j goes to slot i + j*rows.
// In a 2x3 table, the sixth item (row 2, column 3) lands in slot 1 + 2*2 = 5. A size mismatch
// throws before any array is made.
Array cellMatrix(mwSize rows, mwSize columns, std::initializer_list<Element> rowByRow) {
  if (rowByRow.size() != rows * columns) {
    throw std::invalid_argument("mx_host::cellMatrix: table does not have rows x columns elements");
  }
  Array cells(mxCreateCellMatrix(rows, columns));
  const Element* e = rowByRow.begin();
  for (mwSize i = 0; i < rows; ++i) {
    // mxSetCell gives the new element to the cell.
    for (mwSize j = 0; j < columns; ++j) mxSetCell(cells.get(), i + j * rows, (e++)->make());
  }
  return cells;
}

// Reads the array directly instead of through check, so misuse throws rather than adding to the
// fault list.
std::string textOf(const mxArray* charArray) {
  if (charArray == nullptr || charArray->magic != mx_detail::liveMagic ||
      charArray->classId != mxCHAR_CLASS) {
    throw std::invalid_argument("mx_host::textOf: not a char array");
  }
  return mx_detail::narrow(static_cast<const mxChar*>(charArray->data), charArray->count);
}

namespace {

std::string numberText(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
  char buffer[40];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, x);
    if (std::strtod(buffer, nullptr) == x) break;
  }
  return buffer;
}

// Extents joined by 'x', e.g. "2x0x3".
std::string shapeText(const mxArray* a) {
  std::string s;
  for (mwSize d = 0; d < a->ndim; ++d) {
    if (d > 0) s += 'x';
    s += std::to_string(a->dims()[d]);
  }
  return s;
}

const char* className(mxClassID id) {
  switch (id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    default: return "unknown";
  }
}

// Each single quote is doubled inside the quotes: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
  std::string s = "'";
  for (char c : text) {
    s += c;
    if (c == '\'') s += '\'';
  }
  return s + "'";
}

// A number element, without the host's books.
double valueAt(const mxArray* a, std::size_t i) {
  // Reads without check; callers pass only number or logical arrays and i < count. Any other class
  // reads as 0.
  const void* p = a->data;
  switch (a->classId) {
    case mxDOUBLE_CLASS: return static_cast<const double*>(p)[i];
    case mxSINGLE_CLASS: return static_cast<const float*>(p)[i];
    case mxINT8_CLASS: return static_cast<const std::int8_t*>(p)[i];
    case mxUINT8_CLASS: return static_cast<const std::uint8_t*>(p)[i];
    case mxINT16_CLASS: return static_cast<const std::int16_t*>(p)[i];
    case mxUINT16_CLASS: return static_cast<const std::uint16_t*>(p)[i];
    case mxINT32_CLASS: return static_cast<const std::int32_t*>(p)[i];
    case mxUINT32_CLASS: return static_cast<const std::uint32_t*>(p)[i];
    case mxINT64_CLASS: return static_cast<double>(static_cast<const std::int64_t*>(p)[i]);
    case mxUINT64_CLASS: return static_cast<double>(static_cast<const std::uint64_t*>(p)[i]);
    case mxLOGICAL_CLASS: return static_cast<const mxLogical*>(p)[i] ? 1 : 0;
    default: return 0;
  }
}

// Rows separated by ';', elements by the separator, in brackets.
template <typename Item>
std::string grid(const mxArray* a, const char* open, const char* close, const char* separator,
                 Item item) {
  // Only the first two extents are used, so describe calls this just for 2-d arrays. Element (i,
  // j) is at i + j*m: a 2x2 with slot 3 set to 9 prints [0 0;0 9].
  const mwSize m = a->shape[0], n = a->shape[1];
  std::string s = open;
  for (mwSize i = 0; i < m; ++i) {
    if (i > 0) s += ';';
    for (mwSize j = 0; j < n; ++j) {
      if (j > 0) s += separator;
      s += item(i + j * m);
    }
  }
  return s + close;
}

}  // namespace

// Text form of an array, for test assertions, built without check so it records no faults.
std::string describe(const mxArray* a) {
  if (a == nullptr) return "<unassigned>";
  if (a->magic != mx_detail::liveMagic) return "<invalid>";
  const std::string cls = className(a->classId);
  switch (a->classId) {
    case mxSTRUCT_CLASS:
      return "struct(" + shapeText(a) + ")";
    case mxCELL_CLASS:
      // An N-d cell, or an empty cell that is not 0-by-0, is shown by shape alone. A 0-by-0 cell
      // prints "{}" through grid.
      if (a->ndim > 2 || (a->count == 0 && (a->shape[0] != 0 || a->shape[1] != 0))) {
        return "cell(" + shapeText(a) + ")";
      }
      return grid(a, "{", "}", ",", [&](std::size_t k) {
        const mxArray* e = a->slots()[k];
        // An unset slot prints as [].
        return e == nullptr ? std::string("[]") : describe(e);
      });
    case mxCHAR_CLASS:
      if (a->ndim > 2) return "char(" + shapeText(a) + ")";
      // Only a 0-by-0 char array prints as ''; other empty shapes print as char(shape).
      if (a->count == 0) return a->shape[0] == 0 && a->shape[1] == 0 ? "''" : "char(" + shapeText(a) + ")";
      if (a->shape[0] == 1) return quoted(textOf(a));
      {
        std::string s = "[";
        const auto* chars = static_cast<const mxChar*>(a->data);
        // A multi-row char array is gathered row by row across column-major storage, e.g. two rows
        // xy and zw print ['xy';'zw'].
        for (mwSize i = 0; i < a->shape[0]; ++i) {
          std::u16string row;
          for (mwSize j = 0; j < a->shape[1]; ++j) row += chars[i + j * a->shape[0]];
          if (i > 0) s += ';';
          s += quoted(mx_detail::narrow(row.data(), row.size()));
        }
        return s + "]";
      }
    default:
      break;
  }
  // Only a 0-by-0 double prints as []. Other empty or N-d doubles print zeros(shape), and other
  // classes print class(shape), e.g. logical(0x2).
  if (a->ndim > 2 || a->count == 0) {
    if (a->classId == mxDOUBLE_CLASS && a->count == 0 && a->ndim == 2 && a->shape[0] == 0 &&
        a->shape[1] == 0) {
      return "[]";
    }
    return (a->classId == mxDOUBLE_CLASS ? std::string("zeros") : cls) + "(" + shapeText(a) + ")";
  }
  // A logical scalar prints true or false; a logical matrix falls through to numbers inside
  // logical(...).
  if (a->classId == mxLOGICAL_CLASS && a->count == 1) return valueAt(a, 0) != 0 ? "true" : "false";
  std::string body = a->count == 1 ? numberText(valueAt(a, 0))
                                   : grid(a, "[", "]", " ", [&](std::size_t k) {
                                       return numberText(valueAt(a, k));
                                     });
  // Non-double values are wrapped in their class name, e.g. int8(-7).
  return a->classId == mxDOUBLE_CLASS ? body : cls + "(" + body + ")";
}

}  // namespace mx_host
