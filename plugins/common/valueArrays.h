// Value arrays: a whole block of worksheet cells carried through one
// Range.Value call, and its conversions from and to MATLAB cell matrices.
// Element (i, j) of a rows x columns cell matrix is its element i + j * rows.
#pragma once

#include <afxdisp.h>
#include <mex.h>

#include <optional>

// The number a cell value holds when it is stored as one (any numeric VARIANT
// type, a currency amount, a date as its days from 30 December 1899); nothing
// for an empty cell, a boolean, a text or an error value.
std::optional<double> storedNumber(const VARIANT& value);

// A cell value as a block element's number: a number itself, an empty cell 0,
// a boolean 1 or 0, anything else (text, error value) NaN.
double blockNumber(const VARIANT& value);

// Fills `array`, which must be empty, with a rows x columns array of VARIANTs
// (lower bounds 0): an empty element stays empty, a numeric one becomes its
// first value as a double (NaN becomes nanReplacement), anything else its
// text, or "" when it has none (logical, cell, struct).
void variantArrayFromCellMatrix(COleSafeArray& array, const mxArray* matrix, int rows, int columns,
                                double nanReplacement);

// Fills `array`, which must be empty, with a rows x columns array of doubles
// (lower bounds 0): the first value of each numeric, logical or char element;
// an empty element, and one that holds no such value (cell, struct), stays 0.
void doubleArrayFromCellMatrix(COleSafeArray& array, const mxArray* matrix, int rows, int columns);

// Turns what Range.Value returned into a cell matrix of 1 x 1 doubles. A block
// (a two-dimensional array of VARIANTs, any lower bounds) gives a matrix of its
// size; a single cell's value gives a 1 x 1 cell. A number gives itself, an
// empty cell 0, a boolean 1 or 0, and a text or error value NaN, since it has
// no number. Takes over `value` and releases it; gives no matrix (nullptr) for
// a block without rows. An array of other than two dimensions raises
// COleException (DISP_E_TYPEMISMATCH).
mxArray* cellMatrixFromValueBlock(VARIANT& value);
