// The save command's roads: a render that the speed slider slows and a
// pause point stops once; one recording cut at its end copies the
// remaining packets unchanged with the sound cut where the first dropped
// frame begins (or, when only the last frame goes, the whole file).
// And the render when the working volume fills up: the editor runs
// from a product folder on a small tmpfs (its file-map folder stays on the
// ordinary disk through a link), so the render's working files cannot grow
// beyond a few megabytes. The render ends by itself, says so after its end
// box, and the desktop holds the frames it made, each decodable, with their
// sound; no working file is left. The volume then grows and the same
// timeline saved again gives the whole edit under the next name, whose
// first frames and samples are those of the shortened result.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "editor_render_e2e.h"
#include "media_probe.h"
#include "screenshot.h"
#include "small_volume.h"
#include "wine_paths.h"

using namespace vemtra_e2e;
namespace fs = std::filesystem;

namespace {

constexpr int kIdSaikai = 1014, kIdTeishiKukanShitei = 1015, kIdIchijiTeishi = 1020;
constexpr long long kMiB = 1024 * 1024;

class EditorSaveTest : public EditorRenderE2eTest {
 protected:
  // The sound of a file as raw 16-bit samples.
  static std::string SoundBytes(const std::string& path, const std::string& work) {
    const std::string raw = work + "/" + fs::path(path).filename().string() + ".s16";
    Ffmpeg("-i '" + path + "' -map 0:a -f s16le -c:a pcm_s16le '" + raw + "'");
    return ReadFile(raw);
  }
  // A real right click on the video row and the menu's mnemonic key.
  void MenuKey(const std::string& key) {
    Hwnd menu = 0;
    // A right click that comes while the window is still busy may be lost
    // by Wine's input handling: click again.
    for (int attempt = 0; attempt < 3 && menu == 0; ++attempt) {
      driver().clickAt(X(kBarLeft + 300), Y(kBarTop + 27), "right");
      for (int t = 0; t < 50 && menu == 0; ++t) {
        menu = driver().findWindow("#32768", "", pid_);
        if (menu == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (menu == 0) menu = driver().waitWindow("#32768", "", pid_, 1000);
    driver().key(key);
    driver().waitGone(menu, 15000);
  }
  // Split with the slider on `keep` (the new segment begins there, and the
  // position shown moves one on), and the new segment deleted: the track
  // holds positions 0 ... keep - 1.
  void CutFrom(int keep, int total) {
    SliderTo(keep, total);
    Press(kIdKugiru);
    WaitText(kIdKoma, std::to_string(keep + 1));
    MenuKey("D");
    WaitUntil([&] { return Upper(kIdUpDown) == keep - 1; }, 30000, "the track ending before " + std::to_string(keep));
  }
  // A split at `at` of a track `total` long, and a pause point at the
  // segment that begins there.
  void PausePointAt(int at, int total) {
    SliderTo(at, total);
    Press(kIdKugiru);
    WaitText(kIdKoma, std::to_string(at + 1));
    Press(kIdTeishiKukanShitei);
    WaitUntil([&] { return driver().text(main_).find("この区間先頭を保存処理一時停止指定しました。") != std::string::npos; },
              30000, "the pause point's hint");
  }
  // The box a quick path ends with.
  void QuickDone() {
    const MessageBoxFacts box = driver().waitMessageBox(pid_, kRenderTimeoutMs, "保存");
    EXPECT_TEXT_EQ(box.text, "（‘ v‘）/処理が終わりました。ファイルはデスクトップに出ます。");
    driver().answer(box.hwnd, kIdOk);
    driver().waitGone(box.hwnd);
  }
  // The boxes at the end of a render, answered in turn until the render's
  // controls are gone; what they said, title and text.
  std::vector<std::string> RenderEnd() {
    std::vector<std::string> said;
    WaitUntil(
        [&] {
          try {
            const MessageBoxFacts box = driver().waitMessageBox(pid_, 500);
            if (box.text.empty()) return false;
            said.push_back(box.title + ": " + box.text);
            std::cout << "message box \"" << box.title << "\": " << box.text << "\n";
            driver().answer(box.hwnd, kIdOk);
            driver().waitGone(box.hwnd);
          } catch (const E2eError&) {
          }
          return !said.empty() && !driver().state(main_, kIdSairokuStop).visible;
        },
        kRenderTimeoutMs, "the end of the render");
    return said;
  }
};

// Frames 0 ... 297 of a 300-frame recording (a split cannot leave 0 ... 298:
// the last position is no place to split): the first frame after the
// segment is 298, not below 300 - 2, so nothing is cut and the file is
// copied whole. Frames 0 ... 99: the first 100 packets, and the sound up to
// where frame 100 begins, sample for sample. Saved twice, e.avi then e0.avi.
TEST_F(EditorSaveTest, CutSaveKeepsTheFirstPacketsAndTheSoundToTheSample) {
  TempFolder media;
  const std::string rec = media.path() + "/cut.avi";
  Ffmpeg("-f lavfi -i testsrc2=s=160x120:r=30:d=10 -f lavfi -i 'aevalsrc=0.4*sin(2*PI*330*t):s=44100:d=10' "
         "-c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -ac 1 '" + rec + "'");
  const std::vector<std::string> packets = PacketHashes(rec, "v");
  ASSERT_EQ(packets.size(), 300u);
  const std::string sound = SoundBytes(rec, media.path());
  ASSERT_EQ(sound.size(), 441000u * 2) << "ten seconds of sound in the source";
  Start();
  const std::string desktop = DesktopFolder();
  const std::string all = desktop + "/cute.avi", first = desktop + "/cute0.avi";
  fs::remove(all);
  fs::remove(first);
  Drop(rec, 300);

  CutFrom(298, 300);
  Save();
  QuickDone();
  ASSERT_TRUE(PathExists(all));
  EXPECT_EQ(PacketHashes(all, "v"), packets);
  EXPECT_EQ(SoundBytes(all, media.path()), sound);

  CutFrom(100, 298);
  Save();
  QuickDone();
  ASSERT_TRUE(PathExists(first));
  EXPECT_EQ(PacketHashes(first, "v"), std::vector<std::string>(packets.begin(), packets.begin() + 100));
  // Frame 100 begins at 100 / 30 s: sample 147000.
  EXPECT_TRUE(SoundBytes(first, media.path()) == sound.substr(0, 147000 * 2));
  for (const std::string& f : ListFolder(folder_->path())) EXPECT_EQ(f.find("cut.avi"), std::string::npos) << f;
  Close();
  fs::remove(all);
  fs::remove(first);
}

// A red recording split in its middle with a pause point on the second
// part (which makes the save render): at the slowest speed the title counts
// the first five frames with stars; at full speed the render runs on until
// the second part, pauses there by itself, and after "保存処理再開" ends with
// every frame the same red picture, in step with its sound.
TEST_F(EditorSaveTest, TheSpeedSliderAndAPausePointSteerTheRender) {
  TempFolder media;
  const std::string rec = media.path() + "/steer.avi";
  RecordingMake(rec, "red", 60, 440);
  Start();
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(12, 4, "vidc");
  record.replace(16, 4, "ZMBV");
  fs::create_directories(folder_->file("個人設定"));
  WriteFile(folder_->file("個人設定/CompDataSairoku.txt"), record);
  const std::string desktop = DesktopFolder(), result = desktop + "/steere.avi";
  fs::remove(result);
  Drop(rec, 60);
  PausePointAt(30, 60);

  Speed(0);
  Save();
  const std::string hint = "★　保存処理のスピードを調節したり、一時停止して効果をつけることができます　★";
  WaitUntil([&] { return driver().text(main_).find(hint + "★★★★★") != std::string::npos; }, kRenderTimeoutMs,
            "five frames counted at the slowest speed");
  EXPECT_TRUE(driver().state(main_, kIdIchijiTeishi).visible);
  Speed(100);
  WaitUntil([&] { return driver().state(main_, kIdSaikai).visible; }, kRenderTimeoutMs, "the pause at the pause point");
  EXPECT_FALSE(driver().state(main_, kIdIchijiTeishi).visible);
  EXPECT_NE(driver().text(main_).find("モザイクなどのメニューを選択して効果をつけられます。終わったら保存処理再開ボタンを押してください。"),
            std::string::npos);
  driver().click(main_, kIdSaikai);
  EXPECT_EQ(RenderEnd(), (std::vector<std::string>{": （‘ v‘）/再録END　デスクトップにファイルが出ます。"}));
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 60, 60);
  const std::vector<std::string> frames = FrameMd5s(result);
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_EQ(std::count(frames.begin(), frames.end(), frames[0]), 60);
  const std::string png = media.path() + "/f.png";
  Ffmpeg("-i '" + result + "' -frames:v 1 '" + png + "'");
  EXPECT_TRUE(NearColour(PixelAt(png, 427, 240), 0xFF0000u)) << std::hex << PixelAt(png, 427, 240);
  Close();
  fs::remove(result);
}

TEST_F(EditorSaveTest, AFullVolumeEndsTheRenderAndDeliversTheFramesItMade) {
  const std::string product = E2eEnv::Get().productDir();
  // Room for the programs, the settings, the 3 MB the render keeps in
  // reserve and some 3 MB of working files.
  const long long small = FolderBytes(product) + 6 * kMiB;
  SmallVolume volume("/tmp/vemtra-fullvol-" + std::to_string(::getpid()), small);
  if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string folder = volume.path() + "/Vemtra";
  fs::copy(product, folder, fs::copy_options::recursive);
  TempFolder fileMap, media;
  fs::remove_all(folder + "/ファイルマップフォルダ");
  fs::create_directory_symlink(fileMap.path(), folder + "/ファイルマップフォルダ");
  fs::create_directories(folder + "/個人設定");
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(12, 4, "vidc");
  record.replace(16, 4, "ZMBV");
  WriteFile(folder + "/個人設定/CompDataSairoku.txt", record);

  // A busy picture (its frames compress to some ten kilobytes or more) and
  // a clip of another rate after it, so that the save renders.
  const std::string busy = media.path() + "/fullvol.avi", slow = media.path() + "/slow.avi";
  Ffmpeg("-f lavfi -i testsrc2=s=320x240:r=30 -f lavfi -i 'aevalsrc=0.4*sin(2*PI*330*t):s=44100' -frames:v 300 -t 10 "
         "-c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -ac 1 '" + busy + "'");
  Ffmpeg("-f lavfi -i color=c=red:s=160x120:r=15 -f lavfi -i 'aevalsrc=0.4*sin(2*PI*550*t):s=44100' -frames:v 15 -t 1 "
         "-c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -ac 1 '" + slow + "'");
  const std::string desktop = DesktopFolder();
  const std::string cut = desktop + "/fullvole.avi", whole = desktop + "/fullvole0.avi";
  fs::remove(cut);
  fs::remove(whole);

  StartFrom(ToWinPath(folder + "/Vemtra_Editor.exe"), ToWinPath(folder));
  Drop(busy, 300);
  Drop(slow, 315);  // 15 positions, 30 frames at the project's 30 fps
  Speed(100);
  Save();
  const std::vector<std::string> said = RenderEnd();
  EXPECT_EQ(said, (std::vector<std::string>{
                      ": （‘ v‘）/再録END　デスクトップにファイルが出ます。",
                      "編集した動画をファイル保存: （；‘ v‘）/　作業ファイルを書き込めなくなった（ドライブの空きがない）ので、"
                      "保存処理はここで終わりました。デスクトップのファイルは、ここまでに作れた分だけです。"}));
  for (const std::string& f : ListFolder(folder)) {
    EXPECT_EQ(f.rfind("Sairoku", 0), std::string::npos) << f;
    EXPECT_NE(f, "vvss.avi");
  }
  ASSERT_TRUE(PathExists(cut));
  // Frames were rendered before the volume was full, and the render ended
  // before the edit's end.
  const MediaFacts m = ExpectRendered(cut, 11, 329);
  const StreamFacts& v = m.first("video");
  EXPECT_EQ(v.read_frames, v.frames) << "every frame of the index decodes";

  // With room again, the same timeline renders whole under the next name.
  ASSERT_TRUE(volume.Grow(small + 64 * kMiB));
  Save();
  EXPECT_EQ(RenderEnd(), (std::vector<std::string>{": （‘ v‘）/再録END　デスクトップにファイルが出ます。"}));
  ASSERT_TRUE(PathExists(whole));
  ExpectRendered(whole, 330, 330);
  const std::vector<std::string> cutFrames = FrameMd5s(cut), wholeFrames = FrameMd5s(whole);
  ASSERT_EQ(cutFrames.size(), static_cast<size_t>(v.read_frames));
  ASSERT_GE(wholeFrames.size(), cutFrames.size());
  EXPECT_TRUE(std::equal(cutFrames.begin(), cutFrames.end(), wholeFrames.begin()))
      << "the shortened result holds the whole one's first frames";
  const std::string cutSound = SoundBytes(cut, media.path()), wholeSound = SoundBytes(whole, media.path());
  // The same bytes of sound in every frame of the first clip (its size over
  // its frames), all of the frames made.
  EXPECT_EQ(cutSound.size() % static_cast<size_t>(v.read_frames * 2), 0u) << cutSound.size();
  EXPECT_EQ(cutSound, wholeSound.substr(0, cutSound.size())) << "and their sound";
  for (const std::string& f : ListFolder(folder)) EXPECT_EQ(f.rfind("Sairoku", 0), std::string::npos) << f;
  Close();
  fs::remove(cut);
  fs::remove(whole);
}

}  // namespace

// A name Windows refuses in "保存ファイル名(拡張子なし)" is turned down before
// the save's questions, with a box that names the characters; nothing
// starts and nothing is written. A good name then saves as usual.
TEST_F(EditorSaveTest, ANameWindowsRefusesIsTurnedDownBeforeTheSaveStarts) {
  constexpr int kIdFileName = 1046;
  TempFolder media;
  const std::string rec = media.path() + "/named.avi";
  RecordingMake(rec, "red", 30, 440);
  StartWithCodec();
  Drop(rec, 30);
  const struct {
    const char* name;
    const char* refused;
  } names[] = {{"2024/05/01", "/"}, {"a:b", ":"}, {"what?", "?"}};
  const size_t before = ListFolder(desktop_).size();
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    driver().setText(main_, kIdFileName, n.name);
    driver().command(main_, kMenuHozon);
    const MessageBoxFacts box = driver().waitMessageBox(pid_, 30000, "<(;_ _)>保存ファイル名");
    std::cout << "message box: " << box.text << "\n";
    EXPECT_NE(box.text.find("ファイル名には使えない文字があります。\r\n\r\n　　" + std::string(n.refused) + "\r\n"),
              std::string::npos)
        << box.text;
    driver().answer(box.hwnd, kIdOk);
    driver().waitGone(box.hwnd);
    EXPECT_EQ(driver().findWindow("#32770", "(ﾟﾟ)!編集した動画をファイル保存", pid_), 0);
    EXPECT_FALSE(driver().state(main_, kIdSairokuStop).visible);
  }
  EXPECT_EQ(ListFolder(desktop_).size(), before);
  const std::string result = desktop_ + "/good namee.avi";
  fs::remove(result);
  driver().setText(main_, kIdFileName, "good name");
  Save();
  QuickDone();
  ASSERT_TRUE(PathExists(result));
  EXPECT_EQ(ProbeMedia(result, true).first("video").read_frames, 30);
  Close();
  fs::remove(result);
}

// A quick save whose file the desktop will not take (a folder holds the
// result's name) keeps the file it made in the product folder, says where,
// and no render follows.
TEST_F(EditorSaveTest, AQuickSaveTheDesktopRefusesKeepsItsFileAndSaysWhere) {
  constexpr int kIdFileName = 1046;
  TempFolder media;
  const std::string rec = media.path() + "/blocked.avi";
  RecordingMake(rec, "red", 30, 440);
  StartWithCodec();
  Drop(rec, 30);
  const std::string blocked = desktop_ + "/blockede.avi";
  fs::remove_all(blocked);
  fs::create_directories(blocked + "/inside");
  const std::string kept = folder_->path() + "/デスクトップに出せなかった動画e.avi";
  fs::remove(kept);
  driver().setText(main_, kIdFileName, "blocked");
  Save();
  const MessageBoxFacts box = driver().waitMessageBox(pid_, kRenderTimeoutMs, "保存");
  std::cout << "message box: " << box.text << "\n";
  EXPECT_NE(box.text.find("デスクトップにファイルを出せなかったので、保存した動画は次の場所に残しました。"), std::string::npos)
      << box.text;
  EXPECT_NE(box.text.find("デスクトップに出せなかった動画e.avi"), std::string::npos) << box.text;
  driver().answer(box.hwnd, kIdOk);
  driver().waitGone(box.hwnd);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(driver().state(main_, kIdSairokuStop).visible) << "a render followed the quick save";
  ASSERT_TRUE(PathExists(kept));
  EXPECT_EQ(ProbeMedia(kept, true).first("video").read_frames, 30);
  for (const std::string& f : ListFolder(folder_->path())) EXPECT_EQ(f.find("com.avi"), std::string::npos) << f;
  Close();
  fs::remove(kept);
  fs::remove_all(blocked);
}

// On a fresh install (no codec record) the save asks for the codec; the
// chooser cancelled says that the save did not start, and nothing is
// written. Asked again and answered with the screen codec, the render runs
// and delivers the whole edit.
TEST_F(EditorSaveTest, TheFreshInstallCodecQuestionAnsweredWithCancelAndWithAChoice) {
  constexpr int kIdCodecList = 100;
  constexpr unsigned kCbSetCurSel = 0x014E;
  const char kChooserTitle[] = "（‘ v‘）このソフトでは使えないコーデックもあります。";
  TempFolder media;
  const std::string rec = media.path() + "/fresh.avi";
  RecordingMake(rec, "red", 30, 440);
  Start();
  ASSERT_FALSE(PathExists(folder_->file("個人設定/CompDataSairoku.txt")));
  desktop_ = DesktopFolder();
  const std::string result = desktop_ + "/freshe.avi";
  fs::remove(result);
  Drop(rec, 30);
  // Two segments: no quick path, the render.
  SliderTo(15, 30);
  Press(kIdKugiru);
  WaitText(kIdKoma, "16");

  auto codecQuestion = [&] {
    const MessageBoxFacts ask = UntitledBox(60000, "the codec question");
    EXPECT_TEXT_EQ(ask.text, "圧縮方式を選択してください。");
    driver().answer(ask.hwnd, kIdOk);
    driver().waitGone(ask.hwnd);
    return driver().waitWindow("#32770", kChooserTitle, pid_);
  };
  Save();
  const Hwnd cancelled = codecQuestion();
  driver().click(cancelled, 2);  // IDCANCEL
  driver().waitGone(cancelled);
  const MessageBoxFacts said = driver().waitMessageBox(pid_, 30000, "<(;_ _)>圧縮方式");
  EXPECT_TEXT_EQ(said.text, "（；‘ v‘）/　圧縮方式が選ばれなかったので、保存処理は始まっていません。");
  driver().answer(said.hwnd, kIdOk);
  driver().waitGone(said.hwnd);
  WaitUntil([&] { return !driver().state(main_, kIdSairokuStop).visible; }, 30000, "the render's buttons gone");
  EXPECT_FALSE(PathExists(result));
  NoWorkingFiles();

  Save();
  const Hwnd chooser = codecQuestion();
  Hwnd list = 0;
  for (const ControlFacts& c : driver().children(chooser))
    if (c.id == kIdCodecList) list = c.hwnd;
  ASSERT_NE(list, 0);
  driver().send(list, kCbSetCurSel, 1, 0);  // the screen codec
  driver().click(chooser, 1);
  driver().waitGone(chooser);
  RenderDone();
  EXPECT_EQ(driver().text(main_, 1053), "ZMBV");
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 30, 30);
  NoWorkingFiles();
  Close();
  fs::remove(result);
}

// A render paused at a pause point; "表示位置,大きさ" opened in the pause
// moves the picture to the left edge. The window shows the moved picture
// before the render goes on, and the frames after the pause have it there.
TEST_F(EditorSaveTest, APausedRenderShowsAPositionChangedInThePauseBeforeResuming) {
  constexpr int kHanyouNumber = 200, kHanyouOk = 1;
  TempFolder media;
  const std::string rec = media.path() + "/moved.avi";
  RecordingMake(rec, "red", 60, 440);  // 160 x 120: 640 x 480 at (107, 0) on the canvas
  StartWithCodec();
  // The parameter dialog opens away from the canvas, whose pixels are read.
  WriteFile(folder_->file("個人設定/　汎用ダイアログ個人設定ファイル.txt"), "1100\r\n560\r\n");
  const std::string result = desktop_ + "/movede.avi";
  fs::remove(result);
  Drop(rec, 60);
  PausePointAt(30, 60);
  Save();
  WaitUntil([&] { return driver().state(main_, kIdSaikai).visible; }, kRenderTimeoutMs, "the pause at the pause point");
  const std::string shot = media.path() + "/paused.png";
  auto canvas = [&](int x, int y) {
    TakeScreenshot(shot);
    return PixelAt(shot, X(x), Y(y));
  };
  WaitUntil([&] { return NearColour(canvas(300, 240), 0xFF0000u); }, 30000, "the paused frame shown");
  EXPECT_EQ(canvas(50, 240), 0u) << "black left of the picture";

  driver().focus(main_);
  driver().keyDown("MENU");
  driver().key("W");
  driver().keyUp("MENU");
  WaitUntil([&] { return driver().findWindow("#32768", "") != 0; }, 5000, "the popup");
  driver().key("I");
  const Hwnd dlg = driver().waitWindow("NORMALDLG", "表示位置大きさ", pid_, 30000);
  driver().setText(dlg, kHanyouNumber + 1, "0");
  driver().click(dlg, kHanyouOk);
  driver().waitGone(dlg);
  WaitUntil([&] { return NearColour(canvas(50, 240), 0xFF0000u); }, 30000, "the moved picture shown in the pause");
  EXPECT_EQ(canvas(700, 240), 0u) << "black right of the moved picture";
  EXPECT_TRUE(driver().state(main_, kIdSaikai).visible) << "still paused";

  driver().click(main_, kIdSaikai);
  EXPECT_EQ(RenderEnd(), (std::vector<std::string>{": （‘ v‘）/再録END　デスクトップにファイルが出ます。"}));
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, 60, 60);
  for (const auto& [frame, x, colour] : {std::tuple{10, 50, 0u}, {10, 300, 0xFF0000u}, {45, 50, 0xFF0000u}}) {
    const std::string png = media.path() + "/f" + std::to_string(frame) + ".png";
    Ffmpeg("-i '" + result + "' -vf 'select=eq(n\\," + std::to_string(frame) + ")' -frames:v 1 '" + png + "'");
    EXPECT_TRUE(NearColour(PixelAt(png, x, 240), colour)) << frame << " " << x << " " << std::hex << PixelAt(png, x, 240);
  }
  Close();
  fs::remove(result);
}
