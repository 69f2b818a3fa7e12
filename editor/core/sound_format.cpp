/*
 * Builds the format record every loaded element sound is held in.
 */
#include "editor/core/sound_format.h"

WaveFormatPcm ElWaveFormat() {
  WaveFormatPcm f{};
  f.wFormatTag = kWaveFormatPcm;
  f.nChannels = 1;
  f.nSamplesPerSec = kElSampleRate;
  f.nBlockAlign = kElBytesPerSample;
  f.nAvgBytesPerSec = kElSampleRate * kElBytesPerSample;
  f.wBitsPerSample = 16;
  return f;
}
