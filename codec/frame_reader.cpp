/*
 * Decodes a video stream's frames into one kept picture, so each decode only writes what changed
 * from the frame before. GetFrame finds where to start (the frame after the current one when
 * reading forward, else the key frame before the wanted one) and calls DecodeOne for each frame up
 * to it. Each decode bumps the version and stores its changed area in an eight-entry ring, which
 * ChangedSince joins so a caller redraws only that part.
 */
#include "codec/frame_reader.h"

#include <algorithm>
#include <atomic>

namespace vemtra::codec {

std::unique_ptr<FrameReader> FrameReader::Open(std::shared_ptr<avi::MediaStream> stream) {
  if (!stream) return nullptr;
  return Open(stream, CreateBuiltinDecompressor(stream->Format()));
}

std::unique_ptr<FrameReader> FrameReader::Open(std::shared_ptr<avi::MediaStream> stream,
                                               std::unique_ptr<VideoDecompressor> decoder) {
  if (!stream || !decoder || decoder->Size().width <= 0) return nullptr;
  return std::unique_ptr<FrameReader>(new FrameReader(std::move(stream), std::move(decoder)));
}

FrameReader::FrameReader(std::shared_ptr<avi::MediaStream> stream,
                         std::unique_ptr<VideoDecompressor> decoder)
    : stream_(std::move(stream)), decoder_(std::move(decoder)) {
  // Atomic, so readers opened on different threads still get distinct serials; the first reader
  // gets 1.
  static std::atomic<uint64_t> serials{0};
  serial_ = ++serials;
  FrameSize s = decoder_->Size();
  picture_.assign(size_t(s.width) * s.height * 4, 0);
}

bool FrameReader::DecodeOne(int64_t n) {
  chunk_.clear();
  int64_t got = 0;
  if (!stream_->Read(n, 1, &chunk_, &got) || got != 1) return false;
  // The picture holds the frame before: only what this one changes is
  // written.
  ChangedArea changed;
  const bool ok = decoder_->DecompressChanged(chunk_.data(), chunk_.size(), picture_.data(), &changed);
  // A failed decode leaves the picture as it was, but the reader's
  // picture is not trusted afterwards: count it as all changed.
  const FrameSize s = decoder_->Size();
  // Ring slot by version: version 9 goes to slot 1 and overwrites version 1's area.
  history_[++version_ % kHistory] = ok ? changed : ChangedArea{0, 0, s.width, s.height};
  return ok;
}

ChangedArea FrameReader::ChangedSince(uint64_t version) const {
  const FrameSize s = decoder_->Size();
  // Example: at version 10, version 2 is 8 decodes back and its area has been overwritten, so the
  // whole picture is returned.
  if (version > version_ || version_ - version >= kHistory) return ChangedArea{0, 0, s.width, s.height};
  ChangedArea u;
  for (uint64_t v = version + 1; v <= version_; ++v) {
    const ChangedArea& a = history_[v % kHistory];
    if (a.Empty()) continue;
    if (u.Empty()) {
      u = a;
    } else {
      u.x0 = std::min(u.x0, a.x0), u.y0 = std::min(u.y0, a.y0);
      u.x1 = std::max(u.x1, a.x1), u.y1 = std::max(u.y1, a.y1);
    }
  }
  return u;
}

const uint8_t* FrameReader::GetFrame(int64_t n) {
  if (n < 0 || n >= stream_->Length()) return nullptr;
  if (n == current_) return picture_.data();
  // Example: current 5, wanted 9, key frame before 9 at 3: decode 6 to 9; with a key frame at 7,
  // decode 7 to 9.
  int64_t from = (current_ >= 0 && n > current_ && stream_->PrevKeyFrame(n) <= current_)
                     ? current_ + 1
                     : stream_->PrevKeyFrame(n);
  for (int64_t i = from; i <= n; ++i) {
    if (!DecodeOne(i)) {
      // Forget the position, so the next call starts again from a key frame.
      current_ = -1;
      return nullptr;
    }
    current_ = i;
  }
  return picture_.data();
}

}  // namespace vemtra::codec
