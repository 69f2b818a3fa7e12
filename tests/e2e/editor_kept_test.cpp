// What the user set is what is saved, under Wine with the result read back
// by ffmpeg: a whole recording with a sync correction is rendered with the
// corrected sound (no quick copy of the file's own); a split next to a
// cross-faded boundary adds no fade of its own; a sound pasted on the audio
// track's last position is appended after it and plays twice; after a play
// with effects and after a render, the effect dialogs offer the selected
// segment's values, not those of the last segment played or rendered.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor_render_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kMenuMaeRenketsu = 1116, kMenuOtozure = 1125, kMenuAkarusa = 1114, kMenuKoukaSaisei = 1130;
constexpr int kIdNowWaveFile = 1041;
constexpr int kW = 854;

std::vector<int16_t> Sound(const std::string& file) {
  CommandResult r = RunCommand({"bash", "-c", "ffmpeg -nostdin -v error -i '" + file + "' -f s16le -ac 1 -"}, 120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg sound of " + file);
  std::vector<int16_t> s(r.output.size() / 2);
  std::memcpy(s.data(), r.output.data(), s.size() * 2);
  return s;
}

// The grey level at the middle of frames first ... first + count - 1.
std::vector<int> Middles(const std::string& avi, int first, int count) {
  CommandResult r = RunCommand({"bash", "-c",
                                "ffmpeg -nostdin -v error -i '" + avi + "' -vf 'select=between(n\\," +
                                    std::to_string(first) + "\\," + std::to_string(first + count - 1) +
                                    ")' -vsync 0 -f rawvideo -pix_fmt rgb24 -"},
                               120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg frames of " + avi);
  std::vector<int> out;
  const size_t n = size_t(kW) * 480 * 3;
  for (size_t at = 0; at + n <= r.output.size(); at += n)
    out.push_back(static_cast<uint8_t>(r.output[at + (size_t(240) * kW + 427) * 3]));
  return out;
}

class EditorKeptTest : public EditorRenderE2eTest {
 protected:
  static void Recording(const std::string& path, const std::string& video, int frames, int tone) {
    Ffmpeg("-f lavfi -i " + video + ":s=160x120:r=30,format=bgr0 -f lavfi -i sine=f=" + std::to_string(tone) +
           ":r=44100 -frames:v " + std::to_string(frames) + " -t " + std::to_string(frames / 30.0) +
           " -c:v zmbv -pix_fmt bgr0 -ac 1 -c:a pcm_s16le '" + path + "'");
  }
  void Select(int pos, int total, const std::string& name) {
    driver().clickAt(X(PosX(pos, total) + 2), Y(kBarTop + 27));
    WaitUntil([&] { return driver().text(main_, kIdNowFile) == name; }, 15000, "the selection of " + name);
  }
  // A right click on a row and the menu's mnemonic key.
  void MenuKey(int y, const std::string& key) {
    Hwnd menu = 0;
    for (int attempt = 0; attempt < 3 && menu == 0; ++attempt) {
      driver().clickAt(X(kBarLeft + 300), Y(y), "right");
      for (int t = 0; t < 50 && menu == 0; ++t) {
        menu = driver().findWindow("#32768", "", pid_);
        if (menu == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (menu == 0) menu = driver().waitWindow("#32768", "", pid_, 1000);
    driver().key(key);
    driver().waitGone(menu, 15000);
  }
  // The audio knob dragged past the end of the audio track: it stops on
  // the track's last position.
  void WaveKnobPastTheEnd(int total) {
    const int y = Y(kKnobTop + kWaveOffset + 20);
    driver().drag(X(kBarLeft), y, X(PosX(total - 5, total)), y, 8);
    WaitUntil([&] { return Number(kIdWaveKoma) > 0; }, 15000, "the audio knob moved");
  }
};

// A whole recording whose sound is moved 6 frames earlier: the save renders
// (the quick copy would carry the file's own sound) and the result's sound
// is the recording's from 6 frames on, then silence.
TEST_F(EditorKeptTest, ASyncCorrectedRecordingIsSavedWithTheCorrectedSound) {
  TempFolder media;
  const std::string a = media.path() + "/ka.avi";
  Ffmpeg("-f lavfi -i color=c=gray:s=160x120:r=30,format=bgr0 -f lavfi -i "
         "'aevalsrc=0.3*sin(2*PI*(200+400*t)*t):s=44100:d=4' -frames:v 120 -t 4 -c:v zmbv -pix_fmt bgr0 -ac 1 "
         "-c:a pcm_s16le '" + a + "'");
  StartWithCodec();
  const std::string result = desktop_ + "/kae.avi";
  std::filesystem::remove(result);
  Drop(a, 120);
  Select(10, 120, "ka.avi");
  driver().command(main_, kMenuOtozure);
  const Hwnd dlg = driver().waitWindow("NORMALDLG", "音ずれ補正 ", pid_, 30000);
  driver().setText(dlg, kHanyouNumber + 1, "6");
  driver().click(dlg, kHanyouOk);
  driver().waitGone(dlg);
  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 119, 121);
  const std::vector<int16_t> got = Sound(result), source = Sound(a);
  const size_t per = 1470, shift = 6 * per;
  ASSERT_GE(got.size(), 119 * per);
  ASSERT_GE(source.size(), 110 * per);
  size_t off = 0;
  for (size_t i = 0; i + shift < source.size() && i < got.size(); i += 37)
    if (std::abs(got[i] - source[i + shift]) > 1) ++off;
  EXPECT_EQ(off, 0u) << "samples not those of the corrected sound";
  for (size_t i = source.size() - shift; i < got.size(); i += 11) ASSERT_EQ(got[i], 0) << "sample " << i;
  Close();
  std::filesystem::remove(result);
}

// Two recordings, the second cross-faded in (9 frames); the first then
// split in its middle: the new boundary has no fade, so the result is 111
// frames, the first recording's frames whole up to the fade.
TEST_F(EditorKeptTest, ASplitBesideACrossFadedBoundaryAddsNoFade) {
  TempFolder media;
  const std::string a = media.path() + "/sa.avi", b = media.path() + "/sb.avi";
  Recording(a, "color=c=0x282828", 60, 440);
  Recording(b, "color=c=0xD2D2D2", 60, 1000);
  StartWithCodec();
  const std::string result = desktop_ + "/sae.avi";
  std::filesystem::remove(result);
  Drop(a, 60);
  Drop(b, 120);
  Select(70, 120, "sb.avi");
  driver().command(main_, kMenuMaeRenketsu);
  WaitUntil([&] { return driver().text(main_).find("半透明連結は再生してみるか") != std::string::npos; }, 15000,
            "the cross-fade hint");
  SliderTo(30, 120);
  Press(kIdKugiru);
  WaitText(kIdKoma, "31");
  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 111, 111);
  const std::vector<int> m = Middles(result, 0, 51);
  ASSERT_EQ(m.size(), 51u);
  for (int i = 0; i < 51; ++i) EXPECT_EQ(m[size_t(i)], 0x28) << "frame " << i;
  Close();
  std::filesystem::remove(result);
}

// A one-second sound copied and pasted with the audio slider on the
// track's last position: appended, no box, the track two seconds long, and
// the saved sound plays it twice.
TEST_F(EditorKeptTest, AnAudioPasteAtTheLastPositionAppends) {
  TempFolder media;
  const std::string v = media.path() + "/pv.avi", w = media.path() + "/pw.wav";
  Ffmpeg("-f lavfi -i color=c=gray:s=160x120:r=30,format=bgr0 -f lavfi -i anullsrc=r=44100:cl=mono -frames:v 90 "
         "-t 3 -c:v zmbv -pix_fmt bgr0 -ac 1 -c:a pcm_s16le '" + v + "'");
  Ffmpeg("-f lavfi -i 'aevalsrc=0.4*sin(2*PI*(300+300*t)*t):s=44100:d=1' -ac 1 -c:a pcm_s16le '" + w + "'");
  StartWithCodec();
  const std::string result = desktop_ + "/pve.avi";
  std::filesystem::remove(result);
  Drop(v, 90);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {w});
  WaitUntil([&] { return driver().text(main_, kIdNowWaveFile) == "pw.wav"; }, 30000, "the sound loaded");
  const int length = Upper(kIdWaveUpDown) + 1;
  ASSERT_EQ(length, 30);
  MenuKey(kBarTop + kWaveOffset + 27, "C");
  WaitUntil([&] { return driver().text(main_).find("貼り付けたい場所") != std::string::npos; }, 30000,
            "the audio copy's message");
  WaveKnobPastTheEnd(90);
  ASSERT_EQ(Number(kIdWaveKoma), length - 1);
  MenuKey(kBarTop + kWaveOffset + 27, "P");
  WaitUntil([&] { return Upper(kIdWaveUpDown) + 1 == 2 * length; }, 30000, "the sound appended");
  // No box: in particular not "そこはすでに区切られています".
  EXPECT_EQ(driver().findWindow("#32770", "区切る", pid_), 0);
  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 90, 90);
  const std::vector<int16_t> got = Sound(result);
  const size_t per = 1470;
  ASSERT_GE(got.size(), 60 * per);
  size_t off = 0, loud = 0;
  for (size_t i = 0; i < 30 * per; i += 13) {
    if (got[i] != got[i + 30 * per]) ++off;
    if (std::abs(got[i]) > 1000) ++loud;
  }
  EXPECT_EQ(off, 0u) << "the second second is not the sound again";
  EXPECT_GT(loud, 100u) << "the sound is there";
  Close();
  std::filesystem::remove(result);
}

// Two recordings, the second brightened by 40. A play with effects from the
// first into the second, and a render of both, end on the second's values;
// back on the first segment, "明るさ" must offer the first's 0 (it offered
// 40, and OK would have stored 40 in the first segment).
TEST_F(EditorKeptTest, AfterAPlayAndARenderTheDialogsOfferTheSelectedSegmentsValues) {
  TempFolder media;
  const std::string a = media.path() + "/va.avi", b = media.path() + "/vb.avi";
  Recording(a, "color=c=gray", 45, 440);
  Recording(b, "color=c=blue", 45, 660);
  StartWithCodec();
  const std::string played = desktop_ + "/vae.avi", rendered = desktop_ + "/vae0.avi";
  for (const std::string& f : {played, rendered}) std::filesystem::remove(f);
  Drop(a, 45);
  Drop(b, 90);
  const auto brightness = [&](const char* set) {
    driver().command(main_, kMenuAkarusa);
    const Hwnd dlg = driver().waitWindow("NORMALDLG", "明るさ", pid_, 30000);
    const std::string offered = driver().text(dlg, kHanyouNumber + 1);
    if (set != nullptr) driver().setText(dlg, kHanyouNumber + 1, set);
    driver().click(dlg, kHanyouOk);
    driver().waitGone(dlg);
    return offered;
  };
  Select(60, 90, "vb.avi");
  brightness("40");

  // One second played from position 40: the play runs into the second
  // segment and comes back to 40.
  SliderTo(40, 90);
  WaitText(kIdNowFile, "va.avi");
  driver().command(main_, kMenuKoukaSaisei);
  const Hwnd len = driver().waitWindow("NORMALDLG", "再生　長さを指定 ★時間がかかるので短めに", pid_, 30000);
  driver().setText(len, kHanyouNumber + 1, "1");
  driver().click(len, kHanyouOk);
  driver().waitGone(len);
  WaitForPathWhileRunning(played, pid_, kRenderTimeoutMs);
  WaitText(kIdKoma, "40");
  EXPECT_TEXT_EQ(brightness(nullptr), "0") << "after the play";

  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(rendered));
  // The render ends on the first position, in the first segment.
  WaitText(kIdNowFile, "va.avi");
  EXPECT_TEXT_EQ(brightness(nullptr), "0") << "after the render";
  Select(60, 90, "vb.avi");
  EXPECT_TEXT_EQ(brightness(nullptr), "40");
  Close();
  for (const std::string& f : {played, rendered}) std::filesystem::remove(f);
}

}  // namespace
