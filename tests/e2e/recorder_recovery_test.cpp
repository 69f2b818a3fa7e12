// A recording killed hard (SIGKILL of the recorder's process, as a crash or
// a forced shutdown ends it) is finalised at the next start from the same
// product folder: the files reach the output folder as a finalisation names
// them, and the user is told. A kill in standby recovers nothing.
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "e2e_env.h"
#include "media_probe.h"
#include "recorder_e2e.h"
#include "small_volume.h"
#include "sound_helpers.h"

using namespace vemtra_e2e;

namespace {

constexpr int kLongMs = 120000;
constexpr int kSceneX = 100, kSceneY = 100, kSceneW = 480, kSceneH = 300;
const char* const kRecoveredTitle = "（‘ v‘）/録画を復元しました";
const char* const kSorryTitle = "<(;_ _)>";
constexpr unsigned kSceneHold = 0x8000 + 1;  // WM_APP + 1: 1 holds the picture, 0 lets it move

using Clock = std::chrono::steady_clock;

std::string CompRecord(const std::string& code) {
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, code);
  return record;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const std::string& n : ListFolder(folder)) names.insert(n);
  return names;
}

// Seconds of sound in a sound buffer of the file-map folder: the buffer
// starts as zeros and the tone playing into the sink is never silent, so
// the sound ends with its last byte that is not zero.
double RecordedSeconds(const std::string& buffer, int channels) {
  std::ifstream f(buffer, std::ios::binary);
  std::vector<char> block(1 << 20);
  long long offset = 0, last = -1;
  while (f.read(block.data(), static_cast<std::streamsize>(block.size())) || f.gcount() > 0) {
    const long long got = f.gcount();
    long long found = -1;
    for (long long i = got - 1; i >= 0; --i) {
      if (block[static_cast<size_t>(i)] != 0) {
        found = i;
        break;
      }
    }
    if (found < 0) break;  // a whole block of zeros: past the end of the sound
    last = offset + found;
    offset += got;
  }
  return static_cast<double>(last + 1) / (44100.0 * 2 * channels);
}

long long FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<long long>(f.tellg()) : -1;
}

std::string ProcCmdline(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/cmdline", std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (char& c : s) {
    if (c == '\0') c = ' ';
  }
  return s;
}

// SIGKILL to the Linux process that runs this product folder's Vemtra.exe
// (its command line names the folder, which is this test's own).
void KillHard(const ProductFolder& folder) {
  const std::string exe = folder.exe("Vemtra.exe");
  int killed = 0;
  DIR* proc = opendir("/proc");
  ASSERT_NE(proc, nullptr);
  while (dirent* e = readdir(proc)) {
    const std::string pid = e->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ProcCmdline(pid).find(exe) == std::string::npos) continue;
    ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
    ++killed;
  }
  closedir(proc);
  ASSERT_EQ(killed, 1) << "one process runs " << exe;
}

class RecorderRecoveryTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder out;
  Recorder run;
  Hwnd scene = 0;

  std::string outFolder;  // the output folder when not `out`

  // The scene, the recorder, the output folder, the range: returns when the
  // standby capture writes file 0.
  void Ready(const std::string& typedName = "") {
    WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
    const std::string sceneExe = E2eEnv::Get().driverDir() + "/VemtraScene.exe";
    driver().start(ToWinPath(sceneExe), folder.winPath());
    scene = driver().waitWindow("VemtraScene", "VemtraScene", 0, 30000);
    run = Start(folder);
    driver().setText(run.main, kIdSaveFolder, ToWinPath(outFolder.empty() ? out.path() : outFolder));
    if (!typedName.empty()) driver().setText(run.main, kIdFileName, typedName);
    driver().click(run.main, kIdHanniShitei);
    Hwnd hanni = driver().waitWindow("NORMAL1", "Vemtra", run.pid, 30000);
    driver().drag(kSceneX, kSceneY, kSceneX + kSceneW, kSceneY + kSceneH, 12);
    MessageBoxFacts box = driver().waitMessageBox(run.pid, 30000);
    EXPECT_TEXT_EQ(box.title, "変更の保存");
    driver().answer(box.hwnd, kIdNo);
    driver().waitGone(hanni, 30000);
    WaitForPathWhileRunning(folder.file("Video0.avi"), run.pid, kLongMs);
  }

  // A still screen (a slide, a document) in which a small area changes
  // every 3 s, for `seconds`: the scene is held, and let go for a moment.
  void StillScreen(int seconds) {
    for (int elapsed = 0; elapsed < seconds; elapsed += 3) {
      driver().post(scene, kSceneHold, 0, 0);
      Pause(100);
      driver().post(scene, kSceneHold, 1, 0);
      Pause(2900);
    }
  }

  // A still recording killed after 20 s: returns the seconds of sound it
  // had recorded.
  double StillRecordingKilled() {
    const std::string tone = out.path() + "/../tone-" + std::to_string(::getpid()) + ".wav";
    WriteToneWav(tone, 1000, 40, 2);
    SinkPlayer player(tone);
    Ready();
    driver().post(scene, kSceneHold, 1, 0);
    PressRecord(driver(), run.main, folder.path(), kLongMs);
    StillScreen(20);
    Kill();
    std::remove(tone.c_str());
    const double recorded = RecordedSeconds(folder.file("ファイルマップフォルダ/Vemtra_Free_glWaveP1.txt"), 2);
    std::printf("[recovery] still screen: %.2f s of sound recorded\n", recorded);
    EXPECT_GT(recorded, 15.0);
    EXPECT_TRUE(Names(out.path()).empty()) << "nothing was finalised";
    return recorded;
  }

  // The one AVI delivered (with its WAV) by the start-time name: its
  // seconds.
  double ExpectOneDelivered(const std::string& text) {
    const std::set<std::string> names = Names(Folder());
    EXPECT_EQ(names.size(), 2u) << "one AVI and its WAV";
    if (names.size() != 2u) return 0;
    const std::string avi = *names.begin();
    EXPECT_NE(text.find(avi), std::string::npos) << text;
    return ExpectWhole(avi);
  }

  std::string Folder() const { return outFolder.empty() ? out.path() : outFolder; }

  // Kills the recorder and waits until Windows has seen its end.
  void Kill() {
    KillHard(folder);
    WaitUntil([&] { return !driver().running(run.pid); }, 30000, "the killed recorder to be gone");
  }

  // The next start: answers the recovery message and returns its text.
  std::string RestartWithRecovery() {
    const int pid = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
    MessageBoxFacts box = driver().waitMessageBox(pid, kLongMs, kRecoveredTitle);
    driver().answer(box.hwnd, 1);
    run.pid = pid;
    run.main = driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kLongMs);
    WaitForPathWhileRunning(folder.file("ファイルマップフォルダ/BusyMeterBmpCreate11.txt"), pid, kLongMs);
    return box.text;
  }

  // A start that finds nothing to recover: no message at all.
  void RestartWithoutRecovery() {
    run = Start(folder);
    Pause(2000);
    for (const WindowFacts& w : driver().windows(run.pid)) {
      EXPECT_FALSE(w.visible && w.cls == "#32770") << "a message: " << w.title;
    }
  }

  std::string Out(const std::string& name) const { return Folder() + "/" + name; }

  // A delivered file: ZMBV video and PCM sound equally long within one
  // frame, decoded by ffmpeg without a complaint; returns its seconds.
  double ExpectWhole(const std::string& name) {
    MediaFacts m = ProbeMedia(Out(name), true);
    EXPECT_EQ(m.count("video"), 1) << name;
    EXPECT_EQ(m.count("audio"), 1) << name;
    if (m.count("video") != 1 || m.count("audio") != 1) return 0;
    const StreamFacts& v = m.first("video");
    const StreamFacts& a = m.first("audio");
    EXPECT_EQ(v.codec, "zmbv");
    EXPECT_EQ(v.width, 544);
    EXPECT_EQ(v.height, 306);
    EXPECT_EQ(v.read_frames, v.frames) << name << ": every frame of the index decodes";
    EXPECT_EQ(a.codec, "pcm_s16le");
    EXPECT_EQ(a.channels, 2);
    EXPECT_NEAR(a.duration, v.duration, 1.0 / 30) << name << ": video and sound last equally long";
    const CommandResult decode =
        RunCommand({"ffmpeg", "-nostdin", "-v", "error", "-i", Out(name), "-f", "null", "-"}, 120000, false, true);
    EXPECT_EQ(decode.exit_code, 0) << name;
    EXPECT_EQ(decode.output, "") << name << ": ffmpeg decodes it without an error";
    return v.duration;
  }

  // The scratch files of the recording and its record are gone.
  void ExpectNoLeftovers() {
    for (const char* scratch : {"Video1.avi", "Video2.avi", "Video3.avi", "Audio1.wav", "録画中.txt", ".avi", "復元待ち",
                                "ファイルマップフォルダ/復元待ち"}) {
      EXPECT_FALSE(PathExists(folder.file(scratch))) << scratch;
    }
  }
};

TEST_F(RecorderRecoveryTest, ARecordingKilledAfterTwentySecondsIsDeliveredAtTheNextStart) {
  const std::string tone = out.path() + "/../tone-" + std::to_string(::getpid()) + ".wav";
  WriteToneWav(tone, 1000, 40, 2);
  SinkPlayer player(tone);
  Ready();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  const auto begin = Clock::now();
  // The video reaches the disk as it is recorded, not at the end.
  long long last = 0;
  for (int i = 0; i < 4; ++i) {
    Pause(5000);
    const long long now = FileBytes(folder.file("Video1.avi"));
    EXPECT_GT(now, last) << "Video1.avi grows while recording (" << (i + 1) * 5 << " s)";
    last = now;
  }
  Kill();
  const double wall = Seconds(begin, Clock::now());
  const double recorded = RecordedSeconds(folder.file("ファイルマップフォルダ/Vemtra_Free_glWaveP1.txt"), 2);
  std::printf("[recovery] %.2f s of wall time since Video1.avi appeared, %.2f s of sound recorded\n", wall, recorded);
  EXPECT_GT(recorded, wall - 2.0) << "the sound buffer holds the recording's sound";
  EXPECT_TRUE(PathExists(folder.file("Video1.avi")));
  EXPECT_TRUE(Names(out.path()).empty()) << "nothing was finalised";

  const std::string text = RestartWithRecovery();
  const std::set<std::string> names = Names(out.path());
  ASSERT_EQ(names.size(), 2u) << "one AVI and its WAV";
  const std::string avi = *names.begin();
  const std::regex pattern(R"((\d\dm\d\dd \d\dh\d\dm\d\ds\d\d+)\.avi)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(avi, match, pattern)) << avi << ": named by the start of the recording";
  EXPECT_EQ(names.count(match[1].str() + "s1.wav"), 1u);
  EXPECT_NE(text.find(avi), std::string::npos) << text;
  EXPECT_NE(text.find("保存先：" + ToWinPath(out.path())), std::string::npos) << text;
  const double seconds = ExpectWhole(avi);
  std::printf("[recovery] %.2f s delivered\n", seconds);
  EXPECT_GT(seconds, recorded - 1.0) << "all but the last second of the recording";
  EXPECT_LT(seconds, recorded + 1.0 / 30);
  MediaFacts wav = ProbeMedia(Out(match[1].str() + "s1.wav"));
  EXPECT_NEAR(wav.duration, seconds, 1.0 / 30);
  ExpectNoLeftovers();
  std::remove(tone.c_str());

  // Recovered once: the next start finds nothing.
  Close(run);
  RestartWithoutRecovery();
  EXPECT_EQ(Names(out.path()), names);
  Close(run);
}

TEST_F(RecorderRecoveryTest, AKilledSplitRecordingGivesEveryFileNamedAsAFinalisationWould) {
  const std::string tone = out.path() + "/../tone-" + std::to_string(::getpid()) + ".wav";
  WriteToneWav(tone, 1000, 40, 2);
  SinkPlayer player(tone);
  Ready("split");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(3000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video2.avi"), run.pid, kLongMs);
  Pause(3000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video3.avi"), run.pid, kLongMs);
  Pause(6000);
  Kill();
  const double recorded = RecordedSeconds(folder.file("ファイルマップフォルダ/Vemtra_Free_glWaveP3.txt"), 2);

  const std::string text = RestartWithRecovery();
  EXPECT_EQ(Names(out.path()), (std::set<std::string>{"split.avi", "split0.avi", "split00.avi", "splits1.wav",
                                                      "splits2.wav", "splits3.wav"}));
  // The split closed the first two files whole.
  for (const char* name : {"split.avi", "split0.avi"}) EXPECT_GT(ExpectWhole(name), 2.5) << name;
  EXPECT_GT(ExpectWhole("split00.avi"), recorded - 1.0) << "all but the last second of the third file";
  for (const char* name : {"split.avi", "split0.avi", "split00.avi"}) {
    EXPECT_NE(text.find(name), std::string::npos) << text;
  }
  std::remove(tone.c_str());
  ExpectNoLeftovers();
  Close(run);
}

// Killed while the finalisation writes the first file into the output
// folder: the half-written file is replaced, and every file is delivered
// once under the names the finalisation chose.
TEST_F(RecorderRecoveryTest, AKillDuringTheFinalisationIsRecoveredWithoutDuplicates) {
  Ready("fin");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(3000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video2.avi"), run.pid, kLongMs);
  Pause(3000);
  driver().key("ESC");
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLongMs);
  while (!PathExists(Out("fin.avi")) && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(PathExists(Out("fin.avi"))) << "the finalisation began to deliver";
  Kill();
  EXPECT_TRUE(PathExists(folder.file("Video2.avi"))) << "killed before the finalisation ended";

  RestartWithRecovery();
  EXPECT_EQ(Names(out.path()), (std::set<std::string>{"fin.avi", "fin0.avi", "fins1.wav", "fins2.wav"}));
  for (const char* name : {"fin.avi", "fin0.avi"}) EXPECT_GT(ExpectWhole(name), 1.5) << name;
  ExpectNoLeftovers();
  Close(run);
}

TEST_F(RecorderRecoveryTest, AKillInStandbyRecoversNothingAndSaysNothing) {
  Ready();
  Pause(3000);
  Kill();
  RestartWithoutRecovery();
  EXPECT_TRUE(Names(out.path()).empty());
  Close(run);
}

// A still screen never gathers enough changed pictures for the writer's
// threshold: the video still reaches the disk as it goes, and the next
// start delivers all but the last second of picture and sound.
TEST_F(RecorderRecoveryTest, AStillScreenKilledAfterTwentySecondsIsDeliveredAtTheNextStart) {
  const double recorded = StillRecordingKilled();
  const std::string text = RestartWithRecovery();
  const double seconds = ExpectOneDelivered(text);
  std::printf("[recovery] still screen: %.2f s delivered\n", seconds);
  EXPECT_GT(seconds, recorded - 1.0) << "all but the last second of the recording";
  ExpectNoLeftovers();
  Close(run);
}

// The editor, started and closed before the recorder's next start, clears
// the file-map folder: the sound buffers and ring pictures of the recording
// not yet recovered stay.
TEST_F(RecorderRecoveryTest, TheEditorLeavesAnUnrecoveredRecordingAlone) {
  const double recorded = StillRecordingKilled();
  const int editor = driver().start(folder.exe("Vemtra_Editor.exe"), folder.winPath());
  const Hwnd editorMain = driver().waitWindow("NORMAL0", "", editor, kLongMs);
  WaitUntil([&] { return driver().text(editorMain).rfind("■", 0) == 0; }, kLongMs, "the editor's start-up message");
  driver().post(editorMain, kWmClose, 0, 0);
  EXPECT_EQ(driver().waitExit(editor, 30000), 0);
  EXPECT_TRUE(PathExists(folder.file("ファイルマップフォルダ/Vemtra_Free_glWaveP1.txt")));

  const std::string text = RestartWithRecovery();
  const double seconds = ExpectOneDelivered(text);
  EXPECT_GT(seconds, recorded - 1.0) << "all but the last second of the recording";
  const std::set<std::string> names = Names(Folder());
  ASSERT_EQ(names.size(), 2u);
  const std::string wav = ReadFile(Out(*std::next(names.begin())));
  const size_t loud = std::count_if(wav.begin() + std::min<size_t>(44, wav.size()), wav.end(),
                                    [](char c) { return c != 0; });
  EXPECT_GT(loud, wav.size() / 2) << "the recorded tone, not silence standing in for it";
  ExpectNoLeftovers();
  Close(run);
}

// The output volume cannot take the result: nothing is deleted, the box
// says why, and the next start, with room made, delivers it.
TEST_F(RecorderRecoveryTest, ARecoveryOntoAFullVolumeKeepsTheRecordingForTheNextStart) {
  SmallVolume volume(E2eEnv::Get().workDir() + "/small-" + std::to_string(::getpid()), 512 * 1024);
  if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  outFolder = volume.path();
  const double recorded = StillRecordingKilled();

  int pid = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
  MessageBoxFacts box = driver().waitMessageBox(pid, kLongMs, kSorryTitle);
  std::printf("[recovery] full volume: %s\n", box.text.c_str());
  EXPECT_NE(box.text.find("保存先のディスクの空きが足りません"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("次回の起動時にもう一度保存します"), std::string::npos) << box.text;
  driver().answer(box.hwnd, 1);
  run.pid = pid;
  run.main = driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kLongMs);
  WaitForPathWhileRunning(folder.file("ファイルマップフォルダ/BusyMeterBmpCreate11.txt"), pid, kLongMs);
  EXPECT_TRUE(Names(Folder()).empty()) << "no half-written file is left";
  for (const char* kept : {"復元待ち/1/録画中.txt", "復元待ち/1/Video1.avi",
                           "ファイルマップフォルダ/復元待ち/1/Vemtra_Free_glWaveP1.txt"}) {
    EXPECT_TRUE(PathExists(folder.file(kept))) << kept;
  }
  Close(run);

  ASSERT_TRUE(volume.Grow(256LL * 1024 * 1024));
  const std::string text = RestartWithRecovery();
  const double seconds = ExpectOneDelivered(text);
  EXPECT_GT(seconds, recorded - 1.0) << "all but the last second of the recording";
  ExpectNoLeftovers();
  Close(run);
}

// Two starts a second apart while the first recovers a long recording:
// the recording is delivered once, and told once.
TEST_F(RecorderRecoveryTest, TwoStartsDuringARecoveryGiveOneResult) {
  const std::string tone = out.path() + "/../tone-" + std::to_string(::getpid()) + ".wav";
  WriteToneWav(tone, 1000, 60, 2);
  SinkPlayer player(tone);
  Ready();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(40000);
  Kill();
  std::remove(tone.c_str());

  const auto begin = Clock::now();
  const int first = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
  Pause(1000);
  const int second = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
  // Whichever start recovers, the other waits, saying so (a recovery of
  // a second or two is often over before a poll sees the window: it is
  // reported, not required).
  bool waitSeen = false;
  WaitUntil(
      [&] {
        for (int pid : {first, second}) {
          for (const WindowFacts& w : driver().windows(pid)) {
            if (w.visible && w.title == "（‘ v‘）/録画を復元しています") waitSeen = true;
          }
        }
        for (const WindowFacts& w : driver().windows(0)) {
          if (w.visible && w.cls == "#32770" && w.title == kRecoveredTitle) return true;
        }
        return false;
      },
      kLongMs, "the recovery's message");
  MessageBoxFacts box = driver().waitMessageBox(0, kLongMs, kRecoveredTitle);
  std::printf("[recovery] two starts: the message after %.1f s; the recovery's window %s\n",
              Seconds(begin, Clock::now()), waitSeen ? "seen" : "not seen");
  driver().answer(box.hwnd, 1);
  // Both starts go on (a closing recorder clears the file-map folder, so
  // both are up before either closes).
  std::vector<Hwnd> mains;
  for (int pid : {first, second}) {
    mains.push_back(driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kLongMs));
    WaitForPathWhileRunning(folder.file("ファイルマップフォルダ/BusyMeterBmpCreate11.txt"), pid, kLongMs);
  }
  Pause(2000);
  for (int pid : {first, second}) {
    for (const WindowFacts& w : driver().windows(pid)) {
      EXPECT_FALSE(w.visible && w.cls == "#32770") << "a second message: " << w.title;
    }
  }
  for (size_t i = 0; i < mains.size(); ++i) {
    driver().post(mains[i], kWmClose, 0, 0);
    EXPECT_EQ(driver().waitExit(i == 0 ? first : second, 30000), 0);
  }
  const double seconds = ExpectOneDelivered(box.text);
  EXPECT_GT(seconds, 30.0);
  ExpectNoLeftovers();
}

// A recording the user cancelled is never recovered, even when the program
// is killed right after the cancel.
TEST_F(RecorderRecoveryTest, AKillRightAfterACancelDeliversNothing) {
  Ready();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(5000);
  driver().command(run.main, kMenuRecCancel);
  WaitUntil([&] { return PathExists(folder.file("録画キャンセル.txt")) || !PathExists(folder.file("録画中.txt")); },
            30000, "the cancel to be taken", 0);
  Kill();
  RestartWithoutRecovery();
  EXPECT_TRUE(Names(out.path()).empty());
  ExpectNoLeftovers();
  Close(run);
}

// A second recorder started in the same product folder while the first
// records refuses to record, with a box, and the first recording is
// delivered whole.
TEST_F(RecorderRecoveryTest, ASecondRecorderRefusesToRecordWhileTheFirstRecords) {
  Ready("first");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  const Recorder first = run;
  const int pid = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
  const Hwnd main = driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kLongMs);
  Pause(3000);
  driver().setText(main, kIdSaveFolder, ToWinPath(out.path()));
  driver().click(main, kIdHanniShitei);
  const Hwnd hanni = driver().waitWindow("NORMAL1", "Vemtra", pid, 30000);
  driver().drag(kSceneX, kSceneY, kSceneX + kSceneW, kSceneY + kSceneH, 12);
  driver().answer(driver().waitMessageBox(pid, 30000).hwnd, kIdNo);
  driver().waitGone(hanni, 30000);
  WaitForPathWhileRunning(folder.file("Video0.avi"), pid, kLongMs);
  WaitUntil([&] { return driver().state(main, kIdRokuga).visible; }, kLongMs, "録画！ in the second recorder");
  driver().click(main, kIdRokuga);
  MessageBoxFacts box = driver().waitMessageBox(pid, 30000, kSorryTitle);
  EXPECT_NE(box.text.find("別のVemtraがこのフォルダで録画中です"), std::string::npos) << box.text;
  driver().answer(box.hwnd, 1);
  Pause(1000);
  EXPECT_TRUE(driver().state(main, kIdRokuga).visible) << "the second recorder does not record";
  driver().post(main, kWmClose, 0, 0);
  EXPECT_EQ(driver().waitExit(pid, 30000), 0);

  driver().click(first.main, kIdStop);
  WaitUntil([&] { return PathExists(Out("first.avi")) && driver().state(first.main, kIdRokuga).visible; }, kLongMs,
            "the first recording to be delivered");
  EXPECT_GT(ExpectWhole("first.avi"), 5.0);
  Close(first);
}

}  // namespace
