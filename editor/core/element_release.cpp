/*
 * Counts down the uses of video and audio elements. When a count reaches zero outside a cut, it
 * clears the element's table entries and hands its platform resources to the installed
 * ElementReleaser. CopyKukanOverwrite reuses the same path with a removal of 0 to release an
 * element that only the clipboard kept.
 */
#include "editor/core/element_release.h"

#include <cstring>

#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/waveform_strip.h"

namespace {
// Not owned here; set by ElementReleaserSet, and when null, only the tables are cleared.
ElementReleaser* releaser = nullptr;
}

void ElementReleaserSet(ElementReleaser* r) { releaser = r; }

bool ElementSlotHeld(int kind, int32_t el) { return releaser != nullptr && releaser->SlotHeld(kind, el); }
void ElementSlotsReclaim(int kind) {
  if (releaser != nullptr) releaser->SlotsReclaim(kind);
}

void ElementUsedLower(int32_t el, int32_t removed) {
  if (el < 0 || el >= kElMax) return;
  glElUsedFrames[el] -= removed;
  // A cut in progress keeps the element for the clipboard. A zero glElAviFile marks a free slot,
  // so a second call cannot free the same element again. The releaser runs while the entry is
  // still filled in.
  if (glElUsedFrames[el] > 0 || glCutChuu != 0 || glElAviFile[el] == 0) return;
  if (releaser) releaser->VideoElementFree(el);
  ComposeElForget(el);
  glElPictureBits[el] = nullptr;
  glElWaveData[el] = nullptr;
  glElWaveSize[el] = 0;
  glElWaveBytesPerFrame[el] = 0;
  glElAviFile[el] = 0;
  glElUsedFrames[el] = 0;
  std::memset(glElName[el], 0, kElNameBytes);
  std::memset(glElSourcePath[el], 0, kElNameBytes);
  SoundOpsForget(el);
  // The loaded-element count never drops below 0.
  if (glLoadSuu > 0) --glLoadSuu;
}

void WaveElementUsedLower(int32_t el, int32_t removed) {
  if (el < 0 || el >= kElMax) return;
  glWaveElUsedFrames[el] -= removed;
  if (glWaveElUsedFrames[el] > 0 || glCutChuu != 0 || glWaveElAviFile[el] == 0) return;
  if (releaser) releaser->WaveElementFree(el);
  glWaveElData[el] = nullptr;
  glWaveElSize[el] = 0;
  glWaveElBytesPerFrame[el] = 0;
  glWaveElStreamOpen[el] = 0;
  glWaveElAviFile[el] = 0;
  glWaveElUsedFrames[el] = 0;
  glWaveElPeaks[el] = WavePeaks{};
  std::memset(glWaveElSourcePath[el], 0, kElNameBytes);
  if (glWaveLoadSuu > 0) --glWaveLoadSuu;
}

void CopyKukanOverwrite(uint8_t track, int32_t el) {
  const CopyKukan& c = glCopyKukan;
  // Nothing happens when the clipboard is empty or already holds this same element.
  if (c.valid == 0 || (c.track == track && c.elNum == el)) return;
  const int32_t old = c.elNum;
  if (old < 0 || old >= kElMax) return;
  const uint8_t cut = glCutChuu;
  // The cut flag is cleared around the call because both release functions refuse to free during a
  // cut. A removal of 0 leaves the count as it is and only tests it.
  glCutChuu = 0;
  if (c.track == 0) {
    if (glElAviFile[old] != 0 && glElUsedFrames[old] <= 0) ElementUsedLower(old, 0);
  } else if (glWaveElStreamOpen[old] != 0 && glWaveElUsedFrames[old] <= 0) {
    WaveElementUsedLower(old, 0);
  }
  glCutChuu = cut;
}
