// The render's writing threads: while the loop composes frame n + 2, one
// thread prepares frame n + 1 (the codec's first step: the motion search)
// and another compresses frame n and writes it into its working file. Up
// to kInFlight frames are handed over at once (one of them may wait for its
// turn or for its result to be taken); the loop takes results in order.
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
  static constexpr size_t kInFlight = 3;

  FrameWriter();
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Hands over a copy of `bytes` bytes of `pixels` to be written at
  // `position` of `stream` with `flags` (CompressedVideoStream::Stage and
  // Commit). Fewer than kInFlight frames may be pending; the stream must
  // stay until their results are taken.
  void Submit(vemtra::codec::CompressedVideoStream* stream, int64_t position, const uint8_t* pixels, size_t bytes,
              uint32_t flags);
  // Frames handed over whose results are not yet taken.
  size_t Pending() const { return submitted_ - taken_; }
  // Waits for the oldest pending frame and tells whether it is in the file
  // (true when none is pending). Once a frame is not, the frames after it
  // are not written either, until Resume.
  bool Result();
  // The copy of the frame whose result was taken last.
  const uint8_t* Frame() const { return slots_[(taken_ - 1) % kInFlight].frame.data(); }
  // After a frame that failed, with nothing pending: frames are written
  // again (to the stream they name).
  void Resume() { failed_ = false; }

 private:
  enum : int { kFree, kQueued, kStaged, kDone };
  struct Slot {
    // Written by the loop while free, read by the threads while in flight.
    std::vector<uint8_t> frame;
    std::atomic<vemtra::codec::CompressedVideoStream*> stream{nullptr};
    std::atomic<int64_t> position{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<int> state{kFree};
    std::atomic<bool> staged{false};  // the first step went well
    std::atomic<bool> ok{false};
  };
  // Each thread takes the frames in the order handed over: the first step
  // those queued, the second those staged.
  void Run(int from, int to, bool second);
  void Move(Slot& slot, int state);

  Slot slots_[kInFlight];
  uint64_t submitted_ = 0, taken_ = 0;  // the loop's counts
  std::atomic<bool> failed_{false};     // a frame failed: the rest are not written
  std::atomic<bool> quit_{false};
  std::atomic<uint64_t> finished_{0};   // frames through the second step
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread first_, second_;
};
