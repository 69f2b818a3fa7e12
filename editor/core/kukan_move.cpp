/*
 * Copies and resets the per-slot fields of the video and audio segment arrays, which the edit
 * commands use to open or close a slot, and tidies silent gaps at the audio track's end. Each slot
 * index passes SlotOk, so an index outside the arrays is skipped rather than written. Pixels are
 * copied only when both slots have a buffer.
 */
#include "editor/core/kukan_move.h"

#include <cstring>

#include "editor/core/document.h"

namespace {

bool SlotOk(int32_t s) { return s >= 0 && s < kKukanMax; }

// Copies every video field of slot s into slot d, including the thumbnail's kThumbBytes bytes.
void KukanSlotCopy(int32_t d, int32_t s) {
  if (!SlotOk(d) || !SlotOk(s)) return;
  glKukanElStart[d] = glKukanElStart[s];
  glKukanElNum[d] = glKukanElNum[s];
  if (glKukanThumbBits[d] && glKukanThumbBits[s]) std::memcpy(glKukanThumbBits[d], glKukanThumbBits[s], kThumbBytes);
  glKukanX[d] = glKukanX[s];
  glKukanY[d] = glKukanY[s];
  glKukanW[d] = glKukanW[s];
  glKukanH[d] = glKukanH[s];
  glKukanX2[d] = glKukanX2[s];
  glKukanY2[d] = glKukanY2[s];
  glKukanW2[d] = glKukanW2[s];
  glKukanH2[d] = glKukanH2[s];
  glKukanGenteiLeft[d] = glKukanGenteiLeft[s];
  glKukanGenteiTop[d] = glKukanGenteiTop[s];
  glKukanGenteiRight[d] = glKukanGenteiRight[s];
  glKukanGenteiBottom[d] = glKukanGenteiBottom[s];
  glKukanHantenLR[d] = glKukanHantenLR[s];
  glKukanHantenUD[d] = glKukanHantenUD[s];
  glKukanJidou[d] = glKukanJidou[s];
  glKukanBokashi[d] = glKukanBokashi[s];
  glKukanRenketsu[d] = glKukanRenketsu[s];
  glKukanTeishi[d] = glKukanTeishi[s];
  EDAkarusaD[d] = EDAkarusaD[s];
  EDRGBTsuyosaR[d] = EDRGBTsuyosaR[s];
  EDRGBTsuyosaG[d] = EDRGBTsuyosaG[s];
  EDRGBTsuyosaB[d] = EDRGBTsuyosaB[s];
  EDContrastTsuyosa[d] = EDContrastTsuyosa[s];
  EDSaidoTsuyosa[d] = EDSaidoTsuyosa[s];
  EDVol[d] = EDVol[s];
}

void WaveSlotCopy(int32_t d, int32_t s) {
  if (!SlotOk(d) || !SlotOk(s)) return;
  WaveEDVol[d] = WaveEDVol[s];
  glWaveKukanElNum[d] = glWaveKukanElNum[s];
  glWaveKukanElStart[d] = glWaveKukanElStart[s];
  // Strip pixels move only when both buffers exist and the strip size is positive.
  if (glWaveKukanStripBits[d] && glWaveKukanStripBits[s] && glWaveStripBytes > 0)
    std::memcpy(glWaveKukanStripBits[d], glWaveKukanStripBits[s], static_cast<size_t>(glWaveStripBytes));
  glWaveRenketsu[d] = glWaveRenketsu[s];
}

}  // namespace

// dst = 3, src = 2, n = 3 runs descending: 5 from 4, 4 from 3, 3 from 2; ascending would overwrite
// slot 3 before reading it. Segment 0's cross-fade flag is cleared after each copy, so a flagged
// slot moved into slot 0 loses the flag.
void KukanIdou(int32_t dst, int32_t src, int32_t n) {
  if (n <= 0) return;
  if (dst <= src) {
    for (int32_t k = 0; k < n; ++k) {
      KukanSlotCopy(dst + k, src + k);
      glKukanRenketsu[0] = 0;
    }
  } else {
    for (int32_t k = n - 1; k >= 0; --k) {
      KukanSlotCopy(dst + k, src + k);
      glKukanRenketsu[0] = 0;
    }
  }
}

// Out-of-range slots are skipped; element and element start are left as they were.
void KukanShokika(int32_t first, int32_t n) {
  for (int32_t s = first; s < first + n; ++s) {
    if (!SlotOk(s)) continue;
    glKukanX[s] = glKukanY[s] = glKukanW[s] = glKukanH[s] = 0;
    glKukanX2[s] = glKukanY2[s] = glKukanW2[s] = glKukanH2[s] = 0;
    glKukanGenteiLeft[s] = glKukanGenteiTop[s] = glKukanGenteiRight[s] = glKukanGenteiBottom[s] = 0;
    glKukanHantenLR[s] = glKukanHantenUD[s] = 0;
    glKukanJidou[s] = 0;
    glKukanRenketsu[s] = 0;
    glKukanTeishi[s] = 0;
    glKukanBokashi[s] = 0;
    EDAkarusaD[s] = 0;
    EDRGBTsuyosaR[s] = EDRGBTsuyosaG[s] = EDRGBTsuyosaB[s] = 0;
    EDContrastTsuyosa[s] = 0;
    EDSaidoTsuyosa[s] = 0;
    EDVol[s] = 50;
  }
}

void WaveKukanIdou(int32_t dst, int32_t src, int32_t n) {
  if (n > 0) {
    if (dst <= src) {
      for (int32_t k = 0; k < n; ++k) WaveSlotCopy(dst + k, src + k);
    } else {
      for (int32_t k = n - 1; k >= 0; --k) WaveSlotCopy(dst + k, src + k);
    }
  }
  // Unlike the video move, this clears segment 0's flag even when n is 0.
  glWaveRenketsu[0] = 0;
}

void WaveKukanShokika(int32_t first, int32_t n) {
  for (int32_t s = first; s < first + n; ++s) {
    if (!SlotOk(s)) continue;
    WaveEDVol[s] = 50;
    glWaveRenketsu[s] = 0;
  }
}

// A lone gap leaves only boundary 0 in use. Otherwise at most one trailing gap is dropped per
// call, and its start becomes the track's end: sound 0-50 followed by a gap 50-80 leaves one
// segment and 50 positions.
void WaveSukimaSeiri() {
  if (glWaveKukanSuu <= 0) return;
  if (glWaveKukanSuu == 1 && glWaveKukanElNum[0] == -1) {
    glWaveKukanSuu = 0;
    glWaveKukanPosSuu = 1;
    glWaveTotalFrames = 0;
    glWaveKukanPos[0] = 0;
    return;
  }
  if (glWaveKukanSuu == 2 && glWaveKukanElNum[0] == -1 && glWaveKukanElNum[1] != -1) return;
  if (glWaveKukanElNum[glWaveKukanSuu - 1] == -1) {
    --glWaveKukanSuu;
    --glWaveKukanPosSuu;
    glWaveTotalFrames = glWaveKukanPos[glWaveKukanSuu];
    glWaveKukanElNum[glWaveKukanSuu] = -1;
  }
}
