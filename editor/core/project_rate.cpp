#include "editor/core/project_rate.h"

#include <cmath>

#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/timebar_geometry.h"

namespace {

// Positions of `length` scaled by `ratio`, at least one.
uint32_t Scaled(uint32_t length, double ratio) {
  const double v = std::floor(static_cast<double>(length) * ratio + 0.5);
  return v < 1.0 ? 1u : static_cast<uint32_t>(v);
}

// The audio track measured anew after its elements' lengths changed from
// `before` to glWaveElLength (and a gap's from the old project rate by
// `gapRatio`): every segment keeps its time, so a song keeps its length
// whatever the project's rate.
void WaveTrackRemeasure(const uint32_t* before, double gapRatio) {
  if (glWaveKukanSuu <= 0) return;
  uint32_t at = 0;
  for (int32_t w = 0; w < kElMax; ++w) glWaveElUsedFrames[w] = 0;
  const uint32_t nowOld = glWaveNowIndex;
  uint32_t nowNew = 0;
  for (int32_t j = 0; j < glWaveKukanSuu && j < kKukanMax; ++j) {
    const int32_t w = glWaveKukanElNum[j];
    const uint32_t length = glWaveKukanPos[j + 1] - glWaveKukanPos[j];
    const double ratio = w >= 0 && w < kElMax && before[w] > 0
                             ? static_cast<double>(glWaveElLength[w]) / static_cast<double>(before[w])
                             : gapRatio;
    if (nowOld >= glWaveKukanPos[j] && nowOld < glWaveKukanPos[j + 1])
      nowNew = at + static_cast<uint32_t>(std::floor(static_cast<double>(nowOld - glWaveKukanPos[j]) * ratio));
    if (w >= 0 && w < kElMax) {
      glWaveKukanElStart[j] = static_cast<int32_t>(std::floor(static_cast<double>(glWaveKukanElStart[j]) * ratio + 0.5));
    }
    const uint32_t next = at + Scaled(length, ratio);
    glWaveKukanPos[j] = at;
    if (w >= 0 && w < kElMax) glWaveElUsedFrames[w] += static_cast<int32_t>(next - at);
    at = next;
  }
  glWaveKukanPos[glWaveKukanSuu] = at;
  if (nowOld >= glWaveTotalFrames) nowNew = at;
  glWaveTotalFrames = at;
  glWaveNowIndex = nowNew;
  ScaleRuleApply();
}

}  // namespace

void MaxFpsSaikeisan() {
  const float previous = glMaxFps;
  glMaxFps = static_cast<float>(glElFps[0]);
  for (int e = 0; e < kElMax; ++e) {
    if (glElFps[e] != 0.0 && glElFps[e] > glMaxFps) glMaxFps = static_cast<float>(glElFps[e]);
  }
  uint32_t before[kElMax] = {};
  bool changed = false;
  for (int w = 0; w < kElMax; ++w) {
    if (glWaveElData[w] == nullptr || glWaveElSize[w] <= 0) continue;
    const double bytesPerSecond = glWaveElWaveFormat[w].nAvgBytesPerSec;
    if (bytesPerSecond <= 0) continue;
    before[w] = glWaveElLength[w];
    glWaveElMs[w] = static_cast<int32_t>(static_cast<double>(glWaveElSize[w]) * 1000.0 / bytesPerSecond);
    glWaveElLength[w] = static_cast<uint32_t>(static_cast<double>(glMaxFps) * glWaveElMs[w] / 1000.0);
    glWaveElBytesPerFrame[w] = WaveBytesPerFrameCal(glWaveElSize[w], glWaveElLength[w]);
    changed = changed || glWaveElLength[w] != before[w];
  }
  // The segments already on the audio track keep their time.
  if (changed || (previous > 0 && previous != glMaxFps))
    WaveTrackRemeasure(before, previous > 0 ? static_cast<double>(glMaxFps) / previous : 1.0);
  // The cross-fades' lengths in frames follow the rate.
  RenketsuFramesCal();
}
