// Memory of the undo history and the time of the saved edit, on one core:
// a 30-minute recording loaded, a 30-minute sound mixed into it, the
// recording split into 50 segments, then effects, volumes, motions, sync
// corrections and pause points until 100 steps are kept. Printed beside the
// peer that copies every changed sound whole per step, and against the
// targets: under 64 MB for the 100 steps, under 5 ms per saved edit (the
// text written to a new file and renamed over the old one).
//   undo_bench [folder for the saved edit (default the temporary folder)]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_file.h"
#include "editor/core/project_rate.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/undo_history.h"

namespace {

constexpr int kMinutes = 30;
constexpr uint32_t kFrames = 30 * 60 * kMinutes;
constexpr size_t kSamples = size_t{44100} * 60 * kMinutes;

void Sound(std::vector<int16_t>& s, double hz, uint32_t seed) {
  s.resize(kSamples);
  uint32_t noise = seed;
  for (size_t i = 0; i < s.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const double v = 9000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100.0);
    s[i] = static_cast<int16_t>(v + static_cast<int32_t>(noise >> 20) - 2048);
  }
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The saved edit as the window writes it: a new file, then a rename.
std::vector<double> saveTimes;
size_t copyPeerBytes = 0;
void Step(const char* what, const std::filesystem::path& folder) {
  if (!UndoRecord(what)) return;
  const auto t0 = std::chrono::steady_clock::now();
  const std::string text = ProjectText((folder / "edit.txt").string().c_str());
  {
    std::ofstream f(folder / "edit.new", std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  std::filesystem::rename(folder / "edit.new", folder / "edit.txt");
  saveTimes.push_back(Ms(std::chrono::steady_clock::now() - t0));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  DocumentShokika(1650);
  ValueTablesAttach(nullptr);
  std::vector<int16_t> video, audio;
  Sound(video, 440, 1);
  Sound(audio, 660, 2);
  UndoAttach(nullptr, nullptr);

  bool reused = false;
  AviSlotTake("C:\\rec\\30min.avi", &reused);
  AviElementRegister(glLoadNum, 0x1000, 1296, 728, 30.0, kFrames);
  ElSoundSet(0, glLoadNum, video.data(), video.size());
  MaxFpsSaikeisan();
  DropInsertPointSet(1, 0);
  VideoLoadPlace();
  Step("読み込み", folder);
  WaveSlotTake("bgm.wav");
  ElSoundSet(1, glWaveLoadNum, audio.data(), audio.size());
  WaveElementRegister(glWaveLoadNum, 0x2000, 0.0, 0);
  DropInsertPointSet(2, 0);
  WaveLoadPlace();
  Step("音", folder);

  // The mix of the whole sound, timed with what its step keeps.
  glWaveTrackFlag = 0;
  auto t0 = std::chrono::steady_clock::now();
  MixApply();
  Step("混ぜる", folder);
  const double mixMs = Ms(std::chrono::steady_clock::now() - t0);
  const size_t afterMix = UndoBytes();
  copyPeerBytes += kSamples * 2;
  // The mixed sound's segment goes, as after every mix.
  glWaveTrackFlag = 1;
  glWaveSentakuKukan = 0;
  WaveKukanDelete();
  Step("削除", folder);

  // 49 splits: 50 segments.
  glWaveTrackFlag = 0;
  for (int i = 1; i < 50; ++i) {
    glNowIndex = kFrames / 50 * static_cast<uint32_t>(i);
    NowLookup();
    KukanSplit();
    Step("区切る", folder);
  }
  // Settings, sync corrections and pause points until 100 steps are kept.
  for (int i = 0; UndoSteps() < kUndoStepMax && i < 400; ++i) {
    glNowIndex = kFrames / 50 * static_cast<uint32_t>(i % 50) + 5;
    NowLookup();
    switch (i % 5) {
      case 0: glNowAkarusa = i % 100 - 50; AkarusaStore(kScopeNowKukan); break;
      case 1: VolStore(kScopeNowKukan, i % 101); break;
      case 2: JidouApply(1 + i % 4, false, 0); break;
      case 3: OtoZureApply(i % 7 - 3); copyPeerBytes += kSamples * 2; break;
      default: glKukanTeishi[glNowKukanNum] ^= 1; break;
    }
    Step("効果", folder);
  }
  const size_t bytes = UndoBytes();
  t0 = std::chrono::steady_clock::now();
  int undone = 0;
  while (!Undo().empty()) ++undone;
  const double undoMs = Ms(std::chrono::steady_clock::now() - t0);
  t0 = std::chrono::steady_clock::now();
  while (!Redo().empty()) {
  }
  const double redoMs = Ms(std::chrono::steady_clock::now() - t0);
  std::filesystem::remove(folder / "edit.txt");

  std::sort(saveTimes.begin(), saveTimes.end());
  double sum = 0;
  for (double t : saveTimes) sum += t;
  std::printf("undo history, 30-minute sound (%zu samples), %d segments, %d steps kept\n", kSamples, glKukanSuu,
              UndoSteps());
  std::printf("%-44s %12s %12s %10s\n", "", "this", "whole copy", "target");
  std::printf("%-44s %9.1f MB %9.1f MB %7s MB\n", "memory of the steps kept", bytes / 1048576.0,
              (bytes + copyPeerBytes) / 1048576.0, "< 64");
  std::printf("%-44s %9.1f MB %9.1f MB\n", "  of it the mix of the whole sound", afterMix / 1048576.0,
              (afterMix + kSamples * 2) / 1048576.0);
  std::printf("%-44s %9.2f ms\n", "the mix with its step", mixMs);
  std::printf("%-44s %9.2f ms %12s %7s ms\n", "saved edit per change, mean", sum / saveTimes.size(), "", "< 5");
  std::printf("%-44s %9.2f ms\n", "saved edit per change, median", saveTimes[saveTimes.size() / 2]);
  std::printf("%-44s %9.2f ms\n", "saved edit per change, slowest", saveTimes.back());
  std::printf("%-44s %9.1f ms (%d steps)\n", "undo of every step", undoMs, undone);
  std::printf("%-44s %9.1f ms\n", "redo of every step", redoMs);
  std::printf("saved edit: %zu bytes\n", ProjectText("C:\\a\\b.txt").size());
  UndoDetach();
  return 0;
}
