// Compressed sound (MP3, ADPCM, ...) to PCM through the Audio Compression
// Manager, as the sound of a dropped AVI file needs it.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>

#include <cstdint>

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
