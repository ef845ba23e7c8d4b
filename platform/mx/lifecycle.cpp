// Making, copying and freeing arrays, with the counts and the call's list of
// what it made.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "array.h"

namespace mx_detail {

// Only the ten number classes count; char, logical, cell, struct and any unknown id give false, so
// mxIsNumeric is false for them.
bool isNumericClass(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxSINGLE_CLASS:
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxINT16_CLASS: case mxUINT16_CLASS:
    case mxINT32_CLASS: case mxUINT32_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS:
      return true;
    default:
      return false;
  }
}

// Bytes per element, or per slot for cell and struct, which hold one array pointer each. An
// unknown id gives 0, so make computes zero data bytes for it.
std::size_t elementSize(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: return 2;
    case mxCHAR_CLASS: return sizeof(mxChar);
    case mxLOGICAL_CLASS: return sizeof(mxLogical);
    case mxINT8_CLASS: case mxUINT8_CLASS: return 1;
    case mxCELL_CLASS: case mxSTRUCT_CLASS: return sizeof(mxArray*);
    default: return 0;
  }
}

namespace {

// Checks for overflow before multiplying. An a of 0 skips the division and gives 0. Example: a =
// 4, b = SIZE_MAX / 2 fails because b > SIZE_MAX / 4.
bool multiply(std::size_t a, std::size_t b, std::size_t& product) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return false;
  product = a * b;
  return true;
}

// Every made array is counted and live. Inside a call it is also marked and added to the frame's
// made list.
void registerMade(mxArray* array) {
  ++counts().arraysMade;
  ++liveCount();
  if (CallFrame* frame = activeCall()) {
    array->madeInCall = true;
    frame->made.push_back(array);
  }
}

}  // namespace

mxArray* make(const char* caller, mxClassID id, mwSize ndim, const mwSize* dims,
              std::size_t fieldCount) {
  // Shape rules of the library: no extents is 0-by-0, one extent is a
  // column, trailing singleton extents beyond the second are dropped.
  const mwSize zero[2] = {0, 0};
  // Extents are read before trailing ones are dropped. With no extents, dims points at the local
  // zeros, so the array is 0-by-0.
  mwSize first = 0, second = 0;
  if (ndim == 0) {
    dims = zero;
  } else {
    first = dims[0];
    // A single extent becomes a column: {2} gives 2-by-1.
    second = ndim > 1 ? dims[1] : 1;
    while (ndim > 2 && dims[ndim - 1] == 1) --ndim;
  }
  // A 1-d request is lifted to 2 only after the trailing-singleton loop, which never goes below 2.
  // So {2,3,1,1} ends as 2-d and {2} as 2-d.
  if (ndim < 2) ndim = 2;

  // The element count is the product of the kept extents; dropped trailing 1s would not change it.
  // Example: {2,3,4} gives 2*3 = 6, then 6*4 = 24.
  std::size_t count = first;
  if (!multiply(count, second, count)) {
    fault(caller, "array too large");
    return nullptr;
  }
  for (mwSize d = 2; d < ndim; ++d) {
    if (!multiply(count, dims[d], count)) {
      fault(caller, "array too large");
      return nullptr;
    }
  }
  std::size_t slots = count, bytes = 0;
  // A struct keeps one slot per field per element, e.g. 2 elements with 3 fields need 6 slots.
  if (id == mxSTRUCT_CLASS && !multiply(count, fieldCount, slots)) {
    fault(caller, "array too large");
    return nullptr;
  }
  if (!multiply(slots, elementSize(id), bytes)) {
    fault(caller, "array too large");
    return nullptr;
  }

  auto* array = new (std::nothrow) mx_array;
  if (array == nullptr) {
    fault(caller, "out of memory");
    return nullptr;
  }
  // Data too big for the inline small buffer is calloc'ed, so it starts zeroed. Zero bytes leaves
  // data unassigned here.
  if (bytes > sizeof array->small) {
    array->data = std::calloc(1, bytes);
    if (array->data == nullptr) {
      delete array;
      fault(caller, "out of memory");
      return nullptr;
    }
  } else if (bytes > 0) {
    array->data = array->small;  // a scalar needs no allocation of its own
  }
  array->magic = liveMagic;
  array->classId = id;
  array->ndim = ndim;
  array->shape[0] = first;
  array->shape[1] = second;
  if (ndim > 2) {
    // Only arrays with more than two extents keep a full copy of them; 2-d arrays use shape alone.
    array->wideShape = std::make_unique<mwSize[]>(ndim);
    std::memcpy(array->wideShape.get(), dims, ndim * sizeof(mwSize));
  }
  array->count = count;
  registerMade(array);
  return array;
}

mxArray* make2(const char* caller, mxClassID id, mwSize m, mwSize n) {
  const mwSize dims[2] = {m, n};
  return make(caller, id, 2, dims);
}

// Deep copy, recursing into every set slot and pointing each copied element's parent at the new
// container. If any element fails, the partial copy is destroyed, which also frees the elements
// already placed in its slots.
mxArray* duplicate(const mxArray* source) {
  mxArray* copy = make("mxDuplicateArray", source->classId, source->ndim, source->dims(),
                       source->fields ? source->fields->size() : 0);
  if (copy == nullptr) return nullptr;
  if (source->fields) copy->fields = std::make_unique<std::vector<std::string>>(*source->fields);
  if (source->classId == mxCELL_CLASS || source->classId == mxSTRUCT_CLASS) {
    for (std::size_t i = 0; i < source->slotCount(); ++i) {
      const mxArray* element = source->slots()[i];
      if (element == nullptr) continue;
      mxArray* elementCopy = duplicate(element);
      if (elementCopy == nullptr) {
        destroy(copy);
        return nullptr;
      }
      elementCopy->parent = copy;
      copy->slots()[i] = elementCopy;
    }
  } else if (source->count > 0) {
    // Plain data is copied byte for byte; an empty array copies nothing.
    std::memcpy(copy->data, source->data, source->count * elementSize(source->classId));
  }
  return copy;
}

// Frees children before the container. Data is freed unless it lives in the inline buffer. Counts
// move even inside a call, where only the stripped header survives as a tombstone.
void destroy(mxArray* array) {
  if (array->classId == mxCELL_CLASS || array->classId == mxSTRUCT_CLASS) {
    for (std::size_t i = 0; i < array->slotCount(); ++i) {
      if (array->slots()[i] != nullptr) destroy(array->slots()[i]);
    }
  }
  ++counts().arraysFreed;
  --liveCount();
  if (array->data != array->small) std::free(array->data);
  array->data = nullptr;
  if (CallFrame* frame = activeCall()) {
    // Keep the header until the call ends so that a later use is caught.
    array->magic = deadMagic;
    array->parent = nullptr;
    array->wideShape.reset();
    array->fields.reset();
    frame->tombstones.push_back(array);
  } else {
    delete array;
  }
}

// Deletes the tombstone headers at call end; after this, check can no longer tell a freed array
// from garbage.
void purgeTombstones(CallFrame& frame) {
  for (mxArray* array : frame.tombstones) delete array;
  frame.tombstones.clear();
}

}  // namespace mx_detail

using namespace mx_detail;

extern "C" {

mxArray* mxDuplicateArray(const mxArray* array) {
  if (!check("mxDuplicateArray", array)) return nullptr;
  return duplicate(array);
}

// A null pointer is ignored without a fault. An array whose topmost container is a call input is
// refused, as is any element still held by a container.
void mxDestroyArray(mxArray* array) {
  if (array == nullptr) return;
  if (!check("mxDestroyArray", array)) return;
  if (readOnly(array)) {
    fault("mxDestroyArray", "array belongs to an input of the call");
    return;
  }
  if (array->parent != nullptr) {
    // Its container would free it a second time.
    fault("mxDestroyArray", "array is an element of another array");
    return;
  }
  destroy(array);
}

}  // extern "C"
