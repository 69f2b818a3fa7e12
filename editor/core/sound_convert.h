// Conversion of an element's whole sound, once at load, to the one format
// the editor works in: 44,100 Hz, 16-bit, mono PCM. Channels are mixed
// (averaged), sample sizes of 8, 16, 24 and 32 bits and 32-bit float are
// read, and other rates go through a windowed-sinc polyphase resampler whose
// pass band ends below both Nyquist frequencies, so nothing folds back into
// the audible range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/core/sound_format.h"

// The longest sound an element holds (its size is a 32-bit byte count):
// about 6 h 45 min at 44.1 kHz. Longer sounds are cut there.
constexpr size_t kElSoundMaxSamples = 0x7FFFFFFF / 2;

// True when `src` is PCM (or float, or an extensible record of either) that
// SoundConvert can read: 1-8 channels, 8/16/24/32-bit integer or 32-bit
// float, 1 kHz ... 768 kHz, block align = channels x bytes per sample.
bool SoundConvertable(const WaveFormatPcm& src, uint16_t subFormatTag = 0);

// Number of 44.1 kHz mono samples that `srcBytes` bytes of `src` become:
// the source's whole frames x 44100 / rate, rounded to the nearest sample,
// at most kElSoundMaxSamples. A 60 s 48 kHz file gives exactly 2,646,000.
size_t SoundConvertedSamples(const WaveFormatPcm& src, size_t srcBytes);

// Converts `srcBytes` bytes of `src` into `out`, which holds
// SoundConvertedSamples(...) samples. Returns false (and writes nothing)
// when the format is not convertable.
bool SoundConvert(const WaveFormatPcm& src, uint16_t subFormatTag, const uint8_t* data, size_t srcBytes,
                  int16_t* out);
