// From a position to segment, element and frame on both tracks.
#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"

namespace {

// With no segments, the element reported is glLoadNum and the length and width stay 0.
TEST(Lookup, EmptyVideoTrackGivesSegment0ElementOfTheLatestLoadFrame0) {
  FreshDocument();
  glLoadNum = 7;
  glNowIndex = 0;
  NowLookup();
  EXPECT_EQ(glNowKukanNum, 0);
  EXPECT_EQ(glNowElNum, 7);
  EXPECT_EQ(glNowIndexInNowEl, 0u);
  EXPECT_EQ(glNowKukanLength, 0);
  EXPECT_EQ(glNowW, 0);
}

TEST(Lookup, BoundariesBelongToTheSegmentStartingThereAndTheEndToTheLast) {
  FreshDocument();
  VideoTrack({100, 50, 80});  // boundaries 0, 100, 150, 230
  struct Case {
    uint32_t p;
    int32_t seg;
    uint32_t frame;
    int32_t inKukan;
  };
  for (const Case c : {Case{0, 0, 0, 0}, Case{99, 0, 99, 99}, Case{100, 1, 0, 0}, Case{149, 1, 49, 49},
                       Case{150, 2, 0, 0}, Case{229, 2, 79, 79}, Case{230, 2, 79, 80}}) {
    SCOPED_TRACE(c.p);
    glNowIndex = c.p;
    NowLookup();
    EXPECT_EQ(glNowKukanNum, c.seg);
    EXPECT_EQ(glNowElNum, c.seg);  // one element per segment
    EXPECT_EQ(glNowIndexInNowEl, c.frame);
    EXPECT_EQ(glNowIndexInNowKukan, c.inKukan);
    EXPECT_EQ(glNowKukanLength, static_cast<int32_t>(KukanLength(c.seg)));
  }
}

TEST(Lookup, BeyondTheTrackKeepsTheSegmentAndClampsTheFrame) {
  FreshDocument();
  VideoTrack({100, 50});
  glNowIndex = 120;
  NowLookup();
  ASSERT_EQ(glNowKukanNum, 1);
  // Far past the end the segment stays the last one and the frame is held at its final 49.
  glNowIndex = 5000;
  NowLookup();
  EXPECT_EQ(glNowKukanNum, 1);
  EXPECT_EQ(glNowIndexInNowEl, 49u);
}

TEST(Lookup, RectangleMovesStraightAndRangeLimitScalesWithIt) {
  FreshDocument();
  VideoTrack({100});
  glKukanX[0] = 0;
  glKukanX2[0] = 100;
  glKukanW[0] = 854;
  glKukanW2[0] = 427;
  glKukanH[0] = glKukanH2[0] = 480;
  glKukanGenteiLeft[0] = 100;
  glKukanGenteiRight[0] = -200;
  glNowIndex = 50;
  NowLookup();
  // Halfway, at 50 of 100, X moves from 0 to 100 and reads 50.
  EXPECT_EQ(glNowX, 50);
  EXPECT_EQ(glNowW, 640);  // 854 + 50 x (-4.27) in single precision
  // Range limit in element pixels (1296 wide) scaled by 640 / 1296.
  EXPECT_EQ(glNowGenteiLeft, static_cast<int32_t>(100 * (640.0f / 1296.0f)));
  EXPECT_EQ(glNowGenteiRight, static_cast<int32_t>(-200 * (640.0f / 1296.0f)));
  glKukanW2[0] = 0;
  glNowIndex = 99;
  NowLookup();
  // A zero end width still leaves the current width at least 2.
  EXPECT_GE(glNowW, 2);
}

TEST(Lookup, AudioTrackHasNoClampAndGapsPlayNothing) {
  FreshDocument();
  std::vector<int16_t> a(44100 * 2, 100), b(44100, 200);
  LoadWave("a.wav", a.data(), a.size());  // 120 frames at 60 fps
  LoadWave("b.wav", b.data(), b.size());  // 60 frames
  ASSERT_EQ(glWaveKukanSuu, 2);
  ASSERT_EQ(glWaveTotalFrames, 180u);
  struct Case {
    uint32_t p;
    int32_t seg, el;
    uint32_t frame;
  };
  for (const Case c : {Case{0, 0, 0, 0}, Case{119, 0, 0, 119}, Case{120, 1, 1, 0}, Case{179, 1, 1, 59},
                       Case{180, 2, -1, 0}}) {
    SCOPED_TRACE(c.p);
    glWaveNowIndex = c.p;
    WaveNowLookup();
    EXPECT_EQ(glWaveNowKukanNum, c.seg);
    EXPECT_EQ(glWaveNowElNum, c.el);
    EXPECT_EQ(glWaveNowIndexInNowEl, c.frame);
  }
  // A silent gap in front.
  glWaveKukanElNum[0] = -1;
  glWaveNowIndex = 10;
  WaveNowLookup();
  EXPECT_EQ(glWaveNowElNum, -1);
  EXPECT_EQ(glWaveNowIndexInNowEl, 0u);
}

TEST(Lookup, HookRefreshesTheTextsOfTheTrackLookedUp) {
  FreshDocument();
  // Static so that the lambda, which captures nothing, can reach it.
  static std::vector<int> calls;
  calls.clear();
  glLookupTextsHook = [](int track) { calls.push_back(track); };
  NowLookup();
  WaveNowLookup();
  glLookupTextsHook = nullptr;
  // The video lookup passes 0 and the audio lookup passes 1.
  EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

}  // namespace
