// Lip sync under Wine: VemtraFlashBeep.exe (tests/scene) flashes its window
// white at every beep it plays into the sink, about every 3 s. The recorder
// records that window with its sound for 60 s, then for three files split
// twice by the menu, and in a second case for three minutes in one file,
// paused once. The recorder's debug trace gives, for every picture it
// accepted, the grab's time and its stamp (where in the file's sound that
// moment lies); the stimulus gives, on the same clock, when each flash was
// on screen and when its beep reached the sink. For every flash from the
// first on, the stamp of the first grab that shows it must lie within one
// frame of that moment in the file's sound (the beep's place in the file
// less the time from the grab to the beep in the sink), and the file's
// first white frame between half a frame before and one frame after that
// stamp. Over the three minutes, the first ten flashes of the file and the
// first ten after the resume must moreover lie within the band of the
// rest: no start-up transient while the clock settles.
#include <algorithm>
#include <chrono>
#include <cstdint>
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
// A flash whose own delay (flash to beep in the sink) differs this much from
// the stimulus's usual one then (the median of the flashes around it: on a
// busy machine its sound's latency changes in steps) was disturbed (its
// drawing or its sound was held up), and its own measurement of when the
// beep reached the sink may be off too: such a flash is still judged, but
// when it is off by more than a frame it is left out (at most one in five).
constexpr double kStimulusSpreadMs = 20.0;
constexpr size_t kStimulusAround = 3;
// When the sound device's delivered count falls more than a frame behind
// the recorder's clock, a busy machine held the device up, and it may have
// lost sound then; the clock follows a loss within a few tenths of a
// second. A flash off by more than a frame this soon after is left out,
// unless it lies in the file's first second (a clock off at a file's start
// must fail).
constexpr double kAfterLossMs = 600.0;
// The first flashes of a long file are judged against the band of the
// rest. Where the recorder places a picture in the sound (its stamp) must
// be the same within a third of a frame: on a quiet machine the band of the
// rest can be as narrow as -2.6 … +4.5 ms, and the stimulus's own timing
// moves a flash by a few milliseconds (one came at -5.4 ms), while the
// transient this guards against is a frame or more.
constexpr size_t kFirstFlashes = 10;
constexpr double kBandSlackMs = 10.0;
// What a viewer sees, a flash's first white frame against its beep, moves
// by a whole frame with the moment the flash fell between two grabs (one
// quiet run had flash 10 at -42.6 ms against a band of -30.6 … +7.8 ms,
// its stamp 9 ms off): within one frame of the band of the rest.
constexpr double kViewSlackMs = 1000.0 / 30;
// The stimulus window's place (tests/scene/flash_beep_main.cpp).
constexpr int kX = 100, kY = 100, kW = 480, kH = 300;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string CompRecord(const std::string& code) {
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, code);
  return record;
}

// One flash of the stimulus: its time and its beep's, in ms from the
// program's start, as it measured them.
struct Stimulus {
  double flashMs, beepMs;
};
struct StimulusReport {
  uint32_t startMs = 0;  // the program's start on timeGetTime's clock
  std::vector<Stimulus> flashes;
};

// One picture the recorder accepted ("●Grab" of its trace): the file, the
// grab's time, its stamp and the sound delivered by then (ms of the file's
// sound), how much the picture changed.
struct GrabTrace {
  int file;
  uint32_t ms;
  double stampMs, deliveredMs;
  long change;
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
  StimulusReport Report() {
    process_->write("report\n");
    StimulusReport all;
    for (std::string line = Line(30000); line != "end"; line = Line(30000)) {
      std::istringstream ss(line);
      std::string word;
      ss >> word;
      if (word == "start") {
        unsigned long ms = 0;
        ss >> ms;
        all.startMs = static_cast<uint32_t>(ms);
      } else if (word == "flash") {
        int k = 0;
        Stimulus s{};
        ss >> k >> s.flashMs >> s.beepMs;
        all.flashes.push_back(s);  // beepMs < 0: its beep was not found
      }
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
  // A file that starts white started during a flash: its onset is not in
  // the file.
  bool bright = true;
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
  std::vector<int16_t> x(pcm.size() / 2);
  for (size_t n = 0; n < x.size(); ++n) {
    x[n] = static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * n]) | static_cast<uint8_t>(pcm[2 * n + 1]) << 8);
  }
  // A beep starts where the sound gets loud after a quiet half second, with
  // the pitch of 2 kHz (about 20 sign changes in 5 ms): the recorder's own
  // interface sounds may be loud too.
  auto beepAt = [&](size_t n) {
    if (n + 220 >= x.size()) return false;
    int changes = 0;
    for (size_t i = n + 1; i <= n + 220; ++i) changes += (x[i] < 0) != (x[i - 1] < 0);
    return changes >= 16 && changes <= 24;
  };
  std::vector<double> beeps;
  long long quietSince = -44100;
  for (size_t n = 0; n < x.size(); ++n) {
    if (std::abs(x[n]) > 4000) {
      if (static_cast<long long>(n) - quietSince > 44100 / 2 && beepAt(n)) beeps.push_back(n * 1000.0 / 44100);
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

// The recorder's trace taken so far: the "●Grab" lines of its files 1 and
// later (file 0 is the standby, never delivered) and, for the record, its
// "●WavePos" lines.
struct Trace {
  std::vector<GrabTrace> grabs;
  std::vector<std::string> wavePos;

  std::vector<GrabTrace> OfFile(int file) const {
    std::vector<GrabTrace> some;
    for (const GrabTrace& g : grabs) {
      if (g.file == file) some.push_back(g);
    }
    return some;
  }
};

Trace TakeTrace(Driver& driver, int pid) {
  // The recorder's sound: 44.1 kHz, 16 bits, stereo.
  const double bytesPerMs = 44100 * 4 / 1000.0;
  Trace trace;
  const std::string label = "●Grab=";
  for (const std::string& field : driver.call({"trace_take", std::to_string(pid)})) {
    if (field.find("●WavePos=") != std::string::npos) {
      trace.wavePos.push_back(field.substr(field.find("●WavePos=")));
      continue;
    }
    const size_t at = field.find(label);
    if (at == std::string::npos) continue;
    long v[5] = {};
    if (std::sscanf(field.c_str() + at + label.size(), "%ld, %ld, %ld, %ld, %ld", &v[0], &v[1], &v[2], &v[3],
                    &v[4]) != 5) {
      continue;
    }
    if (v[0] < 1) continue;
    trace.grabs.push_back({static_cast<int>(v[0]), static_cast<uint32_t>(v[1]),
                           static_cast<uint32_t>(v[2]) / bytesPerMs, static_cast<uint32_t>(v[3]) / bytesPerMs, v[4]});
  }
  return trace;
}

// The stimulus flash each of the file's flashes is: the file's time is
// turned into the stimulus's by the grab stamped nearest the flash's first
// white frame (of several stamped alike, the last: stamps hold while the
// sound catches up after a loss); SIZE_MAX where no stimulus flash lies
// within a second.
std::vector<size_t> AlignFlashes(const std::vector<FileFlash>& file, const std::vector<GrabTrace>& grabs,
                                 const StimulusReport& stim) {
  std::vector<size_t> index;
  for (const FileFlash& f : file) {
    const GrabTrace* near = nullptr;
    for (const GrabTrace& g : grabs) {
      if (near == nullptr || std::fabs(g.stampMs - f.flashMs) <= std::fabs(near->stampMs - f.flashMs)) near = &g;
    }
    size_t best = SIZE_MAX;
    if (near != nullptr) {
      const double at = static_cast<int32_t>(near->ms - stim.startMs) + (f.flashMs - near->stampMs);
      for (size_t k = 0; k < stim.flashes.size(); ++k) {
        if (std::fabs(stim.flashes[k].flashMs - at) < 1000 &&
            (best == SIZE_MAX || std::fabs(stim.flashes[k].flashMs - at) < std::fabs(stim.flashes[best].flashMs - at))) {
          best = k;
        }
      }
    }
    index.push_back(best);
  }
  return index;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? std::nan("") : v[v.size() / 2];
}

// One flash of a delivered file as judged: where it lies in the file, its
// stamp's error against its moment in the sound, and the offset from flash
// to beep in the file less the stimulus's own (what a viewer sees, frame
// quantised); `judged` when it counted (not left out, stimulus undisturbed).
struct FlashFigures {
  size_t number;
  double fileMs, errorMs, viewMs;
  bool judged;
};

// What the judging of all files counted.
struct Tally {
  size_t flashes = 0, judged = 0, disturbed = 0, disturbedOff = 0, afterLoss = 0;
};

class RecorderLipSyncTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder out;
  Recorder run;

  // The recorder started with the built-in codec, its range on the
  // stimulus's window and its standby running; the trace collected.
  void StandbyOnTheStimulus() {
    driver().call({"trace_start"});
    WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
    run = Start(folder);
    driver().setText(run.main, kIdSaveFolder, ToWinPath(out.path()));
    SelectRangeToStandby(run, folder, kX, kY, kX + kW, kY + kH);
  }

  // Names the recording and starts it ("録画！"); the trace of the standby
  // before it is dropped.
  void RecordAs(const std::string& name) {
    driver().setText(run.main, kIdFileName, name);
    driver().call({"trace_take", std::to_string(run.pid)});
    PressRecord(driver(), run.main, folder.path(), kLongMs);
  }

  // Stops the recording (Esc) and waits for its finalisation; the trace of
  // its pictures.
  Trace StopAndTrace() {
    driver().key("ESC");
    Finished();
    return TakeTrace(driver(), run.pid);
  }

  // What the stimulus measured (it flashed about every 3 s: at least
  // `atLeast` times) and each flash's usual delay; the delays are empty
  // when it flashed or found its beeps too seldom.
  static std::vector<double> StimulusTake(FlashBeep& stimulus, size_t atLeast, StimulusReport* stim) {
    *stim = stimulus.Report();
    EXPECT_GE(stim->flashes.size(), atLeast) << "the stimulus flashed about every 3 s";
    return stim->flashes.size() < atLeast ? std::vector<double>{} : UsualOwnDelays(*stim);
  }

  // The usual delay of each flash from flash to beep in the sink: the
  // median of the flashes around it. Empty when the stimulus found too few
  // of its beeps.
  static std::vector<double> UsualOwnDelays(const StimulusReport& stim) {
    std::vector<double> own;
    for (const Stimulus& s : stim.flashes) {
      if (s.beepMs >= 0) own.push_back(s.beepMs - s.flashMs);
    }
    if (own.empty() || own.size() < stim.flashes.size() * 2 / 3) return {};
    std::vector<double> usualOwnMs;
    for (size_t k = 0; k < stim.flashes.size(); ++k) {
      std::vector<double> around;
      for (size_t j = k >= kStimulusAround ? k - kStimulusAround : 0;
           j <= k + kStimulusAround && j < stim.flashes.size(); ++j) {
        if (stim.flashes[j].beepMs >= 0) around.push_back(stim.flashes[j].beepMs - stim.flashes[j].flashMs);
      }
      usualOwnMs.push_back(Median(around));
    }
    std::printf("the stimulus's own delay from flash to beep: median %.1f ms of %zu, from %.1f to %.1f ms\n",
                Median(own), own.size(), *std::min_element(own.begin(), own.end()),
                *std::max_element(own.begin(), own.end()));
    return usualOwnMs;
  }

  static void TallyCheck(const Tally& tally) {
    std::printf("%zu flashes: %zu judged (%zu of them with a disturbed stimulus), left out: %zu off with a disturbed "
                "stimulus, %zu off just after a loss\n",
                tally.flashes, tally.judged, tally.disturbed, tally.disturbedOff, tally.afterLoss);
    EXPECT_LE(tally.disturbedOff, tally.flashes / 5) << "the stimulus was disturbed too often to measure";
    EXPECT_LE(tally.afterLoss, tally.flashes / 8) << "too many flashes off after a loss of sound";
  }

  void Finished() {
    WaitUntil([&] { return !PathExists(folder.file("Video1.avi")) && !PathExists(folder.file("Audio1.wav")); },
              kLongMs, "the finalisation to delete the scratch files");
    WaitForPathWhileRunning(folder.file("Video0.avi"), run.pid, kLongMs);
    WaitUntil([&] { return driver().state(run.main, kIdRokuga).visible; }, kLongMs, "録画！ again");
  }

  // Judges every flash of one delivered file against the trace of its
  // pictures and the stimulus's own measurement.
  std::vector<FlashFigures> Judge(const std::string& name, const std::vector<GrabTrace>& grabs,
                                  const StimulusReport& stim, const std::vector<double>& usualOwnMs, size_t atLeast,
                                  Tally* tally) {
    SCOPED_TRACE(name);
    std::vector<FlashFigures> figures;
    const std::vector<FileFlash> file = FileFlashes(out.path() + "/" + name);
    EXPECT_GE(file.size(), atLeast);
    if (grabs.empty()) {
      ADD_FAILURE() << "no pictures of this file in the trace";
      return figures;
    }
    const std::vector<size_t> index = AlignFlashes(file, grabs, stim);
    auto rel = [&](uint32_t ms) { return static_cast<double>(static_cast<int32_t>(ms - stim.startMs)); };
    std::vector<double> errors, fileOffsets;
    size_t afterLoss = 0;
    for (size_t i = 0; i < file.size(); ++i) {
      ++tally->flashes;
      if (index[i] == SIZE_MAX) {
        // Stamps off by more than a second: only a loss of sound the clock
        // was still following can do that, or a clock that is wrong.
        double behind = 0;
        for (const GrabTrace& g : grabs) {
          if (g.stampMs >= file[i].flashMs - kAfterLossMs - 1000 && g.stampMs <= file[i].flashMs) {
            behind = std::max(behind, g.stampMs - g.deliveredMs);
          }
        }
        std::printf("%s flash %zu at %.0f ms of the file: the stimulus made none then; device up to %.0f ms behind "
                    "the clock before\n",
                    name.c_str(), i + 1, file[i].flashMs, behind);
        if (behind > 1000 && file[i].flashMs >= 1000) {
          ++tally->afterLoss;
          ++afterLoss;
        } else {
          ADD_FAILURE() << "flash " << i + 1 << " at " << file[i].flashMs << " ms of the file: the stimulus made none then";
        }
        continue;
      }
      const Stimulus& s = stim.flashes[index[i]];
      // The first grab that shows the flash: the first near the flash's
      // time that changed about as much as the most changed there.
      long most = 0;
      for (const GrabTrace& g : grabs) {
        if (rel(g.ms) >= s.flashMs - 50 && rel(g.ms) <= s.flashMs + 150) most = std::max(most, g.change);
      }
      const GrabTrace* shown = nullptr;
      for (const GrabTrace& g : grabs) {
        if (rel(g.ms) >= s.flashMs - 50 && rel(g.ms) <= s.flashMs + 150 && g.change * 2 >= most && most > 0) {
          shown = &g;
          break;
        }
      }
      const double own = s.beepMs - s.flashMs;
      const bool disturbed = s.beepMs < 0 || std::fabs(own - usualOwnMs[index[i]]) > kStimulusSpreadMs;
      const double fileOffset = file[i].beepMs - file[i].flashMs;
      if (!disturbed) fileOffsets.push_back(fileOffset - own);
      if (shown == nullptr) {
        ADD_FAILURE() << "flash " << i + 1 << " at " << file[i].flashMs << " ms of the file: no grab shows it";
        continue;
      }
      // Where the grab's moment lies in the file's sound: the beep's place
      // less the time from the grab to the beep in the sink.
      const double moment = file[i].beepMs - (s.beepMs - rel(shown->ms));
      const double error = shown->stampMs - moment;
      const double white = file[i].flashMs - shown->stampMs;
      // The device's count more than a frame behind the clock shortly
      // before the grab: a loss the clock was still following.
      double behind = 0;
      for (const GrabTrace& g : grabs) {
        if (rel(g.ms) >= rel(shown->ms) - kAfterLossMs && rel(g.ms) <= rel(shown->ms)) {
          behind = std::max(behind, g.stampMs - g.deliveredMs);
        }
      }
      const bool lossBefore = behind > kFrameMs && shown->stampMs >= 1000.0;
      const bool held = std::fabs(error) <= kFrameMs && white >= -kFrameMs / 2 && white <= kFrameMs;
      std::printf("%s flash %zu: grab %+.0f ms after the flash, stamp %.1f ms, its moment %.1f ms: %+.1f ms; first "
                  "white frame %+.1f ms from the stamp; beep %+.1f ms from the flash in the file, %+.1f ms in the "
                  "sink (usually %+.1f then); device up to %.0f ms behind the clock in the 0.6 s before%s%s\n",
                  name.c_str(), i + 1, rel(shown->ms) - s.flashMs, shown->stampMs, moment, error, white, fileOffset,
                  own, usualOwnMs[index[i]], behind, disturbed ? " (disturbed stimulus)" : "",
                  held ? "" : lossBefore ? " (off just after a loss: left out)"
                                         : disturbed ? " (off with a disturbed stimulus: left out)" : "");
      if (!held && lossBefore) {
        ++tally->afterLoss;
        ++afterLoss;
        continue;
      }
      if (!held && disturbed) {
        ++tally->disturbedOff;
        continue;
      }
      tally->disturbed += disturbed;
      ++tally->judged;
      errors.push_back(error);
      figures.push_back({i + 1, file[i].flashMs, error, fileOffset - own, !disturbed});
      EXPECT_LE(std::fabs(error), kFrameMs) << "flash " << i + 1 << ": stamp off its moment in the sound";
      EXPECT_GE(white, -kFrameMs / 2) << "flash " << i + 1 << ": shown before its stamp";
      EXPECT_LE(white, kFrameMs) << "flash " << i + 1 << ": shown after its stamp";
    }
    // Where the device fell more than a frame behind the clock (late or lost
    // sound), for the record.
    std::string episodes;
    for (size_t g = 0; g < grabs.size(); ++g) {
      if (grabs[g].stampMs - grabs[g].deliveredMs <= kFrameMs) continue;
      double worst = 0;
      const size_t from = g;
      for (; g < grabs.size() && grabs[g].stampMs - grabs[g].deliveredMs > kFrameMs; ++g) {
        worst = std::max(worst, grabs[g].stampMs - grabs[g].deliveredMs);
      }
      char text[64];
      std::snprintf(text, sizeof text, " %.1f s (%.0f ms)", grabs[from].stampMs / 1000, worst);
      episodes += text;
    }
    std::printf("%s: the device fell behind the clock at%s\n", name.c_str(), episodes.empty() ? " no time" : episodes.c_str());
    if (errors.empty()) {
      std::printf("%s: no flash judged\n", name.c_str());
      return figures;
    }
    std::printf("%s: stamp error median %+.1f ms, from %+.1f to %+.1f ms over %zu flashes (%zu left out after a loss); "
                "beep from flash in the file less in the sink: median %+.1f ms, from %+.1f to %+.1f ms\n",
                name.c_str(), Median(errors), *std::min_element(errors.begin(), errors.end()),
                *std::max_element(errors.begin(), errors.end()), errors.size(), afterLoss, Median(fileOffsets),
                fileOffsets.empty() ? 0.0 : *std::min_element(fileOffsets.begin(), fileOffsets.end()),
                fileOffsets.empty() ? 0.0 : *std::max_element(fileOffsets.begin(), fileOffsets.end()));
    return figures;
  }
};

TEST_F(RecorderLipSyncTest, EveryFlashStaysWithItsBeepFromTheFirstOnAlsoAfterSplits) {
  FlashBeep stimulus;
  StandbyOnTheStimulus();

  // A minute in one file.
  RecordAs("minute");
  Pause(60000);
  const Trace minute = StopAndTrace();

  // Three files: the standby turned into file 1, then two splits.
  RecordAs("split");
  Pause(10000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video2.avi"), run.pid, kLongMs);
  Pause(10000);
  driver().command(run.main, kMenuSplit);
  WaitForPathWhileRunning(folder.file("Video3.avi"), run.pid, kLongMs);
  Pause(10000);
  const Trace split = StopAndTrace();

  StimulusReport stim;
  const std::vector<double> usualOwnMs = StimulusTake(stimulus, 30, &stim);
  ASSERT_FALSE(usualOwnMs.empty());

  Tally tally;
  Judge("minute.avi", minute.OfFile(1), stim, usualOwnMs, 18, &tally);
  Judge("split.avi", split.OfFile(1), stim, usualOwnMs, 2, &tally);
  Judge("split0.avi", split.OfFile(2), stim, usualOwnMs, 2, &tally);
  Judge("split00.avi", split.OfFile(3), stim, usualOwnMs, 2, &tally);
  TallyCheck(tally);
  Close(run);
}

// Three minutes in one file, paused once for a few seconds after the first
// hundred: the first ten flashes of the file (the half minute in which the
// clock measures the device's rate) and the first ten after the resume
// (the device starts a new run) lie within the band the rest of the file
// keeps, both by the stamps' errors and by what a viewer sees (flash to
// beep in the file, less the stimulus's own delay).
TEST_F(RecorderLipSyncTest, TheFirstTenFlashesOfThreeMinutesLieInTheBandOfTheRest) {
  FlashBeep stimulus;
  StandbyOnTheStimulus();
  RecordAs("long");
  Pause(100000);
  driver().click(run.main, kIdPause);
  WaitUntil([&] { return driver().state(run.main, kIdPause).checked; }, kLongMs, "paused");
  Pause(3000);
  driver().click(run.main, kIdPause);
  WaitUntil([&] { return !driver().state(run.main, kIdPause).checked; }, kLongMs, "resumed");
  Pause(100000);
  const Trace trace = StopAndTrace();

  StimulusReport stim;
  const std::vector<double> usualOwnMs = StimulusTake(stimulus, 60, &stim);
  ASSERT_FALSE(usualOwnMs.empty());
  // The clock as it settled: the device's rate and the line's lead.
  for (const std::string& line : trace.wavePos) std::printf("%s\n", line.c_str());
  // Where the resume lies in the file: the first picture after the pause
  // (the grabs stop for its seconds).
  const std::vector<GrabTrace> grabs = trace.OfFile(1);
  double resumeMs = -1;
  for (size_t g = 1; g < grabs.size(); ++g) {
    if (static_cast<int32_t>(grabs[g].ms - grabs[g - 1].ms) >= 2000) resumeMs = grabs[g].stampMs;
  }
  ASSERT_GT(resumeMs, 0) << "the pause left no gap between the grabs";
  std::printf("long.avi: resumed at %.1f s of the file\n", resumeMs / 1000);

  Tally tally;
  const std::vector<FlashFigures> figures = Judge("long.avi", grabs, stim, usualOwnMs, 55, &tally);
  TallyCheck(tally);
  // The first ten flashes of each run of the sound; the band of the rest.
  size_t firstAfterResume = 0;
  while (firstAfterResume < figures.size() && figures[firstAfterResume].fileMs < resumeMs) ++firstAfterResume;
  auto early = [&](size_t k) {
    return figures[k].number <= kFirstFlashes ||
           (k >= firstAfterResume && figures[k].number < figures[firstAfterResume].number + kFirstFlashes);
  };
  double errorLo = 1e9, errorHi = -1e9, viewLo = 1e9, viewHi = -1e9;
  size_t rest = 0;
  for (size_t k = 0; k < figures.size(); ++k) {
    if (early(k) || !figures[k].judged) continue;
    ++rest;
    errorLo = std::min(errorLo, figures[k].errorMs);
    errorHi = std::max(errorHi, figures[k].errorMs);
    viewLo = std::min(viewLo, figures[k].viewMs);
    viewHi = std::max(viewHi, figures[k].viewMs);
  }
  ASSERT_GE(rest, 30u) << "too few flashes after the first ten of each run to give the band";
  std::printf("long.avi: the band of the other flashes (%zu judged): stamp error %+.1f … %+.1f ms, flash to beep less "
              "the sink's %+.1f … %+.1f ms\n",
              rest, errorLo, errorHi, viewLo, viewHi);
  size_t judgedEarly = 0;
  for (size_t k = 0; k < figures.size(); ++k) {
    const FlashFigures& f = figures[k];
    if (!early(k) || !f.judged) continue;
    ++judgedEarly;
    std::printf("long.avi flash %zu at %.1f s (%s): stamp error %+.1f ms, flash to beep less the sink's %+.1f ms\n",
                f.number, f.fileMs / 1000, k >= firstAfterResume ? "after the resume" : "file start", f.errorMs,
                f.viewMs);
    EXPECT_GE(f.errorMs, errorLo - kBandSlackMs) << "flash " << f.number << ": stamped earlier than the rest";
    EXPECT_LE(f.errorMs, errorHi + kBandSlackMs) << "flash " << f.number << ": stamped later than the rest";
    EXPECT_GE(f.viewMs, viewLo - kViewSlackMs) << "flash " << f.number << ": beep earlier than in the rest";
    EXPECT_LE(f.viewMs, viewHi + kViewSlackMs) << "flash " << f.number << ": beep later than in the rest";
  }
  EXPECT_GE(judgedEarly, 2 * kFirstFlashes - 4) << "too few of the first flashes judged";
  Close(run);
}

}  // namespace
