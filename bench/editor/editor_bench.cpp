// The editor core's heavy steps at load and on every change of the audio
// track, on one core:
//   - the whole-sound conversion of a 30-minute recording to 44.1 kHz mono
//     (48 kHz stereo through the resampler; 44.1 kHz stereo, the recorder's
//     own format, mixed only), with the peak summary of the strips;
//   - the 50 waveform strips of a full audio track (a 30-minute element in
//     50 segments over a 1650-pixel time bar).
//
//   editor_core_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/load_tables.h"
#include "editor/core/sound_convert.h"
#include "editor/core/timebar_geometry.h"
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
  // Cut the track into 50 segments of equal length.
  const uint32_t step = glWaveTotalFrames / 50;
  glWaveTrackFlag = 1;
  for (int i = 1; i < 50; ++i) {
    glWaveNowIndex = step * static_cast<uint32_t>(i);
    WaveKukanSplit();
  }
  for (auto _ : state) {
    for (int i = 0; i < glWaveKukanSuu; ++i) WaveKukanStrip(glWaveKukanElNum[i], i);
    benchmark::DoNotOptimize(glWaveKukanStripBits[0]);
  }
  state.counters["segments"] = glWaveKukanSuu;
  state.counters["bar_pixels"] = glTimeBarWidth;
}

}  // namespace

BENCHMARK(BM_ConvertWhole30Min48kStereo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ConvertWhole30Min44kStereo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaveStrips50)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
