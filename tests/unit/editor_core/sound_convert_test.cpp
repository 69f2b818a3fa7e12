// Conversion of every element's sound to 44,100 Hz 16-bit mono: lengths to
// the sample, every sample size and channel count, tones that keep their
// pitch and level at every rate, nothing folded back from above the new
// Nyquist frequency, and the optimised filter loop bit-exact with a plain one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "common/core/random_lcg.h"
#include "editor/core/sinc_resampler.h"
#include "editor/core/sound_convert.h"

namespace {

WaveFormatPcm Format(uint16_t tag, int channels, uint32_t rate, int bits) {
  WaveFormatPcm f{};
  f.wFormatTag = tag;
  f.nChannels = static_cast<uint16_t>(channels);
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = static_cast<uint16_t>(bits);
  f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// 16-bit PCM of `frames` frames; `sample(frame, channel)` in 16-bit scale.
std::vector<uint8_t> Pcm16(int channels, size_t frames, const std::function<double(size_t, int)>& sample) {
  // Each sample is rounded to the nearest integer and stored little-endian, low byte first, at
  // byte offset (frame × channels + channel) × 2. For example, -1000 is 0xFC18 and is written as
  // 0x18, 0xFC.
  std::vector<uint8_t> d(frames * channels * 2);
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      const int16_t v = static_cast<int16_t>(std::lround(sample(f, c)));
      d[(f * channels + c) * 2] = static_cast<uint8_t>(v & 0xFF);
      d[(f * channels + c) * 2 + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
  return d;
}

// Sizes the output from the byte count alone, then expects the conversion to succeed. EXPECT
// rather than ASSERT lets the caller still compare the buffer after a failure.
std::vector<int16_t> Convert(const WaveFormatPcm& f, const std::vector<uint8_t>& d, uint16_t sub = 0) {
  std::vector<int16_t> out(SoundConvertedSamples(f, d.size()));
  EXPECT_TRUE(SoundConvert(f, sub, d.data(), d.size(), out.data()));
  return out;
}

// Amplitude of frequency `hz` in out[b, e) by correlation with a sine and
// a cosine over a whole number of periods.
double Amplitude(const std::vector<int16_t>& out, double hz, size_t b, size_t e) {
  double s = 0, c = 0;
  for (size_t k = b; k < e; ++k) {
    // The phase is taken at output sample k at 44,100 Hz, so the tone is measured in the converted
    // sound's own time.
    const double ph = 2 * M_PI * hz * k / 44100.0;
    s += out[k] * std::sin(ph);
    c += out[k] * std::cos(ph);
  }
  // Over whole periods, the sum of sin² is N/2. So a tone A·sin gives s = A·N/2, and 2·|(s, c)|/N
  // returns A whatever its phase.
  return 2 * std::sqrt(s * s + c * c) / static_cast<double>(e - b);
}

// RMS of out[b, e) after removing the best-fitting tone of `hz`.
double Residual(const std::vector<int16_t>& out, double hz, size_t b, size_t e) {
  // Fits a·sin + b·cos by least squares, solving the 2×2 normal equations with Cramer's rule. What
  // remains is noise, distortion and aliases.
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
  for (size_t k = b; k < e; ++k) {
    const double ph = 2 * M_PI * hz * k / 44100.0, sn = std::sin(ph), cs = std::cos(ph);
    ss += sn * sn;
    sc += sn * cs;
    cc += cs * cs;
    ys += out[k] * sn;
    yc += out[k] * cs;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, bb = (yc * ss - ys * sc) / det;
  double r = 0;
  for (size_t k = b; k < e; ++k) {
    const double ph = 2 * M_PI * hz * k / 44100.0;
    const double d = out[k] - a * std::sin(ph) - bb * std::cos(ph);
    r += d * d;
  }
  return std::sqrt(r / static_cast<double>(e - b));
}

double Rms(const std::vector<int16_t>& out, size_t b, size_t e) {
  double r = 0;
  for (size_t k = b; k < e; ++k) r += static_cast<double>(out[k]) * out[k];
  return std::sqrt(r / static_cast<double>(e - b));
}

TEST(SoundConvert, OneMinuteOf48kStereoBecomesSixtySecondsWhoseToneStaysAt1k) {
  const WaveFormatPcm f = Format(kWaveFormatPcm, 2, 48000, 16);
  const auto d = Pcm16(2, 48000 * 60, [](size_t k, int) { return 16000 * std::sin(2 * M_PI * 1000 * k / 48000.0); });
  const auto out = Convert(f, d);
  // 2,880,000 frames × 44,100 / 48,000 gives exactly 2,646,000 samples.
  ASSERT_EQ(out.size(), 2646000u);  // 60.000 s at 44.1 kHz
  // One rising zero crossing per period: 60,000 in the minute.
  size_t rising = 0;
  // A rising crossing is a negative sample followed by one at or above zero.
  for (size_t k = 1; k < out.size(); ++k) rising += out[k - 1] < 0 && out[k] >= 0;
  EXPECT_NEAR(static_cast<double>(rising), 60000.0, 1.0);
  // Measured from second 1 to second 59, clear of both ends, within 0.5 %.
  EXPECT_NEAR(Amplitude(out, 1000, 44100, 44100 * 59), 16000.0, 16000.0 * 0.005);
  EXPECT_LT(Residual(out, 1000, 44100, 44100 * 2), 2.0);
}

TEST(SoundConvert, ToneKeepsPitchAndLevelAtEveryRate) {
  for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u, 192000u}) {
    SCOPED_TRACE(rate);
    // Half a second plus 7 frames, so the length is not a round number. At 8,000 Hz, 4,007 frames
    // give 4,007 × 5.5125 = 22,088.59, and that rounds to 22,089.
    const size_t frames = rate / 2 + 7;
    const auto d = Pcm16(1, frames, [rate](size_t k, int) { return 10000 * std::sin(2 * M_PI * 1000 * k / rate); });
    const auto out = Convert(Format(kWaveFormatPcm, 1, rate, 16), d);
    EXPECT_EQ(out.size(), static_cast<size_t>(std::llround(frames * 44100.0 / rate)));
    // Away from the filter's reach at both ends.
    const size_t b = 2205, e = 2205 + 4410 * 4;
    // The window of 17,640 samples holds exactly 400 periods of 1 kHz, and it ends at 19,845,
    // inside even the 8 kHz result.
    EXPECT_NEAR(Amplitude(out, 1000, b, e), 10000.0, 10000.0 * 0.003);
    EXPECT_LT(Residual(out, 1000, b, e), 1.5);  // below -76 dB of the tone
  }
}

TEST(SoundConvert, HighTonesPassAndNothingFoldsBackBelowTheNewNyquist) {
  struct Case {
    uint32_t rate;
    double hz;
    double maxRms;  // of what reaches the output
    double passAmplitude;  // 0: the tone must vanish
  };
  // The first three tones lie below both Nyquist frequencies and must keep their level. The others
  // lie above 22,050 Hz and must be removed. Folded back, 30,000 Hz would land at 14,100, 40,000
  // at 4,100 and 60,000 at 15,900.
  for (const Case c : {Case{48000, 15000, 0, 16000}, Case{96000, 17000, 0, 16000}, Case{22050, 9000, 0, 16000},
                       Case{48000, 23000, 1.6, 0}, Case{48000, 24000 - 1, 1.6, 0}, Case{96000, 30000, 1.6, 0},
                       Case{96000, 40000, 1.6, 0}, Case{192000, 60000, 1.6, 0}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz rate, tone " + std::to_string(c.hz));
    const size_t frames = c.rate / 2;
    const auto d =
        Pcm16(1, frames, [&c](size_t k, int) { return 16000 * std::sin(2 * M_PI * c.hz * k / c.rate); });
    const auto out = Convert(Format(kWaveFormatPcm, 1, c.rate, 16), d);
    // Drops 0.05 s at each end, where the filter reaches past the sound's edges.
    const size_t b = 2205, e = out.size() - 2205;
    if (c.passAmplitude > 0) {
      EXPECT_NEAR(Amplitude(out, c.hz, b, e), c.passAmplitude, c.passAmplitude * 0.006);  // 0.05 dB
    } else {
      EXPECT_LT(Rms(out, b, e), c.maxRms);  // about -80 dB of the tone
    }
  }
  // Upsampling leaves no image above the source's band.
  const auto d = Pcm16(1, 22050, [](size_t k, int) { return 16000 * std::sin(2 * M_PI * 10000 * k / 22050.0); });
  const auto out = Convert(Format(kWaveFormatPcm, 1, 22050, 16), d);
  // A 10 kHz tone at 22,050 Hz has its image at 22,050 − 10,000 = 12,050 Hz.
  EXPECT_LT(Amplitude(out, 12050, 2205, out.size() - 2205), 1.6);
  // After the tone is removed, whatever remains, image or otherwise, must stay under 1.6 RMS.
  EXPECT_LT(Residual(out, 10000, 2205, out.size() - 2205), 1.6);
}

TEST(SoundConvert, SampleSizesAndChannelsMixedAt44k) {
  struct Case {
    const char* what;
    WaveFormatPcm f;
    uint16_t sub;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> want;
  };
  // Each case gives raw bytes and the 16-bit samples expected. Full negative scale comes out as
  // -32767, never -32768. Channels are averaged with halves rounded away from zero, so 1 and 2
  // give 2, and -1 and -2 give -2. In the partial-frame case, the 3 bytes after the one whole
  // stereo frame are ignored, and 4 and 6 give 5.
  const std::vector<Case> cases = {
      {"8-bit mono", Format(kWaveFormatPcm, 1, 44100, 8), 0, {0, 128, 255, 129}, {-32767, 0, 32512, 256}},
      {"8-bit stereo", Format(kWaveFormatPcm, 2, 44100, 8), 0, {128, 192, 64, 64}, {8192, -16384}},
      {"16-bit stereo", Format(kWaveFormatPcm, 2, 44100, 16), 0,
       {0xE8, 0x03, 0x48, 0xF4, 1, 0, 2, 0, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F},
       {-1000, 2, -2, 32767}},
      {"16-bit mono limits", Format(kWaveFormatPcm, 1, 44100, 16), 0, {0x00, 0x80, 0xFF, 0x7F}, {-32767, 32767}},
      {"24-bit mono", Format(kWaveFormatPcm, 1, 44100, 24), 0, {0x56, 0x34, 0x12, 0x00, 0x00, 0x80}, {4660, -32767}},
      {"32-bit mono", Format(kWaveFormatPcm, 1, 44100, 32), 0,
       {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0xC0}, {32767, -16384}},
      {"float mono", Format(kWaveFormatIeeeFloat, 1, 44100, 32), 0,
       {0, 0, 0, 0x3F, 0, 0, 0xC0, 0x3F, 0, 0, 0x80, 0xBF}, {16384, 32767, -32767}},
      {"six channels", Format(kWaveFormatPcm, 6, 44100, 16), 0, {0x70, 0x17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1000}},
      {"extensible 16-bit", Format(kWaveFormatExtensible, 2, 44100, 16), kWaveFormatPcm, {0x10, 0, 0x30, 0}, {32}},
      {"trailing partial frame", Format(kWaveFormatPcm, 2, 44100, 16), 0, {4, 0, 6, 0, 9, 9, 9}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same subformat goes to both calls, so the extensible case is judged by its sub.
    ASSERT_TRUE(SoundConvertable(c.f, c.sub));
    EXPECT_EQ(Convert(c.f, c.bytes, c.sub), c.want);
  }
}

TEST(SoundConvert, UnreadableFormatsAreRefused) {
  WaveFormatPcm mismatched = Format(kWaveFormatPcm, 2, 44100, 16);
  // Two 16-bit channels need 4 bytes per frame, so a block align of 2 contradicts the header.
  mismatched.nBlockAlign = 2;
  for (const WaveFormatPcm& f : {Format(2, 1, 44100, 4), Format(kWaveFormatPcm, 1, 44100, 12),
                                 Format(kWaveFormatIeeeFloat, 1, 44100, 64), Format(kWaveFormatPcm, 0, 44100, 16),
                                 Format(kWaveFormatPcm, 9, 44100, 16), Format(kWaveFormatPcm, 1, 0, 16),
                                 Format(kWaveFormatPcm, 1, 999, 16), mismatched,
                                 Format(kWaveFormatExtensible, 1, 44100, 16)}) {
    EXPECT_FALSE(SoundConvertable(f));
    // Filled with 7s, so the check below shows that a refused conversion writes nothing.
    int16_t out[4] = {7, 7, 7, 7};
    const uint8_t data[8] = {};
    EXPECT_FALSE(SoundConvert(f, 0, data, sizeof data, out));
    EXPECT_EQ(out[0], 7);
  }
}

TEST(SoundConvert, LengthsToTheSample) {
  struct Case {
    uint32_t rate;
    int channels;
    size_t frames;
    size_t samples;
  };
  // Lengths round to the nearest sample. One frame at 48 kHz is 0.919 of a sample and gives 1. 3
  // frames at 8 kHz are 16.54 samples and give 17. 48,001 frames give 44,100.92, so 44,101.
  for (const Case c : {Case{48000, 2, 0, 0}, Case{48000, 2, 1, 1}, Case{48000, 1, 48000 * 60, 2646000},
                       Case{48000, 2, 48001, 44101}, Case{8000, 1, 3, 17}, Case{22050, 1, 1, 2},
                       Case{96000, 2, 96000 * 3600, 44100u * 3600}, Case{44100, 2, 12345, 12345}}) {
    EXPECT_EQ(SoundConvertedSamples(Format(kWaveFormatPcm, c.channels, c.rate, 16), c.frames * c.channels * 2),
              c.samples)
        << c.rate << " " << c.frames;
  }
  // A header claiming a low rate cannot make the element's block grow past
  // what its 32-bit size counts.
  EXPECT_EQ(SoundConvertedSamples(Format(kWaveFormatPcm, 1, 1000, 16), size_t{2} * 100000000), kElSoundMaxSamples);
}

// The plain filter loop: one output at a time, every tap in turn into four
// lanes, straight from the stored sound.
std::vector<int16_t> ResamplePlain(const std::vector<uint8_t>& d, int channels, uint32_t rate) {
  // A trailing partial frame is dropped by the integer division.
  const size_t frames = d.size() / (2 * channels);
  std::vector<float> mono(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
      sum += static_cast<float>(static_cast<int16_t>(d[(f * channels + c) * 2] | d[(f * channels + c) * 2 + 1] << 8));
    // Sums in float, then multiplies by 1/channels, with mono left as it is. The result is
    // compared bit for bit, so the order of these float steps matters.
    mono[f] = channels == 1 ? sum : sum * (1.0f / static_cast<float>(channels));
  }
  const SincFilter flt = SincFilterMake(rate, 44100);
  // Rounds half up, the same length rule the lengths test checks.
  std::vector<int16_t> out((frames * 44100 + rate / 2) / rate);
  for (size_t n = 0; n < out.size(); ++n) {
    int64_t idx;
    uint32_t ph;
    // SincPosition gives the input frame idx and the filter phase ph for output n.
    SincPosition(flt, n, &idx, &ph);
    const float* c = flt.Phase(ph);
    float lane[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < flt.taps; ++j) {
      // Taps cover frames idx − half + 1 through idx − half + taps. Frames outside the sound count
      // as zero.
      const int64_t m = idx - flt.half + 1 + j;
      const float x = m >= 0 && m < static_cast<int64_t>(frames) ? mono[static_cast<size_t>(m)] : 0.0f;
      lane[j % 4] += x * c[j];
    }
    // The lanes are paired (0+2)+(1+3). Changing this float summation order changes the low bits
    // that the comparison checks.
    float v = (lane[0] + lane[2]) + (lane[1] + lane[3]);
    // Rounds half away from zero, then truncates. The clamp keeps the output within ±32767.
    v = v >= 0.0f ? v + 0.5f : v - 0.5f;
    out[n] = v > 32767.0f ? 32767 : v < -32767.0f ? -32767 : static_cast<int16_t>(static_cast<int32_t>(v));
  }
  return out;
}

TEST(SoundConvert, FilterLoopIsBitExactWithThePlainOne) {
  RandSeed(11);
  // 44,099 Hz does not reduce against 44,100, so it exercises the capped phase table.
  for (const auto& rc : std::vector<std::pair<uint32_t, int>>{{48000, 2}, {22050, 1}, {44099, 1}, {96000, 2}}) {
    SCOPED_TRACE(rc.first);
    // Three quarters of a second plus 5 frames.
    const size_t frames = rc.first * 3 / 4 + 5;  // several chunks of the fast loop
    const auto d = Pcm16(rc.second, frames, [](size_t k, int c) {
      // Noise from the seeded generator exercises every bit, and RandSeed(11) makes a failing draw
      // repeat.
      return 12000 * std::sin(0.05 * k + c) + (RandDraw() - 16384) * 0.5;
    });
    EXPECT_EQ(Convert(Format(kWaveFormatPcm, rc.second, rc.first, 16), d), ResamplePlain(d, rc.second, rc.first));
  }
}

TEST(SoundConvert, FilterPhasesHaveUnitGainAndNearestPhaseForOddRates) {
  const SincFilter a = SincFilterMake(48000, 44100);
  // 48,000 / 44,100 reduces by 300 to 160 / 147, which gives up = 147 and down = 160.
  EXPECT_EQ(a.up, 147u);
  EXPECT_EQ(a.down, 160u);
  EXPECT_EQ(a.phases, 147u);
  // Taps come in multiples of 4, so the four lanes divide them evenly.
  EXPECT_EQ(a.taps % 4, 0);
  for (uint32_t p = 0; p < a.phases; ++p) {
    double sum = 0;
    for (int32_t j = 0; j < a.taps; ++j) sum += a.Phase(p)[j];
    // Every phase's coefficients sum to 1, so a constant passes at unit gain.
    ASSERT_NEAR(sum, 1.0, 1e-5);
  }
  const SincFilter b = SincFilterMake(44099, 44100);
  // Without a common factor the table would need 44,100 phases, so it holds 4,096 instead.
  EXPECT_EQ(b.phases, 4096u);
}

}  // namespace
