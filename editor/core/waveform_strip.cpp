/*
 * Builds min/max peak summaries of 16-bit sound and draws waveform strips from them.
 * WavePeaksBuild records the lowest and highest sample of each kPeakBlock block. WaveMinMax
 * answers a range by reading whole blocks from that summary and scanning only the partial ends.
 * WaveStripDraw divides a sample range evenly over the columns and blackens the rows between each
 * column's mapped extremes. WaveKukanStrip turns an audio segment's frame positions into sample
 * offsets of its element and sizes the columns from the segment's region.
 */
#include "editor/core/waveform_strip.h"

#include <algorithm>
#include <cstring>

#include "editor/core/timebar_geometry.h"

WavePeaks glWaveElPeaks[kElMax];

void WavePeaksBuild(const int16_t* samples, size_t count, WavePeaks* peaks) {
  // The count rounds up: 600 samples with blocks of 256 give 3 blocks, the last covering 88
  // samples; 0 samples give no blocks.
  const size_t blocks = (count + kPeakBlock - 1) / kPeakBlock;
  peaks->lo.assign(blocks, 0);
  peaks->hi.assign(blocks, 0);
  for (size_t b = 0; b < blocks; ++b) {
    const int16_t* s = samples + b * kPeakBlock;
    // Only the last block can be short; n is at least 1 because b * kPeakBlock < count.
    const size_t n = std::min(kPeakBlock, count - b * kPeakBlock);
    int16_t lo = s[0], hi = s[0];
    for (size_t k = 1; k < n; ++k) {
      lo = std::min(lo, s[k]);
      hi = std::max(hi, s[k]);
    }
    peaks->lo[b] = lo;
    peaks->hi[b] = hi;
  }
}

namespace {

// Only widens lo and hi, so they must already hold a value; an empty range leaves them unchanged.
void Scan(const int16_t* s, size_t begin, size_t end, int16_t* lo, int16_t* hi) {
  for (size_t k = begin; k < end; ++k) {
    if (s[k] < *lo) *lo = s[k];
    if (s[k] > *hi) *hi = s[k];
  }
}

// Row from the top for a sample value: 32767 at the top, -32768 at the bottom.
int32_t Row(int16_t v) { return (32767 - v) * (kWaveStripHeight - 1) / 65535; }

}  // namespace

void WaveMinMax(const int16_t* samples, const WavePeaks& peaks, size_t begin, size_t end, int16_t* lo,
                int16_t* hi) {
  if (begin >= end) {
    *lo = *hi = 0;
    return;
  }
  *lo = *hi = samples[begin];
  // b0 is the first block starting at or after begin, b1 the end of the whole blocks before end,
  // capped at the summary size. For begin 300 and end 1000, b0 = 2 and b1 = 3: samples 300..512
  // are scanned, block 2 covers 512..768, then 768..1000 are scanned.
  const size_t b0 = (begin + kPeakBlock - 1) / kPeakBlock;
  const size_t b1 = std::min(end / kPeakBlock, peaks.lo.size());
  // With no summary, or no whole block inside the range, the plain scan gives the result.
  if (peaks.lo.empty() || b0 >= b1) {
    Scan(samples, begin, end, lo, hi);
    return;
  }
  Scan(samples, begin, b0 * kPeakBlock, lo, hi);
  for (size_t b = b0; b < b1; ++b) {
    if (peaks.lo[b] < *lo) *lo = peaks.lo[b];
    if (peaks.hi[b] > *hi) *hi = peaks.hi[b];
  }
  Scan(samples, b1 * kPeakBlock, end, lo, hi);
}

void WaveStripDraw(const int16_t* samples, const WavePeaks& peaks, size_t begin, size_t end, uint8_t* bits,
                   int32_t stripWidth, int32_t columns) {
  if (stripWidth <= 0) return;
  // The whole picture is painted white first, so every early return below still leaves a white
  // strip, and columns past `drawn` stay white.
  std::memset(bits, 0xFF, static_cast<size_t>(stripWidth) * kWaveStripHeight * 4);
  if (samples == nullptr || end <= begin || columns <= 0) return;
  const int32_t drawn = std::min(columns, stripWidth);
  const size_t n = end - begin;
  for (int32_t c = 0; c < drawn; ++c) {
    // Column c covers [n*c/columns, n*(c+1)/columns). The 64-bit product keeps hour-long sounds
    // from overflowing. For n = 1000 and 300 columns, column 0 covers samples 0..3 and column 1
    // covers 3..6.
    size_t cb = begin + static_cast<size_t>(static_cast<uint64_t>(n) * c / columns);
    size_t ce = begin + static_cast<size_t>(static_cast<uint64_t>(n) * (c + 1) / columns);
    if (ce <= cb) ce = cb + 1;  // more columns than samples: the nearest one
    // The widening above can step past the range; no later column can start inside it.
    if (cb >= end) break;
    int16_t lo, hi;
    WaveMinMax(samples, peaks, cb, std::min(ce, end), &lo, &hi);
    // The highest sample maps to the smaller row number, so top <= bottom.
    const int32_t top = Row(hi), bottom = Row(lo);
    for (int32_t r = top; r <= bottom; ++r) {
      // The picture is stored bottom-up, so row r from the top lives in stored line
      // kWaveStripHeight-1-r. Its four bytes set to 0 make a black pixel.
      uint8_t* px = bits + (static_cast<size_t>(kWaveStripHeight - 1 - r) * stripWidth + c) * 4;
      px[0] = px[1] = px[2] = px[3] = 0;
    }
  }
}

void WaveKukanStrip(int32_t w, int32_t i) {
  if (i < 0 || i >= glWaveKukanSuu || w < 0 || w >= kElMax || glWaveKukanStripBits[i] == nullptr) return;
  // The strip width comes from the picture's byte size, at 4 bytes per pixel per row.
  const int32_t stripWidth = glWaveStripBytes / (kWaveStripHeight * 4);
  const int32_t bpf = glWaveElBytesPerFrame[w];
  uint64_t start = static_cast<uint64_t>(glWaveKukanElStart[i]) * bpf;
  // Byte offsets are rounded up to even so that dividing by 2 lands on a whole 16-bit sample.
  if (start & 1) ++start;
  // The segment's length in frames, from its two boundaries, is converted to bytes at the
  // element's rate and clipped to the element's size.
  uint64_t end = start + static_cast<uint64_t>(glWaveKukanPos[i + 1] - glWaveKukanPos[i]) * bpf;
  if (end > static_cast<uint64_t>(glWaveElSize[w])) end = static_cast<uint64_t>(glWaveElSize[w]);
  // A start beyond the element's end becomes an empty range, which is drawn as a white strip.
  if (start > end) start = end;
  const RgnBox box = KukanShapeBox(KukanRgnShape(1, i));
  // There is one column per pixel from the strip's origin to the region's right edge, with at
  // least one.
  int32_t columns = box.right - WaveStripOrigin(box).x;
  if (columns < 1) columns = 1;
  WaveStripDraw(glWaveElData[w], glWaveElPeaks[w], static_cast<size_t>(start / 2), static_cast<size_t>(end / 2),
                glWaveKukanStripBits[i], stripWidth, columns);
}
