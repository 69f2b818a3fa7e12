// Console program for the end-to-end tests of the editor's media loading
// under Wine. It runs the editor's own loading code on a file and writes
// what came out, for ffmpeg to judge:
//   MediaCheck decode <file> <out.wav>
//       the first sound stream of the AVI or WAV file, decoded to PCM
//       through the Audio Compression Manager when it is compressed
//       (DecodeToWave), as a WAV file in that PCM format; prints
//       "<tag> <rate> <channels> <bits>" of the source format
// Exit code 0 when everything worked; the reason on standard error otherwise.
#include <windows.h>
#include <mmreg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/avi/avi_reader.h"
#include "common/win/program.h"
#include "editor/audio_decode.h"
#include "editor/media_message.h"

namespace {

const char* const kNames[] = {""};

}  // namespace

const ProgramProfile glProgram = {"MediaCheck", kNames, 1, "", "", true};
HWND glhMainWnd = nullptr;

// The loaders' messages go to standard error here.
int MediaMessage(const char* text, const char* title, UINT, bool)
{
    std::fprintf(stderr, "message: %s / %s\n", text != nullptr ? text : "", title != nullptr ? title : "");
    return IDOK;
}

namespace {

namespace avi = vemtra::avi;

int Fail(const std::string& why)
{
    std::fprintf(stderr, "MediaCheck: %s\n", why.c_str());
    return 1;
}

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

bool WaveWrite(const char* path, const WAVEFORMATEX& f, const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    Put32(&file, 36 + size);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(&file, 16);
    Put16(&file, f.wFormatTag);
    Put16(&file, f.nChannels);
    Put32(&file, f.nSamplesPerSec);
    Put32(&file, f.nAvgBytesPerSec);
    Put16(&file, f.nBlockAlign);
    Put16(&file, f.wBitsPerSample);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    Put32(&file, size);
    file.insert(file.end(), data, data + size);
    FILE* fp = std::fopen(path, "wb");
    if (fp == nullptr) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), fp) == file.size();
    return std::fclose(fp) == 0 && ok;
}

int Decode(const char* path, const char* outPath)
{
    auto file = avi::AviFile::Open(path);
    if (!file) return Fail("cannot open the file");
    auto stream = file->GetStream(avi::kStreamTypeAudio, 0);
    if (!stream) return Fail("no sound stream");
    std::vector<uint8_t> format = stream->Format();
    if (format.size() < sizeof(WAVEFORMAT)) return Fail("sound format too short");
    format.resize(std::max<std::size_t>(format.size(), sizeof(WAVEFORMATEX)), 0);
    const WAVEFORMATEX* src = reinterpret_cast<const WAVEFORMATEX*>(format.data());
    std::vector<uint8_t> data;
    int64_t samples = 0;
    for (int64_t at = stream->Start(); at < stream->Length(); at += samples) {
        if (!stream->Read(at, stream->Length() - at, &data, &samples) || samples <= 0) return Fail("cannot read the sound");
    }
    std::printf("%u %lu %u %u\n", src->wFormatTag, src->nSamplesPerSec, src->nChannels, src->wBitsPerSample);
    if (src->wFormatTag == WAVE_FORMAT_PCM) {
        return WaveWrite(outPath, *src, data.data(), static_cast<uint32_t>(data.size())) ? 0 : Fail("cannot write");
    }
    WAVEFORMATEX pcmFormat = {};
    uint8_t* pcm = nullptr;
    uint32_t pcmSize = 0;
    if (!DecodeToWave(src, data.data(), static_cast<uint32_t>(data.size()), &pcmFormat, &pcm, &pcmSize)) {
        return Fail("DecodeToWave failed");
    }
    std::printf("pcm %lu %u %u %u bytes from %zu\n", pcmFormat.nSamplesPerSec, pcmFormat.nChannels,
                pcmFormat.wBitsPerSample, pcmSize, data.size());
    const bool ok = WaveWrite(outPath, pcmFormat, pcm, pcmSize);
    DecodeToWaveFree(pcm);
    return ok ? 0 : Fail("cannot write");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0) {
        return Decode(argv[2], argv[3]);
    }
    return Fail("usage: MediaCheck decode <file> <out.wav>");
}
