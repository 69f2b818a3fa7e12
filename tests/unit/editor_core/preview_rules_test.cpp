// The quick preview's rules: the frame clock, where a preview ends on each
// track, the part of the sound it plays, the mixed sound and the scrub.
#include <gtest/gtest.h>

#include <vector>

#include "editor/core/kukan_edit.h"
#include "editor/core/preview_rules.h"
#include "editor_fixture.h"

namespace {

TEST(PreviewClock, StartsAt1000OverFpsLess3AndMovesOneMsTowardTheSchedule) {
  EXPECT_EQ(PreviewClock(30.0).Wait(), 30);
  EXPECT_EQ(PreviewClock(60.0).Wait(), 13);
  EXPECT_EQ(PreviewClock(29.97).Wait(), 30);
  PreviewClock c(30.0);
  EXPECT_EQ(c.FrameShown(10, 1), 31);  // 0.3 frames due, 1 shown: ahead
  EXPECT_EQ(c.FrameShown(40, 2), 32);  // 1.2 due, 2 shown
  EXPECT_EQ(c.FrameShown(100, 3), 31); // 3.0 due: on time counts as late
  EXPECT_EQ(c.FrameShown(200, 4), 30);
  PreviewClock late(60.0);
  for (int n = 1; n <= 12; ++n) late.FrameShown(1000, n);
  EXPECT_EQ(late.Wait(), 1);
  EXPECT_EQ(late.FrameShown(1000, 13), 16) << "at 0 it starts again at trunc(1000 / fps)";
}

// A host that records what was shown; the mouse goes down after `stopAfter`
// frames (0: never); the clock runs exactly on schedule.
struct FakeHost : PreviewHost {
  std::vector<uint32_t> video, wave;
  std::vector<int32_t> waits;
  uint32_t stopAfter = 0;
  uint32_t now = 0;
  uint32_t TickMs() override { return now; }
  void VideoFrameShow() override { video.push_back(glNowIndex); }
  void WaveFrameShow() override { wave.push_back(glWaveNowIndex); }
  void PositionShown() override {}
  bool StopPressed() override {
    const size_t n = video.size() + wave.size();
    return stopAfter != 0 && n >= stopAfter;
  }
  void Wait(int32_t ms) override {
    waits.push_back(ms);
    now += static_cast<uint32_t>(ms) + 3;
  }
};

TEST(PreviewRun, VideoFromTheMiddleEndsOnTheNextSegmentsFirstFrame) {
  FreshDocument();
  VideoTrack({100, 50, 80});
  glWaveTrackFlag = 0;
  glNowIndex = 130;
  FakeHost host;
  const uint32_t n = PreviewRun(PreviewMode::kVideo, 30.0, host);
  EXPECT_EQ(n, 21u);
  EXPECT_EQ(host.video.front(), 130u);
  EXPECT_EQ(host.video.back(), 150u);
  EXPECT_EQ(glNowIndex, 150u);
  EXPECT_EQ(glNowKukanNum, 2) << "the next segment is the selected one";
  EXPECT_EQ(glElLastIndex[2], 0u);
  // The last segment plays to the track's end and rests on its last frame.
  glNowIndex = 200;
  FakeHost tail;
  EXPECT_EQ(PreviewRun(PreviewMode::kVideo, 30.0, tail), 30u);
  EXPECT_EQ(glNowIndex, 229u);
  EXPECT_EQ(glNowKukanNum, 2);
}

TEST(PreviewRun, AudioEndsOnTheSegmentsLastFrameAndAPressStopsAtOnce) {
  FreshDocument();
  VideoTrack({300});
  std::vector<int16_t> a(44100 * 2), b(44100);
  ASSERT_EQ(LoadWave("a.wav", a.data(), a.size()), 0);  // 60 positions at 30 fps
  ASSERT_EQ(LoadWave("b.wav", b.data(), b.size()), 1);  // 30
  glNowIndex = 7;
  glWaveNowIndex = 40;
  FakeHost host;
  EXPECT_EQ(PreviewRun(PreviewMode::kAudio, 30.0, host), 20u);
  EXPECT_EQ(host.wave.back(), 59u);
  EXPECT_EQ(glWaveNowIndex, 59u);
  EXPECT_EQ(glWaveNowKukanNum, 0);
  EXPECT_EQ(glNowIndex, 7u) << "the video slider stays";
  // A press during the third frame: three frames, the slider on the third.
  glWaveNowIndex = 10;
  FakeHost pressed;
  pressed.stopAfter = 3;
  EXPECT_EQ(PreviewRun(PreviewMode::kAudio, 30.0, pressed), 3u);
  EXPECT_EQ(glWaveNowIndex, 12u);
  EXPECT_EQ(pressed.waits.size(), 2u) << "no wait after the press";
}

TEST(PreviewSound, RangeFromTheSliderToTheSegmentsEndCutAtTheSound) {
  const SoundRange r = PreviewSoundRange(10, 20, 1470, 1470 * 100);
  EXPECT_EQ(r.offset, 14700u);
  EXPECT_EQ(r.size, 29400u);
  const SoundRange cut = PreviewSoundRange(90, 20, 1470, 1470 * 100);
  EXPECT_EQ(cut.size, 14700u);
  EXPECT_EQ(PreviewSoundRange(100, 20, 1470, 1470 * 100).size, 0u);
  EXPECT_EQ(PreviewSoundRange(0, 5, 0, 1000).size, 0u);
}

TEST(PreviewSound, MixedSamplesAndScrubScaling) {
  EXPECT_EQ(MixSample(30000, 50, 30000, 100), 32767) << "(30000 + 60000) / 2 limited";
  EXPECT_EQ(MixSample(-30000, 100, -30000, 100), -32767);
  EXPECT_EQ(MixSample(1001, 50, 0, 50), 500);
  EXPECT_EQ(MixSample(-7, 25, -7, 25), -3) << "each step truncates toward zero";
  std::vector<int16_t> video = {1000, 2000, 3000, 4000}, audio = {100, 200};
  std::vector<int16_t> out(4, 77);
  EXPECT_EQ(MixSamples(video.data(), 4, 50, audio.data(), 2, 50, out.data()), 2u);
  EXPECT_EQ(out, (std::vector<int16_t>{550, 1100, 0, 0})) << "beyond the audio the mix is silent";
  std::vector<int16_t> s = {100, -100, 20000, -20000, 3};
  ScrubScale(s.data(), s.size(), 100);
  EXPECT_EQ(s, (std::vector<int16_t>{200, -200, 32767, -32767, 6}));
  ScrubScale(s.data(), s.size(), 25);
  EXPECT_EQ(s, (std::vector<int16_t>{100, -100, 16383, -16383, 3}));
}

TEST(PreviewSound, MixStartsAtTheAudioSegmentAndOverAGapAtTheSoundAfterIt) {
  FreshDocument();
  VideoTrack({600});
  std::vector<int16_t> a(44100 * 2), b(44100 * 3);
  ASSERT_EQ(LoadWave("a.wav", a.data(), a.size()), 0);  // 0..60 at 30 fps
  ASSERT_EQ(LoadWave("b.wav", b.data(), b.size()), 1);  // 60..150
  glWaveNowIndex = 75;
  glWaveTrackFlag = 1;
  ASSERT_FALSE(WaveKukanSplit().Shown());  // b from 75 on, starting 15 frames into it
  glWaveNowIndex = 100;
  MixStart s = MixStartFind();
  EXPECT_EQ(s.videoIndex, 75u);
  EXPECT_EQ(s.waveKukan, 2);
  EXPECT_EQ(s.waveEl, 1);
  EXPECT_EQ(glWaveKukanElStart[2], 15);
  // Over a gap (a deleted and its place kept silent by a gap before b).
  glWaveSentakuKukan = 0;
  glWaveKukanElNum[0] = -1;
  glWaveNowIndex = 30;
  s = MixStartFind();
  EXPECT_EQ(s.videoIndex, 60u) << "the end of the gap";
  EXPECT_EQ(s.waveKukan, 1);
  EXPECT_EQ(s.waveEl, 1);
}

TEST(PreviewSound, WavElementsKeepRealTimeAtAnyProjectRate) {
  for (double fps : {30.0, 60.0, 29.97}) {
    SCOPED_TRACE(fps);
    FreshDocument();
    LoadAvi("C:\\v.avi", 300, fps);
    std::vector<int16_t> a(44100 * 4);
    ASSERT_EQ(LoadWave("a.wav", a.data(), a.size()), 0);
    // The slider moves with the sound: its positions over its 4 seconds.
    EXPECT_DOUBLE_EQ(PreviewWaveFps(0), glWaveElLength[0] / 4.0);
    EXPECT_NEAR(PreviewWaveFps(0), fps, 0.25);
    EXPECT_DOUBLE_EQ(PreviewVideoFps(0), fps);
  }
}

}  // namespace
