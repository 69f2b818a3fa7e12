// The pointer step of each grab at 1920 x 1080 (time per grab): drawing a 32 x 32
// monochrome arrow, a 48 x 48 pointer with alpha and the click ring into a
// grabbed frame, at its own size and scaled by 1.5 and mirrored. The
// recorder's step also asks the system where the pointer is (GetCursorInfo);
// that part is traced under Windows as "●Pointer" (mean and longest
// microseconds per grab).
//
//   recorder_pointer_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <vector>

#include "recorder/core/pointer_draw.h"

namespace {

PointerPicture Pointer(int size, bool alpha)
{
    PointerPicture p;
    p.width = p.height = size;
    p.alpha = alpha;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool body = x <= y / 2;
            p.andMask.push_back(body ? 0u : 0x00FFFFFFu);
            p.colour.push_back(alpha ? (body ? 0xC0FFFFFFu : 0u) : (body ? 0x00FFFFFFu : 0u));
        }
    }
    return p;
}

PointerPlace Place(double scale, bool mirror)
{
    PointerPlace place;
    const int w = static_cast<int>(1920 * scale) & ~1, h = static_cast<int>(1080 * scale) & ~1;
    place.layout = FrameLayoutMake(w, h, w, h, 0, 0);
    place.rangeWidth = 1920;
    place.rangeHeight = 1080;
    place.mirrorLR = mirror;
    return place;
}

void Run(benchmark::State& state, const PointerPicture& pointer, const PointerPlace& place, bool ring)
{
    std::vector<uint8_t> frame(place.layout.imageBytes, 0x40);
    int i = 0;
    for (auto _ : state) {
        const int x = 200 + (i * 37) % 1500, y = 100 + (i * 23) % 800;
        if (ring) {
            ClickRingDraw(frame.data(), place, x, y, kClickRingLeft);
        }
        PointerDraw(frame.data(), place, pointer, x, y);
        benchmark::DoNotOptimize(frame.data());
        ++i;
    }
}

void Arrow1080(benchmark::State& s) { Run(s, Pointer(32, false), Place(1.0, false), false); }
void Alpha1080(benchmark::State& s) { Run(s, Pointer(48, true), Place(1.0, false), false); }
void ArrowAndRing1080(benchmark::State& s) { Run(s, Pointer(32, false), Place(1.0, false), true); }
void ArrowScaledMirrored(benchmark::State& s) { Run(s, Pointer(32, false), Place(1.5, true), true); }

BENCHMARK(Arrow1080);
BENCHMARK(Alpha1080);
BENCHMARK(ArrowAndRing1080);
BENCHMARK(ArrowScaledMirrored);

}  // namespace

BENCHMARK_MAIN();
