#include "codec/compressed_stream.h"

namespace vemtra::codec {

CompressedVideoStream::CompressedVideoStream(avi::AviWriter& writer, int stream,
                                             std::unique_ptr<VideoCompressor> codec, int key_every)
    : writer_(writer), stream_(stream), codec_(std::move(codec)), key_every_(key_every) {}

bool CompressedVideoStream::SetFormat(const uint8_t* header, size_t size) {
  if (!codec_ || !header || size < 40 || ready_) return false;
  FrameSize s{static_cast<int32_t>(avi::GetU32(header + 4)), static_cast<int32_t>(avi::GetU32(header + 8))};
  if (avi::GetU16(header + 14) != 32 || avi::GetU32(header + 16) != 0 || !codec_->Begin(s)) return false;
  std::vector<uint8_t> format = codec_->OutputFormat();
  ready_ = writer_.SetFormat(stream_, format.data(), format.size());
  return ready_;
}

// Whether the next frame is to be a key frame.
bool CompressedVideoStream::Key(uint32_t flags) const {
  return force_key_ || (flags & avi::kAviIfKeyFrame) || (key_every_ > 0 && since_key_ >= key_every_);
}

// The chunk made into the file; the count towards the next key frame.
bool CompressedVideoStream::Put(int64_t position, bool made_key, int64_t* bytes_written) {
  if (!writer_.Write(stream_, position, 1, chunk_.data(), chunk_.size(), made_key ? avi::kAviIfKeyFrame : 0, nullptr,
                     bytes_written))
    return false;
  force_key_ = false;
  since_key_ = made_key ? 1 : since_key_ + 1;
  return true;
}

bool CompressedVideoStream::Write(int64_t position, const uint8_t* pixels, uint32_t flags,
                                  int64_t* bytes_written) {
  if (bytes_written) *bytes_written = 0;
  if (!ready_ || !pixels) return false;
  chunk_.clear();
  bool made_key = false;
  if (!codec_->Compress(pixels, Key(flags), &chunk_, &made_key)) {
    codec_failed_ = true;
    return false;
  }
  if (!Put(position, made_key, bytes_written)) {
    // The codec has moved on to this frame; the next chunk must not depend
    // on a frame that is not in the file.
    force_key_ = true;
    return false;
  }
  return true;
}

bool CompressedVideoStream::Stage(const uint8_t* pixels, uint32_t flags) {
  Staged& s = staged_[stage_slot_];
  stage_slot_ ^= 1;
  s = Staged{pixels, flags, ready_ && pixels != nullptr, false};
  if (!s.ok || !codec_->TwoStep()) return s.ok;
  // The key-frame rhythm is counted here, where the codec decides; a frame
  // that then fails to reach the file fails every later one as well.
  s.ok = codec_->Prepare(pixels, Key(flags), &s.made_key);
  if (!s.ok) codec_failed_ = true;
  if (s.ok) {
    force_key_ = false;
    since_key_ = s.made_key ? 1 : since_key_ + 1;
  }
  return s.ok;
}

bool CompressedVideoStream::Commit(int64_t position, int64_t* bytes_written) {
  if (bytes_written) *bytes_written = 0;
  const Staged& s = staged_[commit_slot_];
  commit_slot_ ^= 1;
  chunk_.clear();
  bool ok = committed_all_ && s.ok;
  if (ok && codec_->TwoStep()) {
    // Not Put: the key-frame count belongs to Stage, which may run beside
    // this on another thread.
    ok = codec_->Finish(&chunk_);
    if (!ok) codec_failed_ = true;
    ok = ok && writer_.Write(stream_, position, 1, chunk_.data(), chunk_.size(),
                             s.made_key ? avi::kAviIfKeyFrame : 0, nullptr, bytes_written);
  } else if (ok) {
    bool made_key = false;
    ok = codec_->Compress(s.pixels, Key(s.flags), &chunk_, &made_key);
    if (!ok) codec_failed_ = true;
    ok = ok && Put(position, made_key, bytes_written);
  }
  committed_all_ = committed_all_ && ok;
  return ok;
}

}  // namespace vemtra::codec
