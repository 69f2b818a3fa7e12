// Geometry of the time bar: positions and pixels, the shapes of the segment
// regions and the knobs, the scale rule, slider drags and up-down steps, and
// the time texts.
#pragma once

#include <cstdint>

#include "editor/core/drop_rules.h"

// Virtual screen width less 100 and 170.
int32_t TimeBarWidthCal(int32_t virtualScreenWidth);

// x pixel of position p: glTimeBarLeft + p / glFramesPerDot, truncated.
int32_t PosToX(uint32_t p);
// Position under pixel x: (x - glTimeBarLeft) x glFramesPerDot, truncated
// (0 left of the bar).
uint32_t XToPos(int32_t x);

// After a change of glTotalFrames or glWaveTotalFrames: glFramesPerDot from
// the longer track (1.0 while both are empty), then both slider x anew.
void ScaleRuleApply();

struct RgnPoint {
  int32_t x, y;
};

// A segment's region: a rectangle, or, when cross-faded with the segment
// before it, a quadrilateral whose lower-left corner slants 5 pixels left.
struct KukanShape {
  int32_t count;  // 4 points either way, clockwise from the top left
  RgnPoint pt[4];
  bool slanted;
};
// track 0 video, 1 audio; `dy` moves it down (the compact layout: -300).
KukanShape KukanRgnShape(int track, int32_t i, int32_t dy = 0);
// Its bounding box as GetRgnBox gives it (right and bottom exclusive).
RgnBox KukanShapeBox(const KukanShape& shape);
// The region holding a point, in ascending order as the clicks test them;
// -1 when none. Points on the slanted edge count as the polygon fill does.
int32_t KukanHit(int track, int32_t x, int32_t y, int32_t dy = 0);

// The five-sided knob pointing up at slider x, top `top` (354 video, 438
// audio).
struct KnobShape {
  RgnPoint pt[5];
};
KnobShape KnobShapeAt(int32_t sliderX, int32_t top);
bool KnobHit(int32_t sliderX, int32_t top, int32_t x, int32_t y);

// Where a segment's thumbnail (38 x 38) and waveform strip are drawn.
RgnPoint ThumbnailOrigin(const RgnBox& box);
RgnPoint WaveStripOrigin(const RgnBox& box);

// Upper end of an up-down's range for a track of `length` positions:
// (length - 1) masked to 16 bits, halved once when 0xFFFF. `halve` false
// for the picture loader, which skips the halving.
int32_t UpDownUpper(uint32_t length, bool halve = true);

// Up-down step of the video track (only with a video element loaded): the
// delta added as unsigned, at most glTotalFrames - 1 (stepping back from 0
// lands on the last frame); lookup and glElLastIndex follow.
void UpDownVideoStep(int32_t delta);
// Either arrow of the audio up-down puts the audio slider on the last
// position of the longer track; audio lookup follows.
void UpDownWaveStep();

// Drags of the knobs to x: the position under x, 0 left of the bar, the
// last position beyond the track; lookup. The video drag also sets
// glElLastIndex (at most the element's last frame).
void SliderDragTo(int32_t x);
void WaveSliderDragTo(int32_t x);

// "%02d:%02d:%02d" of hours, minutes and seconds into `buffer` (16 bytes).
void JikanText(char* buffer, uint32_t ms);
// Times as the result will have them (timeline_clock.h), in milliseconds,
// truncated: where video position p and audio position q come in the
// result, and the time of frame f of video element `el` and of position q
// of audio element `w` in their own files.
uint32_t PositionMs(uint32_t p);
uint32_t WavePositionMs(uint32_t q);
uint32_t ElementFrameMs(int32_t el, uint32_t f);
uint32_t WaveElementMs(int32_t w, uint32_t q);
// The total time ("合計時間"): the length of the result a save renders.
uint32_t TotalTimeMs();

// Drop hints of empty bars: the texts and their rectangles (right edge is
// the bar width itself).
const char* VideoDropHintText();
const char* WaveDropHintText();
RgnBox VideoDropHintRect();
RgnBox WaveDropHintRect();
