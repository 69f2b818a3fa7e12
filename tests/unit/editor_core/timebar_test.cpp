// The time bar's geometry: positions and pixels, the scale rule, the region
// and knob shapes, drags, up-down steps and ranges, and the time texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/core/cross_fade.h"
#include "editor/core/effect_values.h"
#include "editor/core/soroe_mode.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/timebar_texts.h"
#include "editor/core/timeline_clock.h"
#include "editor_fixture.h"

namespace {

// Sixteen chars hold the longest text these tests expect, "1193:02:47", which is ten characters
// plus the terminator.
std::string Jikan(uint32_t ms) {
  char buf[16];
  JikanText(buf, ms);
  return buf;
}

// Milliseconds are cut to whole seconds, not rounded: 999 ms reads 00:00:00 and 59999 ms reads
// 00:00:59. Hours keep every digit, so 360000000 ms (100 h) reads 100:00:00. The largest uint32_t,
// 4294967295 ms, is 4294967 s and reads 1193:02:47.
TEST(TimeText, HoursMinutesSeconds) {
  EXPECT_EQ(Jikan(0), "00:00:00");
  EXPECT_EQ(Jikan(999), "00:00:00");
  EXPECT_EQ(Jikan(3661000), "01:01:01");
  EXPECT_EQ(Jikan(59999), "00:00:59");
  EXPECT_EQ(Jikan(360000000), "100:00:00");
  EXPECT_EQ(Jikan(0xFFFFFFFFu), "1193:02:47");
}

// "合計時間" and the position times tell the times of the result: each
// segment lasts as long as its own rate plays it, a cross-fade overlaps two,
// "なめらか" changes no length, "最後をそろえる" ends with its track.
TEST(TimeText, TimesAreThoseOfTheRenderedResultForAnyMixOfRates) {
  // One video element, handed to LoadAvi as its frame count and rate.
  struct Clip {
    uint32_t frames;
    double fps;
  };
  struct Case {
    const char* what;
    std::vector<Clip> clips;
    double waveSeconds;  // a WAV on the audio track (0: none)
    float fadeSec;       // a video cross-fade on every boundary (0: none)
    uint8_t nameraka, soroe;
    // totalMs is what TotalTimeMs must give for the whole result.
    uint32_t totalMs;
    uint32_t position, positionMs;  // a video position and its time in the result
    uint32_t elFrameMs;             // the time of its element frame in its file
  };
  // The NTSC rate as an exact fraction, so its frames last 1001/30 ms each.
  const double ntsc = 30000.0 / 1001.0;
  // Traces: "25 then 30" is 250 frames at 25 fps (10000 ms) plus 300 at 30 fps (10000 ms), so
  // 20000 ms, and position 250 starts the second clip at 10000 ms. With a one-second fade the
  // second clip starts 1000 ms earlier, so the total is 19000 and position 300 is at 9000. "ends
  // with the video" cuts the 100 s song to the 60 s of 3600 frames at 60 fps.
  const Case cases[] = {
      {"one clip of an hour", {{3661 * 60, 60.0}}, 0, 0, 0, 0, 3661000, 3600 * 60, 3600000, 3600000},
      {"30 then 29.97", {{300, 30.0}, {300, ntsc}}, 0, 0, 0, 0, 20033, 450, 15033, 5005},
      {"25 then 30", {{250, 25.0}, {300, 30.0}}, 0, 0, 0, 0, 20000, 250, 10000, 0},
      {"25 then 30, a point in the 25", {{250, 25.0}, {300, 30.0}}, 0, 0, 0, 0, 20000, 125, 5000, 5000},
      {"a one-second fade", {{300, 30.0}, {300, 30.0}}, 0, 1.0f, 0, 0, 19000, 300, 9000, 0},
      {"smoothed", {{300, 30.0}, {300, ntsc}}, 0, 0, 1, 0, 20016, 450, 15016, 5005},
      {"a longer song", {{3600, 60.0}}, 100, 0, 0, 0, 100000, 1800, 30000, 30000},
      {"a longer song, ends with the video", {{3600, 60.0}}, 100, 0, 0, 1, 60000, 1800, 30000, 30000},
      {"a longer song, ends with the song", {{3600, 60.0}}, 100, 0, 0, 2, 100000, 1800, 30000, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty document, so clips of one case never carry into the next.
    FreshDocument();
    int n = 0;
    for (const Clip& clip : c.clips) LoadAvi("C:\\v\\" + std::to_string(n++) + ".avi", clip.frames, clip.fps);
    // 44100 samples for each second of the case; with waveSeconds 0 the vector is empty and no
    // wave is loaded.
    std::vector<int16_t> song(static_cast<size_t>(c.waveSeconds * 44100));
    if (!song.empty()) LoadWave("song.wav", song.data(), song.size());
    glRenketsuSec = c.fadeSec;
    // Flags start at index 1, one for each segment after the first, so a one-clip case sets none.
    for (int32_t i = 1; i < glKukanSuu; ++i) glKukanRenketsu[i] = c.fadeSec > 0 ? 1 : 0;
    glNamerakaFlag = c.nameraka;
    glSoroeMode = c.soroe;
    EXPECT_EQ(TotalTimeMs(), c.totalMs);
    glNowIndex = c.position;
    // NowLookup fills glNowElNum and glNowIndexInNowEl from glNowIndex; the element-frame check
    // below reads them.
    NowLookup();
    EXPECT_EQ(PositionMs(glNowIndex), c.positionMs);
    EXPECT_EQ(ElementFrameMs(glNowElNum, glNowIndexInNowEl), c.elFrameMs);
    // The position text shown to the user must be the same milliseconds, formatted by JikanText.
    EXPECT_EQ(PositionTextsMake().time1021, Jikan(c.positionMs));
    // The flags and the fade length are put back after each case, so the next case and later tests
    // do not inherit them; 0.3 is also the fade length the random clock test restores.
    glNamerakaFlag = 0;
    glSoroeMode = 0;
    glRenketsuSec = 0.3f;
  }
  EXPECT_EQ(Jikan(3661000), "01:01:01");
}

// A play with effects offers the whole seconds left in the result from the
// slider and lasts its seconds in frames of the result's rate.
TEST(TimeText, APlayOffersTheSecondsLeftInTheResult) {
  FreshDocument();
  // 300 frames at 30 fps is 10 s.
  LoadAvi("C:\\v\\a.avi", 300, 30.0);
  LoadAvi("C:\\v\\b.avi", 250, 25.0);  // 300 frames of the result
  const TimelineClock clock = TimelineClockMake();
  // 300 + 300 frames at 30 fps: the 25 fps clip is counted in the result's frames, not its own.
  EXPECT_EQ(clock.frames, 600);
  // With 600 frames at 30 fps, 300 frames left is 10 s: the plain call gives 9 and the flag gives
  // 10. At 549, 51 frames (1.7 s) are left and the call gives 0.
  EXPECT_EQ(ClockSecondsLeft(clock, 0), 19);
  EXPECT_EQ(ClockSecondsLeft(clock, 300), 9);
  EXPECT_EQ(ClockSecondsLeft(clock, 549), 0);
  EXPECT_EQ(ClockSecondsLeft(clock, 300, true), 10);
  // 2.5 s at 30 fps is 75 frames.
  EXPECT_EQ(ClockPlayFrames(clock, 2.5), 75);
  glNamerakaFlag = 1;
  // With なめらか set, the same 2.5 s lasts 150 frames, twice as many as the plain clock's 75, while
  // the seconds left at frame 300 stay 9.
  EXPECT_EQ(ClockPlayFrames(TimelineClockMake(), 2.5), 150);
  EXPECT_EQ(ClockSecondsLeft(TimelineClockMake(), 300), 9);
  glNamerakaFlag = 0;
}

// Exact equality on every field, floats included: the kept clock must be identical to one made
// afresh, not merely close.
bool SameClock(const TimelineClock& a, const TimelineClock& b) {
  return a.rate == b.rate && a.videoAt == b.videoAt && a.videoOwn == b.videoOwn && a.waveAt == b.waveAt &&
         a.wavePps == b.wavePps && a.videoFrames == b.videoFrames && a.waveFrames == b.waveFrames &&
         a.frames == b.frames;
}

// The clock the texts read is kept between calls: after any change of what
// it is made from, every time it tells is the time a clock made afresh
// tells. Random timelines of every rate, changed one value at a time (or
// not at all), seeded.
TEST(TimeText, TheKeptClockIsAlwaysTheClockOfTheTimelineAsItStands) {
  // Whole and fractional rates; each video and each later rate change takes one of these at
  // random.
  const double rates[] = {23.976, 24.0, 25.0, 30000.0 / 1001.0, 30.0, 50.0, 60000.0 / 1001.0, 60.0, 29.97f};
  // remade counts the steps where TimelineClockNow handed back a different object than at the step
  // before.
  int64_t checks = 0, remade = 0;
  // Each seed gives the same sequence on every run, so a failing step can be replayed.
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 g(seed);
    FreshDocument();
    // Holds each song's samples for the whole seed.
    std::vector<std::vector<int16_t>> songs;
    // One to six videos of 20 to 419 frames, and below, zero to three waves of 4410 to 204409
    // samples.
    const int videos = 1 + static_cast<int>(g() % 6);
    for (int i = 0; i < videos; ++i)
      LoadAvi("C:\\v\\" + std::to_string(i) + ".avi", 20 + g() % 400, rates[g() % std::size(rates)]);
    const int waves = static_cast<int>(g() % 4);
    for (int i = 0; i < waves; ++i) {
      songs.emplace_back(static_cast<size_t>(4410 + g() % 200000));
      LoadWave("s" + std::to_string(i) + ".wav", songs.back().data(), songs.back().size());
    }
    // The previous step's kept clock; comparing pointers shows whether it was made again.
    std::shared_ptr<const TimelineClock> last;
    for (int step = 0; step < 200; ++step) {
      // Segment counts are taken before the change; cases 10 and 11 leave them as they are.
      const int32_t k = glKukanSuu, j = glWaveKukanSuu;
      // Cases 0 to 12 each change one input of the clock; 13 changes nothing.
      switch (g() % 14) {
        case 0: glNamerakaFlag ^= 1; break;
        case 1: glSoroeMode = static_cast<uint8_t>(g() % 3); break;
        case 2: glRenketsuSec = static_cast<float>(g() % 200) / 100.0f; break;
        case 3: glWaveRenketsuSec = static_cast<float>(g() % 200) / 100.0f; break;
        case 4: glMaxFps = static_cast<float>(rates[g() % std::size(rates)]); break;
        case 5: glElFps[g() % videos] = rates[g() % std::size(rates)]; break;
        case 6:
          if (waves > 0) glWaveElMs[g() % waves] = static_cast<int32_t>(100 + g() % 10000);
          break;
        case 7:
          if (waves > 0) glWaveElLength[g() % waves] = 1 + g() % 600;
          break;
        case 8:
          // Boundary flags run from 1 to k-1, one before each segment but the first.
          if (k > 1) glKukanRenketsu[1 + g() % (k - 1)] ^= 1;
          break;
        case 9:
          if (j > 1) glWaveRenketsu[1 + g() % (j - 1)] ^= 1;
          break;
        // The segment grows or shrinks by -20 to +20 frames but keeps at least one. Every later
        // boundary moves by the same amount: a 100-frame segment cut by 20 moves each later
        // position down 20. The total follows the last boundary.
        case 10: {  // one segment longer or shorter, the ones after it moved
          if (k < 1) break;
          const int32_t i = static_cast<int32_t>(g() % k);
          const uint32_t len = glKukanPos[i + 1] - glKukanPos[i];
          const int32_t d = static_cast<int32_t>(g() % 41) - 20;
          const uint32_t now = static_cast<uint32_t>(std::max<int64_t>(1, int64_t{len} + d));
          for (int32_t m = i + 1; m <= k; ++m) glKukanPos[m] = glKukanPos[m] - len + now;
          glTotalFrames = glKukanPos[k];
          break;
        }
        case 11: {
          if (j < 1) break;
          const int32_t i = static_cast<int32_t>(g() % j);
          const uint32_t len = glWaveKukanPos[i + 1] - glWaveKukanPos[i];
          // A segment longer than two frames shrinks to between len - len/2 and len - 1 frames: a
          // 10-frame segment becomes 5 to 9. A shorter one grows by one.
          const uint32_t now = len > 2 ? len - 1 - g() % (len / 2) : len + 1;
          for (int32_t m = i + 1; m <= j; ++m) glWaveKukanPos[m] = glWaveKukanPos[m] - len + now;
          glWaveTotalFrames = glWaveKukanPos[j];
          break;
        }
        case 12:
          // Points a segment at another loaded element, which changes the rate it plays at.
          if (k > 0) glKukanElNum[g() % k] = static_cast<int32_t>(g() % videos);
          break;
        default: break;  // nothing changes: the kept clock is told
      }
      // Made afresh from the globals as they now stand, then compared with the clock kept between
      // calls.
      const TimelineClock fresh = TimelineClockMake();
      const std::shared_ptr<const TimelineClock> kept = TimelineClockNow();
      ASSERT_TRUE(SameClock(*kept, fresh)) << "step " << step;
      remade += kept != last;
      last = kept;
      // Positions run up to one past the last boundary, so both ends and a point beyond the track
      // are checked.
      const uint32_t p = glKukanSuu > 0 ? g() % (glKukanPos[glKukanSuu] + 2) : 0;
      const uint32_t q = glWaveKukanSuu > 0 ? g() % (glWaveKukanPos[glWaveKukanSuu] + 2) : 0;
      // The video, audio and total times the texts give must each be the fresh clock's frame for
      // that position in milliseconds.
      ASSERT_EQ(PositionMs(p), ClockMs(fresh, ClockFrameOfPosition(fresh, p))) << "step " << step;
      ASSERT_EQ(WavePositionMs(q), ClockMs(fresh, ClockFrameOfWavePosition(fresh, q))) << "step " << step;
      ASSERT_EQ(TotalTimeMs(), ClockMs(fresh, fresh.frames)) << "step " << step;
      ++checks;
    }
  }
  // Restore the globals the random steps changed, so later tests start from the usual settings.
  glNamerakaFlag = 0;
  glSoroeMode = 0;
  glRenketsuSec = 0.3f;
  glWaveRenketsuSec = 0.5f;
  // Prints how often the kept clock was remade; at least one step must have reused it.
  std::printf("kept clock: %lld steps checked, made again at %lld of them\n", static_cast<long long>(checks),
              static_cast<long long>(remade));
  // It is kept: not every step makes it again.
  EXPECT_LT(remade, checks);
}

TEST(Geometry, ScaleRuleFollowsTheLongerTrackAndMovesBothSliders) {
  FreshDocument();
  // A 1920-pixel window gives a 1650-pixel bar; the tests below take its left edge as x = 32.
  ASSERT_EQ(TimeBarWidthCal(1920), 1650);
  LoadAvi("C:\\a.avi", 3300);
  // 3300 frames over 1650 pixels is 2 frames per pixel.
  EXPECT_EQ(glFramesPerDot, 2.0f);
  EXPECT_EQ(PosToX(0), 32);
  EXPECT_EQ(PosToX(3300), 32 + 1650);
  // Position 3 is 1.5 pixels in, cut to 1, so x = 33; back from 33 that is (33 - 32) * 2 = 2. Any
  // x left of the bar gives 0.
  EXPECT_EQ(PosToX(3), 33);
  EXPECT_EQ(XToPos(33), 2u);
  EXPECT_EQ(XToPos(10), 0u);
  std::vector<int16_t> s(44100 * 110);  // 3300 frames at 30 fps
  glNowIndex = 3000;
  LoadWave("a.wav", s.data(), s.size());
  EXPECT_EQ(glWaveTotalFrames, 3300u);
  // Stretches the audio track by hand to 6600 frames, twice the video.
  glWaveKukanPos[1] = glWaveTotalFrames = 6600;
  ScaleRuleApply();
  // The longer track now sets the scale: 6600 / 1650 = 4 frames per pixel.
  EXPECT_EQ(glFramesPerDot, 4.0f);
  // The video slider is moved to position 3000 under the new scale, not left at its old x.
  EXPECT_EQ(glSliderX, PosToX(glNowIndex));
}

TEST(Geometry, CrossFadedSegmentSlantsAndItsOverlapSelectsTheOneBefore) {
  FreshDocument();
  // Two 100-frame segments; the flag on segment 1 makes its start fade across the boundary.
  VideoTrack({100, 100});
  glKukanRenketsu[1] = 1;
  const KukanShape plain = KukanRgnShape(0, 0);
  const KukanShape slant = KukanRgnShape(0, 1);
  EXPECT_FALSE(plain.slanted);
  EXPECT_TRUE(slant.slanted);
  const int32_t xs = PosToX(100), xe = PosToX(200), top = glTimeBarTop;
  // Only the lower-left corner moves: the bottom edge starts 5 pixels left of xs, inside segment
  // 0. The region runs from top + 5 to top + 49.
  const RgnPoint want[4] = {{xs, top + 5}, {xe, top + 5}, {xe, top + 49}, {xs - 5, top + 49}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(slant.pt[k].x, want[k].x) << k;
    EXPECT_EQ(slant.pt[k].y, want[k].y) << k;
  }
  const RgnBox box = KukanShapeBox(slant);
  EXPECT_EQ(box.left, xs - 5);
  // The box reaches out to the slanted corner, not to xs.
  EXPECT_EQ(box.right, xe);
  // Lower left: in both regions, the earlier one wins.
  EXPECT_EQ(KukanHit(0, xs - 3, top + 48), 0);
  EXPECT_EQ(KukanHit(0, xs + 1, top + 48), 1);
  // Near the top the slant is almost at xs: xs - 1 falls in segment 0 and xs in segment 1. Both
  // top + 4, above the region, and top + 49, its bottom edge, hit nothing.
  EXPECT_EQ(KukanHit(0, xs - 1, top + 6), 0);
  EXPECT_EQ(KukanHit(0, xs, top + 6), 1);
  EXPECT_EQ(KukanHit(0, xs, top + 4), -1);
  EXPECT_EQ(KukanHit(0, xs, top + 49), -1);
  // The audio bar lies 84 pixels lower; the compact layout moves it by dy.
  EXPECT_EQ(KukanRgnShape(1, 0).pt[0].y, top + 89);
  // The third argument moves every point by dy.
  EXPECT_EQ(KukanRgnShape(0, 0, -300).pt[0].y, top + 5 - 300);
  const RgnPoint thumb = ThumbnailOrigin(KukanShapeBox(plain));
  // 38 is 6 pixels right of the bar's left edge at 32, and top + 8 is 3 pixels below the region's
  // top at top + 5.
  EXPECT_EQ(thumb.x, 38);
  EXPECT_EQ(thumb.y, top + 8);
}

TEST(Geometry, KnobIsAPentagonPointingUp) {
  const KnobShape k = KnobShapeAt(100, kKnobTop);
  // The tip is at (100, 354) and the shoulders 10 down and 10 to each side. The sides rise one
  // pixel for each pixel across, then drop straight to the base at 384.
  const RgnPoint want[5] = {{100, 354}, {110, 364}, {110, 384}, {90, 384}, {90, 364}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(k.pt[i].x, want[i].x);
    EXPECT_EQ(k.pt[i].y, want[i].y);
  }
  EXPECT_TRUE(KnobHit(100, kKnobTop, 100, 354));
  // Two pixels below the tip the knob is only about two pixels wide on each side, so x = 105 is
  // outside. The base row 384 is outside too.
  EXPECT_FALSE(KnobHit(100, kKnobTop, 105, 356));  // beside the tip
  EXPECT_TRUE(KnobHit(100, kKnobTop, 91, 383));
  EXPECT_FALSE(KnobHit(100, kKnobTop, 100, 384));
  EXPECT_TRUE(KnobHit(100, kWaveKnobTop, 100, 438));
}

TEST(Geometry, DragsStopAtBothEndsOfTheTrack) {
  FreshDocument();
  LoadAvi("C:\\a.avi", 3300);
  // x = 10 lies left of the bar, so the drag stops at position 0 and the slider at x = 32.
  SliderDragTo(10);
  EXPECT_EQ(glNowIndex, 0u);
  EXPECT_EQ(glSliderX, 32);
  SliderDragTo(2000);
  // Past the right end the drag stops at the last frame, 3299, not at 3300. The frame shown in
  // element 0 follows it.
  EXPECT_EQ(glNowIndex, 3299u);
  EXPECT_EQ(glSliderX, PosToX(3299));
  EXPECT_EQ(glElLastIndex[0], 3299u);
  SliderDragTo(532);
  // (532 - 32) * 2 = 1000, and the slider stays where it was dragged.
  EXPECT_EQ(glNowIndex, 1000u);
  EXPECT_EQ(glSliderX, 532);
  std::vector<int16_t> s(44100);
  LoadWave("a.wav", s.data(), s.size());
  WaveSliderDragTo(5000);
  // The audio drag stops at the audio track's last frame in the same way.
  EXPECT_EQ(glWaveNowIndex, glWaveTotalFrames - 1);
  WaveSliderDragTo(0);
  EXPECT_EQ(glWaveNowIndex, 0u);
}

TEST(UpDown, RangeIsMaskedTo16BitsAndHalvedOnceAtFFFF) {
  struct Case {
    uint32_t length;
    int32_t upper, upperPicture;
  };
  // The count is length - 1 kept to 16 bits: 300 gives 299, and 0x10001 gives 0x10000, kept to 0.
  // Only a count of exactly 0xFFFF is halved to 0x7FFF when the flag is left on. So 0x10000 and 0,
  // whose count wraps to 0xFFFFFFFF and keeps 0xFFFF, give 0x7FFF but 0xFFFF for a picture.
  // 0x18000 gives 0x7FFF either way.
  for (const Case c : {Case{300, 299, 299}, Case{1, 0, 0}, Case{0x10000, 0x7FFF, 0xFFFF}, Case{0x10001, 0, 0},
                       Case{0x18000, 0x7FFF, 0x7FFF}, Case{0, 0x7FFF, 0xFFFF}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(UpDownUpper(c.length), c.upper);
    EXPECT_EQ(UpDownUpper(c.length, false), c.upperPicture);
  }
}

TEST(UpDown, StepBackFromZeroLandsOnTheLastFrame) {
  FreshDocument();
  UpDownVideoStep(1);  // nothing loaded: nothing moves
  EXPECT_EQ(glNowIndex, 0u);
  // Two segments of 100 and 50 frames, 150 in all.
  VideoTrack({100, 50});
  glNowIndex = 0;
  // Stepping back from 0 wraps to the last frame, 149, which is frame 49 of segment 1.
  UpDownVideoStep(-1);
  EXPECT_EQ(glNowIndex, 149u);
  EXPECT_EQ(glNowKukanNum, 1);
  EXPECT_EQ(glElLastIndex[1], 49u);
  // Stepping forward from the last frame does not wrap: it stays at 149.
  UpDownVideoStep(1);
  EXPECT_EQ(glNowIndex, 149u);
  UpDownVideoStep(-49);
  EXPECT_EQ(glNowIndex, 100u);
  std::vector<int16_t> s(44100);
  LoadWave("a.wav", s.data(), s.size());
  glWaveNowIndex = 3;
  UpDownWaveStep();
  EXPECT_EQ(glWaveNowIndex, 149u);  // the longer track's last position
}

TEST(DropHints, TextsAndRectangles) {
  FreshDocument();
  EXPECT_STREQ(VideoDropHintText(), "Vemtraで撮影した動画ファイルや画像をこの段にドロップしてください(50個までOK)");
  EXPECT_STREQ(WaveDropHintText(), "追加したい音声(wavかavi)は、この段にドロップしてください(50個までOK)");
  const RgnBox v = VideoDropHintRect(), w = WaveDropHintRect();
  // Each hint is 44 pixels high, and the audio one lies 84 pixels below the video one (305 to
  // 389), as the audio regions do in the shape test.
  EXPECT_EQ(v.left, 32);
  EXPECT_EQ(v.top, 305);
  EXPECT_EQ(v.right, kTestBarWidth);
  EXPECT_EQ(v.bottom, 349);
  EXPECT_EQ(w.top, 389);
  EXPECT_EQ(w.bottom, 433);
}

}  // namespace

namespace {

TEST(TimeBarTexts, ColoursFollowSelectionTrackAndRenderState) {
  FreshDocument();
  VideoTrack({10, 10, 10});
  // With glWaveTrackFlag 0 the video track is the active one.
  glNowKukanNum = 1;
  glWaveTrackFlag = 0;
  const Rgb pink = KukanColour(0, 1), even = KukanColour(0, 2), odd = KukanColour(1, 1);
  EXPECT_EQ(pink.r, 250);
  EXPECT_EQ(even.g, 100);
  EXPECT_EQ(odd.g, 200);  // audio segment 1 is not selected while the video track is active
  EXPECT_EQ(KnobColour(0).r, 244);
  EXPECT_EQ(KnobColour(1).r, 144);
  EXPECT_EQ(KnobFrameSize(1, 2), 4);
  EXPECT_EQ(KnobFrameSize(0, 2), 2);
  EXPECT_EQ(BackgroundColour(true, true).b, 0);
  EXPECT_EQ(BackgroundColour(true, false).g, 100);
  EXPECT_EQ(BackgroundColour(false, false).g, 222);
}

TEST(TimeBarTexts, PositionTextsOfBothTracks) {
  FreshDocument();
  // 3661 s and 10 frames at 30 fps, loaded from a path with folders.
  LoadAvi("C:\\録画\\07m15d 14h03m22s05.avi", 3661 * 30 + 10, 30.0);
  std::vector<int16_t> s(44100 * 2);
  LoadWave("tone.wav", s.data(), s.size());
  // 109830 frames at 30 fps is 3661 s, 01:01:01. With one element its own time is the same.
  glNowIndex = 3661 * 30;
  NowLookup();
  glWaveNowIndex = 45;
  WaveNowLookup();
  const PositionTexts t = PositionTextsMake();
  EXPECT_EQ(t.time1021, "01:01:01");
  EXPECT_EQ(t.index1007, "109830");
  EXPECT_EQ(t.elTime1029, "01:01:01");
  // Only the part after the last backslash is shown.
  EXPECT_EQ(t.name1039, "07m15d 14h03m22s05.avi");
  EXPECT_EQ(t.waveIndex1036, "45");
  // 45 frames at 30 fps is 1.5 s, cut to 00:00:01.
  EXPECT_EQ(t.waveTime1031, "00:00:01");
  EXPECT_EQ(t.waveName1041, "tone.wav");
  EXPECT_EQ(FileNamePart("C:\\表\\ソ.bmp"), "ソ.bmp");
  // A name with no backslash comes back whole.
  EXPECT_EQ(FileNamePart("plain.wav"), "plain.wav");
}

}  // namespace
