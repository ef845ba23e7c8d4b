// MulDiv: a scaled product with a 64-bit intermediate.
#include <windows.h>

#include <climits>
#include <cstdint>

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    // A zero denominator gives -1 at once, the same value an out-of-range quotient gives below.
    if (nDenominator == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(nNumber) * nNumerator;
    // Two ints multiply exactly in 64 bits, and the division truncates, so the remainder keeps the
    // product's sign. For MulDiv(-5, 3, 2): product -15, quotient -7, remainder -1, and 2 >= 2
    // with mixed signs gives -8.
    std::int64_t quotient = product / nDenominator;
    const std::int64_t remainder = product % nDenominator;
    const std::int64_t magnitude = nDenominator < 0 ? -static_cast<std::int64_t>(nDenominator) : nDenominator;
    // Halves go away from zero.
    if (2 * (remainder < 0 ? -remainder : remainder) >= magnitude)
        quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    if (quotient > INT_MAX || quotient < INT_MIN) return -1;
    return static_cast<int>(quotient);
}
