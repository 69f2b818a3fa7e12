// The pointer in the recorded picture is treated like the rest of the
// picture: drawing it onto the screen and then grabbing the range (scaled,
// mirrored, placed in the frame) gives the same frame as grabbing first and
// drawing it into the frame afterwards. The reference here does the first:
// it paints the pointer onto a screen picture by the pointer's own rules and
// grabs that the way the grab maps the range into the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "recorder/core/pointer_draw.h"

namespace {

// A picture rows from the top, 0x00RRGGBB pixels.
struct Screen {
    int32_t width, height;
    std::vector<uint32_t> px;
    uint32_t& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * width + x]; }
};

// The pointer on the screen, by its rules: AND then XOR, or blended by alpha.
void PaintOnScreen(Screen& s, const PointerPicture& p, int32_t x, int32_t y)
{
    for (int32_t v = 0; v < p.height; ++v) {
        for (int32_t u = 0; u < p.width; ++u) {
            const int32_t sx = x - p.hotX + u, sy = y - p.hotY + v;
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
            uint32_t& d = s.at(sx, sy);
            const uint32_t c = p.colour[static_cast<size_t>(v) * p.width + u];
            if (p.alpha) {
                const uint32_t a = c >> 24;
                uint32_t out = d & 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) {
                    const uint32_t cs = (c >> sh) & 0xFF, ds = (d >> sh) & 0xFF;
                    out |= ((cs * a + ds * (255 - a) + 127) / 255) << sh;
                }
                d = out;
            } else {
                const uint32_t m = p.andMask[static_cast<size_t>(v) * p.width + u];
                d = (d & 0xFF000000u) | (((d & m) ^ c) & 0x00FFFFFFu);
            }
        }
    }
}

// The grab: frame pixel (offsetX + k, offsetY + l) of the scaled area shows
// range pixel (k × rangeW ÷ scaledW, l × rangeH ÷ scaledH), counted from the
// far side when mirrored. The frame is a 32-bit DIB, rows from the bottom.
void Grab(const Screen& s, const PointerPlace& p, std::vector<uint8_t>& frame)
{
    const FrameLayout& f = p.layout;
    for (int32_t l = 0; l < f.scaledHeight; ++l) {
        for (int32_t k = 0; k < f.scaledWidth; ++k) {
            const int32_t fx = f.offsetX + (p.mirrorLR ? f.scaledWidth - 1 - k : k);
            const int32_t fy = f.offsetY + (p.mirrorUD ? f.scaledHeight - 1 - l : l);
            if (fx < 0 || fy < 0 || fx >= f.writeWidth || fy >= f.writeHeight) continue;
            const int32_t rx = static_cast<int32_t>(static_cast<int64_t>(k) * p.rangeWidth / f.scaledWidth);
            const int32_t ry = static_cast<int32_t>(static_cast<int64_t>(l) * p.rangeHeight / f.scaledHeight);
            const uint32_t v = s.px[static_cast<size_t>(ry) * s.width + rx];
            std::memcpy(&frame[(static_cast<size_t>(f.writeHeight - 1 - fy) * f.writeWidth + fx) * 4], &v, 4);
        }
    }
}

PointerPicture RandomPointer(std::mt19937& rng, bool alpha)
{
    PointerPicture p;
    p.width = 1 + static_cast<int32_t>(rng() % 40);
    p.height = 1 + static_cast<int32_t>(rng() % 40);
    p.hotX = static_cast<int32_t>(rng() % p.width);
    p.hotY = static_cast<int32_t>(rng() % p.height);
    p.alpha = alpha;
    const size_t n = static_cast<size_t>(p.width) * p.height;
    for (size_t i = 0; i < n; ++i) {
        // Monochrome pointers: keep, replace by black or white, invert.
        static const uint32_t kMasks[] = {0x00FFFFFFu, 0u};
        p.andMask.push_back(kMasks[rng() % 2]);
        p.colour.push_back(alpha ? static_cast<uint32_t>(rng()) : (rng() % 2 ? 0x00FFFFFFu : 0u));
    }
    return p;
}

Screen RandomScreen(std::mt19937& rng, int32_t w, int32_t h)
{
    Screen s{w, h, {}};
    for (int32_t i = 0; i < w * h; ++i) s.px.push_back(static_cast<uint32_t>(rng()) & 0x00FFFFFFu);
    return s;
}

// A frame with a scaled, possibly mirrored area for the range, a border
// around it and a strip beside it (the slideshow's place).
PointerPlace RandomPlace(std::mt19937& rng, int32_t rangeW, int32_t rangeH)
{
    PointerPlace p;
    const int32_t scaledW = std::max<int32_t>(1, rangeW * static_cast<int32_t>(50 + rng() % 150) / 100);
    const int32_t scaledH = std::max<int32_t>(1, rangeH * static_cast<int32_t>(50 + rng() % 150) / 100);
    const int32_t offX = static_cast<int32_t>(rng() % 9), offY = static_cast<int32_t>(rng() % 9);
    const int32_t strip = static_cast<int32_t>(rng() % 20);
    p.layout = FrameLayoutMake(offX + scaledW + strip + static_cast<int32_t>(rng() % 5),
                               offY + scaledH + static_cast<int32_t>(rng() % 5), scaledW, scaledH, offX, offY);
    p.rangeWidth = rangeW;
    p.rangeHeight = rangeH;
    p.mirrorLR = rng() % 2;
    p.mirrorUD = rng() % 2;
    return p;
}

TEST(PointerDraw, DrawnIntoTheFrameEqualsDrawnOnTheScreenThenGrabbed)
{
    int drawn_cases = 0;
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        const int32_t rangeW = 1 + static_cast<int32_t>(rng() % 70), rangeH = 1 + static_cast<int32_t>(rng() % 50);
        Screen screen = RandomScreen(rng, rangeW, rangeH);
        const PointerPlace place = RandomPlace(rng, rangeW, rangeH);
        const PointerPicture pointer = RandomPointer(rng, rng() % 3 == 0);
        // Anywhere from outside the range to inside, across every edge.
        const int32_t x = static_cast<int32_t>(rng() % (rangeW + 60)) - 20;
        const int32_t y = static_cast<int32_t>(rng() % (rangeH + 60)) - 20;

        std::vector<uint8_t> background(place.layout.imageBytes);
        for (auto& b : background) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> actual = background, expected = background;
        Grab(screen, place, actual);
        PointerDraw(actual.data(), place, pointer, x, y);
        PaintOnScreen(screen, pointer, x, y);
        Grab(screen, place, expected);
        ASSERT_EQ(actual, expected) << "seed " << seed;
        drawn_cases += PointerInRange(place, pointer, x, y);
    }
    EXPECT_GT(drawn_cases, 600) << "a good share of the cases put some of the pointer into the range";
}

TEST(PointerDraw, OutsideTheRangeNothingIsTouched)
{
    std::mt19937 rng(7);
    PointerPicture pointer = RandomPointer(rng, false);
    pointer.width = 10;
    pointer.height = 10;
    pointer.hotX = 2;
    pointer.hotY = 3;
    pointer.andMask.assign(100, 0);
    pointer.colour.assign(100, 0x00123456);
    PointerPlace place;
    place.layout = FrameLayoutMake(60, 40, 40, 30, 5, 4);
    place.rangeWidth = 40;
    place.rangeHeight = 30;
    struct Case {
        int32_t x, y;
        bool in;
    };
    // The pointer's picture spans [x - 2, x + 8) × [y - 3, y + 7).
    for (const Case& c : {Case{-8, 10, false}, Case{-7, 10, true}, Case{41, 10, true}, Case{42, 10, false},
                          Case{10, -7, false}, Case{10, -6, true}, Case{10, 32, true}, Case{10, 33, false}}) {
        std::vector<uint8_t> frame(place.layout.imageBytes, 0xAB);
        PointerDraw(frame.data(), place, pointer, c.x, c.y);
        EXPECT_EQ(PointerInRange(place, pointer, c.x, c.y), c.in) << c.x << "," << c.y;
        EXPECT_EQ(frame != std::vector<uint8_t>(place.layout.imageBytes, 0xAB), c.in) << c.x << "," << c.y;
    }
}

// An I-beam inverts what lies under it; an arrow's black outline and white
// body replace it and its surroundings keep it.
TEST(PointerDraw, TheMaskKeepsReplacesOrInverts)
{
    PointerPicture p;
    p.width = 4;
    p.height = 1;
    p.andMask = {0x00FFFFFF, 0, 0, 0x00FFFFFF};
    p.colour = {0, 0, 0x00FFFFFF, 0x00FFFFFF};
    PointerPlace place;
    place.layout = FrameLayoutMake(4, 1, 4, 1, 0, 0);
    place.rangeWidth = 4;
    place.rangeHeight = 1;
    std::vector<uint8_t> frame = {0x10, 0x20, 0x30, 0x99, 0x10, 0x20, 0x30, 0x99,
                                  0x10, 0x20, 0x30, 0x99, 0x10, 0x20, 0x30, 0x99};
    PointerDraw(frame.data(), place, p, 0, 0);
    EXPECT_EQ(frame, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x99, 0x00, 0x00, 0x00, 0x99,  // kept, black
                                           0xFF, 0xFF, 0xFF, 0x99, 0xEF, 0xDF, 0xCF, 0x99})); // white, inverted
}

TEST(ClickRing, TheRingIsDrawnLikeThePictureAroundTheHotspotAndNotOverIt)
{
    for (uint32_t seed = 1; seed <= 500; ++seed) {
        std::mt19937 rng(seed);
        const int32_t rangeW = 20 + static_cast<int32_t>(rng() % 60), rangeH = 20 + static_cast<int32_t>(rng() % 60);
        Screen screen = RandomScreen(rng, rangeW, rangeH);
        const PointerPlace place = RandomPlace(rng, rangeW, rangeH);
        const int32_t x = static_cast<int32_t>(rng() % (rangeW + 40)) - 20;
        const int32_t y = static_cast<int32_t>(rng() % (rangeH + 40)) - 20;
        std::vector<uint8_t> actual(place.layout.imageBytes, 0x5A), expected = actual;
        Grab(screen, place, actual);
        ClickRingDraw(actual.data(), place, x, y, kClickRingLeft);
        // The ring on the screen: the pixels whose distance from the hotspot
        // is within half its width of its radius.
        for (int32_t sy = 0; sy < rangeH; ++sy) {
            for (int32_t sx = 0; sx < rangeW; ++sx) {
                const double d = std::hypot(sx - x, sy - y);
                if (d >= kClickRingRadius - kClickRingWidth / 2.0 && d <= kClickRingRadius + kClickRingWidth / 2.0) {
                    screen.at(sx, sy) = kClickRingLeft;
                }
            }
        }
        Grab(screen, place, expected);
        ASSERT_EQ(actual, expected) << "seed " << seed;
    }
}

}  // namespace
