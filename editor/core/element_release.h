// Releasing an element when the last of its positions leaves its track.
// The table work is here; what the element holds on the Win32 side (its
// sound block, picture bitmap, AVI file and streams) is freed through the
// ElementReleaser that side installs.
#pragma once

#include <cstdint>

class ElementReleaser {
 public:
  virtual ~ElementReleaser() = default;
  // Free the video element's sound block, its picture bitmap (picture) or
  // its AVI file, streams and decompressor (AVI).
  virtual void VideoElementFree(int32_t el) = 0;
  // Free the audio element's file, streams and sound block.
  virtual void WaveElementFree(int32_t el) = 0;
  // Whether a free slot (kind 0 video, 1 audio) still belongs to an element
  // kept for undo; a load then takes another slot.
  virtual bool SlotHeld(int kind, int32_t el) const {
    (void)kind;
    (void)el;
    return false;
  }
  // No free slot is left that is not held: give the held ones up.
  virtual void SlotsReclaim(int kind) { (void)kind; }
};

// nullptr (the default) frees nothing outside the tables.
void ElementReleaserSet(ElementReleaser* releaser);

// The installed releaser's answers (false / nothing without one).
bool ElementSlotHeld(int kind, int32_t el);
void ElementSlotsReclaim(int kind);

// glElUsedFrames[el] -= removed; at 0 or below, unless a cut is in
// progress, the element is freed and its slot becomes free.
void ElementUsedLower(int32_t el, int32_t removed);
// The same on the audio track with glWaveElUsedFrames.
void WaveElementUsedLower(int32_t el, int32_t removed);

// The clipboard is about to hold an element of track `track` (0 video, 1
// audio) numbered `el`: the element it held until now is released when
// nothing on its track uses it any more (a cut kept it for the clipboard
// alone).
void CopyKukanOverwrite(uint8_t track, int32_t el);
