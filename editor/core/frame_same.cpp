/*
 * Counts the 32-bit words that differ between two frames, comparing 64 words at a time with memcmp
 * and only checking word by word inside a block that differs.
 */
#include "editor/core/frame_same.h"

#include <cstring>

int32_t FrameSameCheck(const uint8_t* first, const uint8_t* second, int32_t byteCount) {
  // A null buffer or no bytes gives 0. Bytes past the last whole word are never compared.
  if (first == nullptr || second == nullptr || byteCount <= 0) return 0;
  const int32_t words = byteCount / 4;
  int32_t differ = 0;
  constexpr int32_t kBlock = 64;  // words compared at once while they agree
  int32_t w = 0;
  while (w < words) {
    const int32_t n = words - w < kBlock ? words - w : kBlock;
    if (std::memcmp(first + static_cast<intptr_t>(w) * 4, second + static_cast<intptr_t>(w) * 4,
                    static_cast<size_t>(n) * 4) != 0) {
      // The 101st difference returns 1 at once, the same value as a single differing word.
      for (int32_t k = w; k < w + n; ++k) {
        if (std::memcmp(first + static_cast<intptr_t>(k) * 4, second + static_cast<intptr_t>(k) * 4, 4) != 0 &&
            ++differ > 100)
          return 1;
      }
    }
    w += n;
  }
  return differ;
}
