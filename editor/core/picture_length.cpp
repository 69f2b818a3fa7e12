/*
 * Changes the length of picture segments on the video track, either the selected segment or every
 * picture segment. A length typed as minutes, seconds and hundredths becomes seconds and then
 * frames of glMaxFps. SegmentSet sets the element's rate and length, may rebuild its silence
 * through the caller's callback between SoundEditWill and SoundEditDone, and shifts every later
 * boundary and the total by the change. PictureLengthApply then clamps the slider, reapplies the
 * scale and looks up the frame again.
 */
#include "editor/core/picture_length.h"

#include <algorithm>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/sound_delta.h"
#include "editor/core/sound_format.h"
#include "editor/core/timebar_geometry.h"

namespace {

bool IsPicture(int32_t el) { return el >= 0 && el < kElMax && glElAviFile[el] == kElPictureMark; }

void SegmentSet(int32_t i, float t, uint32_t frames, PictureSilenceRebuild rebuild) {
  const int32_t el = glKukanElNum[i];
  // d is the new length minus the segment's current span: 90 frames for a 60-frame segment give d
  // = 30, which moves every later boundary by 30.
  const int64_t d = static_cast<int64_t>(frames) - static_cast<int64_t>(glKukanPos[i + 1] - glKukanPos[i]);
  glElFps[el] = glMaxFps;
  glElMsPerFrame[el] = glMaxFps > 0 ? static_cast<int32_t>(1000.0 / glMaxFps) : 0;
  glElLength[el] = frames;
  if (rebuild != nullptr) {
    SoundEdit edit;
    edit.kind = SoundEdit::kRebuild;
    edit.el = el;
    edit.samples = static_cast<int32_t>(PictureLengthSilenceSamples(t));
    SoundEditWill(edit);
    // The old sample count is the byte size / 2, since the samples are 16-bit.
    PictureSoundRebuild(el, static_cast<size_t>(glElWaveSize[el] / 2), static_cast<size_t>(edit.samples), rebuild);
    SoundEditDone(edit);
  }
  // Bytes per frame are recomputed after any rebuild, because the wave size may have changed.
  glElWaveBytesPerFrame[el] = WaveBytesPerFrameCal(glElWaveSize[el], glElLength[el]);
  // With allPictures, each call already sees the shifts made by earlier segments.
  for (int32_t m = i + 1; m < glKukanPosSuu && m < kKukanPosMax; ++m)
    glKukanPos[m] = static_cast<uint32_t>(static_cast<int64_t>(glKukanPos[m]) + d);
  glTotalFrames = static_cast<uint32_t>(static_cast<int64_t>(glTotalFrames) + d);
  glElUsedFrames[el] = static_cast<int32_t>(glElUsedFrames[el] + d);
}

}  // namespace

PictureLengthFields PictureLengthNow() {
  PictureLengthFields f = {0, 0, 0};
  const int32_t el = glNowElNum;
  if (el < 0 || el >= kElMax || glElFps[el] <= 0) return f;
  // 150 frames at 30 fps give 5.0 s, shown as 0 min 5 s 0; 125 frames give about 4.17 s, shown as
  // 4 s and 16 hundredths.
  const double t = static_cast<double>(glNowKukanLength) / glElFps[el];
  const int32_t whole = static_cast<int32_t>(t);
  f.minutes = whole / 60;
  f.seconds = whole - f.minutes * 60;
  f.hundredths = static_cast<int32_t>((t - whole) * 100.0);
  return f;
}

float PictureLengthSeconds(int32_t minutes, int32_t seconds, int32_t hundredths) {
  return static_cast<float>(hundredths) / 100.0f + static_cast<float>(seconds) + static_cast<float>(minutes) * 60.0f;
}

uint32_t PictureLengthFrames(float t) {
  const double n = static_cast<double>(t) * static_cast<double>(glMaxFps);
  // At least one frame is returned: 0.01 s at 30 fps gives 0.3, which becomes 1.
  return n >= 1.0 ? static_cast<uint32_t>(n) : 1u;
}

size_t PictureLengthSilenceSamples(float t) {
  // Negative t counts as 0. 2.5 s give 110250 + 20000 samples.
  return static_cast<size_t>(static_cast<double>(kElSampleRate) * (t > 0 ? t : 0.0f)) + 20000;
}

void PictureSoundRebuild(int32_t el, size_t oldSamples, size_t samples, PictureSilenceRebuild rebuild) {
  if (rebuild == nullptr || el < 0 || el >= kElMax) return;
  std::vector<int16_t> kept;
  // The old sound is copied before the callback replaces the block, then copied back up to the new
  // block's size, so its start survives a change of length.
  if (glElWaveData[el] != nullptr) kept.assign(glElWaveData[el], glElWaveData[el] + oldSamples);
  rebuild(el, samples);
  if (glElWaveData[el] != nullptr && !kept.empty())
    std::copy_n(kept.data(), std::min<size_t>(kept.size(), static_cast<size_t>(glElWaveSize[el] / 2)), glElWaveData[el]);
}

int32_t PictureLengthApply(float t, bool allPictures, PictureSilenceRebuild rebuild) {
  const uint32_t frames = PictureLengthFrames(t);
  int32_t changed = 0;
  if (allPictures) {
    for (int32_t i = 0; i < glKukanSuu; ++i) {
      if (!IsPicture(glKukanElNum[i])) continue;
      SegmentSet(i, t, frames, rebuild);
      ++changed;
    }
  } else if (glKukanSuu > 0 && glNowKukanNum >= 0 && glNowKukanNum < glKukanSuu &&
             IsPicture(glKukanElNum[glNowKukanNum])) {
    SegmentSet(glNowKukanNum, t, frames, rebuild);
    changed = 1;
  }
  if (changed > 0) {
    // The slider stays where it was unless the track became shorter.
    if (glNowIndex >= glTotalFrames && glTotalFrames > 0) glNowIndex = glTotalFrames - 1;
    ScaleRuleApply();
    NowLookup();
  }
  return changed;
}
