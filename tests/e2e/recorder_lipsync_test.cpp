// Lip sync under Wine: VemtraFlashBeep.exe (tests/scene) flashes its window
// white at every beep it plays into the sink, about every 3 s. The recorder
// records that window with its sound for 60 s, then for three files split
// twice by the menu; in every delivered AVI each flash is paired with its
// beep, from the first flash on. The stimulus has a delay of its own
// between flash and beep (its sound path); it measures that per flash from
// its own recording of the sink, and the file's offsets must equal those
// within one frame.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "e2e_env.h"
#include "recorder_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kLongMs = 120000;
constexpr double kFrameMs = 1000.0 / 30.0;
// The stimulus window's place (tests/scene/flash_beep_main.cpp).
constexpr int kX = 100, kY = 100, kW = 480, kH = 300;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string CompRecord(const std::string& code) {
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, code);
  return record;
}

// One flash of the stimulus: its time and its beep's, in the program's own
// clock (ms), as it measured them.
struct Stimulus {
  double flashMs, beepMs;
};

// A flash in a delivered file: the first frame that shows it and the first
// loud sample of its beep, in ms of the file; and for how long before that
// frame the file shows one unchanged picture (the stimulus redraws about
// every frame, so a longer run means the capture grabbed nothing new then,
// as when a busy machine holds it up, and the flash may have come anywhere
// in that time).
struct FileFlash {
  double flashMs, beepMs, stillMs;
};

class FlashBeep {
 public:
  FlashBeep() {
    const E2eEnv& env = E2eEnv::Get();
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{env.wine(), env.driverDir() + "/VemtraFlashBeep.exe"}, env.vars(),
        env.artifactsDir() + "/flash-beep.log");
    // The first window of a Wine session may take seconds.
    if (Line(60000) != "ready") throw E2eError("VemtraFlashBeep.exe did not start");
  }
  ~FlashBeep() {
    process_->write("quit\n");
    int status = 0;
    if (!process_->wait(10000, status)) process_->kill();
  }
  std::vector<Stimulus> Report() {
    process_->write("report\n");
    std::vector<Stimulus> all;
    for (std::string line = Line(30000); line != "end"; line = Line(30000)) {
      std::istringstream ss(line);
      std::string word;
      int k = 0;
      Stimulus s{};
      ss >> word >> k >> s.flashMs >> s.beepMs;
      if (word == "flash" && s.beepMs >= 0) all.push_back(s);
    }
    return all;
  }

 private:
  std::string Line(int timeout_ms) {
    std::string line;
    bool timed_out = false;
    if (!process_->readLine(line, timeout_ms, timed_out)) throw E2eError("VemtraFlashBeep.exe: no answer");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  std::unique_ptr<ChildProcess> process_;
};

std::string Ffmpeg(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-i", path};
  argv.insert(argv.end(), args.begin(), args.end());
  CommandResult r = RunCommand(argv, 120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg failed: " + QuoteArgs(argv));
  return r.output;
}

// The flashes of a delivered file: frames whose mean brightness jumps from
// dark to bright, each paired with the first loud sample after a quiet
// half second that lies nearest to it.
std::vector<FileFlash> FileFlashes(const std::string& path) {
  const std::string gray = Ffmpeg(path, {"-map", "0:v:0", "-vf", "scale=64:36,format=gray", "-f", "rawvideo", "-"});
  const std::string pcm = Ffmpeg(path, {"-map", "0:a:0", "-ac", "1", "-f", "s16le", "-"});
  const size_t frameBytes = 64 * 36;
  auto frame = [&](size_t f) { return gray.substr(f * frameBytes, frameBytes); };
  std::vector<std::pair<double, double>> flashes;  // time, time unchanged before
  bool bright = false;
  for (size_t f = 0; (f + 1) * frameBytes <= gray.size(); ++f) {
    double sum = 0;
    for (size_t i = 0; i < frameBytes; ++i) sum += static_cast<uint8_t>(gray[f * frameBytes + i]);
    const bool now = sum / frameBytes > 150;
    if (now && !bright) {
      size_t same = 0;
      while (f >= same + 2 && frame(f - same - 2) == frame(f - 1)) ++same;
      flashes.push_back({f * kFrameMs, same * kFrameMs});
    }
    bright = now;
  }
  std::vector<double> beeps;
  const size_t samples = pcm.size() / 2;
  long long quietSince = 0;
  for (size_t n = 0; n < samples; ++n) {
    const int16_t x = static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * n]) | static_cast<uint8_t>(pcm[2 * n + 1]) << 8);
    if (std::abs(x) > 4000) {
      if (static_cast<long long>(n) - quietSince > 44100 / 2) beeps.push_back(n * 1000.0 / 44100);
      quietSince = static_cast<long long>(n);
    }
  }
  std::vector<FileFlash> pairs;
  for (const auto& [f, still] : flashes) {
    double best = -1e9;
    for (double b : beeps) {
      if (std::fabs(b - f) < std::fabs(best - f)) best = b;
    }
    // A flash at the very end of a file may have lost its beep to the cut.
    if (std::fabs(best - f) < 1500) pairs.push_back({f, best, still});
  }
  return pairs;
}

class RecorderLipSyncTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder out;
  Recorder run;

  void Finished() {
    WaitUntil([&] { return !PathExists(folder.file("Video1.avi")) && !PathExists(folder.file("Audio1.wav")); },
              kLongMs, "the finalisation to delete the scratch files");
    WaitForPathWhileRunning(folder.file("Video0.avi"), run.pid, kLongMs);
    WaitUntil([&] { return driver().state(run.main, kIdRokuga).visible; }, kLongMs, "録画！ again");
  }

  // Each flash of the file against the stimulus: the file's offset from
  // flash to beep minus the stimulus's own, for the stimulus flashes the
  // file's flashes line up with best (the file starts at an unknown time
  // of the stimulus's clock).
  std::vector<double> Offsets(const std::string& name, const std::vector<FileFlash>& file,
                              const std::vector<Stimulus>& stim) {
    std::vector<double> offsets;
    if (file.size() > stim.size()) return offsets;
    if (file.empty() || stim.empty()) return offsets;
    size_t bestK = 0;
    double bestCost = 1e300;
    for (size_t k = 0; k + file.size() <= stim.size(); ++k) {
      const double shift = stim[k].flashMs - file[0].flashMs;
      double cost = 0;
      for (size_t i = 0; i < file.size(); ++i) cost += std::fabs(stim[k + i].flashMs - file[i].flashMs - shift);
      if (cost < bestCost) {
        bestCost = cost;
        bestK = k;
      }
    }
    for (size_t i = 0; i < file.size(); ++i) {
      const Stimulus& s = stim[bestK + i];
      const double fileOffset = file[i].beepMs - file[i].flashMs;
      const double ownOffset = s.beepMs - s.flashMs;
      offsets.push_back(fileOffset - ownOffset);
      std::printf("%s flash %zu at %.0f ms: beep %+.1f ms from the flash in the file, %+.1f ms in the sink: %+.1f ms"
                  " (picture unchanged for %.0f ms before)\n",
                  name.c_str(), i + 1, file[i].flashMs, fileOffset, ownOffset, fileOffset - ownOffset, file[i].stillMs);
    }
    return offsets;
  }
};

TEST_F(RecorderLipSyncTest, EveryFlashStaysWithItsBeepFromTheFirstOnAlsoAfterSplits) {
  FlashBeep stimulus;
  WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
  run = Start(folder);
  driver().setText(run.main, kIdSaveFolder, ToWinPath(out.path()));
  driver().click(run.main, kIdHanniShitei);
  Hwnd hanni = driver().waitWindow("NORMAL1", "Vemtra", run.pid, 30000);
  driver().drag(kX, kY, kX + kW, kY + kH, 12);
  MessageBoxFacts box = driver().waitMessageBox(run.pid, 30000);
  driver().answer(box.hwnd, kIdNo);
  driver().waitGone(hanni, 30000);
  WaitForPathWhileRunning(folder.file("Video0.avi"), run.pid, kLongMs);

  // A minute in one file.
  driver().setText(run.main, kIdFileName, "minute");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(60000);
  driver().key("ESC");
  Finished();

  // Three files: the standby turned into file 1, then two splits.
  driver().setText(run.main, kIdFileName, "split");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(10000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video2.avi"), run.pid, kLongMs);
  Pause(10000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video3.avi"), run.pid, kLongMs);
  Pause(10000);
  driver().key("ESC");
  Finished();

  const std::vector<Stimulus> stim = stimulus.Report();
  ASSERT_GE(stim.size(), 30u) << "the stimulus flashed about every 3 s";
  for (const char* name : {"minute.avi", "split.avi", "split0.avi", "split00.avi"}) {
    SCOPED_TRACE(name);
    const std::vector<FileFlash> file = FileFlashes(out.path() + "/" + name);
    EXPECT_GE(file.size(), std::string(name) == "minute.avi" ? 18u : 2u);
    const std::vector<double> offsets = Offsets(name, file, stim);
    ASSERT_EQ(offsets.size(), file.size());
    // Within one frame; a flash may show later by as long as the capture
    // grabbed nothing new just before it.
    for (size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_LE(offsets[i], kFrameMs) << "flash " << i + 1;
      EXPECT_GE(offsets[i], -kFrameMs - file[i].stillMs) << "flash " << i + 1;
    }
  }
  Close(run);
}

}  // namespace
