/*
 * Copies call arguments into RecordedValue for the journal and reads them back. Each copy is a
 * deep VariantCopy, after which any COM object in it, held directly or inside an array of variants
 * or object pointers, is released and nulled, so the journal holds no references. The accessors
 * read the copy: text for a BSTR, a number for the numeric types, and the shape and elements of an
 * array. element rebuilds a VARIANT of the array's element type and hands it to the constructor,
 * which copies it again.
 */
#include "journal.h"

#include <cmath>

#include "ole/text.h"

namespace excel_testing {

namespace {

// The journal keeps no object alive: an object among the arguments is
// recorded by its type alone, with a null pointer.
void dropObject(VARTYPE type, void* place) {
    // Only pointer slots are touched; the pointer is released once and set to null, so a later
    // VariantClear finds nothing to release.
    if (type != VT_DISPATCH && type != VT_UNKNOWN) return;
    IUnknown*& object = *static_cast<IUnknown**>(place);
    if (object) object->Release();
    object = nullptr;
}

void dropObjects(VARIANT& value) {
    if (!(value.vt & VT_ARRAY)) {
        if (value.vt == VT_DISPATCH) dropObject(VT_DISPATCH, &value.pdispVal);
        if (value.vt == VT_UNKNOWN) dropObject(VT_UNKNOWN, &value.punkVal);
        return;
    }
    // Arrays of any other element type cannot hold objects and are left as they are.
    VARTYPE type = value.vt & VT_TYPEMASK;
    SAFEARRAY* array = value.parray;
    if (!array || (type != VT_VARIANT && type != VT_DISPATCH && type != VT_UNKNOWN)) return;
    // The element count is the product of each dimension's length; bounds 1..3 and 1..2 give 6
    // elements, laid out one after another.
    std::size_t count = 1;
    for (UINT dimension = 1; dimension <= SafeArrayGetDim(array); ++dimension) {
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, dimension, &lower);
        SafeArrayGetUBound(array, dimension, &upper);
        count *= static_cast<std::size_t>(upper - lower + 1);
    }
    void* data = nullptr;
    if (SafeArrayAccessData(array, &data) < 0) return;
    for (std::size_t i = 0; i < count; ++i) {
        // Variant elements are walked recursively, since they may hold objects or arrays of their
        // own.
        if (type == VT_VARIANT)
            dropObjects(static_cast<VARIANT*>(data)[i]);
        else
            dropObject(type, static_cast<IUnknown**>(data) + i);
    }
    SafeArrayUnaccessData(array);
}

void copyInto(VARIANT& target, const VARIANT& source) {
    VariantInit(&target);
    // A failed copy leaves the target VT_EMPTY, so the destructor's VariantClear has nothing to
    // free.
    if (VariantCopy(&target, &source) < 0) {
        target.vt = VT_EMPTY;
        return;
    }
    // VariantCopy adds a reference to each object it copies; dropObjects gives those references
    // back, keeping only the types.
    dropObjects(target);
}

}  // namespace

RecordedValue::RecordedValue(const VARIANT& value) { copyInto(value_, value); }

RecordedValue::RecordedValue(const RecordedValue& other) { copyInto(value_, other.value_); }

RecordedValue& RecordedValue::operator=(const RecordedValue& other) {
    if (this != &other) {
        // Self-assignment is skipped because clearing first would destroy the source before it is
        // copied.
        VariantClear(&value_);
        copyInto(value_, other.value_);
    }
    return *this;
}

RecordedValue::~RecordedValue() { VariantClear(&value_); }

bool RecordedValue::omitted() const { return value_.vt == VT_ERROR && value_.scode == DISP_E_PARAMNOTFOUND; }

std::string RecordedValue::text() const {
    return value_.vt == VT_BSTR ? ole::narrowBstr(value_.bstrVal) : std::string();
}

double RecordedValue::number() const {
    switch (value_.vt) {
    case VT_R8: return value_.dblVal;
    case VT_R4: return value_.fltVal;
    case VT_I2: return value_.iVal;
    case VT_I4: return value_.lVal;
    case VT_UI1: return value_.bVal;
    default: return std::nan("");
    }
}

UINT RecordedValue::dimensions() const {
    return (value_.vt & VT_ARRAY) && value_.parray ? SafeArrayGetDim(value_.parray) : 0;
}

LONG RecordedValue::lowerBound(UINT dimension) const {
    LONG bound = 0;
    // A dimension beyond the array's, or a value that is no array, leaves the bound at 0.
    if (dimensions() >= dimension) SafeArrayGetLBound(value_.parray, dimension, &bound);
    return bound;
}

LONG RecordedValue::count(UINT dimension) const {
    LONG lower = 0, upper = -1;
    if (dimensions() < dimension) return 0;
    SafeArrayGetLBound(value_.parray, dimension, &lower);
    SafeArrayGetUBound(value_.parray, dimension, &upper);
    // An empty dimension has upper = lower - 1 and so counts 0.
    return upper - lower + 1;
}

RecordedValue RecordedValue::element(LONG row, LONG column) const {
    VARIANT element;
    VariantInit(&element);
    // Anything but a two-dimensional array gives an empty value.
    if (dimensions() != 2) return RecordedValue(element);
    LONG indexes[2] = {row, column};
    VARTYPE type = value_.vt & VT_TYPEMASK;
    void* place = nullptr;
    // Indexes out of the array's bounds make SafeArrayPtrOfIndex fail, and an empty value results.
    if (SafeArrayPtrOfIndex(value_.parray, indexes, &place) < 0) return RecordedValue(element);
    // A variant element goes to the constructor whole, which also drops any object in it.
    if (type == VT_VARIANT) return RecordedValue(*static_cast<VARIANT*>(place));
    element.vt = type;
    switch (type) {
    case VT_R8: element.dblVal = *static_cast<double*>(place); break;
    case VT_R4: element.fltVal = *static_cast<float*>(place); break;
    case VT_I2: element.iVal = *static_cast<SHORT*>(place); break;
    case VT_I4: element.lVal = *static_cast<LONG*>(place); break;
    case VT_UI1: element.bVal = *static_cast<BYTE*>(place); break;
    case VT_BOOL: element.boolVal = *static_cast<VARIANT_BOOL*>(place); break;
    case VT_ERROR: element.scode = *static_cast<SCODE*>(place); break;
    case VT_BSTR: element.bstrVal = *static_cast<BSTR*>(place); break;  // copied by the constructor
    // Element types not listed, object pointers among them, give VT_EMPTY.
    default: element.vt = VT_EMPTY; break;
    }
    return RecordedValue(element);
}

}  // namespace excel_testing
