/*
 * Audio helpers around the PulseAudio sink "vsink". They write a sine tone as 16-bit PCM WAV, play
 * files into the sink with paplay, record its monitor with parec into a raw file, and find where a
 * tone occurs in recorded samples. SinkPlayer and SinkRecorder hold their child process for their
 * lifetime; SinkRecorder::stop kills parec and then reads the file back as little-endian 16-bit
 * samples. ToneSeconds and ToneSpan split the samples into 20 ms blocks at 44100 Hz and test each
 * block with a Goertzel filter.
 */
#include "sound_helpers.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "child_process.h"
#include "e2e_env.h"
#include "e2e_error.h"

namespace vemtra_e2e {
namespace {

void Put16(std::string& s, uint16_t v) {
  s += (char)(v & 0xFF);
  s += (char)(v >> 8);
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, (uint16_t)(v & 0xFFFF));
  Put16(s, (uint16_t)(v >> 16));
}

}  // namespace

void WriteToneWav(const std::string& path, double frequency_hz, double seconds, int channels, int sample_rate,
                  double amplitude) {
  // Frames are truncated: 1.5 s at 44100 Hz in stereo gives 66150 frames and 264600 data bytes.
  // The RIFF size is the data plus the 36 header bytes that follow the size field.
  const uint32_t frames = (uint32_t)(seconds * sample_rate);
  const uint32_t data_bytes = frames * channels * 2;
  std::string wav = "RIFF";
  Put32(wav, 36 + data_bytes);
  wav += "WAVEfmt ";
  // The 16-byte fmt chunk holds format, channels, rate, byte rate, block align and bits per
  // sample.
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, (uint16_t)channels);
  Put32(wav, (uint32_t)sample_rate);
  Put32(wav, (uint32_t)(sample_rate * channels * 2));
  Put16(wav, (uint16_t)(channels * 2));
  Put16(wav, 16);
  wav += "data";
  Put32(wav, data_bytes);
  const double pi = 3.14159265358979323846;
  for (uint32_t i = 0; i < frames; ++i) {
    // Each channel gets the same sample; an amplitude of 1.0 peaks at 32767.
    int16_t sample = (int16_t)std::lround(amplitude * 32767.0 * std::sin(2 * pi * frequency_hz * i / sample_rate));
    for (int c = 0; c < channels; ++c) Put16(wav, (uint16_t)sample);
  }
  std::ofstream out(path, std::ios::binary);
  out << wav;
  if (!out) throw E2eError("cannot write " + path);
}

void PlayIntoSink(const std::string& wav_path) {
  std::vector<std::string> argv = {"paplay", "--device=vsink", wav_path};
  // Bounded generously: a tone of a few seconds plays in real time.
  CommandResult r = RunCommand(argv, 120000, true, true);
  if (r.exit_code != 0) throw E2eError("paplay failed: " + QuoteArgs(argv) + ": " + r.output);
}

SinkPlayer::SinkPlayer(const std::string& wav_path)
    : process_(std::make_unique<ChildProcess>(std::vector<std::string>{"paplay", "--device=vsink", wav_path},
                                              E2eEnv::Get().vars(), "/dev/null")) {}

SinkPlayer::~SinkPlayer() { stop(); }

// Killing the player ends playback early. After reset, a second stop and the destructor do
// nothing.
void SinkPlayer::stop() {
  if (process_) process_->kill();
  process_.reset();
}

SinkRecorder::SinkRecorder(const std::string& raw_path)
    : path_(raw_path),
      process_(std::make_unique<ChildProcess>(
          std::vector<std::string>{"bash", "-c",
                                   "exec parec --device=vsink.monitor --raw --format=s16le --rate=44100 --channels=1 "
                                   "--latency-msec=20 > '" + raw_path + "'"},
          E2eEnv::Get().vars(), "/dev/null")) {}

SinkRecorder::~SinkRecorder() {
  if (process_) process_->kill();
}

std::vector<int16_t> SinkRecorder::stop() {
  // parec is killed before reading so the file holds everything recorded; an odd trailing byte is
  // dropped.
  if (process_) process_->kill();
  process_.reset();
  std::ifstream in(path_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = (int16_t)((uint8_t)bytes[2 * i] | (uint16_t)((uint8_t)bytes[2 * i + 1] << 8));
  return samples;
}

namespace {

constexpr int kToneRate = 44100;
// 882 samples per block, i.e. 20 ms at 44100 Hz.
constexpr size_t kToneBlock = kToneRate / 50;

// Whether block b holds the tone: its amplitude at f (Goertzel) against the
// block's whole power.
bool ToneInBlock(const std::vector<int16_t>& s, size_t b, double f, double min_level) {
  const double pi = 3.14159265358979323846;
  const double w = 2 * pi * f / kToneRate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0, total = 0;
  for (size_t i = b * kToneBlock; i < (b + 1) * kToneBlock; ++i) {
    const double x = s[i] / 32768.0;
    // Goertzel recurrence at frequency f, while total sums the block's energy for the ratio check
    // below.
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    total += x * x;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;  // (N * A / 2)^2
  // Since power ≈ (N·A/2)², the amplitude is A = 2√power / N. A slightly negative power from
  // rounding is clamped to 0.
  const double amplitude = 2 * std::sqrt(power > 0 ? power : 0) / kToneBlock;
  const double tonePower = amplitude * amplitude / 2 * kToneBlock;
  // A sine carries A²/2 energy per sample; requiring at least 30 % of the block's energy rejects
  // noise that merely touches f. E.g. A = 0.5 gives 0.125 · 882 ≈ 110.
  return amplitude >= min_level && tonePower >= 0.3 * total;
}

}  // namespace

double ToneSeconds(const std::vector<int16_t>& samples, double frequency_hz, double min_level) {
  size_t n = 0;
  // Only whole blocks count, so a tail shorter than 882 samples is ignored; each tone block adds
  // 0.02 s.
  for (size_t b = 0; (b + 1) * kToneBlock <= samples.size(); ++b) n += ToneInBlock(samples, b, frequency_hz, min_level);
  return n * (double)kToneBlock / kToneRate;
}

std::pair<double, double> ToneSpan(const std::vector<int16_t>& samples, double frequency_hz, double min_level) {
  double first = -1, last = -1;
  for (size_t b = 0; (b + 1) * kToneBlock <= samples.size(); ++b) {
    if (!ToneInBlock(samples, b, frequency_hz, min_level)) continue;
    if (first < 0) first = b * (double)kToneBlock / kToneRate;
    last = (b + 1) * (double)kToneBlock / kToneRate;
  }
  // Returns {-1, -1} when no block holds the tone. The span runs from the first tone block's start
  // to the last one's end, including any gaps between.
  return {first, last};
}

}  // namespace vemtra_e2e
