// A video stream of an AVI file being written that compresses the frames
// given to it (AVIMakeCompressedStream, AVIStreamSetFormat, AVIStreamWrite).
#pragma once

#include <cstdint>
#include <atomic>
#include <memory>
#include <vector>

#include "codec/video_codec.h"
#include "common/avi/avi_writer.h"

namespace vemtra::codec {

class CompressedVideoStream {
 public:
  // Over stream `stream` of `writer` (which must outlive this object);
  // `key_every` frames make a key frame on top of those asked for (0: only
  // those).
  CompressedVideoStream(avi::AviWriter& writer, int stream,
                        std::unique_ptr<VideoCompressor> codec, int key_every);

  // AVIStreamSetFormat: the BITMAPINFOHEADER of the frames that will be
  // written (32 bits per pixel, width, height). Prepares the codec and gives
  // the stream its compressed format; false when the codec refuses.
  bool SetFormat(const uint8_t* header, size_t size);

  // AVIStreamWrite of one frame (bottom-up 32-bit DIB) at `position`;
  // AVIIF_KEYFRAME in `flags` asks for a key frame. False when the frame
  // cannot be compressed or the file cannot take it (then nothing of it is
  // in the file).
  bool Write(int64_t position, const uint8_t* pixels, uint32_t flags,
             int64_t* bytes_written = nullptr);

  // AVIStreamWrite in two steps, for a writer that runs them on two
  // threads: Stage of frame n + 1 beside Commit of frame n (never beside
  // Commit of frame n - 1). Stage takes the frame and, when the codec
  // compresses in two steps, does the first (the frame must stay until its
  // Commit when it does not); Commit compresses the rest and writes the
  // chunk at `position`. After a Commit that fails, every later one fails:
  // the frames staged meanwhile refer to a frame that is not in the file.
  // A stream is written either this way or by Write.
  bool Stage(const uint8_t* pixels, uint32_t flags);
  bool Commit(int64_t position, int64_t* bytes_written = nullptr);

  // The codec is told that a render writes these frames.
  void RenderUse() {
    if (codec_) codec_->RenderUse();
  }

  int64_t Length() const { return writer_.Length(stream_); }

  // A frame failed because the codec could not compress it (not because the
  // file took no more). Read from any thread.
  bool CodecFailed() const { return codec_failed_; }

 private:
  avi::AviWriter& writer_;
  int stream_;
  std::unique_ptr<VideoCompressor> codec_;
  int key_every_;
  int64_t since_key_ = 0;
  bool ready_ = false;
  bool force_key_ = true;
  std::vector<uint8_t> chunk_;
  // Frames between Stage and Commit, in turn.
  struct Staged {
    const uint8_t* pixels = nullptr;
    uint32_t flags = 0;
    bool ok = false;
    bool made_key = false;
  };
  Staged staged_[2];
  int stage_slot_ = 0, commit_slot_ = 0;
  bool committed_all_ = true;  // no Commit has failed
  std::atomic<bool> codec_failed_{false};
  bool Key(uint32_t flags) const;
  bool Put(int64_t position, bool made_key, int64_t* bytes_written);
};

}  // namespace vemtra::codec
