// The editor's editing commands through the real window: the right-click
// menu (its items counted from its height, chosen with real clicks and its
// grey item read from a screenshot), split with its refusal, copy and paste,
// cut and paste, the picture segment's length through the parameter dialog,
// "最後をそろえる" and the 50-segment limit. Boundaries and thumbnails are
// read from screenshots of the time bar and from the position controls.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kPopupVideoItems = 6;

class EditorEditTest : public EditorE2eTest {
 protected:
  // Right click at a back-buffer point; the menu window that opens.
  Rect MenuOpen(int x, int y) {
    // A right click that comes while the window is still busy with the
    // command before may be lost by Wine's input handling: click again.
    Hwnd menu = 0;
    for (int attempt = 0; attempt < 3 && menu == 0; ++attempt) {
      driver().clickAt(X(x), Y(y), "right");
      for (int t = 0; t < 50 && menu == 0; ++t) {
        menu = driver().findWindow("#32768", "", pid_);
        if (menu == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (menu == 0) menu = driver().waitWindow("#32768", "", pid_, 1000);
    menu_ = menu;
    return driver().rect(menu);
  }
  // Chooses item `i` of the open menu with a real click.
  void MenuChoose(const Rect& r, int i) {
    driver().clickAt(r.left + 30, r.top + border_ + i * itemHeight_ + itemHeight_ / 2);
    driver().waitGone(menu_, 15000);
  }
  void MenuClose() {
    driver().key("ESC");
    driver().waitGone(menu_, 15000);
  }
  int Total() { return Upper(kIdUpDown) + 1; }

  Hwnd menu_ = 0;
  int itemHeight_ = 0;
  int border_ = 0;
};

TEST_F(EditorEditTest, RightClickMenuSplitCopyPasteCutPictureLengthAndTheLimit) {
  Start();
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  const std::string b = media.path() + "/b.avi";
  const std::string pic = media.path() + "/p.bmp";
  RecordingMake(a, "red", 90, 440);
  RecordingMake(b, "green", 60, 440);
  Ffmpeg("-f lavfi -i color=c=yellow:s=64x48 -frames:v 1 '" + pic + "'");

  // Nothing loaded: six items, "貼り付け(&P)" grey. The mouse rests on the
  // last item so that neither the copy nor the paste row is highlighted.
  const Rect six = MenuOpen(kBarLeft + 300, kBarTop + 27);
  driver().mouseMove(six.left + 30, six.bottom - 6);
  const std::string empty = E2eEnv::Get().workDir() + "/edit-menu-empty.png";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TakeScreenshot(empty);
  SaveScreenshotOf("menu-nothing-loaded", six.left, six.top, six.right, six.bottom);
  MenuClose();

  // Two recordings and a picture of 2 s: 90 + 60 + 60 positions at 30 fps.
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {b, a});
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "two recordings loaded");
  source_->Drop(X(kBarLeft + barWidth_ - 5), Y(kBarTop + 27), {pic});
  const Hwnd timeDlg = driver().waitWindow("NORMALDLG", "（‘ v‘）/　画像の時間", pid_, 30000);
  driver().setText(timeDlg, kHanyouNumber + 2, "2");
  driver().click(timeDlg, kHanyouOk);
  driver().waitGone(timeDlg);
  WaitUntil([&] { return Upper(kIdUpDown) == 209; }, 30000, "the picture loaded");

  // The picture is selected: its menu has a seventh item. The difference of
  // the two heights is one item's.
  const Rect seven = MenuOpen(PosX(180, 210), kBarTop + 27);
  itemHeight_ = seven.height() - six.height();
  border_ = (six.height() - kPopupVideoItems * itemHeight_) / 2;
  ASSERT_GT(itemHeight_, 10);
  ASSERT_GE(border_, 0);
  SaveScreenshotOf("menu-picture", seven.left, seven.top, seven.right, seven.bottom);
  // The grey paste row of the first menu: no black letters, while the copy
  // row above it has them.
  auto rowBlack = [&](int item) {
    const int y = six.top + border_ + item * itemHeight_ + itemHeight_ / 2;
    int black = 0;
    for (int dy = -3; dy <= 3; ++dy) {
      CommandResult r = RunCommand({"convert", empty, "-crop",
                                    std::to_string(six.width() - 8) + "x1+" + std::to_string(six.left + 4) + "+" +
                                        std::to_string(y + dy),
                                    "-depth", "8", "rgb:-"},
                                   60000, false);
      for (size_t i = 0; i + 2 < r.output.size(); i += 3) black += r.output[i] == 0 && r.output[i + 1] == 0 && r.output[i + 2] == 0;
    }
    return black;
  };
  EXPECT_GT(rowBlack(1), 20) << "the copy item's letters";
  EXPECT_EQ(rowBlack(2), 0) << "the paste item is grey before anything was copied";
  EXPECT_GT(rowBlack(3), 20) << "the delete item's letters";

  // "区間の長さを変える(&L)", the seventh: the dialog shows 0:02.00; 1.5 s is 45
  // positions at the project's 30 fps.
  MenuChoose(seven, 6);
  const Hwnd lenDlg = driver().waitWindow("NORMALDLG", "画像区間の長さ", pid_, 30000);
  EXPECT_TEXT_EQ(driver().text(lenDlg, kHanyouNumber + 1), "0");
  EXPECT_TEXT_EQ(driver().text(lenDlg, kHanyouNumber + 2), "2");
  EXPECT_TEXT_EQ(driver().text(lenDlg, kHanyouNumber + 3), "0");
  driver().setText(lenDlg, kHanyouNumber + 2, "1");
  driver().setText(lenDlg, kHanyouNumber + 3, "50");
  driver().click(lenDlg, kHanyouOk);
  driver().waitGone(lenDlg);
  WaitUntil([&] { return Total() == 195; }, 30000, "the picture 45 positions long");

  // Split a in its middle: a click selects a, the knob is dragged there.
  int total = 195;
  driver().clickAt(X(PosX(20, total)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(45, total)), Y(kKnobTop + 20), 8);
  WaitUntil([&] { return Number(kIdKoma) > 30; }, 15000, "the knob in a's middle");
  const int p = Number(kIdKoma);
  ASSERT_LT(p, 60);
  Press(kIdKugiru);
  WaitText(kIdKoma, std::to_string(p + 1));
  std::vector<unsigned> top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[PosX(p, total) - kBarLeft - 3], kEven) << "a's first part";
  EXPECT_EQ(top[PosX(p, total) - kBarLeft + 3], kPink) << "the new segment, selected";
  EXPECT_EQ(top[PosX(100, total) - kBarLeft], kEven) << "b is the third segment now";
  const std::vector<unsigned> thumbs = BarRow(kBarTop + 5 + 3 + 19);
  EXPECT_TRUE(NearColour(thumbs[PosX(p, total) - kBarLeft + 6 + 19], 0xFF0000u)) << "the new segment's thumbnail";
  SaveScreenshotOf("split", client_.left, client_.top, client_.right, client_.bottom);

  // Once more one position after the boundary: refused.
  Press(kIdKugiru);
  MessageBoxFacts box = driver().waitMessageBox(pid_, 15000, "区切る");
  EXPECT_TEXT_EQ(box.text, "(;ﾟーﾟ)＜そこはすでに区切られています。");
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);
  EXPECT_EQ(Total(), total);

  // Copy the new segment, paste it at the end of the track.
  MenuChoose(MenuOpen(PosX(70, total), kBarTop + 27), 1);
  WaitUntil([&] { return driver().text(main_).find("貼り付けたい場所") != std::string::npos; }, 30000,
            "the copy's message");
  driver().drag(X(PosX(p + 1, total)), Y(kKnobTop + 20), X(kBarLeft + barWidth_ + 40), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, std::to_string(total - 1));
  MenuChoose(MenuOpen(PosX(70, total), kBarTop + 27), 2);
  const int copied = 90 - p;
  WaitUntil([&] { return Total() == 195 + copied; }, 30000, "the copy appended");
  total = 195 + copied;
  WaitText(kIdKoma, std::to_string(195 + 1));
  top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[PosX(195, total) - kBarLeft + 3], kPink) << "the pasted segment at the end";
  EXPECT_NE(top[PosX(195, total) - kBarLeft - 3], kPink) << "the picture before it";
  const std::vector<unsigned> endThumbs = BarRow(kBarTop + 5 + 3 + 19);
  EXPECT_TRUE(NearColour(endThumbs[PosX(195, total) - kBarLeft + 6 + 19], 0xFF0000u)) << "a's frame";

  // Cut b (60 positions) and paste it at the very start.
  driver().clickAt(X(PosX(120, total)), Y(kBarTop + 27));
  WaitText(kIdKoma, "90");
  MenuChoose(MenuOpen(PosX(120, total), kBarTop + 27), 0);
  WaitUntil([&] { return Total() == total - 60; }, 30000, "b cut");
  driver().drag(X(PosX(90, total - 60)), Y(kKnobTop + 20), X(2), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, "0");
  MenuChoose(MenuOpen(PosX(120, total - 60), kBarTop + 27), 2);
  WaitUntil([&] { return Total() == total; }, 30000, "b pasted back");
  WaitText(kIdKoma, "1");
  top = BarRow(kBarTop + 6);
  EXPECT_EQ(top[PosX(30, total) - kBarLeft], kPink) << "b first, selected";
  EXPECT_EQ(top[PosX(60, total) - kBarLeft + 3], kOdd) << "a's first part second";
  const std::vector<unsigned> startThumbs = BarRow(kBarTop + 5 + 3 + 19);
  EXPECT_TRUE(NearColour(startThumbs[6 + 19], 0x008000u)) << std::hex << startThumbs[6 + 19] << " b's frame";
  SaveScreenshotOf("cut-paste", client_.left, client_.top, client_.right, client_.bottom);

  // "最後をそろえる": on, off, and the message of each.
  driver().command(main_, 1132);
  WaitUntil([&] { return driver().text(main_) == "●●●●●　（‘ v‘）/　保存処理のときに動画の最後で止まります　●●●●●"; },
            30000, "the video end alignment's message");
  driver().command(main_, 1132);
  WaitUntil([&] { return driver().text(main_) == "----　（‘ v‘）/　最後をそろえるを解除しました　----"; }, 30000,
            "the alignment's end");

  // Five segments; pasted at the start (its mnemonic key) up to 50, then
  // "限界です。".
  for (int n = 5; n < 50; ++n) {
    const int before = Total();
    MenuOpen(PosX(120, before), kBarTop + 27);
    driver().key("P");
    driver().waitGone(menu_, 15000);
    WaitUntil([&] { return Total() == before + 60; }, 30000, "paste " + std::to_string(n + 1));
  }
  MenuOpen(kBarLeft + 300, kBarTop + 27);
  driver().key("P");
  box = driver().waitMessageBox(pid_, 15000, "限界です。");
  EXPECT_TEXT_EQ(box.text, "<(_ _)> これ以上、区間を増やせません。");
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);

  // On the audio track the seventh item is the audio shift; its copy item
  // is the second.
  const std::string tone = media.path() + "/tone.wav";
  WriteToneWav(tone, 1000, 2.0, 1);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {tone});
  WaitUntil([&] { return driver().text(main_, 1041) == "tone.wav"; }, 30000, "the tone loaded");
  const Rect audio = MenuOpen(kBarLeft + 300, kBarTop + 27);
  EXPECT_EQ(audio.height(), seven.height());
  SaveScreenshotOf("menu-audio", audio.left, audio.top, audio.right, audio.bottom);
  MenuChoose(audio, 1);
  WaitUntil([&] { return driver().text(main_).find("貼り付けたい場所") != std::string::npos; }, 30000,
            "the audio copy's message");
  Close();
}

}  // namespace
