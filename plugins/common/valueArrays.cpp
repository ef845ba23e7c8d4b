#include "valueArrays.h"

#include <cmath>
#include <memory>

namespace {

struct CellMatrixDeleter {
    void operator()(mxArray* matrix) const { mxDestroyArray(matrix); }
};

void createTwoDimensional(COleSafeArray& array, VARTYPE elementType, int rows, int columns) {
    DWORD counts[2] = {static_cast<DWORD>(rows), static_cast<DWORD>(columns)};
    array.Create(elementType, 2, counts);
}

}  // namespace

std::optional<double> storedNumber(const VARIANT& value) {
    switch (value.vt) {
    case VT_R8:
        return value.dblVal;
    case VT_R4:
        return value.fltVal;
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_UI1:
        return value.bVal;
    case VT_CY:
        return static_cast<double>(value.cyVal.int64) / 10000.0;
    case VT_DATE:
        return value.date;
    default:
        return std::nullopt;
    }
}

double blockNumber(const VARIANT& value) {
    if (value.vt == VT_EMPTY) return 0.0;
    if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE ? 1.0 : 0.0;
    return storedNumber(value).value_or(std::nan(""));
}

void variantArrayFromCellMatrix(COleSafeArray& array, const mxArray* matrix, int rows, int columns,
                                double nanReplacement) {
    createTwoDimensional(array, VT_VARIANT, rows, columns);
    for (int i = 0; i < rows; ++i) {
        mwIndex k = static_cast<mwIndex>(i);
        for (int j = 0; j < columns; ++j, k += static_cast<mwIndex>(rows)) {
            const mxArray* e = mxGetCell(matrix, k);
            // An element never set holds no array: it is as empty as [].
            if (e == nullptr || mxIsEmpty(e)) continue;
            LONG index[2] = {i, j};
            if (mxIsNumeric(e)) {
                const double x = mxGetScalar(e);
                COleVariant number(mxIsNaN(x) ? nanReplacement : x);
                array.PutElement(index, &number);
            } else {
                char* t = mxArrayToString(e);
                COleVariant text(t != nullptr ? t : "");
                if (t != nullptr) mxFree(t);
                array.PutElement(index, &text);
            }
        }
    }
}

void doubleArrayFromCellMatrix(COleSafeArray& array, const mxArray* matrix, int rows, int columns) {
    createTwoDimensional(array, VT_R8, rows, columns);
    for (int i = 0; i < rows; ++i) {
        mwIndex k = static_cast<mwIndex>(i);
        for (int j = 0; j < columns; ++j, k += static_cast<mwIndex>(rows)) {
            const mxArray* e = mxGetCell(matrix, k);
            if (e == nullptr || mxIsEmpty(e)) continue;
            // A cell or struct has no first value to take.
            if (!mxIsNumeric(e) && !mxIsLogical(e) && !mxIsChar(e)) continue;
            double x = mxGetScalar(e);
            LONG index[2] = {i, j};
            array.PutElement(index, &x);
        }
    }
}

mxArray* cellMatrixFromValueBlock(VARIANT& value) {
    COleVariant owned;
    owned.Attach(value);

    if (owned.vt != (VT_ARRAY | VT_VARIANT)) {
        mxArray* single = mxCreateCellMatrix(1, 1);
        mxSetCell(single, 0, mxCreateScalarDouble(blockNumber(owned)));
        return single;
    }

    COleSafeArray block;
    block.Attach(owned);
    // Elements are read with an index pair, which only a two-dimensional block has.
    if (block.GetDim() != 2) AfxThrowOleException(DISP_E_TYPEMISMATCH);
    LONG lb1 = 0, ub1 = 0, lb2 = 0, ub2 = 0;
    block.GetLBound(1, &lb1);
    block.GetUBound(1, &ub1);
    block.GetLBound(2, &lb2);
    block.GetUBound(2, &ub2);
    const LONG rows = ub1 - lb1 + 1;
    const LONG columns = ub2 - lb2 + 1;
    if (rows < 1) return nullptr;

    std::unique_ptr<mxArray, CellMatrixDeleter> out(
        mxCreateCellMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns < 0 ? 0 : columns)));
    mwIndex k = 0;
    for (LONG c = lb2; c <= ub2; ++c) {
        for (LONG r = lb1; r <= ub1; ++r) {
            LONG index[2] = {r, c};
            COleVariant element;
            block.GetElement(index, &element);
            mxSetCell(out.get(), k, mxCreateScalarDouble(blockNumber(element)));
            ++k;
        }
    }
    return out.release();
}
