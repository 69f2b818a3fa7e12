// The render core on small generated timelines: frames and sound of the
// result read back from the AVI it writes, against pictures and sound
// computed here from the formulas; the pause points, the stop, the pairs of
// working files and their join, the output names; and the quick saves'
// stream copies.
#include "editor/core/render_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "codec/frame_reader.h"
#include "codec/zmbv_format.h"
#include "common/avi/avi_reader.h"
#include "common/avi/compressed_stream_info.h"
#include "editor/core/compose_frame.h"
#include "editor/core/cross_fade.h"
#include "editor/core/document_image.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/quick_save.h"
#include "editor/core/render_join.h"
#include "editor/core/render_state.h"
#include "editor/core/effect_store.h"
#include "editor/core/sound_ops.h"
#include "editor/core/undo_history.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/editor_core/editor_fixture.h"
#include "tests/unit/editor_core/picture_reference.h"
#include "tests/unit/editor_core/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vemtra;
using ref::Pic;

// Source frame f of a generated clip: a gradient with a band that moves.
Pic SourceFrame(int32_t w, int32_t h, int32_t f, int32_t seed) {
  Pic p(w, h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* px = &p.px[(static_cast<size_t>(y) * w + x) * 4];
      const bool band = ((x + f * 7) / 16) % 9 == 0;
      px[0] = static_cast<uint8_t>(band ? 250 : (x * 3 + seed * 40) & 0xFF);
      px[1] = static_cast<uint8_t>((y * 2 + f) & 0xFF);
      px[2] = static_cast<uint8_t>((seed * 60 + f * 5) & 0xFF);
      px[3] = 0;
    }
  return p;
}

int16_t SourceSample(int64_t i, int32_t seed) { return static_cast<int16_t>(((i * 37 + seed * 1000) % 20000) - 10000); }

// A clip written as an AVI of ZMBV frames and 44.1 kHz mono PCM sound.
struct Clip {
  std::string path;
  int32_t frames, w, h, seed;
  uint32_t scale, rate;
  std::vector<int16_t> sound;
};

Clip WriteClip(const std::string& path, int32_t frames, uint32_t scale, uint32_t rate, int32_t seed,
               int32_t w = 854, int32_t h = 480, int64_t samples = -1, uint32_t soundRate = 44100,
               bool still = false) {
  Clip c{path, frames, w, h, seed, scale, rate, {}};
  auto writer = avi::AviWriter::Create(path);
  avi::StreamRate r{scale, rate};
  const int vs = writer->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, w, h, r));
  avi::StreamInfo a;
  a.fccType = avi::kStreamTypeAudio;
  a.dwScale = 1;
  a.dwRate = soundRate;
  a.dwSampleSize = 2;
  const int as = writer->CreateStream(a);
  const auto af = vemtra::testing::PcmFormat(1, soundRate);
  writer->SetFormat(as, af.data(), af.size());
  codec::CompressedVideoStream video(*writer, vs, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 50);
  const auto vf = vemtra::testing::RawVideoFormat(w, h);
  EXPECT_TRUE(video.SetFormat(vf.data(), vf.size()));
  if (samples < 0) samples = static_cast<int64_t>(std::llround(double(frames) * scale / rate * soundRate));
  for (int64_t i = 0; i < samples; ++i) c.sound.push_back(SourceSample(i, seed));
  for (int32_t f = 0; f < frames; ++f) {
    const Pic p = SourceFrame(w, h, still ? 0 : f, seed);
    EXPECT_TRUE(video.Write(f, p.px.data(), f == 0 ? avi::kAviIfKeyFrame : 0));
    const int64_t s0 = samples * f / frames, s1 = samples * (f + 1) / frames;
    if (s1 > s0) writer->Write(as, -1, s1 - s0, &c.sound[s0], static_cast<size_t>(s1 - s0) * 2, 0);
  }
  EXPECT_TRUE(writer->Close());
  return c;
}

// What the loader does with such a file.
int32_t Load(Clip& c) {
  const int32_t el = LoadAvi(c.path, c.frames, double(c.rate) / c.scale, -1, c.w, c.h);
  ElSoundSet(0, el, c.sound.data(), c.sound.size());
  return el;
}

// The built-in codec failing the frames a test names (counted over the
// whole render), as a file that cannot take them would; in one step, or in
// two as the render's threads use it, failing in the second.
class FailingCompressor : public codec::VideoCompressor {
 public:
  FailingCompressor(const std::set<int>* failAt, int* calls, bool twoStep)
      : inner_(codec::CreateBuiltinCompressor(codec::zmbv::kFourCC)), failAt_(failAt), calls_(calls),
        twoStep_(twoStep) {}
  codec::FourCC Handler() const override { return inner_->Handler(); }
  bool Begin(codec::FrameSize size) override { return inner_->Begin(size); }
  std::vector<uint8_t> OutputFormat() const override { return inner_->OutputFormat(); }
  void RenderUse() override { inner_->RenderUse(); }
  bool Compress(const uint8_t* dib, bool key, std::vector<uint8_t>* out, bool* madeKey) override {
    if (failAt_->count((*calls_)++) != 0) return false;
    return inner_->Compress(dib, key, out, madeKey);
  }
  bool TwoStep() const override { return twoStep_ && inner_->TwoStep(); }
  bool Prepare(const uint8_t* dib, bool key, bool* madeKey) override { return inner_->Prepare(dib, key, madeKey); }
  bool Finish(std::vector<uint8_t>* out) override {
    const bool ok = inner_->Finish(out);
    return failAt_->count((*calls_)++) == 0 && ok;
  }

 private:
  std::unique_ptr<codec::VideoCompressor> inner_;
  const std::set<int>* failAt_;
  int* calls_;
  bool twoStep_;
};

// The Win32 side's part, natively: the built-in codec, frames from the
// clips' files, and a pause handler the test chooses.
class TestHost : public SairokuHost {
 public:
  avi::WriterOptions options;
  std::set<int> failWrites;  // frames (in the order written) whose write fails
  int writes = 0;
  bool twoStep = true;  // the codec compresses in two steps
  std::map<int32_t, std::unique_ptr<codec::FrameReader>> readers;
  std::function<void()> onPause;
  int pauses = 0, beeps = 0;
  std::vector<uint32_t> pausedAt;

  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    auto w = avi::AviWriter::Create(path, options);
    if (!w) return false;
    const int s = w->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, 854, 480,
                                                            avi::EditorStreamRate(float(int(fps)))));
    auto v = std::make_unique<codec::CompressedVideoStream>(*w, s, std::make_unique<FailingCompressor>(&failWrites, &writes, twoStep), 0);
    const auto vf = vemtra::testing::RawVideoFormat(854, 480);
    if (!v->SetFormat(vf.data(), vf.size())) return false;
    *file = std::move(w);
    *stream = std::move(v);
    return true;
  }
  codec::FrameReader* Frames(int32_t el) override {
    auto& r = readers[el];
    if (!r) r = codec::FrameReader::Open(avi::StreamOpenFromFile(glElName[el], avi::kStreamTypeVideo, 0));
    return r.get();
  }
  void PausedShow(bool beep) override {
    ++pauses;
    beeps += beep;
    pausedAt.push_back(glNowIndex);
  }
  void PauseTick() override {
    if (onPause) onPause();
    else glSairokuTeishiFlag = 0;
  }
  std::vector<uint8_t> lastShown;  // the window's copy
  void FrameShow(const DibView& canvas) override {
    lastShown.assign(canvas.bits, canvas.bits + static_cast<size_t>(canvas.width) * canvas.height * 4);
  }
};

using Result = RenderedResult;

std::vector<uint8_t> SoundBytes(const std::string& path);

// "区切る" with the video slider at `pos`.
bool Split(uint32_t pos) {
  glWaveTrackFlag = 0;
  glNowIndex = pos;
  NowLookup();
  return !KukanSplit().Shown();
}

using RenderTest = RenderFixture<TestHost>;

// Element sound of output frame k of a clip at the project rate, with B
// bytes per frame (the last frame too carries its sound).
std::vector<int16_t> ElementFrameSound(const Clip& c, int64_t k, int32_t b, uint8_t vol = 50) {
  std::vector<int16_t> out(static_cast<size_t>(b / 2), 0);
  if ((k + 1) * b <= int64_t(c.sound.size()) * 2)
    for (int32_t i = 0; i < b / 2; ++i) {
      const float v = static_cast<float>(c.sound[k * b / 2 + i]) * (static_cast<float>(vol) / 50.0f);
      out[i] = static_cast<int16_t>(std::clamp(static_cast<int32_t>(v), -32767, 32767));
    }
  return out;
}

TEST_F(RenderTest, OneTenSecondElementGivesItsFramesAndItsSound) {
  // A still picture: the counts are what matters here.
  Clip c = WriteClip(File("rec.avi"), 300, 1, 30, 1, 32, 24, -1, 44100, true);
  Load(c);
  const SairokuResult s = Save();
  EXPECT_EQ(s.path, (dir / "desk" / "rece.avi").string());
  NoWorkingFiles();
  auto file = avi::AviFile::Open(s.path);
  ASSERT_TRUE(file);
  const auto v = file->GetStream(avi::kStreamTypeVideo, 0)->Info();
  EXPECT_EQ(v.dwLength, 300u);
  EXPECT_EQ(v.dwRate, 30u * v.dwScale);
  const std::vector<uint8_t> got = SoundBytes(s.path);
  ASSERT_EQ(got.size(), 300u * 2940);
  for (int32_t k : {0, 1, 150, 298, 299}) {
    const auto want = ElementFrameSound(c, k, 2940);
    EXPECT_EQ(std::memcmp(want.data(), got.data() + k * 2940, 2940), 0) << "sound of frame " << k;
  }
}

TEST_F(RenderTest, FullSizeSourcesRenderToTheComposedPicturesOfTheirSegments) {
  Clip c = WriteClip(File("rec.avi"), 20, 1, 30, 1);
  Load(c);
  // Split at 10 and brighten the second segment by 40.
  ASSERT_TRUE(Split(10));
  ASSERT_EQ(glKukanSuu, 2);
  EDAkarusaD[1] = 40;

  const SairokuResult s = Save();
  ASSERT_FALSE(s.path.empty());
  EXPECT_EQ(s.path, (dir / "desk" / "rece.avi").string());
  NoWorkingFiles();
  const Result r = ReadResult(s.path);
  ASSERT_EQ(r.frames.size(), 20u);
  ASSERT_EQ(r.sound.size(), 20u * 1470);
  EXPECT_EQ(r.video.dwRate / r.video.dwScale, 30u);
  EXPECT_EQ(r.video.dwRate % r.video.dwScale, 0u);
  EXPECT_EQ(r.video.fccHandler, codec::zmbv::kFourCC);
  EXPECT_EQ(double(r.audio.dwRate) / r.audio.dwScale, 44100.0);
  for (int32_t f = 0; f < 20; ++f) {
    Pic want = SourceFrame(854, 480, f, 1);
    if (f >= 10) ref::ColourSteps(want, 0, 0, 0, 0, 0, 40);
    EXPECT_TRUE(r.frames[f] == want.px) << "frame " << f;
  }
  for (int32_t k : {0, 9, 10, 18}) {
    const auto want = ElementFrameSound(c, k, 2940);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), r.sound.begin() + k * 1470)) << "sound of frame " << k;
  }
}

TEST_F(RenderTest, AFifteenFpsElementInAThirtyFpsProjectShowsEachFrameTwice) {
  Clip fast = WriteClip(File("a.avi"), 6, 1, 30, 2, 64, 48);
  Clip slow = WriteClip(File("b.avi"), 8, 1, 15, 3, 64, 48);
  Load(fast);
  Load(slow);
  ASSERT_EQ(glMaxFps, 30.0f);
  const int32_t b = 2940;  // an output frame's sound at 30 fps: 44,100 x 2 / 30 bytes
  const SairokuResult s = Save();
  const Result r = ReadResult(s.path);
  ASSERT_EQ(r.frames.size(), 6u + 16u);
  for (int32_t k = 0; k < 16; k += 2) {
    EXPECT_TRUE(r.frames[6 + k] == r.frames[6 + k + 1]) << "output frame " << 6 + k;
    if (k > 0) EXPECT_FALSE(r.frames[6 + k] == r.frames[6 + k - 1]) << "output frame " << 6 + k;
  }
  const auto want = ElementFrameSound(slow, 5, b);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), r.sound.begin() + (6 + 5) * b / 2));
  EXPECT_NEAR(r.VideoSeconds(), r.SoundSeconds(), 1.0 / 30);
}

// A play with effects lasts the output frames of its seconds, whatever the
// rates of the elements it passes, and ends where a save would.
TEST_F(RenderTest, APlayWithEffectsLastsTheFramesOfItsSeconds) {
  Clip fast = WriteClip(File("a.avi"), 60, 1, 30, 2, 32, 24);
  Clip slow = WriteClip(File("b.avi"), 60, 1, 15, 3, 32, 24);
  Load(fast);
  Load(slow);
  ASSERT_EQ(glMaxFps, 30.0f);
  struct Case {
    double seconds;
    size_t frames;
  };
  // From position 30: one second of the first clip, then the 15 fps clip
  // at two output frames a position (4 s).
  for (const Case c : {Case{2.0, 60}, Case{0.5, 15}, Case{4.0, 120}, Case{10.0, 150}}) {
    params.save = false;
    glSairokuStart = 30;
    glSairokuEnd = SairokuSaveEnd();
    glSairokuPlayFrames = int64_t(c.seconds * 30);
    const SairokuResult s = SairokuRun(host, params);
    const Result r = ReadResult(s.path);
    EXPECT_EQ(r.frames.size(), c.frames) << c.seconds;
    EXPECT_EQ(r.sound.size(), c.frames * 1470) << c.seconds;
    std::filesystem::remove(s.path);
  }
}

TEST_F(RenderTest, ASplitFifteenFpsElementKeepsItsSoundInStep) {
  // The second segment starts at source frame 10, one second in: its sound
  // must start one second into the element's sound too.
  glMaxFps = 30.0f;
  Clip base = WriteClip(File("a.avi"), 3, 1, 30, 2, 32, 24);
  Load(base);
  Clip slow = WriteClip(File("b.avi"), 16, 1, 15, 3, 32, 24);
  Load(slow);
  ASSERT_TRUE(Split(3 + 10));
  const int32_t b = 2940;
  const Result r = ReadResult(Save().path);
  const size_t second = 3 + 20;  // output frames before segment 2
  ASSERT_GT(r.sound.size(), (second + 1) * b / 2);
  const auto want = ElementFrameSound(slow, 20, b);
  EXPECT_TRUE(std::equal(want.begin(), want.end(), r.sound.begin() + second * b / 2));
}

TEST_F(RenderTest, SoroeModeTwoRepeatsTheLastPictureUntilTheSoundEnds) {
  Clip c = WriteClip(File("v.avi"), 30, 1, 30, 4, 32, 24);
  Load(c);
  std::vector<int16_t> longer(44100 * 2);
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = SourceSample(int64_t(i), 9);
  LoadWave("C:\\w\\long.wav", longer.data(), longer.size());
  ASSERT_EQ(glWaveTotalFrames, 60u);
  glSoroeMode = 2;
  const Result r = ReadResult(Save().path);
  ASSERT_EQ(r.frames.size(), 60u);
  for (size_t f = 30; f < 60; ++f) EXPECT_TRUE(r.frames[f] == r.frames[29]) << f;
  EXPECT_FALSE(r.frames[29] == r.frames[28]);
  EXPECT_NEAR(r.VideoSeconds(), r.SoundSeconds(), 1.0 / 30);
  // After the video's sound, the audio track alone at half level.
  const int32_t k = 40 * 1470 + 7;
  const int16_t w = longer[k];
  const int32_t a = 32767, bb = int32_t(float(w)) + 32767;
  EXPECT_EQ(r.sound[k], int16_t(int32_t(float(a + bb) / 2.0f - 32767.0f)));
}

// The names of the edit's fields (not where the sliders stand) that differ
// from `before`; "the rest" for the clipboard, value tables and log.
std::vector<std::string> EditFieldsChanged(const DocImage& before) {
  DocImage now;
  DocImageTake(&now);
  std::vector<std::string> changed;
  size_t at = 0;
  for (const DocField& f : DocFields()) {
    if (f.view) continue;
    const size_t n = DocFieldTypeBytes(f.type) * f.count;
    if (!std::equal(before.doc.begin() + at, before.doc.begin() + at + n, now.doc.begin() + at)) changed.push_back(f.name);
    at += n;
  }
  if (!std::equal(before.doc.begin() + at, before.doc.end(), now.doc.begin() + at, now.doc.end()))
    changed.push_back("the rest");
  return changed;
}

// A render and a play with effects read the edit and leave it as it was:
// the window records what changed at their end as an edit step, so a change
// here would put a step nobody made in the undo history and the saved edit.
TEST_F(RenderTest, ARenderAndAPlayLeaveTheEditAsItWas) {
  // As the program starts: the cross-fade lengths at the start-up rate, the
  // render's seams in place.
  RenketsuShokika();
  RenketsuSeamsSet();
  Clip a = WriteClip(File("a.avi"), 40, 1, 30, 1, 32, 24);
  Clip b = WriteClip(File("b.avi"), 40, 1, 15, 2, 32, 24);
  Load(a);
  Load(b);
  std::vector<int16_t> music(44100 * 3);
  for (size_t i = 0; i < music.size(); ++i) music[i] = SourceSample(int64_t(i), 9);
  LoadWave("C:\\w\\m.wav", music.data(), music.size());
  glWaveTrackFlag = 0;
  glNowIndex = 45;
  NowLookup();
  ASSERT_FALSE(RenketsuSet(false).Shown());
  glNowAkarusa = 30;
  AkarusaStore(kScopeNowKukan);
  glNowIndex = 10;
  NowLookup();
  NowValuesLoad(glNowKukanNum);
  DocImage before;
  DocImageTake(&before);

  for (const uint8_t smoothing : {0, 1}) {
    glNamerakaFlag = smoothing;
    const SairokuResult saved = Save();
    ASSERT_FALSE(saved.path.empty());
    EXPECT_EQ(EditFieldsChanged(before), std::vector<std::string>{}) << "after the render, smoothing " << int(smoothing);
    std::filesystem::remove(saved.path);
  }
  glNamerakaFlag = 0;

  params.save = false;
  glSairokuStart = 30;
  glSairokuEnd = SairokuSaveEnd();
  glSairokuPlayFrames = 60;
  const SairokuResult played = SairokuRun(host, params);
  ASSERT_FALSE(played.path.empty());
  EXPECT_EQ(EditFieldsChanged(before), std::vector<std::string>{}) << "after the play";
  std::filesystem::remove(played.path);
}

TEST_F(RenderTest, PausePointsStopOnceAndNeverOnTheFirstSegment) {
  Clip c = WriteClip(File("p.avi"), 60, 1, 30, 5, 64, 48);
  Load(c);
  for (uint32_t at : {10u, 20u, 30u}) ASSERT_TRUE(Split(at));
  ASSERT_EQ(glKukanSuu, 4);
  glKukanTeishi[0] = 1;
  glKukanTeishi[3] = 1;
  const SairokuResult s = Save();
  EXPECT_EQ(host.beeps, 1);
  ASSERT_EQ(host.pausedAt.size(), 1u);
  EXPECT_EQ(host.pausedAt[0], 30u);
  EXPECT_EQ(glKukanTeishi[3], 1);  // the segment keeps its pause point
  EXPECT_EQ(s.frames, 60);
}

TEST_F(RenderTest, PauseAtEverySegmentAndStopKeepsWhatWasRendered) {
  Clip c = WriteClip(File("p.avi"), 60, 1, 30, 5, 64, 48);
  Load(c);
  ASSERT_TRUE(Split(25));
  glKukanGotoTeishiFlag = 1;
  host.onPause = [] { glSairokuStop = 1; };
  const SairokuResult s = Save();
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(host.pausedAt, std::vector<uint32_t>{25});
  const Result r = ReadResult(s.path);
  EXPECT_EQ(r.frames.size(), 25u);
  EXPECT_EQ(r.sound.size(), 25u * 1470);
  NoWorkingFiles();
}

// While paused at a pause point the window shows the frame at the render's
// position as the current settings make it: a position and size changed in
// the pause (here larger than the source, so the compositor's pictures
// grow) show before the render goes on, exactly as a render made with those
// settings from the start writes that frame; the frames after the pause
// follow the new settings.
TEST_F(RenderTest, APausedRenderShowsTheCurrentFrameWithTheCurrentSettings) {
  Clip c = WriteClip(File("q.avi"), 40, 1, 30, 7, 64, 48);
  Load(c);
  ASSERT_TRUE(Split(25));
  glKukanTeishi[1] = 1;
  glSairokuGamenFlag = 1;
  int ticks = 0;
  std::vector<uint8_t> shownBeforeResume;
  host.onPause = [&] {
    if (++ticks == 1) {
      glKukanX[1] = glKukanX2[1] = 100;
      glKukanY[1] = glKukanY2[1] = 60;
      glKukanW[1] = glKukanW2[1] = 320;
      glKukanH[1] = glKukanH2[1] = 240;
    } else {
      shownBeforeResume = host.lastShown;
      glSairokuTeishiFlag = 0;
    }
  };
  const SairokuResult paused = Save();
  ASSERT_EQ(ticks, 2);
  const Result first = ReadResult(paused.path);
  fs::remove(paused.path);

  glKukanTeishi[1] = 0;
  const Result changed = ReadResult(Save().path);
  ASSERT_EQ(first.frames.size(), 40u);
  ASSERT_EQ(changed.frames.size(), 40u);
  EXPECT_TRUE(shownBeforeResume == changed.frames[25]);
  EXPECT_FALSE(first.frames[25] == changed.frames[25]);  // composed before the pause
  for (size_t f = 26; f < 40; ++f) EXPECT_TRUE(first.frames[f] == changed.frames[f]) << f;
}

TEST_F(RenderTest, SmoothingRendersAtSixtyAndBlendsTheFrameAfterARepeat) {
  Clip c = WriteClip(File("s.avi"), 6, 1, 30, 6);
  Load(c);
  glNamerakaFlag = 1;
  const Result r = ReadResult(Save().path);
  EXPECT_EQ(glMaxFps, 30.0f);  // the project's rate again afterwards
  ASSERT_EQ(r.frames.size(), 12u);
  EXPECT_EQ(r.video.dwRate / r.video.dwScale, 60u);
  EXPECT_NEAR(r.VideoSeconds(), r.SoundSeconds(), 1.0 / 60);
  // Outputs 0 and 1 show source 0, 2 and 3 source 1: output 2 follows a
  // repeated frame and becomes the mean of source 1 and source 0.
  const std::vector<uint8_t> s0 = SourceFrame(854, 480, 0, 6).px, s1 = SourceFrame(854, 480, 1, 6).px;
  std::vector<uint8_t> mean = s0;
  for (size_t i = 0; i < mean.size(); ++i)
    if (i % 4 != 3) mean[i] = uint8_t((s1[i] * 128 + s0[i] * 127) >> 8);
  EXPECT_TRUE(r.frames[0] == s0);
  EXPECT_TRUE(r.frames[2] == mean);
  EXPECT_TRUE(r.frames[3] == s1);
}

TEST_F(RenderTest, AnNtscRateResultLastsAsLongAsItsSound) {
  Clip c = WriteClip(File("n.avi"), 120, 1001, 30000, 7, 32, 24, -1, 44100, true);
  Load(c);
  const Result r = ReadResult(Save().path);
  ASSERT_EQ(r.frames.size(), 120u);
  EXPECT_NEAR(r.VideoSeconds(), r.SoundSeconds(), 0.5 / 30);
  // The old whole rate (29) would make the video 0.14 s longer here.
  EXPECT_NEAR(double(r.video.dwRate) / r.video.dwScale, 29.97, 0.02);
}

TEST_F(RenderTest, AFullSoundBufferKeepsSoundAndVideoInStep) {
  Clip c = WriteClip(File("f.avi"), 90, 1, 30, 8, 32, 24);
  Load(c);
  // A buffer of half a second: the sound goes to the pair's file whenever
  // the next frame's would not fit, never past the buffer's end.
  glSairokuWavePSize = 2940 * 15 + 100;
  sound.assign(static_cast<size_t>(glSairokuWavePSize), 0);
  glSairokuWaveP = sound.data();
  SairokuResult s = Save();
  EXPECT_EQ(s.pairs, 1);
  Result r = ReadResult(s.path);
  EXPECT_EQ(r.frames.size(), 90u);
  ASSERT_EQ(r.sound.size(), 90u * 1470);
  for (int32_t k : {0, 14, 15, 16, 47, 88}) {
    const auto want = ElementFrameSound(c, k, 2940);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), r.sound.begin() + k * 1470)) << k;
  }
  NoWorkingFiles();
}

// The working folder as a volume of `capacity` bytes: the working files and
// the reserve count against it (the source clips do not), a video file may
// grow at most to what is free when it is opened (and to `fileCap`), and a
// sound write takes what is free.
class VolumeHost : public TestHost {
 public:
  fs::path dir;
  int64_t capacity = INT64_MAX / 2;
  int64_t fileCap = 0;
  int reserves = 0;

  int64_t Used() const {
    int64_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && (name.rfind("Sairoku", 0) == 0 || name == "vvss.avi"))
        n += static_cast<int64_t>(e.file_size());
    }
    return n;
  }
  int64_t Free() const { return std::max<int64_t>(capacity - Used(), 0); }
  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    fs::remove(path);
    options.max_file_bytes = static_cast<uint64_t>(std::max<int64_t>(Free(), 1));
    if (fileCap > 0) options.max_file_bytes = std::min<uint64_t>(options.max_file_bytes, fileCap);
    return TestHost::VideoOpen(path, fps, file, stream);
  }
  bool ReserveMake(const std::string& path, int64_t bytes) override {
    fs::remove(path);
    if (bytes > Free()) return false;
    ++reserves;
    return SairokuHost::ReserveMake(path, bytes);
  }
  size_t SoundWrite(std::FILE* file, const void* data, size_t bytes) override {
    return SairokuHost::SoundWrite(file, data, std::min<size_t>(bytes, static_cast<size_t>(Free())));
  }
};

// A volume that fills up while rendering: every pair is completed with the
// room the reserve kept, a new pair starts only when a new reserve fits,
// otherwise the render ends and delivers the frames it made, each with its
// sound; nothing of the working files is left.
TEST_F(RenderTest, AFullVolumeDeliversWhatWasRenderedInStep) {
  Clip c = WriteClip(File("f.avi"), 90, 1, 30, 8, 32, 24);
  Load(c);
  const SairokuResult whole = Save();
  ASSERT_EQ(whole.frames, 90);
  const Result all = ReadResult(whole.path);

  constexpr int64_t kAmple = int64_t{1} << 40;
  struct Case {
    const char* what;
    int64_t capacity;  // beyond the reserve
    int64_t fileCap;
    int32_t bufferFrames;  // the sound buffer, in frames (0: one hour)
    bool vvssBlocked;      // "vvss.avi" cannot be written in the working folder
    bool cutShort;
  } cases[] = {
      {"files that take 40 kB each split into pairs and lose no frame", kAmple, 40000, 0, false, false},
      {"no room for a second reserve ends the render after pair 0", 60000, 0, 0, false, true},
      {"the joined file goes straight to the desktop", 60000, 0, 0, true, true},
      {"sound the volume refuses waits in memory for the pair's end", 60000, 0, 20, false, true},
      {"room for a few pairs", 150000, 40000, 0, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VolumeHost volume;
    volume.dir = dir;
    volume.capacity = k.capacity >= kAmple ? kAmple : kSairokuReserveBytes + k.capacity;
    volume.fileCap = k.fileCap;
    glSairokuWavePSize = k.bufferFrames > 0 ? 2940 * k.bufferFrames + 100 : kSairokuWavePBytes;
    if (k.vvssBlocked) {
      fs::create_directories(dir / "vvss.avi" / "x");
    }
    glSairokuStart = 0;
    glSairokuEnd = SairokuSaveEnd();
    const SairokuResult s = SairokuRun(volume, params);
    EXPECT_EQ(s.cutShort, k.cutShort);
    EXPECT_FALSE(s.codecFailed);  // a full volume is never taken for the codec
    EXPECT_GE(volume.reserves, s.pairs);
    ASSERT_FALSE(s.path.empty());
    ASSERT_GT(s.frames, 0);
    if (!k.cutShort) EXPECT_GT(s.pairs, 1);
    if (k.cutShort) EXPECT_LT(s.frames, 90);
    else EXPECT_EQ(s.frames, 90);
    // The frames made, each the frame the whole render made at its place,
    // and the sound of exactly those frames.
    const Result r = ReadResult(s.path);
    ASSERT_EQ(r.frames.size(), static_cast<size_t>(s.frames));
    ASSERT_EQ(r.sound.size(), r.frames.size() * 1470);
    for (size_t f = 0; f < r.frames.size(); ++f) ASSERT_TRUE(r.frames[f] == all.frames[f]) << f;
    EXPECT_TRUE(std::equal(r.sound.begin(), r.sound.end(), all.sound.begin()));
    EXPECT_NEAR(r.VideoSeconds(), r.SoundSeconds(), 1e-6);
    EXPECT_FALSE(fs::exists(dir / "SairokuReserve.bin"));
    if (k.vvssBlocked) fs::remove_all(dir / "vvss.avi");
    NoWorkingFiles();
    fs::remove(s.path);
  }
  glSairokuWavePSize = kSairokuWavePBytes;
}

// Frames are prepared and written on threads of their own while the next
// ones are composed, so the render learns of a failed write frames late:
// the frame that failed still opens the next pair with its own sound, and
// the frames after it follow in order. When it fails there too, or is the
// first frame of the render, the volume is taken as full and the render
// delivers what it made. Codecs that compress in one step and in two.
TEST_F(RenderTest, AFailedWriteLearnedLateOpensTheNextPairWithThatFrame) {
  Clip c = WriteClip(File("w.avi"), 30, 1, 30, 3);
  Load(c);
  const struct {
    std::set<int> fail;  // writes, in the order made
    int32_t pairs, frames;
    bool cutShort;
  } cases[] = {{{5}, 2, 30, false},
               {{10, 20}, 3, 30, false},
               {{29}, 2, 30, false},
               {{28}, 2, 30, false},
               {{10, 11}, 1, 10, true},
               {{0}, 0, 0, true}};
  for (const bool twoStep : {true, false}) {
    host.twoStep = twoStep;
    for (const auto& k : cases) {
      SCOPED_TRACE(::testing::PrintToString(k.fail) + (twoStep ? " in two steps" : " in one"));
      host.failWrites = k.fail;
      host.writes = 0;
      const SairokuResult s = Save();
      EXPECT_EQ(s.pairs, k.pairs);
      EXPECT_EQ(s.frames, k.frames);
      EXPECT_EQ(s.cutShort, k.cutShort);
      EXPECT_EQ(host.writes, k.frames + static_cast<int>(k.fail.size()));
      if (k.frames == 0) {
        EXPECT_TRUE(s.path.empty());
      } else {
        const Result r = ReadResult(s.path);
        ASSERT_EQ(r.frames.size(), static_cast<size_t>(k.frames));
        ASSERT_EQ(r.sound.size(), r.frames.size() * 1470);
        for (int32_t f = 0; f < k.frames; ++f) {
          EXPECT_TRUE(r.frames[f] == SourceFrame(854, 480, f, 3).px) << "frame " << f;
          const auto want = ElementFrameSound(c, f, 2940);
          EXPECT_TRUE(std::equal(want.begin(), want.end(), r.sound.begin() + f * 1470)) << "sound of frame " << f;
        }
        fs::remove(s.path);
      }
      NoWorkingFiles();
    }
  }
  host.twoStep = true;
}

// A codec that cannot compress any frame from some frame on ends the render
// with what it made, and says that the codec, not the volume, was the cause;
// one that fails once only costs a pair change.
TEST_F(RenderTest, ACodecThatFailsIsToldApartFromAFullVolume) {
  Clip c = WriteClip(File("k.avi"), 30, 1, 30, 4);
  Load(c);
  const struct {
    int from, count;  // the failing calls of the codec
    int64_t frames;
    bool cutShort, codecFailed;
  } cases[] = {{12, 1000, 12, true, true}, {0, 1000, 0, true, true}, {7, 1, 30, false, false}};
  for (const bool twoStep : {true, false}) {
    host.twoStep = twoStep;
    for (const auto& k : cases) {
      SCOPED_TRACE(std::to_string(k.from) + (twoStep ? " in two steps" : " in one"));
      host.failWrites.clear();
      for (int n = k.from; n < k.from + k.count; ++n) host.failWrites.insert(n);
      host.writes = 0;
      const SairokuResult s = Save();
      EXPECT_EQ(s.frames, k.frames);
      EXPECT_EQ(s.cutShort, k.cutShort);
      EXPECT_EQ(s.codecFailed, k.codecFailed);
      EXPECT_EQ(s.path.empty(), k.frames == 0);
      if (!s.path.empty()) fs::remove(s.path);
      NoWorkingFiles();
    }
  }
  host.failWrites.clear();
  host.twoStep = true;
}

// The desktop does not take the result (a folder that is gone, a name it
// refuses): the finished render stays in the working folder under a name of
// its own, whole, and the working files go.
TEST_F(RenderTest, AResultTheDesktopRefusesStaysInTheWorkingFolder) {
  Clip c = WriteClip(File("d.avi"), 20, 1, 30, 6);
  Load(c);
  const std::string desktop = params.desktop;
  const struct {
    const char* what;
    std::string desktop, name;
  } cases[] = {{"a desktop that is gone", (dir / "gone").string(), ""},
               {"a name with a folder that does not exist", desktop, "2024/05/01"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    params.desktop = k.desktop;
    params.outputName = k.name;
    const SairokuResult s = Save();
    ASSERT_FALSE(s.path.empty());
    EXPECT_TRUE(s.keptInFolder);
    EXPECT_EQ(fs::path(s.path).parent_path(), dir);
    const Result r = ReadResult(s.path);
    ASSERT_EQ(r.frames.size(), 20u);
    for (int32_t f = 0; f < 20; ++f) EXPECT_TRUE(r.frames[f] == SourceFrame(854, 480, f, 6).px) << f;
    NoWorkingFiles();
    fs::remove(s.path);
  }
  params.desktop = desktop;
  params.outputName.clear();
  const SairokuResult s = Save();
  EXPECT_FALSE(s.keptInFolder);
  EXPECT_EQ(fs::path(s.path).parent_path(), fs::path(desktop));
}

// Pairs that were made but cannot be joined are rendered work: they stay in
// the working folder under names of their own, video and sound, every frame
// of the render in them, and nothing else of the render is left.
TEST_F(RenderTest, PairsThatCannotBeJoinedAreKeptInTheWorkingFolder) {
  Clip c = WriteClip(File("w.avi"), 30, 1, 30, 3);
  Load(c);
  params.desktop = (dir / "gone").string();
  // The joined file cannot be written: a folder of that name, not empty.
  fs::create_directories(dir / "vvss.avi");
  std::fclose(std::fopen((dir / "vvss.avi" / "x").c_str(), "wb"));
  const struct {
    std::set<int> fail;
    size_t pairs;
  } cases[] = {{{}, 1}, {{10, 20}, 3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.pairs);
    host.failWrites = k.fail;
    host.writes = 0;
    // A kept name is never reused.
    std::fclose(std::fopen((dir / "まとめられなかった動画1.wav").c_str(), "wb"));
    const SairokuResult s = Save();
    EXPECT_TRUE(s.path.empty());
    ASSERT_EQ(s.keptPairs.size(), 2 * k.pairs);
    int64_t frames = 0;
    for (size_t p = 0; p < k.pairs; ++p) {
      const std::string stem = (dir / ("まとめられなかった動画" + std::to_string(p + 1) + (p == 0 ? "0" : ""))).string();
      EXPECT_EQ(s.keptPairs[2 * p], stem + ".avi");
      EXPECT_EQ(s.keptPairs[2 * p + 1], stem + ".wav");
      auto file = avi::AviFile::Open(stem + ".avi");
      ASSERT_TRUE(file);
      const int64_t n = file->GetStream(avi::kStreamTypeVideo, 0)->Info().dwLength;
      EXPECT_EQ(int64_t(fs::file_size(stem + ".wav")), 44 + n * 2940);
      frames += n;
      fs::remove(stem + ".avi");
      fs::remove(stem + ".wav");
    }
    EXPECT_EQ(frames, 30);
    for (auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind("Sairoku", 0), std::string::npos) << e.path();
    fs::remove(dir / "まとめられなかった動画1.wav");
  }
}

TEST(RenderNames, OutputNamesNeverOverwrite) {
  const fs::path d = fs::temp_directory_path() / "vemtra_render_names";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string desk = d.string();
  EXPECT_EQ(SairokuOutputName(desk, "", "C:\\x\\rec.avi"), desk + "/rece.avi");
  EXPECT_EQ(SairokuOutputName(desk, "clip", "C:\\x\\rec.avi"), desk + "/clipe.avi");
  // Shift-JIS names whose second byte is 0x5C, the code of '\\'.
  EXPECT_EQ(SairokuOutputName(desk, "", "C:\\x\\表.avi"), desk + "/表e.avi");
  EXPECT_EQ(SairokuOutputName(desk, "", "C:\\ソ\\能力.avi"), desk + "/能力e.avi");
  EXPECT_EQ(SairokuOutputName(desk, "", "表.avi"), desk + "/表e.avi");
  std::FILE* f = std::fopen((desk + "/clipe.avi").c_str(), "wb");
  std::fclose(f);
  f = std::fopen((desk + "/clipe0.avi").c_str(), "wb");
  std::fclose(f);
  EXPECT_EQ(SairokuOutputName(desk, "clip", ""), desk + "/clipe00.avi");
  fs::remove_all(d);
}

// ---- Quick saves -------------------------------------------------------------

// The packets of a file's streams: each chunk's bytes, in order.
std::vector<std::vector<uint8_t>> Packets(const std::string& path, avi::FourCC type) {
  std::vector<std::vector<uint8_t>> out;
  auto file = avi::AviFile::Open(path);
  auto s = file->GetStream(type, 0);
  for (const auto& c : s->Chunks()) {
    std::vector<uint8_t> bytes(c.size);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    fseeko(f, static_cast<off_t>(c.offset), SEEK_SET);
    if (c.size) EXPECT_EQ(std::fread(bytes.data(), 1, c.size, f), c.size);
    std::fclose(f);
    out.push_back(bytes);
  }
  return out;
}

std::vector<uint8_t> SoundBytes(const std::string& path) {
  auto s = avi::StreamOpenFromFile(path, avi::kStreamTypeAudio, 0);
  std::vector<uint8_t> out;
  int64_t n = 0;
  s->Read(0, s->Length(), &out, &n);
  return out;
}

TEST_F(RenderTest, QuickPathsNeedATimelineWithoutSettings) {
  Clip a = WriteClip(File("a.avi"), 30, 1, 30, 1, 32, 24);
  Clip b = WriteClip(File("b.avi"), 30, 1, 30, 2, 32, 24);
  Load(a);
  Load(b);
  EXPECT_TRUE(QuickPathAllowed());
  EXPECT_TRUE(DoushuKetsugouAccepts());
  struct Case {
    const char* what;
    std::function<void()> set, clear;
  } cases[] = {
      {"brightness 1", [] { EDAkarusaD[1] = 1; }, [] { EDAkarusaD[1] = 0; }},
      {"volume 51", [] { EDVol[0] = 51; }, [] { EDVol[0] = 50; }},
      {"cross-fade", [] { glKukanRenketsu[1] = 1; }, [] { glKukanRenketsu[1] = 0; }},
      {"blur", [] { glKukanBokashi[1] = 1; }, [] { glKukanBokashi[1] = 0; }},
      {"mirror", [] { glKukanHantenUD[0] = 1; }, [] { glKukanHantenUD[0] = 0; }},
      {"range", [] { glKukanGenteiTop[1] = 2; }, [] { glKukanGenteiTop[1] = 0; }},
      {"motion", [] { glKukanX2[1] += 5; }, [] { glKukanX2[1] -= 5; }},
      {"pause point", [] { glKukanTeishi[1] = 1; }, [] { glKukanTeishi[1] = 0; }},
      {"smooth", [] { glNamerakaFlag = 1; }, [] { glNamerakaFlag = 0; }},
      {"mixed sound", [] { glOtoMazeFlag = 1; }, [] { glOtoMazeFlag = 0; }},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_FALSE(QuickPathAllowed()) << c.what;
    c.clear();
    EXPECT_TRUE(QuickPathAllowed()) << c.what;
  }
}

TEST_F(RenderTest, DoushuKetsugouCopiesThePacketsOfWholeFilesOfOneKind) {
  Clip a = WriteClip(File("a.avi"), 20, 1, 30, 1, 32, 24);
  Clip b = WriteClip(File("b.avi"), 25, 1, 30, 2, 32, 24);
  Clip c = WriteClip(File("c.avi"), 15, 1, 30, 3, 32, 24);
  for (Clip* k : {&a, &b, &c}) Load(*k);
  const std::string out = (dir / "desk" / "ae.avi").string();
  ASSERT_TRUE(DoushuKetsugouWrite(File("com.avi"), out));
  EXPECT_FALSE(fs::exists(dir / "com.avi"));
  auto got = Packets(out, avi::kStreamTypeVideo);
  std::vector<std::vector<uint8_t>> want;
  for (Clip* k : {&a, &b, &c})
    for (auto& p : Packets(k->path, avi::kStreamTypeVideo)) want.push_back(p);
  EXPECT_TRUE(got == want);
  std::vector<uint8_t> sw;
  for (Clip* k : {&a, &b, &c}) {
    auto s = SoundBytes(k->path);
    sw.insert(sw.end(), s.begin(), s.end());
  }
  EXPECT_TRUE(SoundBytes(out) == sw);
}

// A quick save whose file cannot reach the desktop keeps it where the render
// keeps its result, whole, and says where (no full render follows).
TEST_F(RenderTest, AQuickSaveTheDesktopRefusesKeepsItsFileInTheWorkingFolder) {
  Clip a = WriteClip(File("a.avi"), 20, 1, 30, 1, 32, 24);
  Clip b = WriteClip(File("b.avi"), 25, 1, 30, 2, 32, 24);
  const std::string out = (dir / "gone" / "ae.avi").string();
  const std::string keptName = (dir / "デスクトップに出せなかった動画e.avi").string();
  struct Case {
    const char* what;
    bool cut;
  };
  for (const Case c : {Case{"two whole files joined", false}, Case{"one file cut", true}}) {
    SCOPED_TRACE(c.what);
    FreshDocument();
    Load(a);
    std::vector<std::vector<uint8_t>> want = Packets(a.path, avi::kStreamTypeVideo);
    if (c.cut) {
      glKukanPos[1] = glTotalFrames = 10;
      want.resize(10);
    } else {
      Load(b);
      for (auto& p : Packets(b.path, avi::kStreamTypeVideo)) want.push_back(p);
    }
    ASSERT_TRUE(QuickPathAllowed());
    std::string kept;
    const std::string temp = File(c.cut ? "acut.avi" : "com.avi");
    ASSERT_TRUE(c.cut ? CutSaveWrite(temp, out, &kept) : DoushuKetsugouWrite(temp, out, &kept));
    EXPECT_EQ(kept, keptName);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(Packets(kept, avi::kStreamTypeVideo) == want);
    fs::remove(kept);
  }
}

TEST_F(RenderTest, DoushuKetsugouDeclinesOtherKindsAndLeavesNoFile) {
  struct Case {
    const char* what;
    uint32_t scale, rate, soundRate;
    int32_t w;
  } cases[] = {{"another frame size", 1, 30, 44100, 40}, {"another sound format", 1, 30, 22050, 32}};
  for (const Case& k : cases) {
    FreshDocument();
    Clip a = WriteClip(File("a.avi"), 10, 1, 30, 1, 32, 24);
    Clip b = WriteClip(File(std::string("b") + k.what + ".avi"), 10, k.scale, k.rate, 2, k.w, 24, -1, k.soundRate);
    Load(a);
    Load(b);
    EXPECT_FALSE(DoushuKetsugouWrite(File("com.avi"), (dir / "desk" / "ae.avi").string())) << k.what;
    EXPECT_FALSE(fs::exists(dir / "com.avi")) << k.what;
    EXPECT_FALSE(fs::exists(dir / "desk" / "ae.avi")) << k.what;
  }
}

TEST_F(RenderTest, CutSaveKeepsTheFirstFramesAndTheSoundToTheSample) {
  Clip a = WriteClip(File("a.avi"), 300, 1, 30, 1, 32, 24);
  Load(a);
  struct Case {
    uint32_t keep;
    size_t frames, samples;
  } cases[] = {{100, 100, 147000}, {299, 300, 441000}};
  for (const Case& c : cases) {
    FreshDocument();
    Load(a);
    // The segment shortened to its first `keep` frames (as a split and a
    // delete of the rest leave it).
    glKukanPos[1] = c.keep;
    glTotalFrames = c.keep;
    ASSERT_EQ(glKukanSuu, 1);
    EXPECT_TRUE(QuickPathAllowed());
    EXPECT_FALSE(DoushuKetsugouAccepts());
    const std::string out = (dir / "desk" / "ae.avi").string();
    fs::remove(out);
    ASSERT_TRUE(CutSaveWrite(File("acut.avi"), out));
    EXPECT_FALSE(fs::exists(dir / "acut.avi"));
    auto got = Packets(out, avi::kStreamTypeVideo);
    auto all = Packets(a.path, avi::kStreamTypeVideo);
    ASSERT_EQ(got.size(), c.frames);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin()));
    const auto s = SoundBytes(out);
    EXPECT_EQ(s.size(), c.samples * 2) << c.keep;
    const auto whole = SoundBytes(a.path);
    EXPECT_TRUE(std::equal(s.begin(), s.end(), whole.begin()));
  }
}

// Where the quick path is chosen, its result shows the same pictures at the
// same moments with the same sound as the render of the same timeline:
// whole clips joined and one clip cut, at whole and NTSC-style rates.
TEST_F(RenderTest, AQuickResultShowsAndSoundsAsTheRenderWould) {
  struct Case {
    const char* what;
    uint32_t scale, rate;
    std::vector<int32_t> frames;
    int32_t keep;  // the first segment shortened to this, 0 for whole clips
    int64_t extra = 0;  // samples each file's sound has beyond its frames' time
  };
  const std::vector<Case> cases = {
      {"two whole clips at 30", 1, 30, {8, 9}, 0},
      {"two whole clips at 30000/1001", 1001, 30000, {20, 20}, 0},
      // A recording's sound is seldom exactly as long as its frames: each
      // file's sound is cut or filled to its frames' time, as in the render.
      {"three whole clips at 30000/1001, sounds 700 samples longer", 1001, 30000, {20, 21, 20}, 0, 700},
      {"three whole clips at 30000/1001, sounds 700 samples shorter", 1001, 30000, {20, 21, 20}, 0, -700},
      {"one whole clip at 30, its sound 3000 samples short", 1, 30, {20}, 0, -3000},
      {"one clip cut at 30", 1, 30, {20}, 12},
      // Frame 12 begins at sample 17657.6: the cut is at 17657, as the
      // render counts it.
      {"one clip cut at 30000/1001", 1001, 30000, {20}, 12},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshDocument();
    SairokuStateShokika();
    host.readers.clear();  // the elements' numbers name other files now
    std::vector<Clip> clips;
    for (size_t i = 0; i < c.frames.size(); ++i)
      clips.push_back(WriteClip(File("q" + std::to_string(n) + "_" + std::to_string(i) + ".avi"), c.frames[i], c.scale,
                                c.rate, static_cast<int32_t>(i + 1), 854, 480,
                                std::llround(double(c.frames[i]) * c.scale / c.rate * 44100) + c.extra));
    for (Clip& k : clips) Load(k);
    if (c.keep > 0) {
      glKukanPos[1] = static_cast<uint32_t>(c.keep);
      glTotalFrames = static_cast<uint32_t>(c.keep);
    }
    ASSERT_TRUE(QuickPathAllowed());
    const std::string quick = (dir / "desk" / ("quick" + std::to_string(n++) + ".avi")).string();
    if (DoushuKetsugouAccepts()) ASSERT_TRUE(DoushuKetsugouWrite(File("com.avi"), quick));
    else ASSERT_TRUE(CutSaveWrite(File("cut.avi"), quick));
    const SairokuResult r = Save();
    ASSERT_FALSE(r.path.empty());
    const Result q = ReadResult(quick), full = ReadResult(r.path);
    ASSERT_EQ(q.frames.size(), full.frames.size());
    EXPECT_EQ(uint64_t(q.video.dwRate) * full.video.dwScale, uint64_t(full.video.dwRate) * q.video.dwScale);
    for (size_t f = 0; f < q.frames.size(); ++f) {
      bool same = true;
      for (size_t i = 0; i < q.frames[f].size() && same; i += 4)
        same = q.frames[f][i] == full.frames[f][i] && q.frames[f][i + 1] == full.frames[f][i + 1] &&
               q.frames[f][i + 2] == full.frames[f][i + 2];
      EXPECT_TRUE(same) << "frame " << f;
    }
    EXPECT_EQ(q.sound.size(), full.sound.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < std::min(q.sound.size(), full.sound.size()); ++i)
      if (std::abs(q.sound[i] - full.sound[i]) > 1 && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at sample " << first;
  }
}

TEST(QuickSaveSound, SampleAtFrameIsWhereTheFrameBegins) {
  EXPECT_EQ(SoundSampleAtFrame(100, 1, 30, 1, 44100, 441000), 147000);
  EXPECT_EQ(SoundSampleAtFrame(100, 1001, 30000, 1, 44100, 10000000), 147147);
  EXPECT_EQ(SoundSampleAtFrame(1000, 1, 30, 1, 44100, 5000), 5000);
  // Rounded down, as the render counts a frame's first sample.
  EXPECT_EQ(SoundSampleAtFrame(40, 1001, 30000, 1, 44100, 10000000), 58858);
}

// A timeline edited by random commands and then undone k steps renders
// exactly (every frame, every sound byte) as the same timeline built
// directly by the commands before those k steps.
TEST_F(RenderTest, AfterUndosTheRenderEqualsTheTimelineBuiltDirectly) {
  Clip a = WriteClip(File("a.avi"), 16, 1, 30, 1, 64, 48);
  Clip b = WriteClip(File("b.avi"), 12, 1, 30, 2, 64, 48);
  const std::vector<int16_t> soundA = a.sound, soundB = b.sound;
  struct Cmd {
    int kind;
    uint32_t x;
  };
  auto apply = [](const Cmd& c) {
    glWaveTrackFlag = 0;
    const uint32_t total = std::max<uint32_t>(glTotalFrames, 1);
    glNowIndex = c.x % total;
    NowLookup();
    switch (c.kind) {
      case 0: KukanSplit(); break;
      case 1: glNowAkarusa = static_cast<int32_t>(c.x % 80) - 40; AkarusaStore(kScopeNowKukan); break;
      case 2: VolStore(kScopeNowKukan, static_cast<int32_t>(c.x % 101)); break;
      case 3: OtoZureApply(static_cast<int32_t>(c.x % 9) - 4); break;
      case 4:
        if (glKukanSuu > 1) KukanDelete();
        break;
      default:
        KukanCopy();
        glNowIndex = (c.x / 7) % total;
        NowLookup();
        KukanPaste();
        break;
    }
  };
  // The document after the two loads and the first `count` commands; with
  // the history, the command count at the end of every step.
  auto build = [&](const std::vector<Cmd>& cmds, size_t count, std::vector<size_t>* stepEnds) {
    FreshDocument();
    EffectValuesShokika();
    a.sound = soundA;
    b.sound = soundB;
    Load(a);
    Load(b);
    if (stepEnds != nullptr) UndoAttach(nullptr, nullptr);
    for (size_t i = 0; i < count; ++i) {
      apply(cmds[i]);
      if (stepEnds != nullptr && UndoRecord("step")) stepEnds->push_back(i + 1);
    }
  };
  auto render = [&]() {
    glSairokuChuu = 1;
    const SairokuResult s = Save();
    EXPECT_FALSE(s.path.empty());
    Result r = ReadResult(s.path);
    fs::remove(s.path);
    return r;
  };
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Cmd> cmds(14);
    for (Cmd& c : cmds) c = Cmd{static_cast<int>(rng() % 6), static_cast<uint32_t>(rng())};
    std::vector<size_t> ends;
    build(cmds, cmds.size(), &ends);
    const int steps = static_cast<int>(ends.size());
    ASSERT_GT(steps, 3);
    std::vector<Result> undone;
    std::vector<int> ks;
    for (int k = 1; k <= steps; ++k) {
      ASSERT_FALSE(Undo().empty());
      if (k == 1 || k == steps / 2 || k == steps) {
        undone.push_back(render());
        ks.push_back(k);
      }
    }
    UndoDetach();
    for (size_t i = 0; i < ks.size(); ++i) {
      const int k = ks[i];
      build(cmds, k == steps ? 0 : ends[static_cast<size_t>(steps - k - 1)], nullptr);
      const Result direct = render();
      ASSERT_EQ(undone[i].frames.size(), direct.frames.size()) << "k " << k;
      for (size_t f = 0; f < direct.frames.size(); ++f)
        ASSERT_TRUE(undone[i].frames[f] == direct.frames[f]) << "k " << k << " frame " << f;
      ASSERT_TRUE(undone[i].sound == direct.sound) << "k " << k;
    }
  }
}

}  // namespace
