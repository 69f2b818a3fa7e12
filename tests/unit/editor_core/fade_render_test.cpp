// Renders with cross-fades and mosaics, read back from the AVI the render
// writes: the frames of a video cross-fade are the blend of both segments
// with the weight of their frame, its sound follows the fade, an audio
// cross-fade's samples too, a segment at volume 0 is silent, a mosaic drawn
// during a pause covers the following frames and is gone afterwards; and a
// render beside the window's allowed actions at random moments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "codec/frame_reader.h"
#include "codec/zmbv_format.h"
#include "common/avi/avi_reader.h"
#include "common/avi/compressed_stream_info.h"
#include "editor/core/compose_frame.h"
#include "editor/core/cross_fade.h"
#include "editor/core/effect_values.h"
#include "editor/core/mozaic_regions.h"
#include "editor/core/render_handover.h"
#include "editor/core/render_loop.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/editor_core/editor_fixture.h"
#include "tests/unit/editor_core/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vemtra;
using Frame = std::vector<uint8_t>;

constexpr int32_t kW = 854, kH = 480;

Frame Source(int32_t f, int32_t seed, int32_t w = kW, int32_t h = kH) {
  Frame p(size_t(w) * h * 4, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* px = &p[(size_t(y) * w + x) * 4];
      px[0] = uint8_t((x * 3 + seed * 90) & 0xFF);
      px[1] = uint8_t((y * 2 + f * 9) & 0xFF);
      px[2] = uint8_t((seed * 100 + f * 5 + x / 7) & 0xFF);
    }
  return p;
}

int16_t Sample(int64_t i, int32_t seed) { return int16_t(((i * 37 + seed * 1111) % 20000) - 10000); }

struct Clip {
  std::string path;
  int32_t frames, seed, w, h;
  std::vector<int16_t> sound;
};

// A clip of ZMBV frames at 30 fps with 44.1 kHz mono sound; at full size
// its frames are what the render composes.
Clip WriteClip(const std::string& path, int32_t frames, int32_t seed, int32_t w = kW, int32_t h = kH) {
  Clip c{path, frames, seed, w, h, {}};
  auto writer = avi::AviWriter::Create(path);
  const int vs = writer->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, w, h, avi::StreamRate{1, 30}));
  avi::StreamInfo a;
  a.fccType = avi::kStreamTypeAudio;
  a.dwScale = 1;
  a.dwRate = 44100;
  a.dwSampleSize = 2;
  const int as = writer->CreateStream(a);
  const auto af = vemtra::testing::PcmFormat(1, 44100);
  writer->SetFormat(as, af.data(), af.size());
  codec::CompressedVideoStream video(*writer, vs, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 50);
  const auto vf = vemtra::testing::RawVideoFormat(w, h);
  EXPECT_TRUE(video.SetFormat(vf.data(), vf.size()));
  for (int64_t i = 0; i < int64_t(frames) * 1470; ++i) c.sound.push_back(Sample(i, seed));
  for (int32_t f = 0; f < frames; ++f) {
    EXPECT_TRUE(video.Write(f, Source(f, seed, w, h).data(), f == 0 ? avi::kAviIfKeyFrame : 0));
    writer->Write(as, -1, 1470, &c.sound[size_t(f) * 1470], 2940, 0);
  }
  EXPECT_TRUE(writer->Close());
  return c;
}

int32_t Load(Clip& c) {
  const int32_t el = LoadAvi(c.path, c.frames, 30.0, -1, c.w, c.h);
  ElSoundSet(0, el, c.sound.data(), c.sound.size());
  return el;
}

class Host : public SairokuHost {
 public:
  std::map<int32_t, std::unique_ptr<codec::FrameReader>> readers, incoming;
  std::function<void()> onPause;
  int released = 0;
  std::vector<uint32_t> pausedAt;

  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    auto w = avi::AviWriter::Create(path);
    const int s = w->CreateStream(
        avi::CompressedStreamInfo(codec::zmbv::kFourCC, kW, kH, avi::EditorStreamRate(float(int(fps)))));
    auto v = std::make_unique<codec::CompressedVideoStream>(*w, s, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 0);
    const auto vf = vemtra::testing::RawVideoFormat(kW, kH);
    if (!v->SetFormat(vf.data(), vf.size())) return false;
    *file = std::move(w);
    *stream = std::move(v);
    return true;
  }
  codec::FrameReader* Open(std::map<int32_t, std::unique_ptr<codec::FrameReader>>& m, int32_t el) {
    auto& r = m[el];
    if (!r) r = codec::FrameReader::Open(avi::StreamOpenFromFile(glElName[el], avi::kStreamTypeVideo, 0));
    return r.get();
  }
  codec::FrameReader* Frames(int32_t el) override { return Open(readers, el); }
  codec::FrameReader* IncomingFrames(int32_t el) override { return Open(incoming, el); }
  void IncomingRelease() override {
    ++released;
    incoming.clear();
  }
  void PausedShow(bool) override { pausedAt.push_back(glNowIndex); }
  void PauseTick() override {
    if (onPause) onPause();
    glSairokuTeishiFlag = 0;
  }
};

using Result = RenderedResult;

Frame Blend(const Frame& current, const Frame& incoming, int32_t alpha) {
  Frame out = incoming;
  for (size_t i = 0; i < out.size(); ++i)
    if (i % 4 != 3) out[i] = uint8_t((current[i] * alpha + incoming[i] * (255 - alpha)) >> 8);
  return out;
}

template <class H>
class FadeFixture : public RenderFixture<H> {
 protected:
  void SetUp() override {
    RenderFixture<H>::SetUp();
    RenketsuShokika();
    MozaicShokika();
    RenketsuSeamsSet();
  }
};
using FadeRenderTest = FadeFixture<Host>;

TEST_F(FadeRenderTest, AVideoCrossFadeBlendsBothSegmentsWithTheWeightOfItsFrame) {
  Clip a = WriteClip(File("a.avi"), 20, 1), b = WriteClip(File("b.avi"), 20, 2);
  Load(a);
  Load(b);
  ASSERT_EQ(glMaxFps, 30.0f);
  glKukanRenketsu[1] = 1;
  EDVol[1] = 100;
  glKukanGotoTeishiFlag = 1;
  const SairokuResult s = Save();
  ASSERT_FALSE(s.path.empty());
  EXPECT_EQ(host.released, 1);
  // Paused at the start of the fade and again where the segment changes
  // (b is at its frame 9 by then).
  EXPECT_EQ(host.pausedAt, (std::vector<uint32_t>{11, 29}));
  const Result r = ReadResult(s.path);
  // D = 9: the last nine frames of a (11 ... 19) under b's first nine, then
  // b from its frame 9: both tracks nine frames shorter, 31 frames.
  ASSERT_EQ(r.frames.size(), 31u);
  EXPECT_TRUE(r.frames[10] == Source(10, 1));
  for (int32_t t : {0, 4, 8}) {
    const int32_t alpha = int32_t(RenketsuAlpha(t, 9));
    EXPECT_TRUE(r.frames[11 + t] == Blend(Source(11 + t, 1), Source(t, 2), alpha)) << "fade frame " << t;
  }
  EXPECT_EQ(int32_t(RenketsuAlpha(0, 9)), 255);
  EXPECT_TRUE(r.frames[20] == Source(9, 2));
  EXPECT_TRUE(r.frames[30] == Source(19, 2));

  // The sound of the fade frames: a's sound faded out, b's (at volume 100)
  // faded in from its start; after the fade b's sound in step with its
  // pictures.
  ASSERT_EQ(r.sound.size(), 31u * 1470);
  for (int32_t t : {0, 4, 8}) {
    const float alpha = RenketsuAlpha(t, 9);
    for (int32_t k : {0, 700, 1469}) {
      const int16_t want = RenketsuSoundSample(a.sound[(11 + t) * 1470 + k], b.sound[t * 1470 + k], 100, alpha);
      ASSERT_EQ(r.sound[(11 + t) * 1470 + k], want) << "fade frame " << t << " sample " << k;
    }
  }
  EXPECT_EQ(r.sound[20 * 1470 + 5], VolSample(b.sound[9 * 1470 + 5], 100));
  EXPECT_EQ(r.sound[30 * 1470 + 5], VolSample(b.sound[19 * 1470 + 5], 100));
}

TEST_F(FadeRenderTest, TwoFiveSecondSegmentsWithAHalfSecondFadeRenderAboutNineAndAHalfSeconds) {
  Clip a = WriteClip(File("a.avi"), 150, 3, 32, 24), b = WriteClip(File("b.avi"), 150, 4, 32, 24);
  Load(a);
  Load(b);
  glKukanRenketsu[1] = 1;
  glRenketsuSec = 0.5f;
  const Result r = ReadResult(Save().path);
  EXPECT_NEAR(r.frames.size() / 30.0, 9.5, 0.1);
  EXPECT_NEAR(r.sound.size() / 44100.0, 9.5, 0.1);
}

TEST_F(FadeRenderTest, TooLongAFadeStopsTheRenderBeforeAnythingIsWritten) {
  Clip a = WriteClip(File("a.avi"), 16, 5, 32, 24), b = WriteClip(File("b.avi"), 16, 6, 32, 24);
  Load(a);
  Load(b);
  glKukanRenketsu[1] = 1;
  const SairokuResult s = Save();
  EXPECT_FALSE(s.started);
  EXPECT_TRUE(s.path.empty());
  EXPECT_FALSE(fs::exists(dir / "SairokuVideo0.avi"));
}

TEST_F(FadeRenderTest, AnAudioCrossFadeFollowsTheFadeAndAZeroVolumeSegmentIsSilent) {
  Clip v = WriteClip(File("v.avi"), 70, 7, 32, 24);
  Load(v);
  std::vector<int16_t> silence(v.sound.size(), 0);
  ElSoundSet(0, 0, silence.data(), silence.size());
  std::vector<int16_t> w1(60 * 1470), w2(60 * 1470);
  for (size_t i = 0; i < w1.size(); ++i) w1[i] = Sample(int64_t(i), 8), w2[i] = Sample(int64_t(i), 9);
  LoadWave("C:\\w\\1.wav", w1.data(), w1.size());
  LoadWave("C:\\w\\2.wav", w2.data(), w2.size());
  ASSERT_EQ(glWaveKukanSuu, 2);
  glWaveRenketsu[1] = 1;
  glSoroeMode = 1;  // up to the end of the video
  const Result r = ReadResult(Save().path);
  ASSERT_EQ(r.frames.size(), 70u);
  // The output of silence mixed with a work sample at half level each.
  auto mixed = [](int16_t work) {
    const int32_t a = 32767, b = int32_t(float(work)) + 32767;
    return int16_t(int32_t(float(a + b) / 2.0f - 32767.0f));
  };
  // D = 15: the fade runs over frames 45 ... 60 with the incoming frames 0 ... 15.
  for (int32_t t : {0, 7, 15}) {
    const float alpha = RenketsuAlpha(t, 15);
    const std::vector<int16_t>& cur = t < 15 ? w1 : w2;
    const int64_t from = t < 15 ? int64_t(45 + t) * 1470 : 0;
    for (int32_t k : {0, 333, 1469}) {
      const int16_t work = WaveRenketsuSample(cur[from + k], w2[size_t(t) * 1470 + k], 50, alpha);
      ASSERT_EQ(r.sound[size_t(45 + t) * 1470 + k], mixed(work)) << "fade frame " << t << " sample " << k;
    }
  }
  // After the fade the second sound goes on from its frame 16.
  EXPECT_EQ(r.sound[61 * 1470 + 9], mixed(w2[16 * 1470 + 9]));

  // Volume 0 on the audio segments and the video segment: silence.
  VolStore(kScopeAll, 0);
  glWaveTrackFlag = 1;
  VolStore(kScopeAll, 0);
  const Result quiet = ReadResult(Save().path);
  for (size_t i = 0; i < quiet.sound.size(); i += 97) ASSERT_EQ(quiet.sound[i], 0) << i;
}

TEST_F(FadeRenderTest, AMosaicDrawnDuringAPauseCoversTheFollowingFramesAndIsGoneAfterwards) {
  Clip c = WriteClip(File("m.avi"), 10, 10);
  Load(c);
  // A pause point at the second segment: draw a square outline there.
  Load(c);  // a second segment of the same element
  glKukanTeishi[0] = 0;
  glKukanTeishi[1] = 1;
  glMozaicSize = 12;
  int drawn = 0;
  host.onPause = [&] {
    if (drawn++) return;
    MozaicModeOn();
    MozaicButtonDown(200, 100);
    for (auto [x, y] : {std::pair{200, 100}, {400, 100}, {400, 250}, {200, 250}, {200, 100}}) MozaicMouseMove(x, y);
    MozaicButtonUp();
  };
  const Result r = ReadResult(Save().path);
  ASSERT_EQ(r.frames.size(), 20u);
  EXPECT_TRUE(r.frames[9] == Source(9, 10));
  const MozaicPoint square[] = {{200, 100}, {400, 100}, {400, 250}, {200, 250}};
  const MozaicRgn rgn = MozaicRgn::FromPolygon(square, 4);
  // The frame of the pause itself is written after the pause: covered.
  for (int32_t f : {10, 19}) {
    Frame want = Source(f - 10, 10);
    MozaicKakuShuku(DibView{want.data(), kW, kH}, &rgn, 12);
    EXPECT_TRUE(r.frames[f] == want) << f;
    EXPECT_FALSE(r.frames[f] == Source(f - 10, 10)) << f;
  }
  EXPECT_TRUE(MozaicRegionsCopy().empty());
  // The next render starts without regions.
  const Result next = ReadResult(Save().path);
  EXPECT_TRUE(next.frames[15] == Source(5, 10));
}

// The render on its own thread beside a stand-in for the window's thread
// that does, at random moments, every action the table of
// render_handover.h allows (pause, resume, speed, the window's copy on and
// off, a position and size changed in the pause under the hand-over,
// mosaics drawn, moved and deleted, the outlines painted, the time texts
// told again in the pause while every frame's lookup tells them too). The
// render delivers every frame; under ThreadSanitizer (tools/build.sh tsan) no
// access is unordered.
class ThreadHost : public Host {
 public:
  void PauseTick() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

using RenderConcurrencyTest = FadeFixture<ThreadHost>;

// The last time text the window was told (by either thread).
std::atomic<uint32_t> glShownMs{0};

// One action of the window's thread, chosen by `rng`; `handedOver` counts
// the changes made in the pause.
void WindowAction(std::mt19937& rng, int& handedOver) {
  switch (rng() % 9) {
    case 0: glSairokuTeishiFlag = 1; break;  // "一時停止"
    case 1: glSairokuTeishiFlag = 0; break;  // "保存処理再開"
    case 2: glSairokuWait = int32_t(rng() % 20); break;  // the speed slider
    case 3: glSairokuGamenFlag = uint8_t(rng() % 2); break;
    case 4: {
      // "表示位置,大きさ": only in the pause, with the tables handed over.
      std::lock_guard<std::mutex> lock(SairokuHandover());
      if (!SairokuActionRefusal(SairokuAction::kDialog, true, true, glSairokuPauseHeld.load() != 0).Shown()) {
        const int32_t s = glNowKukanNum >= 0 && glNowKukanNum < glKukanSuu ? glNowKukanNum : 0;
        glKukanX[s] = glKukanX2[s] = int32_t(rng() % 400);
        glKukanY[s] = glKukanY2[s] = int32_t(rng() % 200);
        glKukanW[s] = glKukanW2[s] = 40 + int32_t(rng() % 800);
        glKukanH[s] = glKukanH2[s] = 30 + int32_t(rng() % 450);
        glNowAkarusa = int32_t(rng() % 100);
        ++handedOver;
      }
      break;
    }
    case 5: {
      // A mosaic drawn (the mouse's handlers take the regions' lock).
      MozaicModeOn();
      const int32_t x = int32_t(rng() % 700), y = int32_t(rng() % 350);
      MozaicButtonDown(x, y);
      for (auto [dx, dy] : {std::pair{0, 0}, {100, 0}, {100, 80}, {0, 80}, {0, 0}}) MozaicMouseMove(x + dx, y + dy);
      MozaicButtonUp();
      break;
    }
    case 6: {
      // A region moved, or deleted.
      const int32_t hit = MozaicHit(int32_t(rng() % 854), int32_t(rng() % 480));
      if (hit >= 0) {
        glMozaicSel = hit;
        if (rng() % 2) {
          MozaicDelete();
        } else {
          MozaicButtonDown(10, 10);
          MozaicMouseMove(30, 40);
          MozaicButtonUp();
        }
      }
      break;
    }
    case 7: {
      // The time texts told again (a repaint in the pause), from the clock
      // the render's frames read too.
      std::lock_guard<std::mutex> lock(SairokuHandover());
      if (glSairokuPauseHeld.load() != 0) {
        glShownMs = TotalTimeMs();
        glShownMs = PositionMs(glNowIndex);
      }
      break;
    }
    default: (void)MozaicRegionsCopy(); break;  // the outlines painted
  }
}

// The window's lookup hook: every frame's lookup tells the position's time.
void TimeTextHook(int track) {
  if (track == 0) glShownMs = PositionMs(glNowIndex);
}

TEST_F(RenderConcurrencyTest, TheWindowsAllowedActionsAtRandomMomentsLeaveEveryFrameDelivered) {
  // Two segments of a small clip with a cross-fade between them, so the
  // incoming decoder comes and goes during the render too.
  Clip c = WriteClip(File("c.avi"), 90, 12, 160, 120);
  Load(c);
  Load(c);
  glKukanRenketsu[1] = 1;
  const uint32_t total = glTotalFrames;
  glLookupTextsHook = TimeTextHook;
  struct HookRelease {
    ~HookRelease() { glLookupTextsHook = nullptr; }
  } hookRelease;
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    glSairokuStart = 0;
    glSairokuEnd = SairokuSaveEnd();
    glSairokuTeishiFlag = 0;
    glSairokuWait = 0;
    std::atomic<bool> done{false};
    int handedOver = 0;
    SairokuResult result;
    std::thread render([&] {
      result = SairokuRun(host, params);
      done = true;
    });
    while (!done) {
      WindowAction(rng, handedOver);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
    render.join();
    EXPECT_GT(handedOver, 0);  // the pause's hand-over was exercised
    glSairokuTeishiFlag = 0;
    MozaicRenderEnd();  // the window's part of the end
    ASSERT_FALSE(result.path.empty());
    EXPECT_FALSE(result.cutShort);
    const RenderedResult r = ReadResult(result.path);
    // Every position once, less the fade's overlap.
    EXPECT_EQ(r.frames.size(), size_t(result.frames));
    EXPECT_GE(r.frames.size(), size_t(total) - size_t(glRenketsuFrames) - 1);
    EXPECT_LE(r.frames.size(), size_t(total));
    EXPECT_EQ(r.sound.size(), r.frames.size() * 1470);
    std::filesystem::remove(result.path);
    NoWorkingFiles();
  }
}

}  // namespace
