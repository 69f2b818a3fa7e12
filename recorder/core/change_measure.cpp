/*
 * Counts how many sampled colour bytes differ between two pictures of a frame layout, so that a
 * grab can be judged changed or not. ChangeCount samples about 100 columns and 20 rows of the
 * scaled picture and counts three bands separately: the top quarter, the middle half and the
 * bottom quarter. When the junbiChuu flag is raised, it returns the counts reached so far.
 * ChangeMeasureOf turns the bands into one measure, and StripChangeMeasure runs the same count
 * over the strip right of the picture.
 */
#include "recorder/core/change_measure.h"

#include <cstring>

namespace {

// The colour bytes are the low three of a pixel read as a 32-bit word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian words");

// Adds to `count` the colour bytes that differ at the sampled columns of rows
// y = first, first + sy, ... while inBand(y).
template <class InBand>
bool CountBand(const uint8_t* prev, const uint8_t* cur, const FrameLayout& f, int32_t first, int32_t sx,
               int32_t sy, InBand inBand, const std::atomic<uint8_t>* junbiChuu, int32_t* count)
{
    // The last column of the scaled picture, inclusive, as FrameRowSpan takes it.
    const int32_t xEnd = f.offsetX + f.scaledWidth - 1;
    for (int32_t y = first; inBand(y); y += sy) {
        // The flag is checked once per row, so a raised flag ends the count mid-frame, and false
        // makes the caller skip the remaining bands.
        if (junbiChuu && junbiChuu->load(std::memory_order_relaxed)) {
            return false;
        }
        int64_t row = 0;
        int32_t begin = 0, stop = 0;
        // A row that FrameRowSpan gives no span for is skipped; otherwise it yields the row's byte
        // offset and the sampled column range.
        if (!FrameRowSpan(f, y, f.offsetX, xEnd, sx, &row, &begin, &stop)) {
            continue;
        }
        const uint8_t* p = prev + row + int64_t(begin) * 4;
        const uint8_t* c = cur + row + int64_t(begin) * 4;
        const int64_t stride = int64_t(sx) * 4;
        int32_t n = 0;
        for (int32_t x = begin; x < stop; x += sx, p += stride, c += stride) {
            // One load per pixel; the fourth byte is not a colour.
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, c, 4);
            const uint32_t d = a ^ b;
            // Each colour byte counts on its own: a pixel whose first and third bytes changed adds
            // 2, and no pixel adds more than 3.
            n += ((d & 0xFFu) != 0) + ((d & 0xFF00u) != 0) + ((d & 0xFF0000u) != 0);
        }
        *count += n;
    }
    return true;
}

}  // namespace

ChangeCounts ChangeCount(const uint8_t* prev, const uint8_t* cur, const FrameLayout& f,
                         const std::atomic<uint8_t>* junbiChuu)
{
    ChangeCounts c{0, 0, 0};
    // A missing picture gives all-zero counts, which every measure reads as no change.
    if (!prev || !cur) {
        return c;
    }
    // Example: a width of 1920 samples every 19th column and a height of 1080 every 54th row; a
    // picture narrower than 100 or shorter than 20 samples every column or row.
    const int32_t sx = f.scaledWidth / 100 > 0 ? f.scaledWidth / 100 : 1;
    const int32_t sy = f.scaledHeight / 20 > 0 ? f.scaledHeight / 20 : 1;
    const int32_t oy = f.offsetY;
    const int64_t h = f.scaledHeight;
    // Band limits in exact arithmetic: y < oy + h / 4 is 4 (y - oy) < h.
    if (!CountBand(prev, cur, f, oy, sx, sy, [&](int32_t y) { return 4 * (int64_t(y) - oy) < h; }, junbiChuu,
                   &c.top)) {
        return c;
    }
    // Each band restarts its stepping at its own boundary. Example: with oy 0 and h 1080, the top
    // band takes rows 0, 54, …, 216, and the middle band starts at row 270 and continues while y <
    // 810.
    if (!CountBand(prev, cur, f, static_cast<int32_t>(oy + h / 4), sx, sy,
                   [&](int32_t y) { return 4 * (int64_t(y) - oy) < 3 * h; }, junbiChuu, &c.middle)) {
        return c;
    }
    // The bottom band stops before the picture's last row, because y < oy + h - 1.
    CountBand(prev, cur, f, static_cast<int32_t>(oy + 3 * h / 4), sx, sy,
              [&](int32_t y) { return int64_t(y) < oy + h - 1; }, junbiChuu, &c.bottom);
    return c;
}

int32_t ChangeMeasureOf(const ChangeCounts& counts, bool yokogireBoushi)
{
    const int32_t sum = counts.top + counts.middle + counts.bottom;
    // Example: with yokogireBoushi, counts of top 5, middle 40 and bottom 0 give 0.
    if (yokogireBoushi && (counts.top == 0 || counts.bottom == 0)) {
        return 0;
    }
    return sum;
}

int32_t StripChangeMeasure(const uint8_t* prev, const uint8_t* cur, const FrameLayout& f, int32_t stripWidth,
                           int32_t stripHeight, const std::atomic<uint8_t>* junbiChuu)
{
    if (stripWidth <= 0 || stripHeight <= 0) {
        return 0;
    }
    FrameLayout strip = f;
    // The strip starts at row 0 right of the scaled picture, which is where SlideShowCopy puts the
    // panel.
    strip.offsetX = f.offsetX + f.scaledWidth;
    strip.offsetY = 0;
    strip.scaledWidth = stripWidth;
    strip.scaledHeight = stripHeight;
    const ChangeCounts c = ChangeCount(prev, cur, strip, junbiChuu);
    // Unlike ChangeMeasureOf, the strip's sum takes no account of yokogireBoushi.
    return c.top + c.middle + c.bottom;
}
