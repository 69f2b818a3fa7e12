// Scene stills under Wine: "静止画(残り?枚)" during a recording of the moving
// test scene keeps the range as it is at the click; the finalisation saves
// each still through Lumask.exe as a JPEG beside the first result file.
#include <chrono>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "e2e_env.h"
#include "media_probe.h"
#include "recorder_e2e.h"
#include "screenshot.h"

using namespace vemtra_e2e;

namespace {

constexpr int kLongMs = 120000;
constexpr int kIdSceneStill = 1027;
constexpr unsigned kSceneHold = 0x8000 + 1;  // WM_APP + 1 of the test scene
// The scene window's place (tests/scene), which is the range recorded.
constexpr int kSceneX = 100, kSceneY = 100, kSceneW = 480, kSceneH = 300;

std::string CompRecord(const std::string& code) {
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, code);
  return record;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Pixels that differ by more than 15 % in some colour: JPEG noise at edges
// stays far below the count of a moved square.
long DifferentPixels(const std::string& a, const std::string& b) {
  CommandResult r = RunCommand({"compare", "-metric", "AE", "-fuzz", "15%", a, b, "null:"}, 60000, false, true);
  return std::stol(r.output);
}

class RecorderStillsTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder out;
  Recorder run;
  Hwnd scene = 0;

  void Ready(const std::string& typedName) {
    WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
    driver().start(ToWinPath(E2eEnv::Get().driverDir() + "/VemtraScene.exe"), folder.winPath());
    scene = driver().waitWindow("VemtraScene", "VemtraScene", 0, 30000);
    run = Start(folder);
    driver().setText(run.main, kIdSaveFolder, ToWinPath(out.path()));
    driver().setText(run.main, kIdFileName, typedName);
    SelectRangeToStandby(run, folder, kSceneX, kSceneY, kSceneX + kSceneW, kSceneY + kSceneH);
    PressRecord(driver(), run.main, folder.path(), kLongMs);
    WaitUntil([&] { return driver().state(run.main, kIdSceneStill).visible; }, 30000, "the still button shown");
  }

  // Takes still `k` (1 …) as the user does; returns a screenshot of the
  // range made while the scene held the same picture.
  std::string Still(int k) {
    EXPECT_TEXT_EQ(driver().text(run.main, kIdSceneStill), "静止画(残り" + std::to_string(11 - k) + "枚)");
    driver().post(scene, kSceneHold, 1, 0);
    Pause(400);
    const std::string shot =
        SaveScreenshotOf("range-" + std::to_string(k), kSceneX, kSceneY, kSceneX + kSceneW, kSceneY + kSceneH);
    driver().click(run.main, kIdSceneStill);
    WaitUntil([&] { return driver().text(run.main, kIdSceneStill) == "静止画(残り" + std::to_string(10 - k) + "枚)"; },
              30000, "the still counted");
    driver().post(scene, kSceneHold, 0, 0);
    return shot;
  }

  // Esc, then the end of the finalisation: "録画！" again.
  void StopAndWait(int ms) {
    driver().key("ESC");
    WaitUntil([&] { return !PathExists(folder.file("Video1.avi")); }, ms, "the scratch files deleted");
    WaitUntil([&] { return driver().state(run.main, kIdRokuga).visible; }, ms, "録画！ again");
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const std::string& n : ListFolder(out.path())) names.insert(n);
    return names;
  }
};

TEST_F(RecorderStillsTest, ThreeStillsOfASplitRecordingBecomeJpegsNamedAfterTheFirstResult) {
  Ready("take");
  Pause(1500);
  std::vector<std::string> shots;
  shots.push_back(Still(1));
  Pause(1200);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video2.avi"), run.pid, kLongMs);
  shots.push_back(Still(2));
  Pause(1200);
  shots.push_back(Still(3));
  Pause(1200);
  StopAndWait(kLongMs);

  // take.avi, take0.avi, their sound files and three stills.
  std::vector<std::string> stills;
  const std::regex pattern("takeシーン画像([0-9]+)\\(00：00：([0-9][0-9])\\)\\.jpg");
  int lastSecond = -1;
  for (const std::string& name : Names()) {
    std::smatch m;
    if (!std::regex_match(name, m, pattern)) continue;
    EXPECT_EQ(std::stoi(m[1].str()), static_cast<int>(stills.size()) + 1) << name;
    EXPECT_GE(std::stoi(m[2].str()), lastSecond) << "times in still order: " << name;
    lastSecond = std::stoi(m[2].str());
    stills.push_back(out.path() + "/" + name);
  }
  ASSERT_EQ(stills.size(), 3u) << "files: " << ::testing::PrintToString(Names());
  EXPECT_EQ(Names().size(), 7u) << ::testing::PrintToString(Names());
  EXPECT_EQ(Names().count("take.avi") + Names().count("take0.avi"), 2u);

  for (int k = 0; k < 3; ++k) {
    CommandResult facts = RunCommand({"identify", "-format", "%m %w %h %[colorspace]", stills[k]}, 60000, false);
    EXPECT_EQ(facts.output, "JPEG 480 300 sRGB") << stills[k];
    const long same = DifferentPixels(stills[k], shots[k]);
    EXPECT_LT(same, kSceneW * kSceneH / 100) << "still " << k + 1 << " is the range at its click";
    const long other = DifferentPixels(stills[k], shots[(k + 1) % 3]);
    std::cerr << "[e2e] still " << k + 1 << ": " << same << " pixels differ from its moment, " << other
              << " from the next still's\n";
    EXPECT_GT(other, same + 1000) << "still " << k + 1 << " differs from the next moment";
  }
  EXPECT_FALSE(PathExists(folder.file("Video1.avi")));

  // The next recording counts from ten again; cancelled, it keeps no still.
  const std::set<std::string> before = Names();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  WaitUntil([&] { return driver().state(run.main, kIdSceneStill).visible; }, 30000, "the still button shown");
  Pause(1000);
  Still(1);
  Pause(1000);
  driver().command(run.main, kMenuRecCancel);
  WaitUntil([&] { return !PathExists(folder.file("Video1.avi")); }, kLongMs, "the scratch files deleted");
  WaitUntil([&] { return driver().state(run.main, kIdRokuga).visible; }, kLongMs, "録画！ again");
  EXPECT_EQ(Names(), before);
  Close(run);
}

TEST_F(RecorderStillsTest, WithoutLumaskOneBoxSaysWhyAndTheFinalisationDeliversTheVideoAtOnce) {
  std::remove(folder.file("Lumask.exe").c_str());
  Ready("nolumask");
  Pause(1500);
  Still(1);
  Pause(1000);
  Still(2);
  Pause(1000);
  // No wait for a JPEG that cannot come: the box comes at the end of the
  // delivery, once for both stills.
  driver().key("ESC");
  const MessageBoxFacts box = driver().waitMessageBox(run.pid, 60000, "<(_ _)>静止画");
  EXPECT_TEXT_EQ(box.text, "静止画2枚のうち2枚を保存できませんでした。\r\n静止画をJPEGにするLumask.exeがVemtraフォルダにありません。");
  driver().answer(box.hwnd, kIdOk);
  StopAndWait(60000);
  EXPECT_EQ(driver().findWindow("#32770", "<(_ _)>静止画", run.pid), 0u) << "one box";
  EXPECT_EQ(Names(), (std::set<std::string>{"nolumask.avi", "nolumasks1.wav"}));
  MediaFacts m = ProbeMedia(out.path() + "/nolumask.avi");
  EXPECT_EQ(m.count("video"), 1);
  Close(run);
  EXPECT_FALSE(PathExists(folder.file("■ToJpgBmpForPX.bmp")));
  EXPECT_FALSE(PathExists(folder.file("ForLumask.txt")));
}

// Two recordings under the same typed name: the second is "same0.avi", and
// its still follows its name; the first recording's still stays.
TEST_F(RecorderStillsTest, TwoRecordingsOfOneTypedNameKeepBothStills) {
  Ready("same");
  Pause(1200);
  Still(1);
  Pause(800);
  StopAndWait(kLongMs);
  driver().setText(run.main, kIdFileName, "same");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  WaitUntil([&] { return driver().state(run.main, kIdSceneStill).visible; }, 30000, "the still button shown");
  Pause(1200);
  Still(1);
  Pause(800);
  StopAndWait(kLongMs);
  std::set<std::string> stills;
  for (const std::string& name : Names()) {
    if (name.find("シーン画像1(") != std::string::npos) stills.insert(name.substr(0, name.find("シーン画像")));
  }
  EXPECT_EQ(stills, (std::set<std::string>{"same", "same0"})) << ::testing::PrintToString(Names());
  EXPECT_EQ(Names().count("same.avi") + Names().count("same0.avi"), 2u) << ::testing::PrintToString(Names());
  Close(run);
}

}  // namespace
