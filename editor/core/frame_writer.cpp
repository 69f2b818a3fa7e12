#include "editor/core/frame_writer.h"

#include <cstring>

#include "codec/compressed_stream.h"

FrameWriter::FrameWriter()
    : first_([this] { Run(kQueued, kStaged, false); }), second_([this] { Run(kStaged, kDone, true); }) {}

FrameWriter::~FrameWriter() {
  while (Pending() > 0) Result();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  first_.join();
  second_.join();
}

void FrameWriter::Submit(vemtra::codec::CompressedVideoStream* stream, int64_t position, const uint8_t* pixels,
                         size_t bytes, uint32_t flags) {
  // The slot's frame was taken by Result: free, and no thread reads it.
  Slot& slot = slots_[submitted_ % kInFlight];
  slot.frame.resize(bytes);
  std::memcpy(slot.frame.data(), pixels, bytes);
  slot.stream = stream;
  slot.position = position;
  slot.flags = flags;
  ++submitted_;
  Move(slot, kQueued);
}

bool FrameWriter::Result() {
  if (Pending() == 0) return true;
  Slot& slot = slots_[taken_ % kInFlight];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [&slot] { return slot.state == kDone; });
    slot.state = kFree;
  }
  ++taken_;
  return slot.ok;
}

void FrameWriter::Move(Slot& slot, int state) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = state;
  }
  wake_.notify_all();
}

void FrameWriter::Run(int from, int to, bool second) {
  for (uint64_t n = 0;; ++n) {
    Slot& slot = slots_[n % kInFlight];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The codec prepares frame n only beside the second step of frame
      // n - 1, never of n - 2.
      wake_.wait(lock, [&] { return quit_ || (slot.state == from && (second || finished_ + 1 >= n)); });
      if (quit_) return;
    }
    vemtra::codec::CompressedVideoStream* stream = slot.stream;
    if (!second) {
      slot.staged = stream != nullptr && stream->Stage(slot.frame.data(), slot.flags);
    } else {
      // After a frame that failed, the next ones were prepared against a
      // frame the file does not have.
      const bool ok = !failed_ && slot.staged && stream->Commit(slot.position);
      if (!ok) failed_ = true;
      slot.ok = ok;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = to;
      if (second) ++finished_;
    }
    wake_.notify_all();
  }
}
