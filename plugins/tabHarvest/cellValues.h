// What one cell's value (as Range.Value gives it) yields in a slot of the
// reader's outputs. A slot's kind is fixed by the layout, not by what the cell
// holds, so a value of the other kind is converted the way a user looking at
// the sheet would take it.
#pragma once

#include <oleauto.h>

#include <optional>
#include <string>

// In a text slot: a text as it is (narrowed to the ANSI code page), an empty
// cell "", a number (a date or currency amount too, as its number) as the
// spreadsheet shows it in General format, a boolean
// "TRUE" or "FALSE", an error value its sign such as "#N/A".
std::string cellText(const VARIANT& value);

// In a number slot: a number as it is (a date or currency amount too), an
// empty cell 0, a text the number it
// reads as (else NaN), a boolean 1 or 0, an error value NaN.
double cellNumber(const VARIANT& value);

// A row or column count from a size note, truncated toward zero. Beyond the
// 32-bit range it stops at the range's end; NaN gives 0.
int cellCount(double number);

// The spreadsheet's General form of a number: at most 11 characters besides
// the sign, integers of up to 11 digits in full, others rounded to fit, and
// the exponent form from 1E+11 up and below 1E-4 ("1.23457E+11", "1E-05").
std::string generalNumberText(double value);

// The number a text spells as typed into a cell: optional blanks, an optional
// sign, digits with at most one decimal point, an optional exponent, optional
// blanks. Nothing else (thousands separators, percentages, dates) is a number.
std::optional<double> numberFromText(const std::string& text);
