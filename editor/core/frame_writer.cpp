#include "editor/core/frame_writer.h"

#include <cstring>

#include "codec/compressed_stream.h"

FrameWriter::FrameWriter() : thread_([this] { Loop(); }) {}

FrameWriter::~FrameWriter() {
  Result();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(kQuit);
  }
  wake_.notify_all();
  thread_.join();
}

void FrameWriter::Submit(vemtra::codec::CompressedVideoStream* stream, int64_t position, const uint8_t* pixels,
                         size_t bytes, uint32_t flags) {
  Result();
  frame_.resize(bytes);
  std::memcpy(frame_.data(), pixels, bytes);
  stream_.store(stream);
  position_.store(position);
  flags_.store(flags);
  pending_.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.store(kQueued);
  }
  wake_.notify_all();
}

bool FrameWriter::Result() {
  if (!pending_.load()) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return state_.load() == kDone; });
  state_.store(kIdle);
  pending_.store(false);
  return ok_.load();
}

void FrameWriter::Loop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return state_.load() == kQueued || state_.load() == kQuit; });
      if (state_.load() == kQuit) return;
    }
    vemtra::codec::CompressedVideoStream* stream = stream_.load();
    const bool ok = stream != nullptr && stream->Write(position_.load(), frame_.data(), flags_.load());
    ok_.store(ok);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      state_.store(kDone);
    }
    wake_.notify_all();
  }
}
