// The editor's time bar with media on it, driven with the mouse: segment
// regions with thumbnails, the slanted corner of a cross-faded picture, a
// waveform strip, the pink selection moved by clicks (also in the compact
// layout), the knobs dragged past both ends of the bar, the up-down arrows,
// the position texts and the total time. Everything is read where the user
// sees it: screenshots, the edits beside the bar, the up-down controls.
#include <filesystem>
#include <string>
#include <vector>

#include "editor_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kIdJikan = 1021, kIdMotoJikan = 1029, kIdDropLayout = 1037, kIdNowWaveFile = 1041;
constexpr int kIdGazou = 1052;

// First x (relative to the row's start) holding `colour`, -1 when none.
int FirstOf(const std::vector<unsigned>& row, unsigned colour) {
  for (size_t x = 0; x < row.size(); ++x) {
    if (row[x] == colour) return static_cast<int>(x);
  }
  return -1;
}

using EditorTimelineTest = EditorE2eTest;

TEST_F(EditorTimelineTest, SegmentsKnobsSelectionAndTextsOnTheTimeBar) {
  Start();
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  const std::string b = media.path() + "/b.avi";
  const std::string pic = media.path() + "/c.bmp";
  const std::string tone = media.path() + "/tone.wav";
  RecordingMake(a, "red", 75, 440);
  RecordingMake(b, "green", 100, 440);
  Ffmpeg("-f lavfi -i color=c=yellow:s=64x48 -frames:v 1 '" + pic + "'");
  Ffmpeg("-f lavfi -i 'aevalsrc=0.9*sin(2*PI*300*t):s=44100' -t 4 -c:a pcm_s16le '" + tone + "'");

  // a and b (sorted), then the picture of 2 seconds at their end, then the
  // tone on the audio row: 75 + 100 + 60 positions at 30 fps (as the AVI
  // file information gives it: 1000000 / 33333).
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {b, a});
  WaitUntil([&] { return Upper(kIdUpDown) == 174; }, 30000, "two recordings loaded");
  // Only the video bar's hint is gone: the audio bar still asks for sound.
  EXPECT_GT(CountOf(BarRow(kBarTop + kWaveOffset + 20), kBlack), 20) << "the audio bar's hint";
  source_->Drop(X(kBarLeft + barWidth_ - 5), Y(kBarTop + 27), {pic});
  const Hwnd dlg = driver().waitWindow("NORMALDLG", "（‘ v‘）/　画像の時間", pid_, 30000);
  driver().setText(dlg, kHanyouNumber + 2, "2");
  driver().click(dlg, kHanyouOk);
  driver().waitGone(dlg);
  WaitUntil([&] { return Upper(kIdUpDown) == 234; }, 30000, "the picture loaded");
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {tone});
  WaitUntil([&] { return driver().text(main_, kIdNowWaveFile) == "tone.wav"; }, 30000, "the tone loaded");
  // a's sound on the audio row after the tone: its strip starts with a's
  // first frame as a small picture.
  source_->Drop(X(kBarLeft + barWidth_ - 5), Y(kBarTop + kWaveOffset + 27), {a});
  WaitUntil([&] { return Upper(kIdWaveUpDown) == 194; }, 30000, "a's sound loaded after the tone");
  const int total = 235;
  WaitText(kIdGoukei, "00:00:07");
  SaveScreenshotOf("timeline", client_.left, client_.top, client_.right, client_.bottom);

  // The video bar: a blue, a cyan and the loaded picture pink (selected
  // while the audio track is not the active one); the audio bar: its one
  // segment pink, with black waveform lines on the white strip.
  const int x1 = PosX(75, total) - kBarLeft;
  const int x2 = PosX(175, total) - kBarLeft;
  std::vector<unsigned> top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[x1 / 2], kEven);
  EXPECT_EQ(top[(x1 + x2) / 2], kOdd);
  EXPECT_EQ(FirstOf(top, kPink), -1) << "the audio track is active after the sound load";
  std::vector<unsigned> audioRow = BarRow(kBarTop + kWaveOffset + 6);
  EXPECT_EQ(audioRow[PosX(150, total) - kBarLeft], kPink) << "the loaded sound segment is selected";
  EXPECT_EQ(audioRow[barWidth_ / 4], kEven) << "the tone's segment";
  const std::vector<unsigned> wave = BarRow(kBarTop + kWaveOffset + 5 + 17);
  EXPECT_GT(CountOf(wave, kBlack), 100) << "waveform lines in the strip";
  EXPECT_GT(CountOf(wave, kWhite), 100) << "the strip's white ground";
  // Thumbnails: the recordings' own colours inside their regions.
  const std::vector<unsigned> thumbs = BarRow(kBarTop + 5 + 3 + 19);
  EXPECT_TRUE(NearColour(thumbs[6 + 19], 0xFF0000u)) << std::hex << thumbs[6 + 19] << " a's thumbnail";
  EXPECT_TRUE(NearColour(thumbs[x1 + 6 + 19], 0x008000u)) << std::hex << thumbs[x1 + 6 + 19] << " b's thumbnail";
  EXPECT_TRUE(NearColour(thumbs[x2 + 6 + 19], 0xFFFF00u)) << std::hex << thumbs[x2 + 6 + 19] << " the picture's thumbnail";
  const int w1 = PosX(120, total) - kBarLeft;
  const std::vector<unsigned> strips = BarRow(kBarTop + kWaveOffset + 5 + 5 + 10);
  EXPECT_TRUE(NearColour(strips[w1 + 6 + 10], 0xFF0000u)) << std::hex << strips[w1 + 6 + 10] << " a's frame in its strip";
  EXPECT_FALSE(NearColour(strips[6 + 10], 0xFF0000u)) << "no picture in the tone's strip";
  // The picture is cross-faded with b: its region's lower-left corner
  // slants five pixels to the left over b's end.
  const std::vector<unsigned> upper = BarRow(kBarTop + 6);
  const std::vector<unsigned> lower = BarRow(kBarTop + 48);
  int upperStart = -1, lowerStart = -1;
  for (int x = x2 - 10; x < x2 + 10; ++x) {
    if (upperStart < 0 && upper[x] != kOdd) upperStart = x;
    if (lowerStart < 0 && lower[x] != kOdd) lowerStart = x;
  }
  EXPECT_NEAR(upperStart - lowerStart, 5, 1) << "upper " << upperStart << ", lower " << lowerStart;

  // A click on b selects it: pink, the slider on its first position, the
  // texts of that place.
  driver().clickAt(X(kBarLeft + (x1 + x2) / 2), Y(kBarTop + 27));
  WaitText(kIdKoma, "75");
  EXPECT_TEXT_EQ(driver().text(main_, kIdJikan), "00:00:02");
  EXPECT_TEXT_EQ(driver().text(main_, kIdMotoJikan), "00:00:00");
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "b.avi");
  EXPECT_EQ(driver().send(Child(kIdUpDown), kUdmGetPos32, 0, 0), 75);
  top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[(x1 + x2) / 2], kPink);
  EXPECT_EQ(top[x1 / 2], kEven);
  audioRow = BarRow(kBarTop + kWaveOffset + 6);
  EXPECT_EQ(audioRow[PosX(150, total) - kBarLeft], kOdd) << "the audio selection is no longer shown";
  SaveScreenshotOf("selected", client_.left, client_.top, client_.right, client_.bottom);

  // "画像ファイルにする": the frame at the slider as the preview shows it,
  // b's first frame fitted to the canvas at the preview scale (160 x 120 is
  // 640 x 480 on the canvas, 400 x 300 in the preview), on the desktop.
  const std::string picture = DesktopFolder() + "/b.avi000000.bmp";
  std::filesystem::remove(picture);
  driver().click(main_, kIdGazou);
  WaitForPath(picture, 30000);
  WaitUntil([&] { return std::filesystem::file_size(picture) >= 400u * 300u * 3u; }, 30000, "the whole picture");
  const CommandResult size = RunCommand({"identify", "-format", "%w %h", picture}, 60000, false);
  EXPECT_EQ(size.output, "400 300");
  EXPECT_TRUE(NearColour(PixelAt(picture, 200, 150), 0x008000u)) << std::hex << PixelAt(picture, 200, 150);
  std::filesystem::remove(picture);

  // The video knob dragged far left lands on position 0, far right on the
  // last position; the up-down's left arrow at 0 goes round to the last.
  const int knobX = X(PosX(75, total));
  driver().drag(knobX, Y(kKnobTop + 20), X(2), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, "0");
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "a.avi");
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(kBarLeft + barWidth_ + 60), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, std::to_string(total - 1));
  driver().drag(X(kBarLeft + barWidth_), Y(kKnobTop + 20), X(kBarLeft), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, "0");
  const Rect arrows = driver().rect(main_, kIdUpDown);
  driver().clickAt(arrows.left + 5, arrows.centerY());
  WaitText(kIdKoma, std::to_string(total - 1));
  // Either arrow of the audio up-down puts the audio slider on the last
  // position of the longer track.
  const Rect waveArrows = driver().rect(main_, kIdWaveUpDown);
  driver().clickAt(waveArrows.right - 5, waveArrows.centerY());
  WaitText(kIdWaveKoma, std::to_string(total - 1));

  // The knob under the mouse gets a frame of 4 pixels instead of 2.
  const int lastX = PosX(total - 1, total);
  auto knobEdge = [&] { return BarRow(kKnobTop + 20)[lastX - 10 + 3 - kBarLeft]; };
  driver().mouseMove(X(lastX), Y(kKnobTop + 100));
  WaitUntil([&] { return knobEdge() != kBlack; }, 10000, "a thin frame while the mouse is elsewhere");
  driver().mouseMove(X(lastX), Y(kKnobTop + 20));
  WaitUntil([&] { return knobEdge() == kBlack; }, 10000, "the thick frame of the knob under the mouse");
  driver().mouseMove(X(lastX), Y(kKnobTop + 100));
  WaitUntil([&] { return knobEdge() != kBlack; }, 10000, "the thin frame again");

  // In the compact layout a drop on the audio row lands there, and a click
  // on a segment hits the same segment as in the full window.
  driver().click(main_, kIdDropLayout);
  WaitUntil([&] { return driver().rect(main_).height() == 200; }, 30000, "the compact layout");
  const Rect small = driver().clientRect(main_);
  // The strip takes drops on its rows as the full window does.
  source_->Drop(small.left + kBarLeft + barWidth_ - 5, small.top + 1 + kWaveOffset + 27, {tone});
  WaitUntil([&] { return Upper(kIdWaveUpDown) == 314; }, 30000, "the tone dropped on the compact audio row");
  EXPECT_EQ(driver().rect(main_).height(), 200) << "the drop keeps the compact layout";
  driver().clickAt(small.left + kBarLeft + x1 / 2, small.top + 1 + 27);
  WaitText(kIdKoma, "0");
  EXPECT_TEXT_EQ(driver().text(main_, kIdNowFile), "a.avi");
  SaveScreenshotOf("compact-selected", small.left, small.top, small.right, small.bottom);
  driver().click(main_, kIdDropLayout);
  WaitUntil([&] { return driver().rect(main_).height() == 550; }, 30000, "the normal layout");
  top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[x1 / 2], kPink) << "a is selected after the layout came back";

  driver().post(main_, kWmClose, 0, 0);
  EXPECT_EQ(driver().waitExit(pid_, 30000), 0);
}

}  // namespace
