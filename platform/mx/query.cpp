// Shape, class and data queries.
#include <cmath>
#include <cstdint>
#include <limits>

#include "array.h"

using namespace mx_detail;

namespace {

// Reads element 0 as T and widens it to double. Callers must ensure count > 0 and that T matches
// the class.
template <typename T>
double first(const mxArray* array) {
  return static_cast<double>(*static_cast<const T*>(array->data));
}

}  // namespace

extern "C" {

// An invalid array records a fault and answers 0, as do the other size queries.
size_t mxGetM(const mxArray* array) {
  return check("mxGetM", array) ? array->shape[0] : 0;
}

size_t mxGetN(const mxArray* array) {
  if (!check("mxGetN", array)) return 0;
  // Every extent after the first, as the library folds an N-d array.
  size_t n = 1;
  // Multiplies every extent after the first: 2x3x4 gives 12, and 2x0x3 gives 0.
  for (mwSize d = 1; d < array->ndim; ++d) n *= array->dims()[d];
  return n;
}

size_t mxGetNumberOfElements(const mxArray* array) {
  return check("mxGetNumberOfElements", array) ? array->count : 0;
}

// Never less than 2 for a valid array, since make lifts ndim to 2.
mwSize mxGetNumberOfDimensions(const mxArray* array) {
  return check("mxGetNumberOfDimensions", array) ? array->ndim : 0;
}

// Points into the array, so it is only usable while the array lives; null after a fault.
const mwSize* mxGetDimensions(const mxArray* array) {
  return check("mxGetDimensions", array) ? array->dims() : nullptr;
}

mxClassID mxGetClassID(const mxArray* array) {
  return check("mxGetClassID", array) ? array->classId : mxUNKNOWN_CLASS;
}

// An invalid array answers false, so a null input is never reported as empty.
bool mxIsEmpty(const mxArray* array) {
  return check("mxIsEmpty", array) && array->count == 0;
}

bool mxIsNumeric(const mxArray* array) {
  return check("mxIsNumeric", array) && isNumericClass(array->classId);
}

bool mxIsChar(const mxArray* array) {
  return check("mxIsChar", array) && array->classId == mxCHAR_CLASS;
}

bool mxIsCell(const mxArray* array) {
  return check("mxIsCell", array) && array->classId == mxCELL_CLASS;
}

bool mxIsStruct(const mxArray* array) {
  return check("mxIsStruct", array) && array->classId == mxSTRUCT_CLASS;
}

bool mxIsLogical(const mxArray* array) {
  return check("mxIsLogical", array) && array->classId == mxLOGICAL_CLASS;
}

bool mxIsDouble(const mxArray* array) {
  return check("mxIsDouble", array) && array->classId == mxDOUBLE_CLASS;
}

// Any class but double records a fault and gives null.
double* mxGetPr(const mxArray* array) {
  if (!check("mxGetPr", array)) return nullptr;
  if (array->classId != mxDOUBLE_CLASS) {
    fault("mxGetPr", "array is not of class double");
    return nullptr;
  }
  return static_cast<double*>(array->data);
}

void* mxGetData(const mxArray* array) {
  if (!check("mxGetData", array)) return nullptr;
  // Cell and struct data is a slot table of arrays, so it is withheld, without a fault.
  if (array->classId == mxCELL_CLASS || array->classId == mxSTRUCT_CLASS) return nullptr;
  return array->data;
}

mxChar* mxGetChars(const mxArray* array) {
  if (!check("mxGetChars", array)) return nullptr;
  // A non-char array gives null without recording a fault.
  return array->classId == mxCHAR_CLASS ? static_cast<mxChar*>(array->data) : nullptr;
}

// The first element as a double: a number, a character's code, 0 or 1 for a
// logical. The real host raises an error for an empty, cell or struct array;
// here that is a fault and the answer 0.
double mxGetScalar(const mxArray* array) {
  if (!check("mxGetScalar", array)) return 0;
  // Cell and struct are refused before the emptiness check, so an empty cell reports its class,
  // not its emptiness.
  switch (array->classId) {
    case mxCELL_CLASS:
      fault("mxGetScalar", "wrong type argument 'cell'");
      return 0;
    case mxSTRUCT_CLASS:
      fault("mxGetScalar", "wrong type argument 'struct'");
      return 0;
    default:
      break;
  }
  if (array->count == 0) {
    fault("mxGetScalar", "empty array has no scalar value");
    return 0;
  }
  switch (array->classId) {
    case mxDOUBLE_CLASS: return first<double>(array);
    case mxSINGLE_CLASS: return first<float>(array);
    case mxINT8_CLASS: return first<std::int8_t>(array);
    case mxUINT8_CLASS: return first<std::uint8_t>(array);
    case mxINT16_CLASS: return first<std::int16_t>(array);
    case mxUINT16_CLASS: return first<std::uint16_t>(array);
    case mxINT32_CLASS: return first<std::int32_t>(array);
    case mxUINT32_CLASS: return first<std::uint32_t>(array);
    case mxINT64_CLASS: return first<std::int64_t>(array);
    case mxUINT64_CLASS: return first<std::uint64_t>(array);
    case mxCHAR_CLASS: return first<mxChar>(array);
    // Any nonzero logical byte reads as 1.
    case mxLOGICAL_CLASS: return *static_cast<const mxLogical*>(array->data) ? 1.0 : 0.0;
    default:
      // Reached only by class ids outside the known set.
      fault("mxGetScalar", "array has no scalar value");
      return 0;
  }
}

bool mxIsNaN(double value) { return std::isnan(value); }
bool mxIsInf(double value) { return std::isinf(value); }
double mxGetNaN(void) { return std::numeric_limits<double>::quiet_NaN(); }
double mxGetInf(void) { return std::numeric_limits<double>::infinity(); }

}  // extern "C"
