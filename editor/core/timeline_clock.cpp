#include "editor/core/timeline_clock.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/render_state.h"

namespace {

// Frames of the render's rate a cross-fade of `seconds` lasts: the render
// computes them from its float rate (60 with "なめらか").
int32_t FadeFrames(float seconds) {
  const float fps = glNamerakaFlag != 0 ? 60.0f : glMaxFps;
  return static_cast<int32_t>(fps * seconds);
}

// Where segment s + 1 begins: `end` is the frame at which segment s has
// covered its positions, `current` the frame from which it is the one
// shown; a cross-fade of `fade` frames (no longer than the incoming
// `inFrames`) starts that much earlier, never before `current`. Returns
// the anchor; `next` becomes the frame from which s + 1 is the one shown.
int64_t NextAnchor(int64_t end, int64_t current, bool faded, int32_t fade, int64_t inFrames, int64_t* next) {
  *next = end;
  if (!faded || fade <= 0) return end;
  const int64_t from = std::max(end - std::min<int64_t>(fade, inFrames), current);
  return from < end ? from : end;
}

void VideoPlace(TimelineClock& c) {
  const int32_t k = std::min(glKukanSuu, kKukanMax);
  const int32_t fade = FadeFrames(glRenketsuSec);
  c.videoAt.assign(static_cast<size_t>(std::max(k, 0)), 0);
  c.videoOwn.assign(c.videoAt.size(), c.rate);
  if (k <= 0) {
    c.videoFrames = 1;  // the render makes one frame before it looks
    return;
  }
  int64_t current = 0;
  for (int32_t s = 0; s < k; ++s) c.videoOwn[s] = ElementFrameRate(glKukanElNum[s], c.rate);
  for (int32_t s = 0; s + 1 < k; ++s) {
    const int64_t end = c.videoAt[s] + FramesFor(glKukanPos[s + 1] - glKukanPos[s], c.videoOwn[s], c.rate);
    const int64_t in = FramesFor(glKukanPos[s + 2] - glKukanPos[s + 1], c.videoOwn[s + 1], c.rate);
    int64_t next = end;
    c.videoAt[s + 1] = NextAnchor(end, current, glKukanRenketsu[s + 1] == 1, fade, in, &next);
    current = next;
  }
  const int64_t last = c.videoAt[k - 1] + FramesFor(glKukanPos[k] - glKukanPos[k - 1], c.videoOwn[k - 1], c.rate);
  // The end is seen one frame after the last segment became the one shown.
  c.videoFrames = std::max(last, current + 1);
}

void WavePlace(TimelineClock& c, const FrameRate& project) {
  const int32_t k = std::min(glWaveKukanSuu, kKukanMax);
  const int32_t fade = FadeFrames(glWaveRenketsuSec);
  c.waveAt.assign(static_cast<size_t>(std::max(k, 0)), 0);
  c.wavePps.assign(c.waveAt.size(), project.Fps());
  if (k <= 0) {
    c.waveFrames = 1;
    return;
  }
  // A gap moves at the project's own rate (before "なめらか").
  for (int32_t j = 0; j < k; ++j) {
    const int32_t w = glWaveKukanElNum[j];
    if (w >= 0) c.wavePps[j] = WaveElementPositionsPerSecond(w);
  }
  int64_t current = 0;
  for (int32_t j = 0; j + 1 < k; ++j) {
    const int64_t end = c.waveAt[j] + WaveFramesFor(glWaveKukanPos[j + 1] - glWaveKukanPos[j], c.wavePps[j], c.rate);
    const bool faded = glWaveRenketsu[j + 1] == 1 && glWaveKukanElNum[j] >= 0 && glWaveKukanElNum[j + 1] >= 0;
    const int64_t in = WaveFramesFor(glWaveKukanPos[j + 2] - glWaveKukanPos[j + 1], c.wavePps[j + 1], c.rate);
    int64_t next = end;
    c.waveAt[j + 1] = NextAnchor(end, current, faded, fade, in, &next);
    current = next;
  }
  const int64_t last =
      c.waveAt[k - 1] + WaveFramesFor(glWaveKukanPos[k] - glWaveKukanPos[k - 1], c.wavePps[k - 1], c.rate);
  c.waveFrames = std::max(last, current + 1);
}

template <class T>
void KeyAdd(std::vector<uint8_t>& key, const T* values, int64_t count) {
  if (count <= 0) return;
  const size_t bytes = sizeof(T) * static_cast<size_t>(count);
  const size_t at = key.size();
  key.resize(at + bytes);
  std::memcpy(key.data() + at, values, bytes);
}

// Every value TimelineClockMake and the position look-ups read, as bytes:
// equal bytes give the same clock.
void KeyMake(std::vector<uint8_t>& key) {
  key.clear();
  KeyAdd(key, &glNamerakaFlag, 1);
  KeyAdd(key, &glSoroeMode, 1);
  KeyAdd(key, &glMaxFps, 1);
  KeyAdd(key, &glRenketsuSec, 1);
  KeyAdd(key, &glWaveRenketsuSec, 1);
  KeyAdd(key, glElFps, kElMax);
  KeyAdd(key, glWaveElMs, kElMax);
  KeyAdd(key, glWaveElLength, kElMax);
  const int32_t k = std::min(glKukanSuu, kKukanMax);
  KeyAdd(key, &glKukanSuu, 1);
  KeyAdd(key, glKukanPos, k + 1);
  KeyAdd(key, glKukanElNum, k);
  KeyAdd(key, glKukanRenketsu, k);
  const int32_t j = std::min(glWaveKukanSuu, kKukanMax);
  KeyAdd(key, &glWaveKukanSuu, 1);
  KeyAdd(key, glWaveKukanPos, j + 1);
  KeyAdd(key, glWaveKukanElNum, j);
  KeyAdd(key, glWaveRenketsu, j);
}

struct ClockCache {
  std::mutex lock;
  std::vector<uint8_t> key;  // what `clock` was made from
  std::vector<uint8_t> now;  // the key of the moment (its room kept)
  std::shared_ptr<const TimelineClock> clock;
};

ClockCache& Cache() {
  static ClockCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const TimelineClock> TimelineClockNow() {
  ClockCache& cache = Cache();
  std::lock_guard<std::mutex> hold(cache.lock);
  KeyMake(cache.now);
  if (!cache.clock || cache.now != cache.key) {
    cache.clock = std::make_shared<const TimelineClock>(TimelineClockMake());
    cache.key.swap(cache.now);
  }
  return cache.clock;
}

TimelineClock TimelineClockMake() {
  TimelineClock c;
  const bool smoothing = glNamerakaFlag != 0;
  c.rate = ProjectFrameRate(smoothing);
  VideoPlace(c);
  WavePlace(c, ProjectFrameRate(false));
  if (glSoroeMode == 1) c.frames = c.videoFrames;
  else if (glSoroeMode == 2) c.frames = c.waveFrames;
  else c.frames = std::max(c.videoFrames, c.waveFrames);
  return c;
}

int64_t ClockFrameOfPosition(const TimelineClock& c, int64_t p) {
  if (c.videoAt.empty() || p <= 0) return 0;
  int32_t s = 0;
  while (s + 1 < static_cast<int32_t>(c.videoAt.size()) && glKukanPos[s + 1] <= p) ++s;
  return c.videoAt[s] + FramesFor(p - glKukanPos[s], c.videoOwn[s], c.rate);
}

int64_t ClockFrameOfWavePosition(const TimelineClock& c, int64_t q) {
  if (c.waveAt.empty() || q <= 0) return 0;
  int32_t j = 0;
  while (j + 1 < static_cast<int32_t>(c.waveAt.size()) && glWaveKukanPos[j + 1] <= q) ++j;
  return c.waveAt[j] + WaveFramesFor(q - glWaveKukanPos[j], c.wavePps[j], c.rate);
}

int64_t VideoSegmentFrames(int32_t i, const FrameRate& rate) {
  if (i < 0 || i >= glKukanSuu || i >= kKukanMax) return 0;
  return FramesFor(glKukanPos[i + 1] - glKukanPos[i], ElementFrameRate(glKukanElNum[i], rate), rate);
}

int64_t WaveSegmentFrames(int32_t j, const FrameRate& rate) {
  if (j < 0 || j >= glWaveKukanSuu || j >= kKukanMax) return 0;
  const int32_t w = glWaveKukanElNum[j];
  const double pps = w >= 0 ? WaveElementPositionsPerSecond(w) : ProjectFrameRate(false).Fps();
  return WaveFramesFor(glWaveKukanPos[j + 1] - glWaveKukanPos[j], pps, rate);
}

int64_t ClockPlayFrames(const TimelineClock& c, double seconds) {
  if (!(seconds > 0)) return 0;
  return static_cast<int64_t>(seconds * static_cast<double>(c.rate.num) / static_cast<double>(c.rate.den));
}

int32_t ClockSecondsLeft(const TimelineClock& c, uint32_t from, bool lastFrame) {
  const int64_t left = c.frames - (lastFrame ? 0 : 1) - ClockFrameOfPosition(c, from);
  if (left <= 0) return 0;
  return static_cast<int32_t>(left * c.rate.den / c.rate.num);
}

uint32_t ClockMs(const TimelineClock& c, int64_t frames) {
  if (frames <= 0 || c.rate.num <= 0) return 0;
  const __int128 ms = static_cast<__int128>(frames) * 1000 * c.rate.den / c.rate.num;
  return static_cast<uint32_t>(std::min<__int128>(ms, std::numeric_limits<uint32_t>::max()));
}
