// What the window may do while a render runs: the table of refusals, and a
// render running on its own thread while a stand-in for the window's thread
// does, at random moments, every action the table allows (pause, resume,
// speed, the window's copy on and off, a position and size changed in the
// pause under the hand-over, mosaics drawn, moved and deleted, the
// outlines painted). The render delivers every frame; run under
// ThreadSanitizer (tools/build.sh tsan) no access is unordered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/editor_core/editor_fixture.h"
#include "tests/unit/editor_core/render_fixture.h"

namespace {

using namespace vemtra;

// ---- The table -------------------------------------------------------------

TEST(RenderHandover, EachActionDuringARenderIsAllowedOrRefusedByTheTable) {
  const SairokuAction all[] = {SairokuAction::kDrop,   SairokuAction::kEdit,  SairokuAction::kPreview,
                               SairokuAction::kDialog, SairokuAction::kCodec, SairokuAction::kRender};
  for (const SairokuAction a : all)
    for (const bool rendering : {false, true})
      for (const bool save : {false, true})
        for (const bool held : {false, true}) {
          // The rules: nothing is refused without a render; during one only
          // an effect's dialog goes ahead, and only while a save waits in
          // its pause.
          const bool allowed = !rendering || (a == SairokuAction::kDialog && save && held);
          const EditBox box = SairokuActionRefusal(a, rendering, save, held);
          EXPECT_EQ(!box.Shown(), allowed) << int(a) << rendering << save << held;
          if (box.Shown()) {
            EXPECT_FALSE(box.title.empty());
            // Each refusal says when the action works again.
            const bool when = box.text.find("終わってから") != std::string::npos ||
                              box.text.find("一時停止") != std::string::npos;
            EXPECT_TRUE(when) << box.text;
          }
        }
}

// ---- The render beside the window's thread ----------------------------------

constexpr int32_t kW = 160, kH = 120, kFrames = 90;

std::vector<uint8_t> Source(int32_t f) {
  std::vector<uint8_t> p(size_t(kW) * kH * 4, 0);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint8_t* px = &p[(size_t(y) * kW + x) * 4];
      px[0] = uint8_t(x * 3 + f);
      px[1] = uint8_t(y * 2);
      px[2] = uint8_t(f * 5);
    }
  return p;
}

void WriteClip(const std::string& path, std::vector<int16_t>* sound) {
  auto writer = avi::AviWriter::Create(path);
  const int vs = writer->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, kW, kH, avi::StreamRate{1, 30}));
  avi::StreamInfo a;
  a.fccType = avi::kStreamTypeAudio;
  a.dwScale = 1;
  a.dwRate = 44100;
  a.dwSampleSize = 2;
  const int as = writer->CreateStream(a);
  const auto af = vemtra::testing::PcmFormat(1, 44100);
  writer->SetFormat(as, af.data(), af.size());
  codec::CompressedVideoStream video(*writer, vs, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 50);
  const auto vf = vemtra::testing::RawVideoFormat(kW, kH);
  ASSERT_TRUE(video.SetFormat(vf.data(), vf.size()));
  for (int64_t i = 0; i < int64_t(kFrames) * 1470; ++i) sound->push_back(int16_t((i * 37 % 20000) - 10000));
  for (int32_t f = 0; f < kFrames; ++f) {
    ASSERT_TRUE(video.Write(f, Source(f).data(), f == 0 ? avi::kAviIfKeyFrame : 0));
    writer->Write(as, -1, 1470, &(*sound)[size_t(f) * 1470], 2940, 0);
  }
  ASSERT_TRUE(writer->Close());
}

class ThreadHost : public SairokuHost {
 public:
  std::map<int32_t, std::unique_ptr<codec::FrameReader>> readers, incoming;
  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    auto w = avi::AviWriter::Create(path);
    const int s = w->CreateStream(
        avi::CompressedStreamInfo(codec::zmbv::kFourCC, 854, 480, avi::EditorStreamRate(float(int(fps)))));
    auto v = std::make_unique<codec::CompressedVideoStream>(*w, s, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 0);
    const auto vf = vemtra::testing::RawVideoFormat(854, 480);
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
  void IncomingRelease() override { incoming.clear(); }
  void PauseTick() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  std::atomic<int> shown{0};
  void FrameShow(const DibView&) override { ++shown; }
};

class RenderConcurrencyTest : public RenderFixture<ThreadHost> {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    RenketsuShokika();
    MozaicShokika();
    RenketsuSeamsSet();
  }
};

// One action of the window's thread, chosen by `rng`; `handedOver` counts
// the changes made in the pause.
void WindowAction(std::mt19937& rng, int& handedOver) {
  switch (rng() % 8) {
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
    default: (void)MozaicRegionsCopy(); break;  // the outlines painted
  }
}

TEST_F(RenderConcurrencyTest, TheWindowsAllowedActionsAtRandomMomentsLeaveEveryFrameDelivered) {
  std::vector<int16_t> sound;
  WriteClip(File("c.avi"), &sound);
  const int32_t el = LoadAvi(File("c.avi"), kFrames, 30.0, -1, kW, kH);
  ElSoundSet(0, el, sound.data(), sound.size());
  // Two segments with a cross-fade between them, so the incoming decoder
  // comes and goes during the render too.
  LoadAvi(File("c.avi"), kFrames, 30.0, -1, kW, kH);
  glKukanRenketsu[1] = 1;
  const uint32_t total = glTotalFrames;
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
