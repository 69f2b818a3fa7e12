// The whole sound of an element, read once at load: compressed sound (MP3,
// ADPCM, ...) is decoded to PCM through the Audio Compression Manager, and
// every sound is then converted to the one format the editor works in,
// 44,100 Hz 16-bit mono, into the element's file-backed block.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <cstdint>

#include "common/avi/media_stream.h"
#include "common/win/file_map.h"
#include "editor/core/document.h"
#include "editor/core/sound_format.h"

// The elements' sound blocks, named by these and numbered with the slot:
// video elements' and audio elements'.
extern const char* const kElWaveBlockName;     // "Vemtra_Editor_LoadAviWaveDataP"
extern const char* const kWaveElWaveBlockName; // "Vemtra_Editor_LoadWaveWaveDataP"
extern FSFMBuffer glElWaveBuf[kElMax];
extern FSFMBuffer glWaveElWaveBuf[kElMax];

// Why a decode failed; each has its own message in DecodeToWave.
enum DecodeFailure {
    kDecodeOk = 0,
    kDecodeStreamOpen, // no driver converts this format to PCM
    kDecodeConvert     // the conversion itself failed
};

// Decodes `srcSize` bytes of sound in `srcFormat` (a WAVEFORMATEX with its
// cbSize extra bytes) to the PCM format the Audio Compression Manager
// suggests for it. On success returns 1 with the format in *pcmFormat and
// the samples in a buffer of the process heap (*pcm, *pcmSize; free it with
// DecodeToWaveFree). Returns 0 and the reason in *failure otherwise, with
// nothing to free.
int AcmDecode(const WAVEFORMATEX* srcFormat, const uint8_t* src, uint32_t srcSize, WAVEFORMATEX* pcmFormat,
              uint8_t** pcm, uint32_t* pcmSize, DecodeFailure* failure);

// AcmDecode that tells the user why it failed.
int DecodeToWave(const WAVEFORMATEX* srcFormat, const uint8_t* src, uint32_t srcSize, WAVEFORMATEX* pcmFormat,
                 uint8_t** pcm, uint32_t* pcmSize);

void DecodeToWaveFree(uint8_t* pcm);

// Reads all of `stream`'s sound and converts it into the sound block of
// video element `slot` (kind 0) or audio element `slot` (kind 1). Returns 1
// with the format, the samples in the block and their byte count; 0 after
// telling the user why (the outputs are then an empty sound).
int GetAudioData(int kind, int slot, vemtra::avi::MediaStream* stream, WaveFormatPcm* format, int16_t** data,
                 int32_t* size);
