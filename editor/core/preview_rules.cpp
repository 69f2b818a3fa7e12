/*
 * Holds the preview's timing and sound arithmetic, and the loop that drives a preview over the
 * document globals. PreviewClock tunes the wait between frames, and the fps helpers pick the rate
 * that PreviewRun hands to it. The range functions turn frame numbers into byte spans of an
 * element's 16-bit sound, clamped to its size. The mix helpers combine or scale samples, and
 * MixStartFind picks where a mixed preview begins. PreviewRun moves the position and slider
 * globals of one track and leaves its lookup up to date.
 */
#include "editor/core/preview_rules.h"

#include "editor/core/document.h"
#include "editor/core/frame_clock.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/sound_format.h"
#include "editor/core/timebar_geometry.h"

// A non-positive rate falls back to 30. At 30 fps the first wait is trunc(33.3 - 3) = 30 ms.
PreviewClock::PreviewClock(double fps) : fps_(fps > 0 ? fps : 30.0), wait_(static_cast<int32_t>(1000.0 / fps_ - 3.0)) {}

int32_t PreviewClock::FrameShown(uint32_t elapsedMs, uint32_t n) {
  // The frames due by now are elapsedMs x fps / 1000; fewer than n means the preview is ahead. At
  // 30 fps, frame 3 shown after 90 ms gives 2.7 < 3, so the wait grows by one.
  if (static_cast<double>(elapsedMs) * fps_ / 1000.0 < static_cast<double>(n))
    ++wait_;
  else
    --wait_;
  // A wait driven down to zero restarts at the full frame period (33 ms at 30 fps) instead of
  // going negative.
  if (wait_ <= 0) wait_ = static_cast<int32_t>(1000.0 / fps_);
  return wait_;
}

double PreviewVideoFps(int32_t el) {
  // An element outside the table, or one with no rate, falls back to glMaxFps, and to 30 when that
  // is unset too.
  if (el < 0 || el >= kElMax || glElFps[el] <= 0) return glMaxFps > 0 ? glMaxFps : 30.0;
  return glElFps[el];
}

double PreviewWaveFps(int32_t w) {
  // Positions per second of the element's real sound.
  if (w >= 0 && w < kElMax && glWaveElSize[w] > 0 && glWaveElLength[w] > 0) {
    // The size counts bytes of 16-bit samples, so 2 x kElSampleRate bytes make one second; the
    // rate is the element's positions divided by those seconds.
    const double seconds = static_cast<double>(glWaveElSize[w]) / (kElSampleRate * 2.0);
    return static_cast<double>(glWaveElLength[w]) / seconds;
  }
  // With no usable sound the project rate is used, or 60 when that is unset.
  return glMaxFps > 0 ? glMaxFps : 60.0;
}

SoundRange PreviewSoundRange(uint32_t frameInEl, uint32_t frames, int32_t bytesPerFrame, int32_t size) {
  if (bytesPerFrame <= 0 || size <= 0) return {0, 0};
  const uint64_t offset = static_cast<uint64_t>(frameInEl) * static_cast<uint64_t>(bytesPerFrame);
  // A start at or past the end gives an empty range placed at the end of the sound.
  if (offset >= static_cast<uint64_t>(size)) return {static_cast<size_t>(size), 0};
  uint64_t n = static_cast<uint64_t>(frames) * static_cast<uint64_t>(bytesPerFrame);
  // The range is cut to stay inside the sound. Example: 2940 bytes per frame, frame 10, 2 frames
  // and a size of 30000 give offset 29400, and 5880 bytes cut to 600.
  if (offset + n > static_cast<uint64_t>(size)) n = static_cast<uint64_t>(size) - offset;
  // Whole samples only.
  n &= ~static_cast<uint64_t>(1);
  // The offset is rounded down to even as well, so a read never starts inside a sample.
  return {static_cast<size_t>(offset & ~static_cast<uint64_t>(1)), static_cast<size_t>(n)};
}

namespace {

// Turns the sample span [from, to) into bytes, where `size` is in bytes. A 1000-byte sound holds
// 500 samples, so from 480 to 520 gives offset 960 and size 40.
SoundRange SampleSpan(int64_t from, int64_t to, int32_t size) {
  const int64_t samples = size > 0 ? size / 2 : 0;
  if (from < 0) from = 0;
  if (from >= samples) return {static_cast<size_t>(samples * 2), 0};
  if (to > samples) to = samples;
  // `to` is clipped to the end and never falls before `from`, so the size cannot go negative.
  if (to < from) to = from;
  return {static_cast<size_t>(from * 2), static_cast<size_t>((to - from) * 2)};
}

}  // namespace

SoundRange PreviewElementSound(int32_t e, uint32_t frameInEl, uint32_t frames) {
  if (e < 0 || e >= kElMax || glElWaveData[e] == nullptr) return {0, 0};
  const FrameRate own = ElementFrameRate(e, ProjectFrameRate(false));
  // Both ends are converted from frame numbers at the element's own rate, so the span's start
  // comes from the frame itself.
  return SampleSpan(SampleOfFrame(frameInEl, own), SampleOfFrame(int64_t(frameInEl) + frames, own), glElWaveSize[e]);
}

SoundRange PreviewWaveSound(int32_t w, uint32_t frameInEl, uint32_t frames) {
  if (w < 0 || w >= kElMax || glWaveElData[w] == nullptr) return {0, 0};
  return SampleSpan(WaveElementSampleAt(w, frameInEl), WaveElementSampleAt(w, int64_t(frameInEl) + frames),
                    glWaveElSize[w]);
}

namespace {

// The limit is symmetric, so -32768 is never produced.
int16_t Limit(int32_t v) {
  if (v > 32767) v = 32767;
  if (v < -32767) v = -32767;
  return static_cast<int16_t>(v);
}

}  // namespace

int16_t MixSample(int16_t video, uint8_t videoVol, int16_t audio, uint8_t audioVol) {
  // A volume of 50 is unity and 100 doubles. Example: video 20000 at volume 100 gives 40000, audio
  // 10000 at volume 50 gives 10000, and (40000 + 10000) / 2 = 25000.
  const int32_t v = static_cast<int32_t>(video) * videoVol / 50;
  const int32_t a = static_cast<int32_t>(audio) * audioVol / 50;
  return Limit((v + a) / 2);
}

size_t MixSamples(const int16_t* video, size_t videoCount, uint8_t videoVol, const int16_t* audio,
                  size_t audioCount, uint8_t audioVol, int16_t* out) {
  // Audio samples past videoCount are ignored, and `out` must have room for videoCount samples.
  const size_t n = videoCount < audioCount ? videoCount : audioCount;
  for (size_t i = 0; i < n; ++i) out[i] = MixSample(video[i], videoVol, audio[i], audioVol);
  for (size_t i = n; i < videoCount; ++i) out[i] = 0;
  return n;
}

void ScrubScale(int16_t* samples, size_t count, uint8_t vol) {
  for (size_t i = 0; i < count; ++i) samples[i] = Limit(static_cast<int32_t>(samples[i]) * vol / 50);
}

MixStart MixStartFind() {
  // The default keeps the current video position with no audio element or segment (-1).
  MixStart s = {glNowIndex, -1, -1};
  if (glWaveKukanSuu <= 0) return s;
  WaveNowLookup();
  int32_t k = glWaveNowKukanNum;
  if (k >= glWaveKukanSuu) k = glWaveKukanSuu - 1;  // the track's very end
  if (k < 0) return s;
  // A segment with an element carries sound, so the video starts at that segment's first position.
  if (glWaveKukanElNum[k] >= 0) {
    s.videoIndex = glWaveKukanPos[k];
    s.waveKukan = k;
    s.waveEl = glWaveKukanElNum[k];
    return s;
  }
  // A silent gap: the video starts where the gap ends, with the sound that
  // follows it.
  s.videoIndex = glWaveKukanPos[k + 1];
  // Only later segments are searched. If none of them has sound, both audio fields stay -1 while
  // the video index is still the end of the gap.
  for (int32_t j = k + 1; j < glWaveKukanSuu; ++j) {
    if (glWaveKukanElNum[j] >= 0) {
      s.waveKukan = j;
      s.waveEl = glWaveKukanElNum[j];
      break;
    }
  }
  return s;
}

uint32_t PreviewRun(PreviewMode mode, double fps, PreviewHost& host) {
  const bool audio = mode == PreviewMode::kAudio;
  if (audio) {
    WaveNowLookup();
  } else {
    NowLookup();
  }
  // The segment the preview started in; leaving it ends the preview.
  const int32_t start = audio ? glWaveNowKukanNum : glNowKukanNum;
  PreviewClock clock(fps);
  const uint32_t t0 = host.TickMs();
  uint32_t n = 0;
  for (;;) {
    // Audio mode shows the frame at p, steps to p + 1 and looks up there, so the segment check
    // sees p + 1. Video mode looks up p before showing it, so the check sees the segment of the
    // frame just shown.
    if (audio) {
      host.WaveFrameShow();
      ++glWaveNowIndex;
      WaveNowLookup();
      glWaveSliderX = PosToX(glWaveNowIndex);
    } else {
      NowLookup();
      host.VideoFrameShow();
      ++glNowIndex;
      glSliderX = PosToX(glNowIndex);
    }
    ++n;
    host.PositionShown();
    // The clock gets the time since the start and the count of frames shown, not the time of this
    // frame alone.
    const int32_t w = clock.FrameShown(host.TickMs() - t0, n);
    // The button is checked before waiting, so a press ends the preview without one more wait.
    if (host.StopPressed()) break;
    host.Wait(w);
    if (audio) {
      if (glWaveNowKukanNum != start || glWaveNowIndex >= glWaveTotalFrames) break;
    } else {
      if (glNowKukanNum != start || glNowIndex >= glTotalFrames) break;
    }
  }
  if (audio) {
    // The loop's last increment stands one past the frame shown. Example, video: frame p of the
    // next segment is shown, the index becomes p + 1, and stepping back leaves the slider on p.
    if (glWaveNowIndex > 0) --glWaveNowIndex;
    glWaveSliderX = PosToX(glWaveNowIndex);
    WaveNowLookup();
  } else {
    if (glNowIndex > 0) --glNowIndex;
    glSliderX = PosToX(glNowIndex);
    NowLookup();
    // The position inside the element is remembered for that element.
    if (glNowElNum >= 0 && glNowElNum < kElMax) glElLastIndex[glNowElNum] = glNowIndexInNowEl;
  }
  return n;
}
