#include "recorder/core/pointer_draw.h"

#include <algorithm>
#include <cstring>

namespace {

// One axis of the range's picture: frame index k of the scaled area shows
// range pixel k × range ÷ scaled (truncated), counted from the mirrored
// side when mirrored.
struct Axis {
    int32_t offset;  // the area's first frame pixel
    int32_t scaled;  // the area's size in the frame
    int32_t range;   // the range's size on screen
    bool mirror;

    int32_t RangeAt(int32_t k) const
    {
        return static_cast<int32_t>(static_cast<int64_t>(k) * range / scaled);
    }
    // The frame pixel of area index k.
    int32_t FrameAt(int32_t k) const { return offset + (mirror ? scaled - 1 - k : k); }
    // Area indices [*lo, *hi) that show range pixels [a, b); false when none.
    bool Span(int64_t a, int64_t b, int32_t* lo, int32_t* hi) const
    {
        if (scaled <= 0 || range <= 0) {
            return false;
        }
        a = std::max<int64_t>(a, 0);
        b = std::min<int64_t>(b, range);
        if (a >= b) {
            return false;
        }
        // The first k with k × range ÷ scaled >= a, and the first with >= b.
        *lo = static_cast<int32_t>((a * scaled + range - 1) / range);
        *hi = static_cast<int32_t>(std::min<int64_t>((b * scaled + range - 1) / range, scaled));
        return *lo < *hi;
    }
};

Axis AxisX(const PointerPlace& p)
{
    return Axis{p.layout.offsetX, p.layout.scaledWidth, p.rangeWidth, p.mirrorLR};
}

Axis AxisY(const PointerPlace& p)
{
    return Axis{p.layout.offsetY, p.layout.scaledHeight, p.rangeHeight, p.mirrorUD};
}

uint32_t PixelLoad(const uint8_t* frame, int64_t at)
{
    uint32_t v;
    std::memcpy(&v, frame + at, 4);
    return v;
}

void PixelStore(uint8_t* frame, int64_t at, uint32_t v)
{
    std::memcpy(frame + at, &v, 4);
}

uint32_t Blend(uint32_t screen, uint32_t bgra)
{
    const uint32_t a = bgra >> 24;
    uint32_t out = screen & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (bgra >> shift) & 0xFF, d = (screen >> shift) & 0xFF;
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

uint32_t MaskApply(uint32_t screen, uint32_t andMask, uint32_t colour)
{
    return (screen & 0xFF000000u) | (((screen & andMask) ^ colour) & 0x00FFFFFFu);
}

// Calls paint(frame offset, range x, range y) for every frame pixel of the
// range's area that shows a range pixel of [x0, x1) × [y0, y1).
template <typename Paint>
void ForRangePixels(const PointerPlace& place, int64_t x0, int64_t x1, int64_t y0, int64_t y1, Paint paint)
{
    const Axis ax = AxisX(place), ay = AxisY(place);
    int32_t kx0, kx1, ky0, ky1;
    if (!ax.Span(x0, x1, &kx0, &kx1) || !ay.Span(y0, y1, &ky0, &ky1)) {
        return;
    }
    for (int32_t ky = ky0; ky < ky1; ++ky) {
        const int32_t fy = ay.FrameAt(ky), ry = ay.RangeAt(ky);
        for (int32_t kx = kx0; kx < kx1; ++kx) {
            const int32_t fx = ax.FrameAt(kx);
            if (fx < 0 || fx >= place.layout.writeWidth) {
                continue;
            }
            const int64_t at = FramePixelOffset(place.layout, fx, fy);
            if (at >= 0) {
                paint(at, ax.RangeAt(kx), ry);
            }
        }
    }
}

}  // namespace

bool PointerInRange(const PointerPlace& place, const PointerPicture& pointer, int32_t x, int32_t y)
{
    const int64_t left = static_cast<int64_t>(x) - pointer.hotX, top = static_cast<int64_t>(y) - pointer.hotY;
    return pointer.width > 0 && pointer.height > 0 && left < place.rangeWidth && top < place.rangeHeight &&
           left + pointer.width > 0 && top + pointer.height > 0;
}

void PointerDraw(uint8_t* frame, const PointerPlace& place, const PointerPicture& pointer, int32_t x, int32_t y)
{
    const size_t pixels = static_cast<size_t>(pointer.width) * static_cast<size_t>(pointer.height);
    if (frame == nullptr || !PointerInRange(place, pointer, x, y) || pointer.colour.size() < pixels ||
        (!pointer.alpha && pointer.andMask.size() < pixels)) {
        return;
    }
    const int64_t left = static_cast<int64_t>(x) - pointer.hotX, top = static_cast<int64_t>(y) - pointer.hotY;
    ForRangePixels(place, left, left + pointer.width, top, top + pointer.height,
                   [&](int64_t at, int32_t rx, int32_t ry) {
                       const size_t i = static_cast<size_t>(ry - top) * pointer.width + static_cast<size_t>(rx - left);
                       const uint32_t screen = PixelLoad(frame, at);
                       PixelStore(frame, at,
                                  pointer.alpha ? Blend(screen, pointer.colour[i])
                                                : MaskApply(screen, pointer.andMask[i], pointer.colour[i]));
                   });
}

void ClickRingDraw(uint8_t* frame, const PointerPlace& place, int32_t x, int32_t y, uint32_t rgb)
{
    if (frame == nullptr) {
        return;
    }
    // Pixels whose distance from the hotspot lies within half the width of
    // the radius: 4d² between (2r - w)² and (2r + w)².
    const int64_t inner = 2 * kClickRingRadius - kClickRingWidth, outer = 2 * kClickRingRadius + kClickRingWidth;
    const int64_t reach = kClickRingRadius + kClickRingWidth;
    ForRangePixels(place, static_cast<int64_t>(x) - reach, static_cast<int64_t>(x) + reach + 1,
                   static_cast<int64_t>(y) - reach, static_cast<int64_t>(y) + reach + 1,
                   [&](int64_t at, int32_t rx, int32_t ry) {
                       const int64_t dx = rx - static_cast<int64_t>(x), dy = ry - static_cast<int64_t>(y);
                       const int64_t d4 = 4 * (dx * dx + dy * dy);
                       if (d4 >= inner * inner && d4 <= outer * outer) {
                           PixelStore(frame, at, (PixelLoad(frame, at) & 0xFF000000u) | (rgb & 0x00FFFFFFu));
                       }
                   });
}
