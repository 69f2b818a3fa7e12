// Which built-in codec serves which four-character code.
#include "codec/dib_decoder.h"
#include "codec/video_codec.h"
#include "codec/zmbv_decoder.h"
#include "codec/zmbv_encoder.h"
#include "codec/zmbv_format.h"

namespace vemtra::codec {

// Gives the ZMBV encoder for zmbv::kFourCC and also for the code spelled "zmbv"; any other handler
// has no built-in compressor and gets null.
std::unique_ptr<VideoCompressor> CreateBuiltinCompressor(FourCC handler) {
  if (handler == zmbv::kFourCC || handler == avi::MakeFourCC("zmbv"))
    return std::make_unique<ZmbvEncoder>();
  return nullptr;
}

// The format is a BITMAPINFOHEADER: its compression field at byte 16 picks ZMBV or, when 0,
// uncompressed DIB; a decoder whose Begin refuses the format is dropped, so null means no usable
// decoder.
std::unique_ptr<VideoDecompressor> CreateBuiltinDecompressor(const std::vector<uint8_t>& format) {
  if (format.size() < 40) return nullptr;
  std::unique_ptr<VideoDecompressor> d;
  uint32_t compression = avi::GetU32(&format[16]);
  if (compression == zmbv::kFourCC)
    d = std::make_unique<ZmbvDecoder>();
  else if (compression == 0)
    d = std::make_unique<DibDecoder>();
  if (d && !d->Begin(format)) d.reset();
  return d;
}

bool ChunkIsKeyFrame(const std::vector<uint8_t>& format, const uint8_t* head, size_t size) {
  if (size == 0) return false;  // a repeat of the frame before
  // ZMBV marks key frames in the chunk's first byte; in every other format each non-empty chunk
  // stands alone.
  if (format.size() >= 40 && avi::GetU32(&format[16]) == zmbv::kFourCC) return (head[0] & zmbv::kFlagKeyFrame) != 0;
  return true;
}

}  // namespace vemtra::codec
