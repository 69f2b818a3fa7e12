/*
 * Reads a BMP header at fixed little-endian offsets. It accepts only uncompressed 24- or 32-bit
 * pixels with an info header of at least 40 bytes, and checks that every row lies inside the
 * buffer before anything is written. Each pixel is then copied from blue-green-red order into RGB,
 * with rows reordered so the top row comes first.
 */
#include "lumask/core/bmp_picture_read.h"

#include <cstdlib>

#include "common/core/le_bytes.h"

bool BmpPictureRead(const uint8_t* file, std::size_t size, RgbPicture* out)
{
    // 54 bytes is the 14-byte file header plus the smallest 40-byte info header.
    if (size < 54 || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const uint32_t dataOffset = GetLe32(file + 10);
    const uint32_t headerSize = GetLe32(file + 14);
    if (headerSize < 40 || 14u + headerSize > size) {
        return false;
    }
    const int32_t width = static_cast<int32_t>(GetLe32(file + 18));
    const int32_t rawHeight = static_cast<int32_t>(GetLe32(file + 22));
    const uint16_t bits = GetLe16(file + 28);
    const uint32_t compression = GetLe32(file + 30);
    if (compression != 0 || (bits != 24 && bits != 32)) {
        return false;
    }
    // A negative height marks a top-down file, so only its magnitude is limited.
    if (width < 1 || width > 65535 || rawHeight == 0 || rawHeight < -65535 || rawHeight > 65535) {
        return false;
    }
    const bool bottomUp = rawHeight > 0;
    const int height = std::abs(rawHeight);
    const int pixelBytes = bits / 8;
    // Rows are padded to 4 bytes; for example, width 3 at 24 bits gives 9 bytes, rounded up to 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * pixelBytes + 3) / 4 * 4;
    // Dividing instead of multiplying stride by height keeps the test from overflowing.
    if (dataOffset > size || (size - dataOffset) / stride < static_cast<std::size_t>(height)) {
        return false;
    }
    out->width = width;
    out->height = height;
    out->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of height 4, output row 0 comes from file row 3.
        const int fileRow = bottomUp ? height - 1 - y : y;
        const uint8_t* in = file + dataOffset + static_cast<std::size_t>(fileRow) * stride;
        uint8_t* o = out->rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, in += pixelBytes, o += 3) {
            // Bytes are swapped from file order to RGB; the fourth byte of a 32-bit pixel is
            // skipped.
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
        }
    }
    return true;
}
