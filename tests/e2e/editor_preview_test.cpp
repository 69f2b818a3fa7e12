// The editor's quick preview through the real window, heard in the sink:
// a video segment from its middle (its tone at its pitch for about the
// rest of the segment, the slider resting on the next segment's first
// frame, "再生前に戻す"), an audio segment to its last frame, the mixed sound
// of both tracks stopped by a left click, and the scrub sound of the audio
// knob dragged.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kVideoTone = 660, kOtherTone = 440, kWaveTone = 1000;

class EditorPreviewTest : public EditorE2eTest {
 protected:
  std::string RawPath(const std::string& name) { return E2eEnv::Get().workDir() + "/preview-" + name + ".raw"; }
  void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_F(EditorPreviewTest, SegmentMixedAndScrubSoundAndWhereTheSliderRests) {
  Start();
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  const std::string b = media.path() + "/b.avi";
  const std::string tone = media.path() + "/tone.wav";
  RecordingMake(a, "red", 90, kVideoTone);
  RecordingMake(b, "green", 60, kOtherTone);
  WriteToneWav(tone, kWaveTone, 3.0, 1, 44100, 0.5);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {b, a});
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "two recordings loaded");
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {tone});
  WaitUntil([&] { return driver().text(main_, 1041) == "tone.wav"; }, 30000, "the tone loaded");
  const int total = 150;

  // a from its middle: a's tone for the rest of a, then the slider on b's
  // first frame; nothing of b or of the audio track is heard.
  driver().clickAt(X(PosX(20, total)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(45, total)), Y(kKnobTop + 20), 8);
  WaitUntil([&] { return Number(kIdKoma) > 30; }, 15000, "the knob in a's middle");
  const int p = Number(kIdKoma);
  ASSERT_LT(p, 70);
  {
    SinkRecorder rec(RawPath("segment"));
    Pause(300);
    Press(kIdSaisei);
    WaitText(kIdKoma, "90", 20000);
    Pause(800);
    const std::vector<int16_t> s = rec.stop();
    const double expected = (90 - p) / 30.0;
    EXPECT_NEAR(ToneSeconds(s, kVideoTone), expected, 0.3) << "a's tone from the slider to a's end";
    EXPECT_LT(ToneSeconds(s, kOtherTone), 0.1) << "b is not played";
    EXPECT_LT(ToneSeconds(s, kWaveTone), 0.1) << "the audio track is not played";
  }
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "b.avi");
  std::vector<unsigned> top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[PosX(120, total) - kBarLeft], kPink) << "b is the selected segment after the preview";
  Press(kIdSaiseiMae);
  WaitText(kIdKoma, std::to_string(p));

  // The audio segment: the tone for its 3 s, the audio slider resting on
  // its last frame (90 positions at the project's 30 fps).
  driver().clickAt(X(PosX(45, total)), Y(kBarTop + kWaveOffset + 27));
  WaitText(kIdWaveKoma, "0");
  {
    SinkRecorder rec(RawPath("audio"));
    Pause(300);
    Press(kIdSaisei);
    WaitText(kIdWaveKoma, "89", 20000);
    Pause(800);
    const std::vector<int16_t> s = rec.stop();
    EXPECT_NEAR(ToneSeconds(s, kWaveTone), 3.0, 0.3);
    EXPECT_LT(ToneSeconds(s, kVideoTone), 0.1);
  }
  EXPECT_TEXT_EQ(driver().text(main_, kIdKoma), std::to_string(p)) << "the video slider stays";

  // Both: the video starts where the audio segment under the audio slider
  // starts (0), both tones are heard; a left click on the window's
  // background stops picture and sound at once.
  driver().clickAt(X(PosX(45, total)), Y(kBarTop + kWaveOffset + 27));
  WaitText(kIdWaveKoma, "0");
  Press(kIdRyouhou);
  WaitUntil([&] { return driver().state(main_, kIdRyouhou).checked == 1; }, 15000, "both ticked");
  driver().clickAt(X(PosX(20, total)), Y(kBarTop + 27));  // the video track active again
  WaitText(kIdKoma, "0");
  {
    SinkRecorder rec(RawPath("mixed"));
    const auto recStart = std::chrono::steady_clock::now();
    Pause(300);
    Press(kIdSaisei);
    WaitUntil([&] { return Number(kIdKoma) >= 35; }, 20000, "the mixed preview under way");
    const double clickAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - recStart).count();
    driver().clickAt(X(kBarLeft + barWidth_ / 2), Y(250));
    Pause(400);
    const int stopped = Number(kIdKoma);
    Pause(600);
    EXPECT_EQ(Number(kIdKoma), stopped) << "the preview ended";
    EXPECT_LT(stopped, 89) << "before a's end";
    const std::vector<int16_t> s = rec.stop();
    EXPECT_GT(ToneSeconds(s, kVideoTone, 0.01), 0.5) << "a's sound in the mix";
    EXPECT_GT(ToneSeconds(s, kWaveTone, 0.01), 0.5) << "the audio track's sound in the mix";
    const std::pair<double, double> span = ToneSpan(s, kWaveTone, 0.01);
    EXPECT_LT(span.second, clickAt + 0.5) << "the sound stopped with the click";
  }
  Press(kIdRyouhou);
  WaitUntil([&] { return driver().state(main_, kIdRyouhou).checked == 0; }, 15000, "both unticked");

  // The audio knob dragged slowly over the tone: bits of it are heard.
  {
    SinkRecorder rec(RawPath("scrub"));
    Pause(300);
    const int y = Y(kKnobTop + kWaveOffset + 20);
    driver().mouseMove(X(kBarLeft), y);
    driver().mouseDown();
    for (int pos = 2; pos <= 80; pos += 2) {
      driver().mouseMove(X(PosX(pos, total)), y);
      Pause(30);
    }
    driver().mouseUp();
    Pause(500);
    const std::vector<int16_t> s = rec.stop();
    EXPECT_GT(ToneSeconds(s, kWaveTone, 0.01), 0.2) << "scrub sound";
  }
  EXPECT_GT(Number(kIdWaveKoma), 60);
  Close();
}

}  // namespace
