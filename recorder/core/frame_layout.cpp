/*
 * Builds the frame layout and gives the picture kernels bounds-checked access to its bottom-up
 * rows: FrameMarginClear blacks out everything outside the scaled area, while FramePixelOffset and
 * FrameRowSpan turn top-down coordinates into byte offsets only when the whole pixel fits within
 * imageBytes. Products are formed in 64 bits so that width × height × 4 cannot overflow before it
 * is checked.
 */
#include "recorder/core/frame_layout.h"

#include <algorithm>
#include <cstring>

FrameLayout FrameLayoutMake(int32_t writeWidth, int32_t writeHeight, int32_t scaledWidth, int32_t scaledHeight,
                            int32_t offsetX, int32_t offsetY)
{
    FrameLayout f{};
    f.writeWidth = writeWidth;
    f.writeHeight = writeHeight;
    f.scaledWidth = scaledWidth;
    f.scaledHeight = scaledHeight;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    const int64_t bytes = static_cast<int64_t>(writeWidth) * writeHeight * 4;
    // A zero, negative or over-4 GiB size gives 0, and a 0 then makes FramePixelOffset and
    // FrameRowSpan reject every pixel and FrameMarginClear do nothing; 1920 × 1080 gives
    // 8,294,400.
    f.imageBytes = bytes > 0 && bytes <= 0xFFFFFFFFll ? static_cast<uint32_t>(bytes) : 0;
    return f;
}

void FrameMarginClear(uint8_t* pixels, const FrameLayout& f)
{
    if (pixels == nullptr || f.writeWidth <= 0 || f.writeHeight <= 0 ||
        static_cast<int64_t>(f.writeWidth) * f.writeHeight * 4 > static_cast<int64_t>(f.imageBytes)) {
        return;
    }
    // The area's columns and rows, within the frame.
    const int64_t x0 = std::clamp<int64_t>(f.offsetX, 0, f.writeWidth);
    const int64_t x1 = std::clamp<int64_t>(static_cast<int64_t>(f.offsetX) + f.scaledWidth, x0, f.writeWidth);
    const int64_t y0 = std::clamp<int64_t>(f.offsetY, 0, f.writeHeight);
    const int64_t y1 = std::clamp<int64_t>(static_cast<int64_t>(f.offsetY) + f.scaledHeight, y0, f.writeHeight);
    const size_t stride = static_cast<size_t>(f.writeWidth) * 4;
    for (int64_t y = 0; y < f.writeHeight; ++y) {
        // y counts from the top, but rows are stored bottom-up, so y = 0 is the last row in
        // memory.
        uint8_t* row = pixels + static_cast<size_t>(f.writeHeight - 1 - y) * stride;
        // Rows above or below the area, or every row when the area has no columns, are cleared
        // whole.
        if (y < y0 || y >= y1 || x0 == x1) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(x0) * 4);
        std::memset(row + x1 * 4, 0, static_cast<size_t>(f.writeWidth - x1) * 4);
    }
}

int64_t FramePixelOffset(const FrameLayout& f, int32_t x, int32_t y)
{
    // In a 100 × 50 frame, pixel (0, 0) lies at (100 × 49 + 0) × 4 = 19,600, the start of the last
    // stored row.
    const int64_t offset =
        (static_cast<int64_t>(f.writeWidth) * (static_cast<int64_t>(f.writeHeight) - y - 1) + x) * 4;
    // The whole pixel must lie in the buffer; a range reaching past the
    // frame (a stale geometry) must not read or write outside it.
    if (offset < 0 || offset + 4 > static_cast<int64_t>(f.imageBytes)) {
        return -1;
    }
    return offset;
}

bool FrameRowSpan(const FrameLayout& f, int32_t y, int32_t first, int32_t end, int32_t step, int64_t* rowOffset,
                  int32_t* begin, int32_t* stop)
{
    const int64_t row = static_cast<int64_t>(f.writeWidth) * (static_cast<int64_t>(f.writeHeight) - y - 1) * 4;
    // Pixel x is inside when 0 <= row + 4x and row + 4x + 4 <= imageBytes.
    int64_t lo = row >= 0 ? 0 : (-row + 3) / 4;
    // hi is one past the last column whose four bytes still fit; -1 when not even column 0 fits.
    const int64_t hi = (static_cast<int64_t>(f.imageBytes) - 4 - row) >= 0
                           ? (static_cast<int64_t>(f.imageBytes) - 4 - row) / 4 + 1
                           : -1;
    if (hi <= 0 || step <= 0) {
        return false;
    }
    int64_t b = first;
    if (b < lo) {
        // Stays on the step grid: first -5, step 4, lo 0 gives -5 + 8 = 3.
        b += (lo - b + step - 1) / step * step;  // first sampled column inside
    }
    int64_t e = end < hi ? end : hi;
    if (b >= e) {
        return false;
    }
    *rowOffset = row;
    *begin = static_cast<int32_t>(b);
    *stop = static_cast<int32_t>(e);
    return true;
}
