// The editor's load of a long recording, as AviLoad does it: open the file
// and read its indexes, read the whole sound and convert it to 44.1 kHz
// 16-bit mono into a file-backed block, decode the first frame for the
// thumbnail. The recording is 30 minutes of 1920 x 1080 screen at 30 fps
// (screen codec) with 16-bit stereo sound, made once and kept in the
// temporary folder.
//
//   editor_load_bench [minutes]
//
// Prints the time of each step and the total, for three loads (the file
// in the page cache, as right after a recording).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codec/frame_reader.h"
#include "codec/zmbv_encoder.h"
#include "common/avi/avi_reader.h"
#include "common/avi/avi_writer.h"
#include "editor/core/sound_convert.h"
#include "editor/core/sound_format.h"

using namespace vemtra;

namespace {

// Makes a long 1080p screen recording with stereo sound once, then times three loads of it in four
// steps: open and index, read all the sound, convert it into a file-mapped block, and decode frame
// 0. Make encodes only kGroup distinct pictures and repeats their chunks, so making a 30-minute
// file costs about 300 encodes. It writes to a ".part" file and renames it only after Close
// succeeds, so the exists check in main never finds a half-written recording. The timestamps t0 to
// t4 bracket the steps in order, and the printed total is t4 minus t0.
constexpr int kWidth = 1920, kHeight = 1080, kFps = 30, kRate = 44100;
// Frame f of the file reuses chunk f % 300 and that chunk's key flag, so the file holds a key
// frame wherever chunk 0's encode reported one.
constexpr int kGroup = 300;  // frames between key frames

// Seconds on the steady clock since its epoch; only the differences between two calls mean
// anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A desktop: bands of colour with a window whose text changes a little
// every frame.
void Picture(std::vector<uint8_t>* dib, int n)
{
    // The window covers x 401..1399 and y 201..799. A pixel is text when (x/8 + y/16 + n) % 7 == 0
    // and y % 16 < 12. For example, x=408, y=208 gives 51+13+n, which is text at n=6. Moving n
    // shifts the pattern each frame. The background stays in byte range: at y=1079, 80+53 is 133.
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = dib->data() + static_cast<size_t>(y) * kWidth * 4;
        for (int x = 0; x < kWidth; ++x) {
            const bool window = x > 400 && x < 1400 && y > 200 && y < 800;
            const bool text = window && ((x / 8 + y / 16 + n) % 7 == 0) && (y % 16 < 12);
            row[x * 4 + 0] = window ? (text ? 0 : 250) : static_cast<uint8_t>(80 + y / 20);
            row[x * 4 + 1] = window ? (text ? 0 : 250) : static_cast<uint8_t>(60 + x / 40);
            row[x * 4 + 2] = window ? (text ? 0 : 250) : 40;
            row[x * 4 + 3] = 0;
        }
    }
}

bool Make(const std::string& path, int minutes)
{
    std::printf("making %s (%d minutes)...\n", path.c_str(), minutes);
    codec::ZmbvEncoder encoder;
    if (!encoder.Begin({kWidth, kHeight})) return false;
    std::vector<std::vector<uint8_t>> chunks(kGroup);
    std::vector<bool> keys(kGroup);
    std::vector<uint8_t> dib(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int i = 0; i < kGroup; ++i) {
        Picture(&dib, i);
        bool key = false;
        // Only the first call asks for a key frame; `key` reports what the encoder actually made.
        if (!encoder.Compress(dib.data(), i == 0, &chunks[i], &key)) return false;
        keys[i] = key;
    }
    const std::string tmp = path + ".part";
    {
        auto w = avi::AviWriter::Create(tmp);
        if (!w) return false;
        avi::StreamInfo v;
        v.fccType = avi::kStreamTypeVideo;
        v.fccHandler = encoder.Handler();
        v.dwScale = 1;
        v.dwRate = kFps;
        v.rcFrame = {0, 0, kWidth, kHeight};
        const int vs = w->CreateStream(v);
        const std::vector<uint8_t> vf = encoder.OutputFormat();
        w->SetFormat(vs, vf.data(), vf.size());
        avi::StreamInfo a;
        a.fccType = avi::kStreamTypeAudio;
        a.dwScale = 4;
        a.dwRate = kRate * 4;
        a.dwSampleSize = 4;
        const int as = w->CreateStream(a);
        const uint8_t wf[16] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
        w->SetFormat(as, wf, sizeof wf);
        // At 44100 / 30 there are exactly 1470 stereo pairs per frame, so the sound length matches
        // the video length exactly. `t` runs on across frames, which keeps both sines continuous.
        const int frames = minutes * 60 * kFps;
        const int perFrame = kRate / kFps;
        std::vector<int16_t> sound(static_cast<size_t>(perFrame) * 2);
        int64_t t = 0;
        for (int f = 0; f < frames; ++f) {
            const auto& c = chunks[f % kGroup];
            if (!w->Write(vs, -1, 1, c.data(), c.size(), keys[f % kGroup] ? avi::kAviIfKeyFrame : 0)) return false;
            for (int i = 0; i < perFrame; ++i, ++t) {
                sound[2 * i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * t / kRate));
                sound[2 * i + 1] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000 * t / kRate));
            }
            if (!w->Write(as, -1, perFrame, sound.data(), sound.size() * 2, avi::kAviIfKeyFrame)) return false;
        }
        if (!w->Close()) return false;
    }
    // The rename happens only once the writer's scope has closed the file.
    std::filesystem::rename(tmp, path);
    return true;
}

// A block in a file mapped into memory, as the editor's sound blocks are.
struct Block {
    int fd = -1;
    void* view = MAP_FAILED;
    size_t bytes = 0;
    // If open or ftruncate fails, view stays MAP_FAILED, and main checks for that before
    // converting. O_TRUNC gives each run a fresh file of exactly `size` bytes.
    Block(const std::string& path, size_t size) : bytes(size)
    {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0) {
            view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
    }
    ~Block()
    {
        if (view != MAP_FAILED) munmap(view, bytes);
        if (fd >= 0) close(fd);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 30;
    const std::string dir = std::filesystem::temp_directory_path().string();
    const std::string path = dir + "/vemtra-bench-" + std::to_string(minutes) + "min-1080p.avi";
    // An existing file is reused whatever its contents. The file name carries the minutes, so
    // loads of different lengths each get their own file.
    if (!std::filesystem::exists(path) && !Make(path, minutes)) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %.0f MB\n", path.c_str(), std::filesystem::file_size(path) / 1e6);
    std::printf("%-6s %10s %10s %10s %10s %10s\n", "load", "index ms", "read ms", "convert ms", "frame ms", "total ms");
    for (int run = 1; run <= 3; ++run) {
        const double t0 = Now();
        auto file = avi::AviFile::Open(path);
        if (!file) return 1;
        auto video = file->GetStream(avi::kStreamTypeVideo, 0);
        auto audio = file->GetStream(avi::kStreamTypeAudio, 0);
        const double t1 = Now();

        std::vector<uint8_t> raw;
        int64_t got = 0;
        // `got` advances the position. A failed read, or a read of zero units, ends the program
        // rather than looping forever.
        for (int64_t at = 0; at < audio->Length(); at += got) {
            if (!audio->Read(at, audio->Length() - at, &raw, &got) || got <= 0) return 1;
        }
        const double t2 = Now();

        WaveFormatPcm src = {1, 2, kRate, kRate * 4, 4, 16};
        const size_t samples = SoundConvertedSamples(src, raw.size());
        // The block is two bytes per converted 16-bit sample and is made anew in each run, so each
        // of the three runs times the mapping and conversion in full.
        Block block(dir + "/vemtra-bench-sound-block.txt", samples * 2);
        if (block.view == MAP_FAILED) return 1;
        SoundConvert(src, 0, raw.data(), raw.size(), static_cast<int16_t*>(block.view));
        const double t3 = Now();

        auto reader = codec::FrameReader::Open(video);
        if (!reader || reader->GetFrame(0) == nullptr) return 1;
        const double t4 = Now();
        std::printf("%-6d %10.1f %10.1f %10.1f %10.1f %10.1f   (%lld frames, %.1f s of sound)\n", run, (t1 - t0) * 1e3,
                    (t2 - t1) * 1e3, (t3 - t2) * 1e3, (t4 - t3) * 1e3, (t4 - t0) * 1e3,
                    static_cast<long long>(video->Length()), samples / 44100.0);
    }
    // Only the sound block file is removed; the recording stays in the temporary folder for later
    // runs.
    std::remove((dir + "/vemtra-bench-sound-block.txt").c_str());
    return 0;
}
