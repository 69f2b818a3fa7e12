// The render's one timing rule. The result runs at the project's exact
// rate, a ratio of whole numbers (30000/1001 stays 30000/1001). Output frame
// n carries the sound samples SoundFrameStart(n) ... SoundFrameStart(n + 1)
// - 1 of the 44,100 Hz result, worked out from n alone, so no rounding adds
// up however long the render. A segment that begins at output frame n0 at
// its position p0 shows at frame n the position p0 + trunc((n - n0) x its
// rate / the project rate), and its sound at output sample k is the sample
// of its own time: the sample of p0 plus (k - SoundFrameStart(n0)).
#pragma once

#include <cstdint>

struct FrameRate {
  int64_t num = 30;  // frames ...
  int64_t den = 1;   // ... per this many seconds
  double Fps() const { return static_cast<double>(num) / static_cast<double>(den); }
  bool operator==(const FrameRate& o) const { return num == o.num && den == o.den; }
};

// The ratio of whole numbers with the smallest terms within `tolerance`
// (relative) of `fps`: 29.97002997... gives 30000/1001, 30.0 gives 30/1.
FrameRate FrameRateOf(double fps, double tolerance = 1e-9);

// The project's rate for the render: 60/1 with "なめらか", else the rate of
// the element that set glMaxFps (its exact ratio), else glMaxFps itself.
FrameRate ProjectFrameRate(bool smoothing);

// The rate of video element e as a ratio (the project's for a picture or a
// free slot).
FrameRate ElementFrameRate(int32_t e, const FrameRate& project);

// The first sample of output frame n: floor(n x 44100 / rate).
int64_t SoundFrameStart(int64_t n, const FrameRate& rate);

// Positions a segment of rate `own` moves in `frames` output frames of
// `project`: trunc(frames x own / project).
int64_t PositionsIn(int64_t frames, const FrameRate& own, const FrameRate& project);

// Output frames a segment of rate `own` takes to cover `positions`
// positions: the first k with PositionsIn(k, own, project) >= positions.
int64_t FramesFor(int64_t positions, const FrameRate& own, const FrameRate& project);

// The ratio of a rate read from a file (exact for rate / scale of small
// terms; a float's rate as the NTSC-like ratio it stands for).
FrameRate ExactFrameRate(double fps);

// Positions per second of audio element w as its length counts them (its
// length over its duration; the project's rate when unknown).
double WaveElementPositionsPerSecond(int32_t w);

// Positions an audio segment of `pps` positions per second moves in
// `frames` output frames of `rate`: floor(frames x pps / rate).
int64_t WavePositionsIn(int64_t frames, double pps, const FrameRate& rate);

// Output frames an audio segment of `pps` positions per second takes to
// cover `positions`: the first k with WavePositionsIn(k, pps, rate) >=
// positions.
int64_t WaveFramesFor(int64_t positions, double pps, const FrameRate& rate);

// The first sample of position q of audio element w: floor(q x 44100 /
// its positions per second).
int64_t WaveElementSampleAt(int32_t w, int64_t q);

// The first sample of source frame f of video element e at its own rate.
int64_t ElementSampleAt(int32_t e, int64_t f);

// The sample of a source at `rate` where its frame f begins: floor(f x 44100 / rate).
int64_t SampleOfFrame(int64_t f, const FrameRate& rate);
