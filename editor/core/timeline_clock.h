// Where the render puts every segment of both tracks on its output frames,
// worked out from the tables without rendering: the time bar's texts,
// "合計時間" and the length of a play with effects are read from it, so
// they tell the times of the result whatever the rates of the elements.
// It follows the render's clock (frame_clock.h) step for step: a segment
// begins where the one before ends, or a cross-fade's length earlier, and
// lasts the output frames its own rate takes to cover its positions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/core/frame_clock.h"

struct TimelineClock {
  FrameRate rate;  // the result's rate
  // Video segment i: the output frame its position glKukanPos[i] is shown
  // at (under a cross-fade, the fade's first) and its rate.
  std::vector<int64_t> videoAt;
  std::vector<FrameRate> videoOwn;
  // Audio segment j likewise, with the positions per second it moves.
  std::vector<int64_t> waveAt;
  std::vector<double> wavePps;
  int64_t videoFrames = 0;  // frames until the video track's end
  int64_t waveFrames = 0;   // frames until the audio track's end
  int64_t frames = 0;       // frames a save renders ("最後をそろえる" heeded)
};

// The clock of the timeline as it stands (glNamerakaFlag, glSoroeMode and
// the cross-fades' seconds included), rendered from position 0.
TimelineClock TimelineClockMake();

// The same clock, worked out again only when something it is made from has
// changed since it was last asked for (the tables of both tracks, the
// elements' rates and lengths, glMaxFps, "なめらか", the cross-fades'
// seconds, "最後をそろえる"). The window's texts ask for it on every
// lookup, a render's frames included; any thread may ask.
std::shared_ptr<const TimelineClock> TimelineClockNow();

// The output frame showing video position p first (past the end, as if the
// last segment went on).
int64_t ClockFrameOfPosition(const TimelineClock& clock, int64_t p);
// The output frame where audio position q is heard first.
int64_t ClockFrameOfWavePosition(const TimelineClock& clock, int64_t q);
// Milliseconds of `frames` output frames, truncated.
uint32_t ClockMs(const TimelineClock& clock, int64_t frames);

// Output frames of `rate` that video segment i and audio segment j last
// by themselves (no cross-fade); a gap moves at the project's own rate.
int64_t VideoSegmentFrames(int32_t i, const FrameRate& rate);
int64_t WaveSegmentFrames(int32_t j, const FrameRate& rate);

// A play with effects from video position `from`: the output frames of
// `seconds` (trunc(seconds x rate)), and the whole seconds it can last
// before the result ends (its last frame counted only with `lastFrame`).
int64_t ClockPlayFrames(const TimelineClock& clock, double seconds);
int32_t ClockSecondsLeft(const TimelineClock& clock, uint32_t from, bool lastFrame = false);
