// Split, copy, paste, delete and cut: the table work the loaders and the
// editing commands share, with element release.
#include <gtest/gtest.h>

#include <vector>

#include "editor/core/kukan_edit.h"
#include "editor_fixture.h"

namespace {

// Collects each segment's length in track order, so a whole video track layout can be checked with
// one comparison.
std::vector<uint32_t> Lengths() {
  std::vector<uint32_t> v;
  for (int i = 0; i < glKukanSuu; ++i) v.push_back(KukanLength(i));
  return v;
}

// Copies the element number of each of the first glKukanSuu segments, in track order.
std::vector<int32_t> Elements() { return std::vector<int32_t>(glKukanElNum, glKukanElNum + glKukanSuu); }

// Records which element numbers are freed on each track; the tests install it with
// ElementReleaserSet and clear it before the local goes out of scope.
struct CountingReleaser : ElementReleaser {
  std::vector<int32_t> video, wave;
  void VideoElementFree(int32_t el) override { video.push_back(el); }
  void WaveElementFree(int32_t el) override { wave.push_back(el); }
};

// A 300-position track split at 100 has boundaries 0, 100 and 300. A split is refused on a
// boundary or one position from it (0, 1, 99, 100, 101, 299) and accepted two or more away (2, 98,
// 102).
TEST(KukanSplit, RefusedAtZeroAndOnePositionFromABoundaryAcceptedAtTwo) {
  struct Case {
    uint32_t p;
    bool ok;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{98, true}, Case{99, false},
                       Case{100, false}, Case{101, false}, Case{102, true}, Case{299, false}}) {
    SCOPED_TRACE(c.p);
    FreshDocument();
    VideoTrack({300});
    // This first split gives every case a boundary on both sides.
    glNowIndex = 100;
    ASSERT_FALSE(KukanSplit().Shown());
    glNowIndex = c.p;
    const EditBox b = KukanSplit();
    // A box that is not shown means the split went through.
    EXPECT_EQ(!b.Shown(), c.ok);
    if (!c.ok) {
      // A refused split leaves a box with this title and keeps the two segments.
      EXPECT_EQ(b.title, "区切る");
      EXPECT_EQ(glKukanSuu, 2);
    } else {
      EXPECT_EQ(glKukanSuu, 3);
      // The new segment starts at the slider and shows the element from there.
      const int32_t n = c.p < 100 ? 1 : 2;
      EXPECT_EQ(glKukanPos[n], c.p);
      EXPECT_EQ(glKukanElStart[n], static_cast<int32_t>(c.p));
      EXPECT_EQ(glNowKukanNum, n);
      // The slider ends one position past the new boundary.
      EXPECT_EQ(glNowIndex, c.p + 1);
    }
  }
}

// X runs from 0 to 100 over 100 positions, so at slider 40 the old segment's end X becomes 40. The
// new segment starts at 40, keeps the old end of 100, and inherits mirror, volume and range limit.
TEST(KukanSplit, NewSegmentTakesTheRectangleAtTheSliderAndTheOldEnd) {
  FreshDocument();
  VideoTrack({100});
  glKukanX[0] = 0;
  glKukanX2[0] = 100;
  glKukanHantenLR[0] = 1;
  EDVol[0] = 80;
  glKukanGenteiTop[0] = 12;
  glNowIndex = 40;
  ASSERT_FALSE(KukanSplit().Shown());
  EXPECT_EQ(glKukanX2[0], 40);
  EXPECT_EQ(glKukanX[1], 40);
  EXPECT_EQ(glKukanX2[1], 100);
  EXPECT_EQ(glKukanHantenLR[1], 1);
  EXPECT_EQ(EDVol[1], 80);
  EXPECT_EQ(glKukanGenteiTop[1], 12);
}

TEST(KukanSplit, NothingLoadedAndFiftySegmentsAreRefused) {
  FreshDocument();
  EditBox b = KukanSplit();
  EXPECT_EQ(b.title, "区切るモノがありません");
  // Loading the same path again adds one more 10-position segment each time, so 50 calls reach the
  // segment cap.
  for (int i = 0; i < 50; ++i) ASSERT_GE(LoadAvi("C:\\a.avi", 10), 0);
  ASSERT_EQ(glKukanSuu, 50);
  glNowIndex = 5;
  b = KukanSplit();
  EXPECT_EQ(b.text, "<(_ _)> これ以上、区間を増やせません。");
  EXPECT_EQ(b.title, "限界です。");
  EXPECT_EQ(glKukanSuu, 50);
}

// Segment 0 (element 0, 100 long) is pasted into two 100-position segments. Within four positions
// of a boundary the paste lands on that boundary: 96 and 104 go to 100, 1 goes to 0, and 198 goes
// to the end. At 105 segment 1 is split first, giving 100, 5, 100, 95.
TEST(KukanPaste, FourPositionsAfterAStartInsertsBeforeItFiveSplitsFirst) {
  struct Case {
    uint32_t slider;
    std::vector<uint32_t> lengths;
    std::vector<int32_t> elements;
  };
  for (const Case& c : {Case{104, {100, 100, 100}, {0, 0, 1}}, Case{96, {100, 100, 100}, {0, 0, 1}},
                        Case{105, {100, 5, 100, 95}, {0, 1, 0, 1}}, Case{1, {100, 100, 100}, {0, 0, 1}},
                        Case{198, {100, 100, 100}, {0, 1, 0}}}) {
    SCOPED_TRACE(c.slider);
    FreshDocument();
    VideoTrack({100, 100});
    glNowKukanNum = 0;
    KukanCopy();
    glNowIndex = c.slider;
    int32_t k = -1;
    ASSERT_FALSE(KukanPaste(&k).Shown());
    EXPECT_EQ(Lengths(), c.lengths);
    EXPECT_EQ(Elements(), c.elements);
    EXPECT_EQ(glTotalFrames, 300u);
    // Element 0 now serves two 100-position segments.
    EXPECT_EQ(glElUsedFrames[0], 200);
    EXPECT_EQ(glNowKukanNum, k);
    // After a paste the slider sits one past the pasted segment's start.
    EXPECT_EQ(glNowIndex, glKukanPos[k] + 1);
  }
}

// There are 49 segments of 20 positions, 980 in all. Pasting mid-segment would need a split plus
// an insert, making 51 segments, so it is refused. At a start only the insert is needed, which
// makes 50 segments and an end of 980 + 20 = 1000.
TEST(KukanPaste, FortyNineSegmentsRefuseAMiddleAndAcceptAStart) {
  FreshDocument();
  for (int i = 0; i < 49; ++i) LoadAvi("C:\\a.avi", 20);
  glNowKukanNum = 0;
  KukanCopy();
  glNowIndex = 30;  // middle of segment 1
  EditBox b = KukanPaste();
  EXPECT_EQ(b.title, "限界です。");
  EXPECT_EQ(glKukanSuu, 49);
  EXPECT_EQ(glTotalFrames, 980u);
  glNowIndex = 40;  // start of segment 2
  b = KukanPaste();
  EXPECT_FALSE(b.Shown());
  EXPECT_EQ(glKukanSuu, 50);
  EXPECT_EQ(glKukanPos[50], 1000u);
}

TEST(KukanPaste, CopiedSegmentKeepsMotionRangeMirrorVolumeCrossFadeAndPause) {
  FreshDocument();
  VideoTrack({100, 60});
  glKukanX[1] = 1;
  glKukanY[1] = 2;
  glKukanW[1] = 300;
  glKukanH[1] = 200;
  glKukanX2[1] = 5;
  glKukanY2[1] = 6;
  glKukanW2[1] = 400;
  glKukanH2[1] = 250;
  glKukanGenteiLeft[1] = 9;
  glKukanGenteiBottom[1] = -7;
  glKukanHantenUD[1] = 1;
  EDVol[1] = 90;
  glKukanRenketsu[1] = 1;
  glKukanTeishi[1] = 1;
  glNowKukanNum = 1;
  KukanCopy();
  // With the slider at the track's end, the copy is appended as segment 2.
  glNowIndex = glTotalFrames;
  int32_t k = -1;
  ASSERT_FALSE(KukanPaste(&k).Shown());
  ASSERT_EQ(k, 2);
  EXPECT_EQ(glKukanX[2], 1);
  EXPECT_EQ(glKukanH[2], 200);
  EXPECT_EQ(glKukanX2[2], 5);
  EXPECT_EQ(glKukanH2[2], 250);
  EXPECT_EQ(glKukanGenteiLeft[2], 9);
  EXPECT_EQ(glKukanGenteiBottom[2], -7);
  EXPECT_EQ(glKukanHantenUD[2], 1);
  EXPECT_EQ(EDVol[2], 90);
  EXPECT_EQ(glKukanRenketsu[2], 1);
  EXPECT_EQ(glKukanTeishi[2], 1);
  EXPECT_EQ(KukanLength(2), 60u);
  // Pasted at the very start, the segment is never cross-faded.
  glNowIndex = 0;
  ASSERT_FALSE(KukanPaste(&k).Shown());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(glKukanRenketsu[0], 0);
}

// The segments are 100, 50 and 80. Deleting the middle one keeps the selection at index 1, and the
// slider moves to its start, 100.
TEST(KukanDelete, MiddleOfThreeLeavesTheOuterTwo) {
  FreshDocument();
  VideoTrack({100, 50, 80});
  glNowKukanNum = 1;
  KukanDelete();
  EXPECT_EQ(Lengths(), (std::vector<uint32_t>{100, 80}));
  EXPECT_EQ(glTotalFrames, 180u);
  EXPECT_EQ(glKukanPos[2], 180u);
  EXPECT_EQ(glNowKukanNum, 1);
  EXPECT_EQ(glNowIndex, 100u);
  // Deleting the last moves the selection to the new last.
  KukanDelete();
  EXPECT_EQ(glKukanSuu, 1);
  EXPECT_EQ(glNowKukanNum, 0);
  // Deleting the only segment empties the track and resets the load count and the frames-per-dot
  // scale.
  KukanDelete();
  EXPECT_EQ(glKukanSuu, 0);
  EXPECT_EQ(glTotalFrames, 0u);
  EXPECT_EQ(glNowIndex, 0u);
  EXPECT_EQ(glLoadSuu, 0);
  EXPECT_EQ(glFramesPerDot, 1.0f);
}

TEST(KukanDelete, LastSegmentOfAnElementFreesItACutKeepsIt) {
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "delete");
    FreshDocument();
    CountingReleaser rel;
    ElementReleaserSet(&rel);
    VideoTrack({100, 50});
    // Position 120 is 20 positions into element 1's segment, which starts at 100.
    glNowIndex = 120;
    ASSERT_FALSE(KukanSplit().Shown());  // element 1 in two segments: 20 and 30
    glNowKukanNum = 1;
    KukanDelete();  // one of its segments: the element stays
    EXPECT_TRUE(rel.video.empty());
    EXPECT_EQ(glElUsedFrames[1], 30);
    // Segment 1 is now the 30-position remainder, the element's last segment.
    glNowKukanNum = 1;
    if (cut) {
      // A cut keeps the element: its file stays open, the load count stays 2, and glCutChuu ends
      // at 0.
      ASSERT_FALSE(KukanCut().Shown());
      EXPECT_TRUE(rel.video.empty());
      EXPECT_NE(glElAviFile[1], 0u);
      EXPECT_EQ(glLoadSuu, 2);
      EXPECT_EQ(glCutChuu, 0);
      // Pasted back, the element serves again.
      glNowIndex = glTotalFrames;
      ASSERT_FALSE(KukanPaste().Shown());
      EXPECT_EQ(Elements(), (std::vector<int32_t>{0, 1}));
      EXPECT_EQ(glElUsedFrames[1], 30);
    } else {
      // Deleting the element's last segment hands element 1 to the releaser, clears its file and
      // lowers the load count.
      KukanDelete();
      EXPECT_EQ(rel.video, (std::vector<int32_t>{1}));
      EXPECT_EQ(glElAviFile[1], 0u);
      EXPECT_EQ(glLoadSuu, 1);
      // The freed slot is the next one taken.
      EXPECT_EQ(LoadAvi("C:\\new.avi", 10), 1);
    }
    // Cleared so that no later call reaches the destroyed local releaser.
    ElementReleaserSet(nullptr);
  }
}

// With a single segment, a cut is refused with a shown box whose title is empty.
TEST(KukanCut, OnlySegmentIsRefusedWithAnUntitledBox) {
  FreshDocument();
  VideoTrack({100});
  const EditBox b = KukanCut();
  EXPECT_TRUE(b.Shown());
  EXPECT_EQ(b.title, "");
  EXPECT_EQ(glKukanSuu, 1);
}

TEST(WaveKukanEdit, GapRefusesCopyAndGoesWithTheSoundAfterIt) {
  FreshDocument();
  CountingReleaser rel;
  ElementReleaserSet(&rel);
  std::vector<int16_t> s(44100);
  LoadWave("a.wav", s.data(), s.size());  // 60 frames
  // Shift the sound behind a 30-frame gap, as the audio shift does.
  glWaveKukanSuu = 2;
  glWaveKukanPosSuu = 3;
  glWaveKukanElNum[1] = 0;
  glWaveKukanElNum[0] = -1;
  glWaveKukanPos[1] = 30;
  glWaveKukanPos[2] = 90;
  glWaveTotalFrames = 90;
  // The selected audio segment is the gap here, so the copy is refused.
  EditBox b = WaveKukanCopy();
  EXPECT_EQ(b.title, "<(_ _)>");
  b = WaveKukanCut();
  EXPECT_TRUE(b.Shown());
  EXPECT_EQ(glWaveKukanSuu, 2);
  glWaveSentakuKukan = 1;
  // Deleting the sound also removes the gap in front of it, emptying the track and releasing
  // element 0.
  WaveKukanDelete();
  EXPECT_EQ(glWaveKukanSuu, 0);
  EXPECT_EQ(glWaveTotalFrames, 0u);
  EXPECT_EQ(glWaveNowElNum, -1);
  EXPECT_EQ(rel.wave, (std::vector<int32_t>{0}));
  EXPECT_EQ(glWaveLoadSuu, 0);
  // The freed audio slot is taken again.
  EXPECT_EQ(LoadWave("b.wav", s.data(), s.size()), 0);
  ElementReleaserSet(nullptr);
}

// 88200 samples make 120 positions, and glWaveTrackFlag sends KukanSplit to the audio track.
TEST(WaveKukanEdit, SplitPasteAndDeleteOnTheAudioTrack) {
  FreshDocument();
  std::vector<int16_t> s(44100 * 2);
  LoadWave("a.wav", s.data(), s.size());  // 120 frames
  glWaveTrackFlag = 1;
  // Position 1 is one from the start boundary, so the split is refused.
  glWaveNowIndex = 1;
  EXPECT_EQ(KukanSplit().title, "区切る");
  glWaveNowIndex = 50;
  ASSERT_FALSE(KukanSplit().Shown());
  ASSERT_EQ(glWaveKukanSuu, 2);
  EXPECT_EQ(glWaveKukanElStart[1], 50);
  glWaveSentakuKukan = 1;
  ASSERT_FALSE(WaveKukanCopy().Shown());
  glWaveNowIndex = 0;
  int32_t k = -1;
  // The 70-position copy goes in front: 120 + 70 = 190 in total, and element 0 serves all 190.
  ASSERT_FALSE(WaveKukanPaste(&k).Shown());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(glWaveTotalFrames, 190u);
  EXPECT_EQ(glWaveKukanElStart[0], 50);
  EXPECT_EQ(glWaveElUsedFrames[0], 190);
  glWaveSentakuKukan = 1;
  // Segment 1 is now the original first part, 0 to 50, so 50 positions go: 190 - 50 = 140.
  WaveKukanDelete();
  EXPECT_EQ(glWaveTotalFrames, 140u);
  EXPECT_EQ(glWaveKukanSuu, 2);
  EXPECT_EQ(glWaveElUsedFrames[0], 140);
}

}  // namespace
