// The mxCreate* functions for numeric, logical, cell and struct arrays.
#include <cstring>

#include "array.h"

using namespace mx_detail;

namespace {

// Only mxREAL passes. A complex request records a fault under the caller's name, and the creator
// returns nullptr.
bool realOnly(const char* caller, mxComplexity complexity) {
  if (complexity == mxREAL) return true;
  fault(caller, "complex arrays are not supported");
  return false;
}

// Cell, struct, char and the other classes that isNumericClass rejects record a fault instead of
// making an array.
bool numericClass(const char* caller, mxClassID id) {
  if (isNumericClass(id)) return true;
  fault(caller, "class is not numeric");
  return false;
}

}  // namespace

extern "C" {

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  if (!realOnly("mxCreateDoubleMatrix", complexity)) return nullptr;
  return make2("mxCreateDoubleMatrix", mxDOUBLE_CLASS, m, n);
}

// make2 zeroes the data, and the value is then written into the single element. A failed make2
// passes nullptr straight on.
mxArray* mxCreateDoubleScalar(double value) {
  mxArray* array = make2("mxCreateDoubleScalar", mxDOUBLE_CLASS, 1, 1);
  if (array != nullptr) *static_cast<double*>(array->data) = value;
  return array;
}

mxArray* mxCreateScalarDouble(double value) { return mxCreateDoubleScalar(value); }

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity) {
  if (!numericClass("mxCreateNumericMatrix", classid) ||
      !realOnly("mxCreateNumericMatrix", complexity)) {
    return nullptr;
  }
  return make2("mxCreateNumericMatrix", classid, m, n);
}

// Unlike the matrix form, the extents come from dims, which make checks and lays out for any ndim.
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID classid,
                              mxComplexity complexity) {
  if (!numericClass("mxCreateNumericArray", classid) ||
      !realOnly("mxCreateNumericArray", complexity)) {
    return nullptr;
  }
  return make("mxCreateNumericArray", classid, ndim, dims);
}

mxArray* mxCreateLogicalScalar(mxLogical value) {
  mxArray* array = make2("mxCreateLogicalScalar", mxLOGICAL_CLASS, 1, 1);
  if (array != nullptr) *static_cast<mxLogical*>(array->data) = value;
  return array;
}

mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
  return make2("mxCreateLogicalMatrix", mxLOGICAL_CLASS, m, n);
}

mxArray* mxCreateCellArray(mwSize ndim, const mwSize* dims) {
  return make("mxCreateCellArray", mxCELL_CLASS, ndim, dims);
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  return make2("mxCreateCellMatrix", mxCELL_CLASS, m, n);
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames) {
  // A negative field count, or a positive one with no name list, faults before anything is
  // allocated.
  if (nfields < 0 || (nfields > 0 && fieldnames == nullptr)) {
    fault("mxCreateStructMatrix", "bad field list");
    return nullptr;
  }
  std::vector<std::string> names;
  for (int f = 0; f < nfields; ++f) {
    // Rejects a null or empty name.
    if (fieldnames[f] == nullptr || fieldnames[f][0] == '\0') {
      fault("mxCreateStructMatrix", "bad field name");
      return nullptr;
    }
    // A linear scan for repeats. For the names {"a","b","a"}, it faults at the third name and
    // names "a" in the message.
    for (const std::string& earlier : names) {
      if (earlier == fieldnames[f]) {
        fault("mxCreateStructMatrix", "duplicate field name " + earlier);
        return nullptr;
      }
    }
    names.emplace_back(fieldnames[f]);
  }
  const mwSize dims[2] = {m, n};
  // The field count makes make size the slots as the element count times the fields. A 2-by-3
  // struct with 2 fields gets 12 slots.
  mxArray* array = make("mxCreateStructMatrix", mxSTRUCT_CLASS, 2, dims, names.size());
  // slotCount depends on fields, so the names must be attached before any code walks the slots.
  if (array != nullptr) array->fields = std::make_unique<std::vector<std::string>>(std::move(names));
  return array;
}

}  // extern "C"
