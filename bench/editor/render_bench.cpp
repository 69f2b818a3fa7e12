// The whole render (composing on one thread, compressing and writing on
// another): a 1296 x 728 30 fps screen recording (ZMBV video, 44.1 kHz mono
// sound) rendered to 854 x 480 with the built-in codec, plain, with all
// colour steps and blur 2, and in three segments joined by two cross-fades,
// each with a moving and shrinking picture; frames per second, times real
// time and peak memory, beside ffmpeg's figures for the same work.
//
//   render_bench --make FILE [--seconds S]    writes the source recording
//   render_bench --source FILE [--ffmpeg FILE] [--repeat K]
//       --ffmpeg: one line per case "<case> <wall seconds>"
//       --keep: the rendered files stay beside the source (out_<case>.avi)
//       --case NAME: that case alone (a_plain, ...)
//       --texts: every frame's lookup also works out the position's time,
//       as the editor's window does while it renders
//       --repeat K: the plain case only, over K copies of the source in a
//       row, printing the resident memory as it goes (memory over a long
//       render)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codec/compressed_stream.h"
#include "codec/frame_reader.h"
#include "codec/zmbv_format.h"
#include "common/avi/avi_reader.h"
#include "common/avi/compressed_stream_info.h"
#include "editor/core/compose_frame.h"
#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"
#include "editor/core/render_loop.h"
#include "editor/core/render_state.h"
#include "editor/core/timebar_geometry.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/codec/screen_scenes.h"
#include "bench/editor/bench_source.h"

namespace {

using namespace vemtra;

int Make(const std::string& path, int seconds) {
  auto writer = avi::AviWriter::Create(path);
  if (!writer) return 1;
  const int vs = writer->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, kSrcW, kSrcH, {1, 30}));
  avi::StreamInfo a;
  a.fccType = avi::kStreamTypeAudio;
  a.dwScale = 1;
  a.dwRate = 44100;
  a.dwSampleSize = 2;
  const int as = writer->CreateStream(a);
  const auto af = testing::PcmFormat(1, 44100);
  writer->SetFormat(as, af.data(), af.size());
  codec::CompressedVideoStream video(*writer, vs, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 300);
  const auto vf = testing::RawVideoFormat(kSrcW, kSrcH);
  if (!video.SetFormat(vf.data(), vf.size())) return 1;
  testing::SceneRenderer scene(testing::Scene::kMovingWindow, kSrcW, kSrcH);
  std::vector<uint8_t> dib(scene.FrameBytes());
  std::vector<int16_t> sound(1470);
  for (int f = 0; f < seconds * 30; ++f) {
    scene.Render(f, dib.data());
    if (!video.Write(f, dib.data(), 0)) return 1;
    for (size_t i = 0; i < sound.size(); ++i)
      sound[i] = static_cast<int16_t>(8000 * ((f * 1470 + static_cast<int>(i)) % 100 < 50 ? 1 : -1));
    writer->Write(as, -1, 1470, sound.data(), sound.size() * 2, 0);
  }
  return writer->Close() ? 0 : 1;
}

long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// CPU seconds of the process so far (both threads).
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// What the window's lookup hook does on every frame of a render: the
// position's time as the result will have it.
volatile uint32_t glShownMs = 0;
void TextsHook(int track) {
  if (track == 0) glShownMs = PositionMs(glNowIndex);
}

class BenchHost : public SairokuHost {
 public:
  std::unique_ptr<codec::FrameReader> reader, incoming;
  int64_t every = 0, count = 0;
  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    auto w = avi::AviWriter::Create(path);
    if (!w) return false;
    const int s = w->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, 854, 480,
                                                            avi::EditorStreamRate(static_cast<float>(static_cast<int>(fps)))));
    auto v = std::make_unique<codec::CompressedVideoStream>(*w, s, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 300);
    const auto vf = testing::RawVideoFormat(854, 480);
    if (!v->SetFormat(vf.data(), vf.size())) return false;
    *file = std::move(w);
    *stream = std::move(v);
    return true;
  }
  codec::FrameReader* Frames(int32_t) override {
    if (every > 0 && ++count % every == 0)
      std::printf("  after %6lld frames: resident %7.1f MB\n", static_cast<long long>(count), RssKiB() / 1024.0);
    return reader.get();
  }
  codec::FrameReader* IncomingFrames(int32_t) override { return incoming.get(); }
};

struct Case {
  const char* name;
  int32_t r, g, b, contrast, saido, akarusa, bokashi;
  bool moving;  // and three segments with cross-fades
};
const Case kCases[] = {
    {"a_plain", 0, 0, 0, 0, 0, 0, 0, false},
    {"b_colour_steps_blur_2", 10, -12, 8, 40, 30, 20, 2, false},
    {"c_motion_two_fades", 0, 0, 0, 0, 0, 0, 0, true},
};

// The source `repeat` times in a row, with the case's settings on every segment.
void Timeline(const std::string& source, uint32_t frames, const Case& c, int repeat,
              std::vector<int16_t>* sound) {
  DocumentShokika(TimeBarWidthCal(1920));
  ValueTablesAttach(nullptr);
  EffectValuesShokika();
  SairokuStateShokika();
  for (int k = 0; k < repeat; ++k) {
    SourceSegmentAdd(source.c_str(), frames, sound->data(), sound->size());
  }
  RenketsuShokika();
  if (c.moving) {
    // Split in three ("区切る" at a third and two thirds), both boundaries
    // cross-faded (0.3 s).
    for (uint32_t at : {frames / 3, frames / 3 * 2}) {
      glWaveTrackFlag = 0;
      glNowIndex = at;
      NowLookup();
      KukanSplit();
    }
    for (int32_t s = 1; s < glKukanSuu; ++s) glKukanRenketsu[s] = 1;
  }
  for (int32_t s = 0; s < glKukanSuu; ++s) {
    EDRGBTsuyosaR[s] = static_cast<int8_t>(c.r), EDRGBTsuyosaG[s] = static_cast<int8_t>(c.g);
    EDRGBTsuyosaB[s] = static_cast<int8_t>(c.b), EDContrastTsuyosa[s] = static_cast<int8_t>(c.contrast);
    EDSaidoTsuyosa[s] = static_cast<int8_t>(c.saido), EDAkarusaD[s] = static_cast<int8_t>(c.akarusa);
    glKukanBokashi[s] = static_cast<int8_t>(c.bokashi);
    if (c.moving) MovingRectangle(s);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string make, source, ffmpeg, only;
  int seconds = 60, repeat = 0;
  bool keep = false, texts = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--make" && i + 1 < argc) make = argv[++i];
    else if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
    else if (a == "--source" && i + 1 < argc) source = argv[++i];
    else if (a == "--ffmpeg" && i + 1 < argc) ffmpeg = argv[++i];
    else if (a == "--repeat" && i + 1 < argc) repeat = std::atoi(argv[++i]);
    else if (a == "--keep") keep = true;
    else if (a == "--texts") texts = true;
    else if (a == "--case" && i + 1 < argc) only = argv[++i];
  }
  if (!make.empty()) return Make(make, seconds);

  auto file = avi::AviFile::Open(source);
  if (!file) return 1;
  auto videoStream = file->GetStream(avi::kStreamTypeVideo, 0);
  auto soundStream = file->GetStream(avi::kStreamTypeAudio, 0);
  const uint32_t frames = static_cast<uint32_t>(videoStream->Length());
  std::vector<uint8_t> bytes;
  int64_t n = 0;
  soundStream->Read(0, soundStream->Length(), &bytes, &n);
  std::vector<int16_t> sound(bytes.size() / 2);
  std::memcpy(sound.data(), bytes.data(), sound.size() * 2);

  std::map<std::string, double> theirs;
  if (!ffmpeg.empty()) {
    std::ifstream in(ffmpeg);
    std::string name;
    double t;
    while (in >> name >> t) theirs[name] = t;
  }

  const std::string folder = source.substr(0, source.find_last_of('/'));
  std::unique_ptr<uint8_t[]> wave(new uint8_t[static_cast<size_t>(kSairokuWavePBytes)]);
  glSairokuWaveP = wave.get();
  glSairokuChuu = 1;
  RenketsuSeamsSet();
  if (texts) glLookupTextsHook = TextsHook;

  // cpu_s: CPU time of both threads; x_cpu: real time over CPU time, what
  // two free cores would give at most twice of.
  std::printf("%-24s %8s %9s %8s %9s %8s %7s %9s | %10s %8s %9s\n", "case", "frames", "seconds", "fps", "x_real",
              "cpu_s", "x_cpu", "peak_MB", "ffmpeg_s", "fps", "x_real");
  for (const Case& c : kCases) {
    if (repeat > 0 && &c != &kCases[0]) break;
    if (!only.empty() && only != c.name) continue;
    const int k = repeat > 0 ? repeat : 1;
    Timeline(source, frames, c, k, &sound);
    BenchHost host;
    host.reader = codec::FrameReader::Open(videoStream);
    host.incoming = codec::FrameReader::Open(videoStream);
    if (repeat > 0) host.every = frames * 3;
    SairokuParams params;
    params.folder = folder;
    params.desktop = folder;
    params.outputName = std::string("out_") + c.name;
    glSairokuStart = 0;
    glSairokuEnd = SairokuSaveEnd();
    const double c0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const SairokuResult r = SairokuRun(host, params);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - c0;
    const double real = double(r.frames) / 30.0;
    std::printf("%-24s %8lld %9.2f %8.1f %9.2f %8.2f %7.2f %9.1f |", c.name, static_cast<long long>(r.frames), t,
                r.frames / t, real / t, cpu, real / cpu, PeakKiB() / 1024.0);
    if (theirs.count(c.name) && theirs[c.name] > 0) {
      const double f = theirs[c.name];
      std::printf(" %10.2f %8.1f %9.2f\n", f, r.frames / f, real / f);
    } else {
      std::printf(" %10s\n", "-");
    }
    if (!keep) std::remove(r.path.c_str());
  }
  glSairokuChuu = 0;
  return 0;
}
