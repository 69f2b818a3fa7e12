// What the window may do while a render (a save or a play with effects)
// runs, and the hand-over of the document's tables and the elements'
// decoders between the render thread and the window thread.
//
// The render thread owns the tables (segments, current values, glNow*) and
// the decoders while it renders. It hands them over only while it waits in
// its pause: it sets glSairokuPauseHeld under SairokuHandover() when it
// enters the pause and clears it under the same lock before it leaves, and
// inside the pause it touches them only with the lock held (try_lock, so a
// window action in progress is never waited for). The window thread holds
// the lock for the whole of an action that reads or writes them during a
// render and starts such an action only while glSairokuPauseHeld is 1.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "editor/core/edit_messages.h"

extern std::atomic<uint8_t> glSairokuPauseHeld;
std::mutex& SairokuHandover();

enum class SairokuAction {
  kDrop,     // files dropped on the window
  kEdit,     // a change of the timeline: split, cut, paste, move, fades, lengths, "最後をそろえる", the picture button
  kPreview,  // the preview's play and return buttons, the drop layout
  kDialog,   // an effect's dialog ("表示位置,大きさ", brightness, ...): writes the current values
  kCodec,    // "圧縮設定(&C)"
  kRender,   // a save or a play with effects
  kUndo,     // undo and redo: every table and the elements' sounds
};

// The box that refuses `action` (none when it may go ahead): `rendering`
// whether a render runs, `save` whether it is a save (not a play with
// effects), `pauseHeld` whether its thread waits in its pause.
EditBox SairokuActionRefusal(SairokuAction action, bool rendering, bool save, bool pauseHeld);

// The picture the window shows while a render runs: the render thread puts
// each frame it shows (and the paused frame), the window's paint draws the
// last one. Both sides go through its own lock, so a paint never reads a
// frame being copied in.
class SairokuShownFrame {
 public:
  void Put(const uint8_t* bits, size_t bytes) {
    std::lock_guard<std::mutex> lock(lock_);
    bits_.assign(bits, bits + bytes);
  }
  // `paint(bits, bytes)` with the last frame put, under the lock; false
  // when there is none.
  template <class Paint>
  bool Read(Paint&& paint) {
    std::lock_guard<std::mutex> lock(lock_);
    if (bits_.empty()) return false;
    paint(bits_.data(), bits_.size());
    return true;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(lock_);
    bits_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<uint8_t> bits_;
};
