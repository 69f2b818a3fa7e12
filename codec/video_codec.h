// The codec interface of the recorder and the editor: one frame in, one
// chunk out, and back. Frames are 32-bit DIBs (blue, green, red, unused),
// rows bottom-up, stride width × 4. The built-in screen codec implements it
// portably; installed Video for Windows codecs fit behind it on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/avi/riff_bytes.h"

namespace vemtra::codec {

using avi::FourCC;

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The part of a picture a decoded frame changed: columns [x0, x1) and rows
// [y0, y1), rows counted from the top of the picture. Empty when nothing
// changed.
struct ChangedArea {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

class VideoCompressor {
 public:
  virtual ~VideoCompressor() = default;
  virtual FourCC Handler() const = 0;
  // ICCompressBegin: prepares for frames of this size; false when the codec
  // cannot take them.
  virtual bool Begin(FrameSize size) = 0;
  // The stream format of the compressed frames (a BITMAPINFOHEADER).
  virtual std::vector<uint8_t> OutputFormat() const = 0;
  // ICCompress: appends the chunk of one frame to `out`. A key frame is made
  // when `key` is set, at the codec's own interval, or when the codec needs
  // one; `made_key` tells which it was.
  virtual bool Compress(const uint8_t* dib, bool key, std::vector<uint8_t>* out,
                        bool* made_key) = 0;
  // Compress in two steps, for a caller that runs the second step of frame
  // n on one thread while the first step of frame n + 1 runs on another
  // (never beside the second step of frame n - 1). Prepare takes the frame
  // and does what depends on the pictures alone (for the screen codec, the
  // motion search), deciding the key frame as Compress does; Finish appends
  // the chunk of the frame prepared longest ago. A codec that cannot split
  // its work says no in TwoStep and is compressed with Compress alone.
  virtual bool TwoStep() const { return false; }
  virtual bool Prepare(const uint8_t* /*dib*/, bool /*key*/, bool* /*made_key*/) { return false; }
  virtual bool Finish(std::vector<uint8_t>* /*out*/) { return false; }
  // The frames are a render's (whole pictures scaled from other videos, to
  // be written as fast as they come) rather than a recording's: a codec
  // may trade a little size for speed. Codecs that cannot ignore it.
  virtual void RenderUse() {}
};

class VideoDecompressor {
 public:
  virtual ~VideoDecompressor() = default;
  // ICDecompressBegin with the stream format (BITMAPINFOHEADER and what
  // follows it); false when the codec cannot decode that format.
  virtual bool Begin(const std::vector<uint8_t>& stream_format) = 0;
  virtual FrameSize Size() const = 0;
  // ICDecompress: decodes one chunk onto `dib` (width × height × 4 bytes).
  // An empty chunk repeats the previous frame. False for a chunk that cannot
  // be decoded (then `dib` keeps the last good frame).
  virtual bool Decompress(const uint8_t* data, size_t size, uint8_t* dib) = 0;
  // The same onto a `dib` that holds the picture this decoder gave last (by
  // either call): a codec that knows what a frame changes writes only that
  // and reports it in `changed`; by default the whole picture.
  virtual bool DecompressChanged(const uint8_t* data, size_t size, uint8_t* dib, ChangedArea* changed) {
    const FrameSize s = Size();
    *changed = ChangedArea{0, 0, s.width, s.height};
    return Decompress(data, size, dib);
  }
};

// The built-in codec for a four-character code, or null.
std::unique_ptr<VideoCompressor> CreateBuiltinCompressor(FourCC handler);
// A decoder for the stream: by the codec of its format (ZMBV, uncompressed
// 8/16/24/32-bit DIB), or null when no built-in codec reads it.
std::unique_ptr<VideoDecompressor> CreateBuiltinDecompressor(const std::vector<uint8_t>& stream_format);

// Whether a chunk of a stream of this format decodes on its own, from its
// first `size` bytes (an index rebuilt from the chunks alone needs it): the
// screen codec says so in its first byte; other formats count every chunk
// with data as one.
bool ChunkIsKeyFrame(const std::vector<uint8_t>& stream_format, const uint8_t* head, size_t size);

}  // namespace vemtra::codec
