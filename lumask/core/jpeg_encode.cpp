/*
 * Encodes an RgbPicture to JPEG in memory through stb_image_write. The writer passes its output in
 * chunks to Append, which adds them to the result vector.
 */
#include "lumask/core/jpeg_encode.h"

#include "lumask/core/quality_text.h"

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Can be called many times; the chunks are added in the order they arrive.
void Append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> JpegEncode(const RgbPicture& picture, int quality)
{
    std::vector<uint8_t> out;
    // A buffer of the wrong size, such as 11 bytes for a 2 x 2 picture that needs 12, gives an
    // empty result.
    if (picture.width < 1 || picture.height < 1 ||
        picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
        return out;
    }
    if (!stbi_write_jpg_to_func(Append, &out, picture.width, picture.height, 3, picture.rgb.data(),
                                QualityForEncoder(quality))) {
        // Partial output is dropped, so an empty vector always means failure.
        out.clear();
    }
    return out;
}
