// A grabbed frame shows only what this recording captured: everything
// outside the range's area is black, whatever the slot held before, and the
// area itself is left as the grab wrote it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "recorder/core/frame_layout.h"

namespace {

TEST(FrameMargins, EverythingOutsideTheAreaBecomesBlackAndTheAreaStays)
{
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        std::mt19937 rng(seed);
        const int32_t w = 1 + static_cast<int32_t>(rng() % 60), h = 1 + static_cast<int32_t>(rng() % 40);
        // Areas inside the frame, touching its edges, reaching past them
        // (a stale geometry), and empty.
        const int32_t ox = static_cast<int32_t>(rng() % (w + 10)) - 5, oy = static_cast<int32_t>(rng() % (h + 10)) - 5;
        const int32_t sw = static_cast<int32_t>(rng() % (w + 5)), sh = static_cast<int32_t>(rng() % (h + 5));
        const FrameLayout f = FrameLayoutMake(w, h, sw, sh, ox, oy);
        std::vector<uint8_t> before(f.imageBytes);
        for (auto& b : before) b = static_cast<uint8_t>(1 + rng() % 255);
        std::vector<uint8_t> after = before;
        FrameMarginClear(after.data(), f);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const bool inside = x >= ox && x < ox + sw && y >= oy && y < oy + sh;
                // Rows from the bottom.
                const size_t at = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
                for (int c = 0; c < 4; ++c) {
                    ASSERT_EQ(after[at + c], inside ? before[at + c] : 0)
                        << "seed " << seed << " pixel " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
