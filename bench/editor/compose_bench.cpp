// ComposeFrame on one core: an already decoded 1296 x 728 screen-recording
// frame onto the render's 854 x 480 canvas, with no step, the four colour
// steps, blur 2, blur 4, all colour steps with blur 2, and a rectangle
// moving and shrinking across the canvas; frames per second of CPU time,
// beside ffmpeg's figures for the same work on the same frames.
//
//   compose_bench [--frames N] [--ffmpeg FILE]
//       FILE holds one line per case: "<case name> <frames per second>"
//   compose_bench --dump FILE [--frames N]
//       writes the source frames to FILE as top-down bgr0 (ffmpeg's rawvideo)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"
#include "editor/core/timebar_geometry.h"
#include "tests/unit/codec/screen_scenes.h"
#include "bench/editor/bench_source.h"

namespace {

constexpr int kDistinct = 10;  // source frames cycled through

struct Case {
  const char* name;
  int32_t r, g, b, contrast, saido, akarusa, bokashi;
  bool moving;
};
const Case kCases[] = {
    {"no_step", 0, 0, 0, 0, 0, 0, 0, false},
    {"colour_4_steps", 10, -12, 8, 40, 30, 20, 0, false},
    {"blur_2", 0, 0, 0, 0, 0, 0, 2, false},
    {"blur_4", 0, 0, 0, 0, 0, 0, 4, false},
    {"colour_and_blur_2", 10, -12, 8, 40, 30, 20, 2, false},
    {"moving_rectangle", 0, 0, 0, 0, 0, 0, 0, true},
};

std::vector<std::vector<uint8_t>> Sources() {
  std::vector<std::vector<uint8_t>> f;
  vemtra::testing::SceneRenderer r(vemtra::testing::Scene::kMovingWindow, kSrcW, kSrcH);
  for (int n = 0; n < kDistinct; ++n) f.push_back(r.Frame(n * 3));
  return f;
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// One video segment of `frames` positions showing element 0, drawn from
// the picture bits (the frame as the decoder gave it).
void Document(int frames) {
  DocumentShokika(TimeBarWidthCal(1920));
  SourceSegmentAdd("C:\\bench\\rec.avi", static_cast<uint32_t>(frames));
  glElAviFile[0] = kElPictureMark;
}

double Run(const Case& c, int frames, const std::vector<std::vector<uint8_t>>& src) {
  Document(frames);
  if (c.moving) MovingRectangle(0);
  glNowRTsuyosa = c.r, glNowGTsuyosa = c.g, glNowBTsuyosa = c.b;
  glNowContrastTsuyosa = c.contrast, glNowSaidoTsuyosa = c.saido, glNowAkarusa = c.akarusa;
  glNowBokashi = c.bokashi;
  glSairokuChuu = 1;
  std::vector<uint8_t> canvas(size_t(kGamenWidth) * kGamenHeight * 4, 0), moto, saki;
  glComposeCanvas = DibView{canvas.data(), kGamenWidth, kGamenHeight};
  int32_t prevX = -1, prevY = -1, prevW = -1, prevH = -1;
  const double t0 = CpuSeconds();
  for (int n = 0; n < frames; ++n) {
    // As the render does per frame: the position, the working pair again
    // when the size changed, the canvas cleared when the rectangle moved.
    glNowIndex = static_cast<uint32_t>(n);
    NowLookup();
    if (glNowW != prevW || glNowH != prevH) {
      moto.assign(size_t(glNowW) * glNowH * 4, 0);
      saki.assign(size_t(glNowW) * glNowH * 4, 0);
      glComposePair[kPairRender] = WorkPair{DibView{moto.data(), glNowW, glNowH}, DibView{saki.data(), glNowW, glNowH}};
    }
    if (glNowX != prevX || glNowY != prevY || glNowW != prevW || glNowH != prevH)
      std::memset(canvas.data(), 0, canvas.size());
    prevX = glNowX, prevY = glNowY, prevW = glNowW, prevH = glNowH;
    glElPictureBits[0] = src[static_cast<size_t>(n % kDistinct)].data();
    int32_t el = 0, lr = 0, ud = 0;
    ComposeFrame(el, nullptr, glNowIndexInNowEl, glNowX, glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop,
                 glNowGenteiRight, glNowGenteiBottom, lr, ud, 0);
    benchmark::DoNotOptimize(canvas.data());
  }
  const double t = CpuSeconds() - t0;
  glSairokuChuu = 0;
  return t > 0 ? frames / t : 0;
}

int Dump(const std::string& path, int frames) {
  const auto src = Sources();
  std::ofstream out(path, std::ios::binary);
  for (int n = 0; n < frames; ++n) {
    const auto& f = src[static_cast<size_t>(n % kDistinct)];
    for (int32_t y = kSrcH - 1; y >= 0; --y) out.write(reinterpret_cast<const char*>(&f[size_t(y) * kSrcW * 4]), kSrcW * 4);
  }
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::string dump, ffmpeg;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (a == "--dump" && i + 1 < argc) dump = argv[++i];
    else if (a == "--ffmpeg" && i + 1 < argc) ffmpeg = argv[++i];
  }
  if (!dump.empty()) return Dump(dump, frames);
  std::map<std::string, double> theirs;
  if (!ffmpeg.empty()) {
    std::ifstream in(ffmpeg);
    std::string name;
    double fps;
    while (in >> name >> fps) theirs[name] = fps;
  }
  const auto src = Sources();
  std::printf("ComposeFrame, %d x %d source onto the %d x %d canvas, one core, %d frames per case\n", kSrcW, kSrcH,
              kGamenWidth, kGamenHeight, frames);
  std::printf("%-20s %12s %12s %8s\n", "case", "ours fps", "ffmpeg fps", "ratio");
  for (const Case& c : kCases) {
    Run(c, 20, src);  // warm up
    const double ours = Run(c, frames, src);
    const auto it = theirs.find(c.name);
    if (it != theirs.end() && it->second > 0)
      std::printf("%-20s %12.1f %12.1f %7.1fx\n", c.name, ours, it->second, ours / it->second);
    else
      std::printf("%-20s %12.1f %12s %8s\n", c.name, ours, "-", "-");
  }
  return 0;
}
