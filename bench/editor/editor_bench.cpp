// The editor core's heavy steps at load and on every change of the audio
// track, on one core:
//   - the whole-sound conversion of a 30-minute recording to 44.1 kHz mono
//     (48 kHz stereo through the resampler; 44.1 kHz stereo, the recorder's
//     own format, mixed only), with the peak summary of the strips;
//   - the 50 waveform strips of a full audio track (a 30-minute element in
//     50 segments over a 1650-pixel time bar);
//   - the position's time the window shows on every lookup (a render's
//     frames included) on a full timeline: 50 video segments of mixed
//     rates, every boundary cross-faded, and 50 audio segments; the clock
//     made afresh for each, and the kept one.
//
//   editor_core_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"
#include "editor/core/sound_convert.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/timeline_clock.h"
#include "editor/core/waveform_strip.h"

namespace {

constexpr int kMinutes = 30;

// A recording's sound: a tone with a slow beat and some noise, 16-bit.
std::vector<uint8_t> Recording(uint32_t rate, int channels) {
  const size_t frames = static_cast<size_t>(rate) * 60 * kMinutes;
  std::vector<uint8_t> d(frames * channels * 2);
  uint32_t noise = 1;
  for (size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    const double v = 9000 * std::sin(2 * M_PI * 440 * t) * (0.6 + 0.4 * std::sin(2 * M_PI * 0.2 * t));
    for (int c = 0; c < channels; ++c) {
      noise = noise * 1103515245u + 12345u;
      const int16_t s = static_cast<int16_t>(v + static_cast<int32_t>(noise >> 20) - 2048);
      d[(f * channels + c) * 2] = static_cast<uint8_t>(s & 0xFF);
      d[(f * channels + c) * 2 + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
  }
  return d;
}

void ConvertWhole(benchmark::State& state, uint32_t rate, int channels) {
  const std::vector<uint8_t> src = Recording(rate, channels);
  WaveFormatPcm f{};
  f.wFormatTag = kWaveFormatPcm;
  f.nChannels = static_cast<uint16_t>(channels);
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<uint16_t>(channels * 2);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  std::vector<int16_t> out(SoundConvertedSamples(f, src.size()));
  WavePeaks peaks;
  for (auto _ : state) {
    SoundConvert(f, 0, src.data(), src.size(), out.data());
    WavePeaksBuild(out.data(), out.size(), &peaks);
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds = 60.0 * kMinutes;
  state.counters["x_real_time"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["out_samples"] = static_cast<double>(out.size());
}

void BM_ConvertWhole30Min48kStereo(benchmark::State& state) { ConvertWhole(state, 48000, 2); }
void BM_ConvertWhole30Min44kStereo(benchmark::State& state) { ConvertWhole(state, 44100, 2); }

// The audio track cut into 50 segments of equal length (the audio track
// left active).
void WaveTrackCutInFifty() {
  const uint32_t step = glWaveTotalFrames / 50;
  glWaveTrackFlag = 1;
  for (int i = 1; i < 50; ++i) {
    glWaveNowIndex = step * static_cast<uint32_t>(i);
    WaveKukanSplit();
  }
}

void BM_WaveStrips50(benchmark::State& state) {
  DocumentShokika(TimeBarWidthCal(1920));
  const size_t samples = static_cast<size_t>(kElSampleRate) * 60 * kMinutes;
  std::vector<int16_t> sound(samples);
  for (size_t k = 0; k < samples; ++k) sound[k] = static_cast<int16_t>(12000 * std::sin(k * 0.0627) * std::sin(k * 1e-5));
  WaveSlotTake("long.wav");
  ElSoundSet(1, glWaveLoadNum, sound.data(), samples);
  WaveElementRegister(glWaveLoadNum, 0x1000, 0.0, 0);
  DropInsertPointSet(2, 0);
  WaveLoadPlace();
  WaveTrackCutInFifty();
  for (auto _ : state) {
    for (int i = 0; i < glWaveKukanSuu; ++i) WaveKukanStrip(glWaveKukanElNum[i], i);
    benchmark::DoNotOptimize(glWaveKukanStripBits[0]);
  }
  state.counters["segments"] = glWaveKukanSuu;
  state.counters["bar_pixels"] = glTimeBarWidth;
}

// 50 recordings of mixed rates, every boundary cross-faded, and a song in
// 50 segments beneath.
std::vector<int16_t> FullTimeline() {
  DocumentShokika(TimeBarWidthCal(1920));
  const double rates[] = {30.0, 30000.0 / 1001.0, 25.0, 24.0, 60.0, 29.97f};
  for (int i = 0; i < kKukanMax; ++i) {
    const std::string path = "C:\\v\\" + std::to_string(i) + ".avi";
    bool reused = false;
    AviSlotTake(path.c_str(), &reused);
    AviElementRegister(glLoadNum, 0x1000 + glLoadNum, 1296, 728, rates[i % 6], 300 + 7 * i);
    MaxFpsSaikeisan();
    DropInsertPointSet(1, glKukanSuu);
    VideoLoadPlace();
  }
  RenketsuShokika();
  for (int32_t s = 1; s < glKukanSuu; ++s) glKukanRenketsu[s] = 1;
  std::vector<int16_t> song(static_cast<size_t>(kElSampleRate) * 60 * 10);
  WaveSlotTake("song.wav");
  ElSoundSet(1, glWaveLoadNum, song.data(), song.size());
  WaveElementRegister(glWaveLoadNum, 0x2000, 0.0, 0);
  DropInsertPointSet(2, 0);
  WaveLoadPlace();
  WaveTrackCutInFifty();
  glWaveTrackFlag = 0;
  return song;
}

void BM_PositionTimeFresh(benchmark::State& state) {
  const std::vector<int16_t> song = FullTimeline();
  uint32_t p = 0;
  for (auto _ : state) {
    const TimelineClock clock = TimelineClockMake();
    benchmark::DoNotOptimize(ClockMs(clock, ClockFrameOfPosition(clock, p)));
    p = (p + 97) % glTotalFrames;
  }
  state.counters["segments"] = glKukanSuu + glWaveKukanSuu;
}

void BM_PositionTimeKept(benchmark::State& state) {
  const std::vector<int16_t> song = FullTimeline();
  uint32_t p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PositionMs(p));
    p = (p + 97) % glTotalFrames;
  }
  state.counters["segments"] = glKukanSuu + glWaveKukanSuu;
}

}  // namespace

BENCHMARK(BM_ConvertWhole30Min48kStereo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ConvertWhole30Min44kStereo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaveStrips50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionTimeFresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionTimeKept)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
