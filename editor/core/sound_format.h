// The sound format record of the editor's elements, laid out as the Win32
// WAVEFORMATEX without its extra-size field, so the Win32 side copies it
// field by field.
#pragma once

#include <cstdint>

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// The one format every element's sound is held in once loaded: the render's.
constexpr int32_t kElSampleRate = 44100;
constexpr int32_t kElBytesPerSample = 2;

struct WaveFormatPcm {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
};

// 44,100 Hz, 16-bit, mono PCM.
WaveFormatPcm ElWaveFormat();
