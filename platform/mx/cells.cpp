// Cell elements. A cell owns its elements; an element displaced by
// mxSetCell is left alone, as the library documents, and the host frees it
// when the call returns unless it was handed back.
#include "array.h"

using namespace mx_detail;

extern "C" {

mxArray* mxGetCell(const mxArray* array, mwIndex index) {
  if (!check("mxGetCell", array)) return nullptr;
  if (array->classId != mxCELL_CLASS) {
    fault("mxGetCell", "array is not a cell array");
    return nullptr;
  }
  if (index >= array->count) {
    ++counts().pastEndReads;
    return nullptr;
  }
  return array->slots()[index];
}

void mxSetCell(mxArray* array, mwIndex index, mxArray* value) {
  if (!check("mxSetCell", array)) return;
  if (array->classId != mxCELL_CLASS) {
    fault("mxSetCell", "array is not a cell array");
    return;
  }
  if (readOnly(array)) {
    fault("mxSetCell", "array belongs to an input of the call");
    return;
  }
  if (index >= array->count) {
    fault("mxSetCell", "index beyond the last element");
    return;
  }
  mxArray*& slot = array->slots()[index];
  if (slot == value) return;
  if (value != nullptr) {
    if (!check("mxSetCell", value)) return;
    if (readOnly(value)) {
      fault("mxSetCell", "value belongs to an input of the call");
      return;
    }
    if (value->parent != nullptr) {
      fault("mxSetCell", "value is already an element of another array");
      return;
    }
    for (const mxArray* a = array; a != nullptr; a = a->parent) {
      if (a == value) {
        fault("mxSetCell", "value would contain itself");
        return;
      }
    }
    value->parent = array;
  }
  if (slot != nullptr) slot->parent = nullptr;
  slot = value;
}

}  // extern "C"
