// Waveform strips of the audio segments: for every pixel column, the lowest
// and highest sample of the sound the column covers, drawn as a black line
// on white into a 32-bit bottom-up picture kWaveStripHeight rows high.
//
// To stay fast on hour-long sounds, each audio element gets a peak summary
// at load (lowest and highest sample of every block of kPeakBlock samples);
// a column reads whole blocks from it and only the partial blocks at its two
// ends from the samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/core/document.h"

constexpr size_t kPeakBlock = 256;

struct WavePeaks {
  std::vector<int16_t> lo;  // per block
  std::vector<int16_t> hi;
};

// Summary of `count` samples.
void WavePeaksBuild(const int16_t* samples, size_t count, WavePeaks* peaks);

// Lowest and highest sample of [begin, end) of `samples` (with its summary
// `peaks`, which may be empty: the samples are then scanned whole). An
// empty range gives 0, 0.
void WaveMinMax(const int16_t* samples, const WavePeaks& peaks, size_t begin, size_t end, int16_t* lo,
                int16_t* hi);

// Draws `columns` columns of the samples [begin, end) into `bits`, a picture
// `stripWidth` pixels wide and kWaveStripHeight high; columns beyond
// `columns` stay white.
void WaveStripDraw(const int16_t* samples, const WavePeaks& peaks, size_t begin, size_t end, uint8_t* bits,
                   int32_t stripWidth, int32_t columns);

// Peak summaries of the audio elements, built when their sound is set.
extern WavePeaks glWaveElPeaks[kElMax];

// The strip of audio segment i of audio element w into
// glWaveKukanStripBits[i], one column per pixel of the segment's region.
// Nothing for a gap or an index outside the track.
void WaveKukanStrip(int32_t w, int32_t i);
