/*
 * Parses a leading decimal number the way "%d" does, saturating at INT_MAX, and clamps any quality
 * into the encoder's range of 1 to 100.
 */
#include "lumask/core/quality_text.h"

#include <climits>

bool QualityTextRead(const char* bytes, std::size_t size, int* quality)
{
    std::size_t i = 0;
    // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    while (i < size && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < size && (bytes[i] == '+' || bytes[i] == '-')) {
        negative = bytes[i] == '-';
        ++i;
    }
    if (i >= size || bytes[i] < '0' || bytes[i] > '9') {
        return false;
    }
    long long value = 0;
    for (; i < size && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        // Digits after the value reaches INT_MAX are ignored, so "99999999999" reads as INT_MAX,
        // and with a minus sign as -INT_MAX.
        if (value < INT_MAX) {
            value = value * 10 + (bytes[i] - '0');
        }
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    *quality = static_cast<int>(negative ? -value : value);
    return true;
}

int QualityForEncoder(int quality)
{
    // For example, 0 or -5 gives 1, and 150 gives 100.
    if (quality < 1) {
        return 1;
    }
    return quality > 100 ? 100 : quality;
}
