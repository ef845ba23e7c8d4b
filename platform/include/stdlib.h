// The C library's stdlib.h, plus the platform runtime's own conversions.
#pragma once

#include_next <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

// Integer to text in the given radix (2 to 36). Radix 10 writes a minus sign
// for a negative value; every other radix writes the value's 32 bits unsigned.
// The buffer must hold 33 characters.
char* _itoa(int value, char* buffer, int radix);

// A double to text with `digits` significant digits: decimal form when the
// decimal exponent lies in -1 .. digits - 1, else exponent form with at least
// three exponent digits ("1.e+003"); trailing zeros go, the point stays ("4.").
// The buffer must hold digits + 9 characters.
char* _gcvt(double value, int digits, char* buffer);

#ifdef __cplusplus
}
#endif
