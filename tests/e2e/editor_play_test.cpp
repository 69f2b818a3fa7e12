// "効果をつけて全てを再生　(&A)" and "再生する長さ(&L)" under Wine, acting as a
// user: a recording whose every frame has a colour of its own dropped on the
// editor, brightened, played for a second from a chosen position; the file
// the play makes on the desktop read back by ffmpeg (its frames, brighter,
// and its sound, those of the positions played), the position the editor
// comes back to, and the length question that keeps its last answer.
#include <filesystem>
#include <string>
#include <vector>

#include "editor_render_e2e.h"
#include "screenshot.h"

using namespace vemtra_e2e;

namespace {

constexpr int kMenuAkarusa = 1114, kMenuKoukaSaisei = 1130, kMenuSaiseiNagasa = 1131;
constexpr int kIdJikan = 1021;
constexpr int kHanyouCaption = 100, kHanyouTrackbar = 600, kHanyouCancel = 700;
constexpr unsigned kTbmGetRangeMax = 0x0400 + 2;
constexpr int kFrames = 90;

// The sound of `file` as an MD5 of its 16-bit samples `first` ... `first +
// count - 1`.
std::string SoundMd5(const std::string& file, int first, int count) {
  CommandResult r = RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:a", "-af",
                                "atrim=start_sample=" + std::to_string(first) + ":end_sample=" + std::to_string(first + count),
                                "-f", "md5", "-"},
                               60000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg md5 of " + file);
  return r.output;
}

class EditorPlayTest : public EditorRenderE2eTest {
 protected:
  // 30 fps ZMBV frames of one colour each, red 2 × n and blue 200 − 2 × n in
  // frame n, with a rising tone, 1470 samples a frame.
  static void Recording(const std::string& path) {
    const std::string seconds = std::to_string(kFrames / 30);
    Ffmpeg("-f lavfi -i \"color=c=black:s=160x120:r=30:d=" + seconds +
           ",format=rgb24,geq=r='2*N':g='100':b='200-2*N'\" -f lavfi -i "
           "'aevalsrc=0.5*sin(2*PI*(200+300*t)*t):s=44100:d=" + seconds +
           "' -c:v zmbv -pix_fmt bgr0 -ac 1 -c:a pcm_s16le '" + path + "'");
  }
  // The middle of the preview picture.
  unsigned Preview() { return ScreenRow(Y(150), X(266), X(267))[0]; }
  // The parameter dialog titled `title` that the menu item `menu` opens.
  Hwnd Ask(int menu, const std::string& title) {
    driver().command(main_, menu);
    return driver().waitWindow("NORMALDLG", title, pid_, 30000);
  }
  int TrackbarMax(Hwnd dlg) {
    for (const ControlFacts& c : driver().children(dlg))
      if (c.id == kHanyouTrackbar + 1) return static_cast<int>(driver().send(c.hwnd, kTbmGetRangeMax, 0, 0));
    ADD_FAILURE() << "no trackbar";
    return -1;
  }
};

// One second played from position 30 with "明るさ" +40: the file on the
// desktop holds the 30 frames of positions 30 ... 59, 40 brighter, and their
// sound; the editor comes back to position 30.
TEST_F(EditorPlayTest, OneSecondPlayedWithItsEffectsIsWrittenAndTheKnobReturns) {
  TempFolder media;
  const std::string rec = media.path() + "/play.avi";
  Recording(rec);
  StartWithCodec();
  const std::string result = desktop_ + "/playe.avi";
  std::filesystem::remove(result);
  Drop(rec, kFrames);
  SliderTo(30, kFrames);
  const std::string time30 = driver().text(main_, kIdJikan), wave = driver().text(main_, kIdWaveKoma);
  Hwnd dlg = Ask(kMenuAkarusa, "明るさ");
  driver().setText(dlg, kHanyouNumber + 1, "40");
  driver().click(dlg, kHanyouOk);
  driver().waitGone(dlg);

  dlg = Ask(kMenuKoukaSaisei, "再生　長さを指定 ★時間がかかるので短めに");
  EXPECT_NE(driver().text(main_).find("【再生する長さを指定できます。時間がかかるので短めにお願いします】"), std::string::npos);
  EXPECT_TEXT_EQ(driver().text(dlg, kHanyouCaption + 1), "秒数（★時間がかかるので短めに）");
  // At most what is left after the position, in whole seconds: 59 positions.
  EXPECT_EQ(TrackbarMax(dlg), 1);
  driver().setText(dlg, kHanyouNumber + 1, "1");
  driver().click(dlg, kHanyouOk);
  driver().waitGone(dlg);
  WaitForPathWhileRunning(result, pid_, kRenderTimeoutMs);
  // Back at position 30 once the file is made: its number, its time, and
  // its picture in the preview (red 60 + 40, green 100 + 40, blue 140 + 40),
  // not the last frame played.
  WaitUntil([&] { return NearColour(Preview(), 0x648CB4); }, 60000, "the preview of position 30");
  EXPECT_EQ(Number(kIdKoma), 30);
  EXPECT_TEXT_EQ(driver().text(main_, kIdJikan), time30);
  // The audio position is back too: a split, which shows both positions
  // anew, shows it where it was before the play.
  Press(kIdKugiru);
  WaitText(kIdKoma, "31");
  EXPECT_TEXT_EQ(driver().text(main_, kIdWaveKoma), wave);
  // The file is opened with the program the system has for it; the editor
  // itself shows nothing more.
  for (const WindowFacts& w : driver().windows(pid_)) EXPECT_TRUE(w.hwnd == main_ || !w.visible) << w.cls << " " << w.title;

  // The frames of positions 30 ... 59, fitted 640 x 480 in the middle of the
  // black canvas, with 40 added to every channel.
  const std::vector<std::string> want =
      RgbFrameMd5s(rec, "select=between(n\\,30\\,59),setpts=N/30/TB,format=rgb24,lutrgb=r=val+40:g=val+40:b=val+40,"
                        "scale=640:480:flags=neighbor,pad=854:480:107:0:black");
  const std::vector<std::string> got = RgbFrameMd5s(result, "");
  ASSERT_EQ(want.size(), 30u);
  ASSERT_EQ(got.size(), 30u);
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(got[n], want[n]);
  }
  // Its sound: the element's samples of those positions, 1470 a frame.
  EXPECT_EQ(SoundMd5(result, 0, 44100), SoundMd5(rec, 30 * 1470, 44100));
  NoWorkingFiles();
  Close();
}

// "再生する長さ(&L)" asks for seconds, first 3, then its last answer; 100
// seconds asked at position 30 of 90 are kept as the 2 seconds left. A
// cancel keeps the answer before.
TEST_F(EditorPlayTest, ThePlayLengthKeepsItsLastAnswerCappedAtWhatIsLeft) {
  TempFolder media;
  const std::string rec = media.path() + "/len.avi";
  Recording(rec);
  StartWithCodec();
  Drop(rec, kFrames);
  SliderTo(30, kFrames);
  const struct {
    const char* answer;  // nullptr: cancelled
    const char* offered;
  } steps[] = {{"100", "3"}, {nullptr, "2"}, {"1", "2"}, {nullptr, "1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.answer != nullptr ? step.answer : "cancel");
    const Hwnd dlg = Ask(kMenuSaiseiNagasa, "再生　長さを指定 ");
    EXPECT_NE(driver().text(main_).find("●●●● 再生する長さを指定できます。●●●●"), std::string::npos);
    EXPECT_TEXT_EQ(driver().text(dlg, kHanyouCaption + 1), "秒数");
    EXPECT_TEXT_EQ(driver().text(dlg, kHanyouNumber + 1), step.offered);
    if (step.answer != nullptr) driver().setText(dlg, kHanyouNumber + 1, step.answer);
    driver().click(dlg, step.answer != nullptr ? kHanyouOk : kHanyouCancel);
    driver().waitGone(dlg);
  }
  // The play asks on its own, from 3.
  const Hwnd dlg = Ask(kMenuKoukaSaisei, "再生　長さを指定 ★時間がかかるので短めに");
  EXPECT_TEXT_EQ(driver().text(dlg, kHanyouNumber + 1), "3");
  driver().click(dlg, kHanyouCancel);
  driver().waitGone(dlg);
  Close();
}

}  // namespace
