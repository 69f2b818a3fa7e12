/*
 * Moves the active track's slider to the start of the next or previous segment and runs the lookup
 * there.
 */
#include "editor/core/kukan_step.h"

#include "editor/core/document.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/timebar_geometry.h"

namespace {

// Clamps an index into 0 to suu - 1, giving 0 when suu is 0 or less.
int32_t Within(int32_t i, int32_t suu) {
  if (i >= suu) i = suu - 1;
  if (i < 0) i = 0;
  return i;
}

}  // namespace

// On audio, a forward step counts from the segment under the slider and a backward step from the
// selection, and the result becomes the selection. On video, the frame at the new start is
// recorded in glElLastIndex.
void KukanStep(int32_t direction) {
  if (glWaveTrackFlag == 1) {
    if (glWaveKukanSuu <= 0) return;
    const int32_t from = direction > 0 ? glWaveNowKukanNum : glWaveSentakuKukan;
    const int32_t i = Within(from + (direction > 0 ? 1 : -1), glWaveKukanSuu);
    glWaveSentakuKukan = static_cast<uint16_t>(i);
    glWaveNowIndex = glWaveKukanPos[i];
    glWaveSliderX = PosToX(glWaveNowIndex);
    WaveNowLookup();
    return;
  }
  if (glKukanSuu <= 0) return;
  glNowKukanNum = Within(glNowKukanNum + (direction > 0 ? 1 : -1), glKukanSuu);
  glNowIndex = glKukanPos[glNowKukanNum];
  glSliderX = PosToX(glNowIndex);
  NowLookup();
  if (glNowElNum >= 0 && glNowElNum < kElMax) glElLastIndex[glNowElNum] = glNowIndexInNowEl;
}
