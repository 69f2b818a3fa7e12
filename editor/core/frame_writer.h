// The render's second thread: frame n is compressed and written into its
// working file while the loop composes frame n + 1. One frame at a time;
// the loop takes the result of the frame before it hands over the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vemtra::codec {
class CompressedVideoStream;
}

class FrameWriter {
 public:
  FrameWriter();
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Hands over a copy of `bytes` bytes of `pixels` to be written at
  // `position` of `stream` with `flags` (CompressedVideoStream::Write). The
  // stream must stay until the result is taken.
  void Submit(vemtra::codec::CompressedVideoStream* stream, int64_t position, const uint8_t* pixels, size_t bytes,
              uint32_t flags);
  // Whether a frame is handed over and its result not yet taken.
  bool Pending() const { return pending_.load(); }
  // Waits for the frame handed over and tells whether it is in the file;
  // true when none is pending.
  bool Result();
  // The copy of the frame last handed over, once its result is taken.
  const uint8_t* Frame() const { return frame_.data(); }

 private:
  enum : int { kIdle, kQueued, kDone, kQuit };
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<int> state_{kIdle};
  std::atomic<bool> pending_{false};
  std::atomic<bool> ok_{false};
  // Read by the thread only while queued, written by the loop only while not.
  std::vector<uint8_t> frame_;
  std::atomic<vemtra::codec::CompressedVideoStream*> stream_{nullptr};
  std::atomic<int64_t> position_{0};
  std::atomic<uint32_t> flags_{0};
  std::thread thread_;
};
