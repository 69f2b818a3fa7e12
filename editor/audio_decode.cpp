/*
 * Turns an element's sound stream into the editor's sample block. GetAudioData reads every sample
 * of the stream and pads its format record into a WAVEFORMATEX. When SoundConvertable refuses that
 * format, it first decodes the sound to PCM through AcmDecode, by way of DecodeToWave, which adds
 * the user messages. SoundConvert then writes the result into the slot's file-backed block, made
 * by BufCreateByFSFM under one of two block names. The decoded buffer lives on the process heap
 * only until the conversion and is freed on each path after it is made.
 */
#include "editor/audio_decode.h"

#include <msacm.h>
#include <vfw.h>

#include <cstdio>
#include <vector>

#include "editor/core/sound_convert.h"
#include "editor/media_message.h"

const char* const kElWaveBlockName = "Vemtra_Editor_LoadAviWaveDataP";
const char* const kWaveElWaveBlockName = "Vemtra_Editor_LoadWaveWaveDataP";
// One block per element slot, with video and audio elements kept apart; GetAudioData deletes a
// slot's block before refilling it.
FSFMBuffer glElWaveBuf[kElMax];
FSFMBuffer glWaveElWaveBuf[kElMax];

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
    // A PCM record carries no extra bytes, so cbSize is zeroed before the stream is opened with
    // it.
    want.cbSize = 0;

    HACMSTREAM stream = nullptr;
    if (acmStreamOpen(&stream, nullptr, const_cast<WAVEFORMATEX*>(srcFormat), &want, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR) {
        *failure = kDecodeStreamOpen;
        return 0;
    }

    DWORD dstSize = 0;
    // ACM_STREAMSIZEF_SOURCE asks for the destination size that srcSize source bytes need; a
    // failure or a size of 0 leaves dst null and ends as MMSYSERR_NOMEM.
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
        // The header is unprepared only when preparing it succeeded, and in any case before the
        // stream is closed.
        result = acmStreamPrepareHeader(stream, &header, 0);
        if (result == MMSYSERR_NOERROR) {
            result = acmStreamConvert(stream, &header, 0);
            acmStreamUnprepareHeader(stream, &header, 0);
        }
    }
    // The stream is closed on every path once it is open, before the result is judged.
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
    // Allocation and size failures arrive as kDecodeConvert and share its message.
    if (failure == kDecodeStreamOpen) {
        MediaMessage("変換ストリームのオープンに失敗しました。", "", MB_ICONEXCLAMATION);
    } else {
        MediaMessage("変換に失敗しました。", "", MB_ICONEXCLAMATION);
    }
    return 0;
}

void DecodeToWaveFree(uint8_t* pcm)
{
    // A null pointer is accepted, so callers can free without checking whether anything was
    // decoded.
    if (pcm != nullptr) {
        HeapFree(GetProcessHeap(), 0, pcm);
    }
}

namespace {

// All samples of the stream in one buffer (AVIStreamRead from the start):
// a stream whose chunks are its samples (compressed sound of variable
// size) is read chunk by chunk.
bool StreamReadAll(vemtra::avi::MediaStream* stream, std::vector<uint8_t>* out)
{
    out->clear();
    int64_t at = stream->Start();
    while (at < stream->Length()) {
        int64_t got = 0;
        // `got` advances `at` in the stream's own units; a failed read or one that returns nothing
        // ends the loop instead of repeating.
        if (!stream->Read(at, stream->Length() - at, out, &got) || got <= 0) {
            return false;
        }
        at += got;
    }
    return true;
}

// The stream's format as a WAVEFORMATEX with its extra bytes; a record
// shorter than the PCM one reads as zeros where it ends.
std::vector<uint8_t> WaveFormatBytes(const std::vector<uint8_t>& format)
{
    std::vector<uint8_t> bytes = format;
    if (bytes.size() < sizeof(WAVEFORMATEX)) {
        bytes.resize(sizeof(WAVEFORMATEX), 0);
    }
    auto* f = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
    // A 16-byte record is padded to 18 with cbSize 0; a 20-byte record claiming cbSize 30 gets
    // cbSize 2. The result never claims extra bytes it does not hold.
    if (format.size() < sizeof(WAVEFORMATEX) || sizeof(WAVEFORMATEX) + f->cbSize > format.size()) {
        f->cbSize = static_cast<WORD>(bytes.size() - sizeof(WAVEFORMATEX));
    }
    return bytes;
}

WaveFormatPcm PcmRecord(const WAVEFORMATEX& f)
{
    return {f.wFormatTag, f.nChannels, static_cast<uint32_t>(f.nSamplesPerSec), static_cast<uint32_t>(f.nAvgBytesPerSec),
            f.nBlockAlign, f.wBitsPerSample};
}

// The sub-format of an extensible record (its GUID starts with the tag).
uint16_t SubFormatTag(const std::vector<uint8_t>& bytes)
{
    const auto* f = reinterpret_cast<const WAVEFORMATEX*>(bytes.data());
    if (f->wFormatTag != WAVE_FORMAT_EXTENSIBLE || bytes.size() < sizeof(WAVEFORMATEXTENSIBLE)) {
        return 0;
    }
    return static_cast<uint16_t>(reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(bytes.data())->SubFormat.Data1);
}

}  // namespace

int GetAudioData(int kind, int slot, vemtra::avi::MediaStream* stream, WaveFormatPcm* format, int16_t** data,
                 int32_t* size)
{
    *format = ElWaveFormat();
    *data = nullptr;
    *size = 0;
    // Kind 0 selects the video elements' blocks, and any other kind the audio elements'.
    FSFMBuffer* block = kind == 0 ? &glElWaveBuf[slot] : &glWaveElWaveBuf[slot];
    // The old block goes first, so any failure below leaves the slot with no sound, matching the
    // empty outputs.
    BufDeleteByFSFM(block);

    const std::vector<uint8_t>& streamFormat = stream->Format();
    // The message does not stop the load: the short record is padded with zeros.
    if (streamFormat.size() < sizeof(WAVEFORMAT)) {
        MediaMessage("AVIStreamReadFormat　失敗", "", MB_ICONEXCLAMATION);
    }
    const std::vector<uint8_t> formatBytes = WaveFormatBytes(streamFormat);
    const auto* src = reinterpret_cast<const WAVEFORMATEX*>(formatBytes.data());

    std::vector<uint8_t> raw;
    if (!StreamReadAll(stream, &raw)) {
        char text[200];
        std::snprintf(text, sizeof text, "AVIStreamReadの呼び出しに失敗しました。サイズ %d エラー %x",
                      static_cast<int>(raw.size()), static_cast<unsigned>(AVIERR_FILEREAD));
        MediaMessage(text, "", MB_ICONEXCLAMATION);
        return 0;
    }

    // PCM (and float) is converted as it is; anything else is decoded first.
    WaveFormatPcm pcmFormat = PcmRecord(*src);
    uint16_t subTag = SubFormatTag(formatBytes);
    const uint8_t* pcm = raw.data();
    uint32_t pcmSize = static_cast<uint32_t>(raw.size());
    uint8_t* decoded = nullptr;
    if (!SoundConvertable(pcmFormat, subTag)) {
        WAVEFORMATEX decodedFormat = {};
        if (!DecodeToWave(src, raw.data(), static_cast<uint32_t>(raw.size()), &decodedFormat, &decoded, &pcmSize)) {
            MediaMessage("DecodeToWave 失敗", "", MB_ICONEXCLAMATION);
            return 0;
        }
        pcmFormat = PcmRecord(decodedFormat);
        // Decoded sound is plain PCM, so the extensible sub-format no longer applies.
        subTag = 0;
        pcm = decoded;
        // The driver's suggested PCM may still be one SoundConvert cannot take.
        if (!SoundConvertable(pcmFormat, 0)) {
            DecodeToWaveFree(decoded);
            MediaMessage("変換に失敗しました。", "", MB_ICONEXCLAMATION);
            MediaMessage("DecodeToWave 失敗", "", MB_ICONEXCLAMATION);
            return 0;
        }
    }

    const size_t samples = SoundConvertedSamples(pcmFormat, pcmSize);
    int result = 1;
    // The block's byte count must fit the int32_t given back in *size.
    if (samples > static_cast<size_t>(INT32_MAX / kElBytesPerSample)) {
        char text[200];
        std::snprintf(text, sizeof text, "AVIStreamReadの呼び出しに失敗しました。サイズ %d エラー %x", -1,
                      static_cast<unsigned>(AVIERR_MEMORY));
        MediaMessage(text, "", MB_ICONEXCLAMATION);
        result = 0;
    } else if (samples > 0) {
        const uint64_t bytes = samples * kElBytesPerSample;
        auto* out = reinterpret_cast<int16_t*>(BufCreateByFSFM(block, kind == 0 ? kElWaveBlockName : kWaveElWaveBlockName,
                                                               slot, bytes, 0));
        if (out == nullptr) {
            BufDeleteByFSFM(block);
            char text[200];
            std::snprintf(text, sizeof text, "AVIStreamReadの呼び出しに失敗しました。サイズ %d エラー %x",
                          static_cast<int>(bytes), static_cast<unsigned>(AVIERR_MEMORY));
            MediaMessage(text, "", MB_ICONEXCLAMATION);
            result = 0;
        } else {
            SoundConvert(pcmFormat, subTag, pcm, pcmSize, out);
            *data = out;
            *size = static_cast<int32_t>(bytes);
        }
    }
    // Converted sound is already in the block, so the decoded copy is no longer needed; null when
    // nothing was decoded.
    DecodeToWaveFree(decoded);
    return result;
}
