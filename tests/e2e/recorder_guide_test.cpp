// The recording-device guide under Wine: started without any recording
// device (no sound server; ALSA offers a playback device only), the
// recorder walks the user through its picture boxes, goes on with its
// start-up when a box is closed, and shows the guide again from
// "録音の説明(&R)". The boxes' layout is read from the windows on screen.
#include <sys/wait.h>

#include <map>
#include <memory>

#include "child_process.h"
#include "e2e_env.h"
#include "recorder_e2e.h"
#include "screenshot.h"

using namespace vemtra_e2e;

namespace {

constexpr int kMenuRecGuide = 1048;
// The picture box's controls.
constexpr int kIdFirst = 1;  // IDOK, so that Enter presses it
constexpr int kIdSecond = 1008;
constexpr int kIdThird = 1028;
constexpr int kIdMessage = 1010;
constexpr int kIdHeading = 1001;
constexpr unsigned kWmClose = 0x0010;

// Playback into ALSA's null device, capture from a card that does not exist.
constexpr char kAlsaPlaybackOnly[] =
    "pcm.!default {\n  type asym\n  playback.pcm { type null }\n  capture.pcm { type hw card 99 }\n}\n";

class RecorderGuideTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder temp;
  std::unique_ptr<ChildProcess> recorder;
  int pid = 0;  // the recorder's Windows process id, from its first box

  Hwnd Box(const std::string& title) { return driver().waitWindow("NORMALDLG", title, pid, 30000); }
  // Presses a button and waits for the next box.
  Hwnd Next(Hwnd box, int id, const std::string& title) {
    driver().click(box, id);
    driver().waitGone(box);
    return Box(title);
  }
  Hwnd CloseAndNext(Hwnd box, const std::string& title) {
    driver().post(box, kWmClose, 0, 0);
    driver().waitGone(box);
    return Box(title);
  }
  // The texts of the three buttons, "" for a hidden one.
  void ExpectButtons(Hwnd box, const std::vector<std::string>& texts) {
    const int ids[3] = {kIdFirst, kIdSecond, kIdThird};
    for (int i = 0; i < 3; ++i) {
      const bool visible = driver().state(box, ids[i]).visible;
      EXPECT_EQ(visible, !texts[i].empty()) << "button " << i + 1;
      if (visible) EXPECT_TEXT_EQ(driver().text(box, ids[i]), texts[i]);
    }
  }
  // Window size, and the picture's margin, message field and buttons
  // relative to the client area.
  void ExpectLayout(Hwnd box, int w, int h, int pictureH) {
    const Rect r = driver().rect(box);
    EXPECT_EQ(r.width(), w);
    EXPECT_EQ(r.height(), h);
    const Rect c = driver().clientRect(box);
    const Rect message = driver().rect(box, kIdMessage);
    EXPECT_EQ(message.left - c.left, 0);
    EXPECT_EQ(message.top - c.top, pictureH + 40);
    EXPECT_EQ(message.height(), 100);
    const int ids[3] = {kIdFirst, kIdSecond, kIdThird};
    for (int i = 0; i < 3; ++i) {
      const Rect b = driver().rect(box, ids[i]);
      EXPECT_EQ(b.left - c.left, w - 300 + 100 * i) << "button " << i + 1;
      EXPECT_EQ(b.top - c.top, h - 80) << "button " << i + 1;
      EXPECT_EQ(b.width(), 90);
      EXPECT_EQ(b.height(), 32);
    }
  }
  // The picture is drawn at (margin, 20) of the client area: its top-left
  // colour is there, the window's face just left of it.
  void ExpectPictureAt(Hwnd box, int margin, unsigned topLeftColour, const std::string& label) {
    const Rect c = driver().clientRect(box);
    std::string shot;
    WaitUntil(
        [&] {
          shot = temp.path() + "/" + label + ".png";
          TakeScreenshot(shot);
          return PixelAt(shot, c.left + margin + 3, c.top + 20 + 3) == topLeftColour;
        },
        20000, "the picture drawn at the margin");
    EXPECT_NE(PixelAt(shot, c.left + margin - 3, c.top + 20 + 3), topLeftColour) << shot;
  }
  std::string Heading(const std::string& picture) { return "図 ： " + folder.winFile("部品/" + picture); }
};

TEST_F(RecorderGuideTest, WithoutARecordingDeviceTheGuideRunsAtStartUpAndFromTheMenu) {
  WriteFile(temp.path() + "/asound.conf", kAlsaPlaybackOnly);
  // Started from a shell rather than by the driver: the sound drivers read
  // the Unix environment, which a Windows parent cannot change.
  // The driver first: a new driver ends programs left below the work folder.
  driver();
  const E2eEnv& env = E2eEnv::Get();
  std::map<std::string, std::string> vars = env.vars();
  vars["PULSE_SERVER"] = "unix:/nonexistent/vemtra-no-sound-server";
  vars["ALSA_CONFIG_PATH"] = temp.path() + "/asound.conf";
  recorder = std::make_unique<ChildProcess>(
      std::vector<std::string>{"sh", "-c", "cd \"$1\" && exec \"$2\" Vemtra.exe", "sh", folder.path(), env.wine()},
      vars, env.artifactsDir() + "/guide-recorder.log");

  // Step 1: no picture, an empty settings folder: at (400, 100).
  Hwnd box = Box("Vemtroをご利用いただきありがとうございます。");
  for (const WindowFacts& w : driver().windows()) {
    if (w.hwnd == box) pid = w.pid;
  }
  ASSERT_NE(pid, 0);
  ExpectButtons(box, {"OK", "", ""});
  EXPECT_TEXT_EQ(driver().text(box, kIdMessage),
                 "（‘ v‘）/　PC（パソコン）の録音デバイスが無効です。\r\nVemtraで録音するためには録音デバイスを有効にする必要が"
                 "あります。\r\nこれから説明いたします。");
  EXPECT_TEXT_EQ(driver().text(box, kIdHeading), "");
  const Rect first = driver().rect(box);
  EXPECT_EQ(first.left, 400);
  EXPECT_EQ(first.top, 100);
  ExpectLayout(box, 480, 232, 0);
  const Rect firstClient = driver().clientRect(box);

  // Enter presses the first button. Step 2: a 300 x 200 picture, placed
  // where the first box's client area began.
  driver().focus(box);
  driver().key("RETURN");
  driver().waitGone(box);
  box = Box("Vemtroの準備の説明");
  EXPECT_TEXT_EQ(driver().text(box, kIdHeading), Heading("スピーカ右クリック.bmp"));
  const Rect second = driver().rect(box);
  EXPECT_EQ(second.left, firstClient.left);
  EXPECT_EQ(second.top, firstClient.top);
  ExpectLayout(box, 480, 432, 200);
  ExpectPictureAt(box, 90, 0x3A6EA5, "guide-300x200");

  // Step 3: a 600 x 400 picture; the margin stays 90.
  box = Next(box, kIdFirst, "ステレオミキサーがありますか？");
  ExpectButtons(box, {"はい", "いいえ", "キャンセル"});
  ExpectLayout(box, 780, 632, 400);
  ExpectPictureAt(box, 90, 0x2B579A, "guide-600x400");

  // "いいえ": step 4; its close box lets the start-up go on.
  box = Next(box, kIdSecond, "（；‘ v‘）/無い場合");
  EXPECT_TEXT_EQ(driver().text(box, kIdHeading), Heading("無効なデバイスの表示　.bmp"));
  driver().post(box, kWmClose, 0, 0);
  driver().waitGone(box);
  const Hwnd main = driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kStartTimeoutMs);
  const std::string pos = Setting(folder, "PicMBPos.txt");
  EXPECT_NE(pos.find("\r\n"), std::string::npos) << pos;

  // The menu's guide hides the main window; a box without a picture keeps
  // the heading and size of the last one (400 x 260).
  driver().command(main, kMenuRecGuide);
  box = Box("Vemtro_Freeをご利用いただきありがとうございます。");
  EXPECT_FALSE(driver().state(main).visible);
  EXPECT_TEXT_EQ(driver().text(box, kIdMessage),
                 "（‘ v‘）/　Vemtra_Freeで録音するためには録音デバイスを有効にする必要があります。\r\nこれから説明いたします。");
  EXPECT_TEXT_EQ(driver().text(box, kIdHeading), Heading("無効なデバイスの表示　.bmp"));
  ExpectLayout(box, 480, 492, 260);
  box = Next(box, kIdFirst, "Vemtro_Freeの準備の説明");
  box = Next(box, kIdFirst, "ステレオミキサーがありますか？");

  // "はい": the stereo-mixer guide. "前に戻る" in its step 2 shows step 1
  // again; the close box of step 2 goes on with step 3.
  box = Next(box, kIdFirst, "（‘ v‘）/ステミキが出た！");
  box = Next(box, kIdFirst, "（‘ v‘）/ボリューム設定");
  ExpectButtons(box, {"次に進む", "前に戻る", "キャンセル"});
  box = Next(box, kIdSecond, "（‘ v‘）/ステミキが出た！");
  box = Next(box, kIdFirst, "（‘ v‘）/ボリューム設定");
  ExpectButtons(box, {"次に進む", "前に戻る", "キャンセル"});
  box = CloseAndNext(box, "（‘ v‘）/ボリューム設定");
  ExpectButtons(box, {"OK", "", ""});
  EXPECT_TEXT_EQ(driver().text(box, kIdHeading), Heading("ステレオミキサーの音量.bmp"));
  driver().click(box, kIdFirst);
  MessageBoxFacts last = driver().waitMessageBox(pid, 30000);
  EXPECT_TEXT_EQ(last.title, "（‘ v‘）/ボリューム設定");
  EXPECT_TEXT_EQ(last.text, "いったんVemtra_Freeを閉じます。もう一度Vemtra_Freeを起動してください。");
  driver().answer(last.hwnd, kIdOk);
  int status = -1;
  ASSERT_TRUE(recorder->wait(30000, status)) << "the stereo-mixer guide ends the program";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
