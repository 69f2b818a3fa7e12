#include "editor/audio_decode.h"

#include <msacm.h>

#include "editor/media_message.h"

int AcmDecode(const WAVEFORMATEX* srcFormat, const uint8_t* src, uint32_t srcSize, WAVEFORMATEX* pcmFormat,
              uint8_t** pcm, uint32_t* pcmSize, DecodeFailure* failure)
{
    *pcm = nullptr;
    *pcmSize = 0;
    *failure = kDecodeOk;

    // Only the format tag is asked for; the driver fills in the rest.
    WAVEFORMATEX want = {};
    want.wFormatTag = WAVE_FORMAT_PCM;
    acmFormatSuggest(nullptr, const_cast<WAVEFORMATEX*>(srcFormat), &want, sizeof want,
                     ACM_FORMATSUGGESTF_WFORMATTAG);
    want.cbSize = 0;

    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, const_cast<WAVEFORMATEX*>(srcFormat), &want, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
        *failure = kDecodeStreamOpen;
        return 0;
    }

    DWORD dstSize = 0;
    MMRESULT result = acmStreamSize(stream, srcSize, &dstSize, ACM_STREAMSIZEF_SOURCE);
    uint8_t* dst = nullptr;
    if (result == MMSYSERR_NOERROR && dstSize > 0) {
        dst = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, dstSize));
    }
    ACMSTREAMHEADER header = {};
    if (dst == nullptr) {
        result = MMSYSERR_NOMEM;
    } else {
        header.cbStruct = sizeof header;
        header.pbSrc = const_cast<uint8_t*>(src);
        header.cbSrcLength = srcSize;
        header.pbDst = dst;
        header.cbDstLength = dstSize;
        result = acmStreamPrepareHeader(stream, &header, 0);
        if (result == MMSYSERR_NOERROR) {
            result = acmStreamConvert(stream, &header, 0);
            acmStreamUnprepareHeader(stream, &header, 0);
        }
    }
    acmStreamClose(stream, 0);

    if (result != MMSYSERR_NOERROR) {
        if (dst != nullptr) {
            HeapFree(GetProcessHeap(), 0, dst);
        }
        *failure = kDecodeConvert;
        return 0;
    }
    *pcmFormat = want;
    *pcm = dst;
    *pcmSize = header.cbDstLengthUsed;
    return 1;
}

int DecodeToWave(const WAVEFORMATEX* srcFormat, const uint8_t* src, uint32_t srcSize, WAVEFORMATEX* pcmFormat,
                 uint8_t** pcm, uint32_t* pcmSize)
{
    DecodeFailure failure = kDecodeOk;
    if (AcmDecode(srcFormat, src, srcSize, pcmFormat, pcm, pcmSize, &failure)) {
        return 1;
    }
    if (failure == kDecodeStreamOpen) {
        MediaMessage("変換ストリームのオープンに失敗しました。", nullptr, MB_ICONEXCLAMATION);
    } else {
        MediaMessage("変換に失敗しました。", nullptr, MB_ICONEXCLAMATION);
    }
    return 0;
}

void DecodeToWaveFree(uint8_t* pcm)
{
    if (pcm != nullptr) {
        HeapFree(GetProcessHeap(), 0, pcm);
    }
}
