/*
 * Maps timeline positions to time-bar pixels and back, builds and hit-tests segment and
 * slider-knob shapes, moves both sliders and formats times. glFramesPerDot, set by ScaleRuleApply
 * from the longer track, is the shared scale: PosToX divides by it and XToPos multiplies by it.
 * ScaleRuleApply recomputes both slider x positions right after changing it. Time texts come
 * either from the timeline clock or from an element's own frame rate.
 */
#include "editor/core/timebar_geometry.h"

#include <cstdio>

#include "editor/core/document.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/timeline_clock.h"

// The bar is the screen width less 100 and 170 pixels; a 1920-pixel screen gives 1650.
int32_t TimeBarWidthCal(int32_t virtualScreenWidth) { return virtualScreenWidth - 100 - 170; }

int32_t PosToX(uint32_t p) {
  // Truncates toward the bar's left; left 100, 2.5 positions per dot and position 10 give x 104.
  return glTimeBarLeft + static_cast<int32_t>(static_cast<double>(p) / static_cast<double>(glFramesPerDot));
}

uint32_t XToPos(int32_t x) {
  // Points left of the bar read as position 0, so the unsigned result never wraps.
  if (x <= glTimeBarLeft) return 0;
  return static_cast<uint32_t>(static_cast<double>(x - glTimeBarLeft) * static_cast<double>(glFramesPerDot));
}

void ScaleRuleApply() {
  const uint32_t longer = glWaveTotalFrames <= glTotalFrames ? glTotalFrames : glWaveTotalFrames;
  // Both tracks empty: keep one position per dot rather than divide by 0.
  glFramesPerDot = longer == 0 ? 1.0f : static_cast<float>(longer) / static_cast<float>(glTimeBarWidth);
  glSliderX = PosToX(glNowIndex);
  glWaveSliderX = PosToX(glWaveNowIndex);
}

KukanShape KukanRgnShape(int track, int32_t i, int32_t dy) {
  const uint32_t* pos = track == 0 ? glKukanPos : glWaveKukanPos;
  const uint8_t* renketsu = track == 0 ? glKukanRenketsu : glWaveRenketsu;
  const int32_t top = glTimeBarTop + (track == 0 ? 0 : kWaveBarOffset) + dy;
  const int32_t xs = PosToX(pos[i]);
  const int32_t xe = PosToX(pos[i + 1]);
  KukanShape s{};
  s.count = 4;
  // A segment whose renketsu entry is 1 gets its bottom-left corner 5 pixels further left, the
  // slant ShapeHolds follows.
  s.slanted = renketsu[i] == 1;
  // The shape spans y from top + 5 to top + 49, the same band as the drop hint rectangles.
  s.pt[0] = {xs, top + 5};
  s.pt[1] = {xe, top + 5};
  s.pt[2] = {xe, top + 49};
  s.pt[3] = {s.slanted ? xs - 5 : xs, top + 49};
  return s;
}

RgnBox KukanShapeBox(const KukanShape& shape) {
  // Starts from the first point, so any count from 1 up works.
  RgnBox b{shape.pt[0].x, shape.pt[0].y, shape.pt[0].x, shape.pt[0].y};
  for (int32_t k = 1; k < shape.count; ++k) {
    if (shape.pt[k].x < b.left) b.left = shape.pt[k].x;
    if (shape.pt[k].x > b.right) b.right = shape.pt[k].x;
    if (shape.pt[k].y < b.top) b.top = shape.pt[k].y;
    if (shape.pt[k].y > b.bottom) b.bottom = shape.pt[k].y;
  }
  return b;
}

namespace {

bool ShapeHolds(const KukanShape& s, int32_t x, int32_t y) {
  const int32_t top = s.pt[0].y, bottom = s.pt[2].y;
  // The bottom row and right edge are excluded, so segments sharing an x never both hit.
  if (y < top || y >= bottom || x >= s.pt[1].x) return false;
  // Left edge: straight down, or slanting 5 pixels left towards the bottom.
  const int32_t left = s.pt[0].x - (s.pt[0].x - s.pt[3].x) * (y - top) / (bottom - top);
  return x >= left;
}

}  // namespace

int32_t KukanHit(int track, int32_t x, int32_t y, int32_t dy) {
  const int32_t n = track == 0 ? glKukanSuu : glWaveKukanSuu;
  // The first segment in order that holds the point wins.
  for (int32_t i = 0; i < n; ++i) {
    if (ShapeHolds(KukanRgnShape(track, i, dy), x, y)) return i;
  }
  return -1;
}

KnobShape KnobShapeAt(int32_t sliderX, int32_t top) {
  KnobShape k{};
  // A pentagon: a point at the top, shoulders 10 pixels down, 30 tall and 20 wide.
  k.pt[0] = {sliderX, top};
  k.pt[1] = {sliderX + 10, top + 10};
  k.pt[2] = {sliderX + 10, top + 30};
  k.pt[3] = {sliderX - 10, top + 30};
  k.pt[4] = {sliderX - 10, top + 10};
  return k;
}

bool KnobHit(int32_t sliderX, int32_t top, int32_t x, int32_t y) {
  if (y < top || y >= top + 30) return false;
  const int32_t dx = x >= sliderX ? x - sliderX : sliderX - x;
  // In the pointed top 10 rows the half-width grows one pixel per row; 4 rows down, up to 4 pixels
  // either side hit.
  if (y < top + 10) return dx <= y - top;
  return x >= sliderX - 10 && x < sliderX + 10;
}

RgnPoint ThumbnailOrigin(const RgnBox& box) { return {box.left + 6, box.top + 3}; }
RgnPoint WaveStripOrigin(const RgnBox& box) { return {box.left + 6, box.top + 5}; }

int32_t UpDownUpper(uint32_t length, bool halve) {
  // Length - 1 is kept to its low 16 bits; a length of 0 wraps to 0xFFFF, which halve turns into
  // 32767.
  int32_t upper = static_cast<int32_t>((length - 1u) & 0xFFFFu);
  if (halve && upper == 0xFFFF) upper /= 2;
  return upper;
}

void UpDownVideoStep(int32_t delta) {
  if (glLoadSuu <= 0 || glTotalFrames == 0) return;
  glNowIndex += static_cast<uint32_t>(delta);
  if (glNowIndex > glTotalFrames - 1) glNowIndex = glTotalFrames - 1;
  NowLookup();
  // The element remembers the frame last shown in it.
  if (glNowElNum >= 0 && glNowElNum < kElMax) glElLastIndex[glNowElNum] = glNowIndexInNowEl;
  glSliderX = PosToX(glNowIndex);
}

void UpDownWaveStep() {
  if (glWaveLoadSuu <= 0) return;
  const uint32_t longer = glTotalFrames > glWaveTotalFrames ? glTotalFrames : glWaveTotalFrames;
  // The audio slider jumps to the last position of the longer track.
  glWaveNowIndex = longer > 0 ? longer - 1 : 0;
  WaveNowLookup();
  glWaveSliderX = PosToX(glWaveNowIndex);
}

void SliderDragTo(int32_t x) {
  glSliderX = x;
  // Left of the bar the slider pins to the bar's left edge at position 0.
  if (x < glTimeBarLeft) {
    glNowIndex = 0;
    glSliderX = glTimeBarLeft;
  } else {
    glNowIndex = XToPos(x);
  }
  // Past the last frame the slider snaps back onto it; a track of 0 frames skips the clamp.
  if (glTotalFrames > 0 && glNowIndex > glTotalFrames - 1) {
    glNowIndex = glTotalFrames - 1;
    glSliderX = PosToX(glNowIndex);
  }
  NowLookup();
  if (glNowElNum >= 0 && glNowElNum < kElMax) {
    uint32_t f = glNowIndexInNowEl;
    // The frame is clamped to the element's last frame before it is remembered.
    if (glElLength[glNowElNum] > 0 && f > glElLength[glNowElNum] - 1) f = glElLength[glNowElNum] - 1;
    glElLastIndex[glNowElNum] = f;
  }
}

void WaveSliderDragTo(int32_t x) {
  glWaveSliderX = x;
  if (x < glTimeBarLeft) {
    glWaveNowIndex = 0;
    glWaveSliderX = glTimeBarLeft;
  } else {
    glWaveNowIndex = XToPos(x);
  }
  if (glWaveTotalFrames > 0 && glWaveNowIndex > glWaveTotalFrames - 1) {
    glWaveNowIndex = glWaveTotalFrames - 1;
    glWaveSliderX = PosToX(glWaveNowIndex);
  }
  WaveNowLookup();
}

void JikanText(char* buffer, uint32_t ms) {
  // Hours do not wrap at 24; 3,725,000 ms gives 01:02:05. The buffer must hold 16 bytes.
  const uint32_t s = ms / 1000, m = s / 60, h = m / 60;
  std::snprintf(buffer, 16, "%02u:%02u:%02u", static_cast<unsigned>(h), static_cast<unsigned>(m % 60),
                static_cast<unsigned>(s % 60));
}

namespace {

uint32_t MsOf(double ms) {
  // NaN, negatives and 0 give 0; values at or above 2^32 - 1 saturate.
  if (!(ms > 0)) return 0;
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t PositionMs(uint32_t p) {
  const auto clock = TimelineClockNow();
  // Position to clock frame, then frame to milliseconds on the same clock.
  return ClockMs(*clock, ClockFrameOfPosition(*clock, p));
}

uint32_t WavePositionMs(uint32_t q) {
  const auto clock = TimelineClockNow();
  return ClockMs(*clock, ClockFrameOfWavePosition(*clock, q));
}

uint32_t ElementFrameMs(int32_t el, uint32_t f) {
  const FrameRate own = ElementFrameRate(el, ProjectFrameRate(false));
  // f frames at num/den frames per second last f x 1000 x den / num ms; 90 frames at 30000/1001
  // give 3003 ms.
  return MsOf(static_cast<double>(f) * 1000.0 * static_cast<double>(own.den) / static_cast<double>(own.num));
}

uint32_t WaveElementMs(int32_t w, uint32_t q) {
  // Positions divided by the audio element's positions per second, in milliseconds.
  return MsOf(static_cast<double>(q) * 1000.0 / WaveElementPositionsPerSecond(w));
}

uint32_t TotalTimeMs() {
  const auto clock = TimelineClockNow();
  return ClockMs(*clock, clock->frames);
}

const char* VideoDropHintText() {
  return "Vemtraで撮影した動画ファイルや画像をこの段にドロップしてください(50個までOK)";
}

const char* WaveDropHintText() { return "追加したい音声(wavかavi)は、この段にドロップしてください(50個までOK)"; }

RgnBox VideoDropHintRect() { return {glTimeBarLeft, glTimeBarTop + 5, glTimeBarWidth, glTimeBarTop + 49}; }

RgnBox WaveDropHintRect() {
  return {glTimeBarLeft, glTimeBarTop + kWaveBarOffset + 5, glTimeBarWidth, glTimeBarTop + kWaveBarOffset + 49};
}
