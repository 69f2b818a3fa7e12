// Waveform strips: the summarised min/max equals a plain scan of every
// column, and the strip shows the sound's envelope.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/core/random_lcg.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/waveform_strip.h"
#include "editor_fixture.h"

namespace {

// Plain reference: scan every sample of the range.
void MinMaxPlain(const std::vector<int16_t>& s, size_t b, size_t e, int16_t* lo, int16_t* hi) {
  *lo = *hi = b < e ? s[b] : 0;
  for (size_t k = b; k < e; ++k) {
    *lo = std::min(*lo, s[k]);
    *hi = std::max(*hi, s[k]);
  }
}

bool Black(const uint8_t* bits, int32_t width, int32_t x, int32_t rowFromTop) {
  const uint8_t* p = bits + (static_cast<size_t>(kWaveStripHeight - 1 - rowFromTop) * width + x) * 4;
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

TEST(WaveformStrip, SummaryGivesTheSameMinMaxAsAPlainScan) {
  RandSeed(7);
  std::vector<int16_t> s(100000 + 37);
  for (auto& v : s) v = static_cast<int16_t>(RandDraw() * 2 - 32768);
  s[51234] = 32767;
  s[77] = -32768;
  WavePeaks peaks;
  WavePeaksBuild(s.data(), s.size(), &peaks);
  ASSERT_EQ(peaks.lo.size(), (s.size() + kPeakBlock - 1) / kPeakBlock);
  struct Range {
    size_t b, e;
  };
  std::vector<Range> ranges = {{0, 0},   {0, 1},     {0, 256},    {1, 255},        {255, 257},
                               {77, 78}, {100, 99999}, {51000, 52000}, {99900, s.size()}, {0, s.size()}};
  for (int k = 0; k < 200; ++k) {
    const size_t b = static_cast<size_t>(RandDraw()) * s.size() / 32768;
    const size_t len = static_cast<size_t>(RandDraw()) % 3000;
    ranges.push_back({b, std::min(s.size(), b + len)});
  }
  for (const Range r : ranges) {
    int16_t lo, hi, plo, phi;
    WaveMinMax(s.data(), peaks, r.b, r.e, &lo, &hi);
    MinMaxPlain(s, r.b, r.e, &plo, &phi);
    ASSERT_EQ(lo, plo) << r.b << ".." << r.e;
    ASSERT_EQ(hi, phi) << r.b << ".." << r.e;
  }
}

TEST(WaveformStrip, ColumnsShowTheEnvelopeOnWhite) {
  // Silence, then full scale, then a small square wave.
  std::vector<int16_t> s(3000, 0);
  for (size_t k = 1000; k < 2000; ++k) s[k] = k & 1 ? 32767 : -32768;
  for (size_t k = 2000; k < 3000; ++k) s[k] = k & 1 ? 4000 : -4000;
  WavePeaks peaks;
  WavePeaksBuild(s.data(), s.size(), &peaks);
  const int32_t width = 40;
  std::vector<uint8_t> bits(static_cast<size_t>(width) * kWaveStripHeight * 4, 0x12);
  WaveStripDraw(s.data(), peaks, 0, s.size(), bits.data(), width, 30);
  // Columns 0-9 silence: one line in the middle row only.
  EXPECT_TRUE(Black(bits.data(), width, 5, 16));
  EXPECT_FALSE(Black(bits.data(), width, 5, 15));
  EXPECT_FALSE(Black(bits.data(), width, 5, 17));
  // Columns 10-19 full scale: top to bottom.
  EXPECT_TRUE(Black(bits.data(), width, 15, 0));
  EXPECT_TRUE(Black(bits.data(), width, 15, kWaveStripHeight - 1));
  // Columns 20-29: a short line around the middle.
  EXPECT_TRUE(Black(bits.data(), width, 25, 14));
  EXPECT_TRUE(Black(bits.data(), width, 25, 18));
  EXPECT_FALSE(Black(bits.data(), width, 25, 12));
  EXPECT_FALSE(Black(bits.data(), width, 25, 20));
  // Beyond the columns, white.
  for (int32_t y = 0; y < kWaveStripHeight; ++y) EXPECT_FALSE(Black(bits.data(), width, 35, y));
  EXPECT_EQ(bits[(static_cast<size_t>(0) * width + 35) * 4 + 3], 0xFF);
}

TEST(WaveformStrip, SegmentStripCoversItsPartOfTheElement) {
  FreshDocument();
  std::vector<int16_t> s(44100 * 2, 0);
  for (size_t k = 44100; k < s.size(); ++k) s[k] = k & 1 ? 30000 : -30000;  // loud second half
  LoadWave("a.wav", s.data(), s.size());  // 120 frames
  glWaveTrackFlag = 1;
  glWaveNowIndex = 60;
  ASSERT_FALSE(KukanSplit().Shown());
  const int32_t width = glWaveStripBytes / (kWaveStripHeight * 4);
  WaveKukanStrip(0, 0);
  WaveKukanStrip(0, 1);
  EXPECT_FALSE(Black(glWaveKukanStripBits[0], width, 10, 2));  // quiet half
  EXPECT_TRUE(Black(glWaveKukanStripBits[1], width, 10, 2));   // loud half
  // A gap or an index outside the track draws nothing.
  std::fill(glWaveKukanStripBits[2], glWaveKukanStripBits[2] + glWaveStripBytes, 0x33);
  WaveKukanStrip(0, 2);
  WaveKukanStrip(-1, 0);
  EXPECT_EQ(glWaveKukanStripBits[2][0], 0x33);
}

}  // namespace
