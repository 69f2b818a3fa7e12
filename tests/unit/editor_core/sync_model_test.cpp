// Sound and picture together in every rendered result: random timelines
// (sources at the common frame rates with and without sound, pictures of
// any length, WAVs of 8-48 kHz mono and stereo on the audio track, edited
// by the editing commands, volumes, audio shifts, sync corrections, mixes,
// "なめらか" and "最後をそろえる") rendered through the real render, and every
// output frame compared with a reference written here from the timing
// rule alone:
//   - the result runs at the project's exact rate R (the fastest source's
//     ratio, 60/1 with "なめらか"); output frame n carries the samples
//     floor(n 44100 / R) ... floor((n + 1) 44100 / R) - 1;
//   - a video segment of L positions of a source at rate r lasts
//     ceil(L R / r) output frames; its k-th frame shows source frame
//     start + trunc(k r / R); its sound at output sample s is the source's
//     sample floor(start 44100 / r) + (s - the segment's first sample),
//     scaled by the segment's volume; a picture or a soundless source
//     carries silence; after the video track its last picture stays,
//     silent;
//   - an audio segment of L positions of an element of p positions per
//     second of its sound lasts as many output frames as it takes
//     trunc(k p / R) to reach L (a gap: p = the project's rate); its sound
//     is the element's from floor(start 44100 / p) on, mixed at half level
//     with the video's;
//   - the render ends with the track "最後をそろえる" names, else the longer.
// The pictures are solid colours that name source and frame; a probe codec
// writes the colour at the segment's place, so each frame of the result is
// read without decoding.
#include "editor/core/compose_frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/compressed_stream.h"
#include "codec/frame_reader.h"
#include "codec/zmbv_format.h"
#include "common/avi/avi_reader.h"
#include "common/avi/avi_writer.h"
#include "common/avi/compressed_stream_info.h"
#include "editor/core/compose_frame.h"
#include "editor/core/cross_fade.h"
#include "editor/core/effect_values.h"
#include "editor/core/mozaic_regions.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/picture_length.h"
#include "editor/core/render_loop.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_convert.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/timeline_clock.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/editor_core/editor_fixture.h"
#include "tests/unit/editor_core/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace vemtra;

constexpr int32_t kSide = 16;  // sources and their place on the canvas

struct Ratio {
  int64_t num, den;
  double Fps() const { return double(num) / double(den); }
};
const Ratio kRates[] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}};

int64_t FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return int64_t(q);
}
int64_t SampleAt(int64_t n, Ratio r) { return FloorDiv(__int128(n) * 44100 * r.den, r.num); }

// The colour of source s at frame f, and of picture p.
uint32_t SourceColour(int32_t s, int64_t f) {
  return uint32_t(8 + s * 15) | (uint32_t(f & 0xFF) << 8) | (uint32_t(100 + (f >> 8)) << 16);
}
uint32_t PictureColour(int32_t p) { return 250u | (uint32_t(10 * p) << 8) | (7u << 16); }

int16_t ElementSample(int64_t i, int32_t seed) {
  return int16_t(((i * 37 + seed * 1013) % 20000) - 10000);
}

// A source AVI: solid frames of its colour, no sound (the element's sound
// is set in memory as the loader sets it).
void SourceWrite(const std::string& path, int32_t s, Ratio r, int32_t frames) {
  auto writer = avi::AviWriter::Create(path);
  const int vs = writer->CreateStream(avi::CompressedStreamInfo(
      codec::zmbv::kFourCC, kSide, kSide, avi::StreamRate{uint32_t(r.den), uint32_t(r.num)}));
  codec::CompressedVideoStream video(*writer, vs, codec::CreateBuiltinCompressor(codec::zmbv::kFourCC), 50);
  const auto vf = vemtra::testing::RawVideoFormat(kSide, kSide);
  ASSERT_TRUE(video.SetFormat(vf.data(), vf.size()));
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (int32_t f = 0; f < frames; ++f) {
    const uint32_t c = SourceColour(s, f);
    for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], &c, 4);
    ASSERT_TRUE(video.Write(f, px.data(), f == 0 ? avi::kAviIfKeyFrame : 0));
  }
  ASSERT_TRUE(writer->Close());
}

// A codec that keeps of every frame the colour in the middle of the
// segments' place.
class ProbeCompressor : public codec::VideoCompressor {
 public:
  codec::FourCC Handler() const override { return codec::zmbv::kFourCC; }
  bool Begin(codec::FrameSize) override { return true; }
  std::vector<uint8_t> OutputFormat() const override { return vemtra::testing::RawVideoFormat(854, 480); }
  bool Compress(const uint8_t* dib, bool, std::vector<uint8_t>* out, bool* madeKey) override {
    const size_t row = size_t(kGamenHeight - 1 - kSide / 2);
    const uint8_t* px = dib + (row * kGamenWidth + kSide / 2) * 4;
    out->insert(out->end(), px, px + 4);
    *madeKey = true;
    return true;
  }
};

class ProbeHost : public SairokuHost {
 public:
  std::map<std::string, std::unique_ptr<codec::FrameReader>> readers;
  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<avi::AviWriter>* file,
                 std::unique_ptr<codec::CompressedVideoStream>* stream) override {
    auto w = avi::AviWriter::Create(path);
    if (!w) return false;
    const int s = w->CreateStream(
        avi::CompressedStreamInfo(codec::zmbv::kFourCC, 854, 480, avi::EditorStreamRate(float(int(fps)))));
    auto v = std::make_unique<codec::CompressedVideoStream>(*w, s, std::make_unique<ProbeCompressor>(), 0);
    const auto vf = vemtra::testing::RawVideoFormat(854, 480);
    if (!v->SetFormat(vf.data(), vf.size())) return false;
    *file = std::move(w);
    *stream = std::move(v);
    return true;
  }
  codec::FrameReader* Frames(int32_t el) override {
    auto& r = readers[glElName[el]];
    if (!r) r = codec::FrameReader::Open(avi::StreamOpenFromFile(glElName[el], avi::kStreamTypeVideo, 0));
    return r.get();
  }
};

// What the test knows of each element it loaded.
struct Known {
  bool picture = false;
  int32_t source = -1;  // source number, or picture number
  Ratio rate{30, 1};
};

struct Timeline {
  std::map<int32_t, Known> video;                   // by element slot
  std::map<int32_t, std::vector<int16_t>> sounds;   // element sound blocks (video: slot, audio: 100 + slot)
  int32_t pictures = 0;
  std::string log;  // what was done, for a failure's message
};

struct Source {
  std::string path;
  Ratio rate;
  int32_t frames;
  bool sound;
};

Ratio KnownRatio(double fps) {
  for (const Ratio& r : kRates)
    if (float(r.Fps()) == float(fps)) return r;
  return Ratio{int64_t(std::llround(fps * 1000)), 1000};
}

struct Read {
  std::vector<uint32_t> colours;
  std::vector<int16_t> sound;
  avi::StreamInfo video;
};

Read ReadProbe(const std::string& path) {
  Read r;
  auto file = avi::AviFile::Open(path);
  if (!file) return r;
  auto v = file->GetStream(avi::kStreamTypeVideo, 0);
  auto a = file->GetStream(avi::kStreamTypeAudio, 0);
  r.video = v->Info();
  for (int64_t f = 0; f < v->Length(); ++f) {
    std::vector<uint8_t> bytes;
    int64_t n = 0;
    v->Read(f, 1, &bytes, &n);
    uint32_t c = 0;
    if (bytes.size() >= 4) std::memcpy(&c, bytes.data(), 4);
    r.colours.push_back(c & 0xFFFFFF);
  }
  if (a) {
    std::vector<uint8_t> bytes;
    int64_t n = 0;
    a->Read(0, a->Length(), &bytes, &n);
    r.sound.resize(bytes.size() / 2);
    if (!r.sound.empty()) std::memcpy(r.sound.data(), bytes.data(), r.sound.size() * 2);
  }
  return r;
}

// Channel by channel between two colours (the smoothing's mean).
bool Between(uint32_t c, uint32_t a, uint32_t b) {
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t x = (c >> sh) & 0xFF, p = (a >> sh) & 0xFF, q = (b >> sh) & 0xFF;
    if (x + 2 < std::min(p, q) || x > std::max(p, q)) return false;  // each mean rounds down
  }
  return true;
}

Timeline* gTimeline = nullptr;
void SilenceRebuild(int32_t el, size_t samples) {
  auto& s = gTimeline->sounds[el];
  s.assign(samples, 0);
  ElSoundSet(0, el, s.data(), s.size());
}

// The window's lookup hook shows the position's time on every frame of a
// render, from the kept clock: each is checked against a clock made afresh
// at that moment (the render changes glMaxFps with "なめらか", and the
// cross-fades' ends, after the time bar was last told).
int64_t glTimeTextChecks = 0, glTimeTextMisses = 0;
void TimeTextHook(int track) {
  if (track != 0) return;
  const TimelineClock fresh = TimelineClockMake();
  ++glTimeTextChecks;
  if (PositionMs(glNowIndex) != ClockMs(fresh, ClockFrameOfPosition(fresh, glNowIndex))) ++glTimeTextMisses;
}

class SyncModel : public RenderFixture<ProbeHost> {
 protected:
  void SetUp() override {
    RenderFixture<ProbeHost>::SetUp();
    RenketsuShokika();
    MozaicShokika();
    RenketsuSeamsSet();
    int32_t s = 0;
    for (const Ratio& r : kRates)
      for (bool sound : {true, false}) {
        Source src{File("src" + std::to_string(s) + ".avi"), r, 20 + (s * 7) % 50, sound};
        SourceWrite(src.path, s, r, src.frames);
        sources.push_back(src);
        ++s;
      }
  }

  // ---- Building a random timeline through the editor's commands -----------

  void AviAdd(std::mt19937& g, Timeline& t) {
    const int32_t s = int32_t(g() % sources.size());
    const Source& src = sources[size_t(s)];
    const int32_t at = glKukanSuu > 0 ? int32_t(g() % (glKukanSuu + 1)) : 0;
    const int32_t el = LoadAvi(src.path, uint32_t(src.frames), src.rate.Fps(), at, kSide, kSide);
    if (el < 0) return;
    auto& block = t.sounds[el];
    const bool same = t.video.count(el) != 0 && !t.video[el].picture && t.video[el].source == s;
    if (!same) block.clear();
    if (src.sound && block.empty()) {
      block.resize(size_t(std::llround(src.frames / src.rate.Fps() * 44100)));
      for (size_t i = 0; i < block.size(); ++i) block[i] = ElementSample(int64_t(i), s);
    }
    t.video[el] = Known{false, s, src.rate};
    ElSoundSet(0, el, block.empty() ? nullptr : block.data(), block.size());
    t.log += " avi" + std::to_string(s) + "@" + std::to_string(at);
  }

  void PictureAdd(std::mt19937& g, Timeline& t) {
    glPictureSeconds = 1 + int32_t(g() % 2);
    if (PictureSlotTake("p.bmp").Shown()) return;
    const int32_t el = glLoadNum;
    PictureElementRegister(el, kSide, kSide);
    const int32_t p = t.pictures++;
    pictureBits[el].assign(size_t(kSide) * kSide * 4, 0);
    const uint32_t c = PictureColour(p);
    for (size_t i = 0; i < pictureBits[el].size(); i += 4) std::memcpy(&pictureBits[el][i], &c, 4);
    glElPictureBits[el] = pictureBits[el].data();
    auto& block = t.sounds[el];
    block.assign(PictureSilenceSamples(glPictureSeconds), 0);
    ElSoundSet(0, el, block.data(), block.size());
    t.video[el] = Known{true, p, KnownRatio(glElFps[el])};
    DropInsertPointSet(1, glKukanSuu > 0 ? int32_t(g() % (glKukanSuu + 1)) : 0);
    VideoLoadPlace();
    t.log += " pic" + std::to_string(p);
    if (g() % 2 == 0) {
      // A length of its own, often under a second.
      glWaveTrackFlag = 0;
      NowLookup();
      const float sec = PictureLengthSeconds(0, int32_t(g() % 3), int32_t(g() % 100));
      gTimeline = &t;
      PictureLengthApply(sec, false, SilenceRebuild);
      for (auto& [e, k] : t.video)
        if (k.picture) k.rate = KnownRatio(glElFps[e]);
      t.log += "(" + std::to_string(sec) + "s)";
    }
  }

  void WavAdd(std::mt19937& g, Timeline& t) {
    static const uint32_t kWavRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    const uint32_t rate = kWavRates[g() % 7];
    const uint16_t channels = uint16_t(1 + g() % 2);
    const size_t frames = size_t(rate) * (1 + g() % 3) / 2 + g() % 1000;
    std::vector<int16_t> pcm(frames * channels);
    const int32_t seed = int32_t(g() % 50) + 20;
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = ElementSample(int64_t(i / channels) * 3 + int64_t(i % channels), seed);
    WaveFormatPcm f{};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = uint16_t(2 * channels);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    const size_t bytes = pcm.size() * 2;
    std::vector<int16_t> converted(SoundConvertedSamples(f, bytes));
    ASSERT_TRUE(SoundConvert(f, 0, reinterpret_cast<const uint8_t*>(pcm.data()), bytes, converted.data()));
    if (WaveSlotTake("w.wav").Shown()) return;
    const int32_t w = glWaveLoadNum;
    auto& block = t.sounds[100 + w];
    block = std::move(converted);
    ElSoundSet(1, w, block.data(), block.size());
    WaveElementRegister(w, 0x2000 + w, 0.0, 0);
    DropInsertPointSet(2, glWaveKukanSuu > 0 ? int32_t(g() % (glWaveKukanSuu + 1)) : 0);
    WaveLoadPlace();
    t.log += " wav" + std::to_string(rate) + "x" + std::to_string(channels);
  }

  void Edit(std::mt19937& g, Timeline& t) {
    const bool audio = glWaveKukanSuu > 0 && g() % 3 == 0;
    glWaveTrackFlag = audio ? 1 : 0;
    switch (g() % 9) {
      case 0:
      case 1:  // split
        if (audio) {
          glWaveNowIndex = uint32_t(g() % std::max<uint32_t>(glWaveTotalFrames, 1));
          WaveNowLookup();
          WaveKukanSplit();
        } else if (glTotalFrames > 0) {
          glNowIndex = uint32_t(g() % glTotalFrames);
          NowLookup();
          KukanSplit();
        }
        t.log += audio ? " wsplit" : " split";
        break;
      case 2:  // copy and paste
        if (audio) {
          glWaveSentakuKukan = uint16_t(g() % glWaveKukanSuu);
          if (!WaveKukanCopy().Shown()) {
            glWaveNowIndex = uint32_t(g() % (glWaveTotalFrames + 1));
            WaveNowLookup();
            WaveKukanPaste();
          }
        } else if (glKukanSuu > 0) {
          glNowIndex = glKukanPos[g() % glKukanSuu];
          NowLookup();
          KukanCopy();
          glNowIndex = uint32_t(g() % (glTotalFrames + 1));
          NowLookup();
          KukanPaste();
        }
        t.log += audio ? " wcopy" : " copy";
        break;
      case 3:  // cut and paste
        if (audio) {
          glWaveSentakuKukan = uint16_t(g() % glWaveKukanSuu);
          if (!WaveKukanCut().Shown() && glWaveKukanSuu > 0) {
            glWaveNowIndex = uint32_t(g() % (glWaveTotalFrames + 1));
            WaveNowLookup();
            WaveKukanPaste();
          }
        } else if (glKukanSuu > 1) {
          glNowIndex = glKukanPos[g() % glKukanSuu];
          NowLookup();
          if (!KukanCut().Shown()) {
            glNowIndex = uint32_t(g() % (glTotalFrames + 1));
            NowLookup();
            KukanPaste();
          }
        }
        t.log += audio ? " wcut" : " cut";
        break;
      case 4:  // delete
        if (audio) {
          glWaveSentakuKukan = uint16_t(g() % glWaveKukanSuu);
          WaveKukanDelete();
        } else if (glKukanSuu > 1) {
          glNowIndex = glKukanPos[g() % glKukanSuu];
          NowLookup();
          KukanDelete();
        }
        t.log += audio ? " wdel" : " del";
        break;
      case 5:  // volumes
        if (glKukanSuu > 0) EDVol[g() % glKukanSuu] = uint8_t(g() % 101);
        if (glWaveKukanSuu > 0) WaveEDVol[g() % glWaveKukanSuu] = uint8_t(g() % 101);
        t.log += " vol";
        break;
      case 6:  // the audio shift to the video slider
        if (glWaveKukanSuu > 0 && glTotalFrames > 0) {
          glWaveTrackFlag = 1;
          glWaveSentakuKukan = uint16_t(g() % glWaveKukanSuu);
          glWaveNowIndex = glWaveKukanPos[glWaveSentakuKukan];
          WaveNowLookup();
          glNowIndex = uint32_t(g() % glTotalFrames);
          NowLookup();
          WaveShift();
          t.log += " shift" + std::to_string(glNowIndex);
        }
        break;
      case 7:  // a sync correction of the selected video element's sound
        if (glKukanSuu > 0) {
          glWaveTrackFlag = 0;
          glNowIndex = glKukanPos[g() % glKukanSuu];
          NowLookup();
          if (!OtoZureGuard().Shown()) {
            const int32_t k = int32_t(g() % 11) - 5;
            OtoZureApply(k);
            t.log += " zure" + std::to_string(k);
          }
        }
        break;
      case 8:  // the audio track mixed into the video's sound
        if (glWaveKukanSuu > 0 && glKukanSuu > 0 && g() % 2 == 0) {
          glWaveTrackFlag = 1;
          glWaveSentakuKukan = 0;
          glWaveNowIndex = 0;
          WaveNowLookup();
          if (!MixGuard().Shown()) {
            MixApply();
            t.log += " mix";
          }
        }
        break;
    }
  }

  // ---- The reference ------------------------------------------------------

  struct Expected {
    std::vector<uint32_t> colours;  // per output frame
    std::vector<uint8_t> fading;    // 1: a video cross-fade blends in the incoming picture
    std::map<int64_t, uint32_t> incoming;
    std::vector<int16_t> sound;     // per output sample
    Ratio rate;
    // The output frame each segment of either track begins at.
    std::vector<int64_t> videoAnchor, waveAnchor;
  };

  Expected Reference(const Timeline& t) {
    Expected x;
    if (glNamerakaFlag != 0) x.rate = Ratio{60, 1};
    else x.rate = KnownRatio(glMaxFps);
    const Ratio R = x.rate;
    const float renderFps = glNamerakaFlag != 0 ? 60.0f : glMaxFps;
    // Cross-fades last this many output frames.
    const int32_t fade = int32_t(renderFps * glRenketsuSec);
    const int32_t waveFade = int32_t(renderFps * glWaveRenketsuSec);

    // Video segments: the frame each is anchored at (its first; under a
    // cross-fade the fade's first), the frame it becomes the current one,
    // and its end.
    struct VSeg {
      int64_t anchor, current, end;
      const Known* k;
      int64_t start, length;
      uint8_t vol;
      int32_t el;
      bool fadedIn;
    };
    std::vector<VSeg> vs;
    for (int32_t i = 0; i < glKukanSuu; ++i) {
      const int32_t el = glKukanElNum[i];
      VSeg s{0, 0, 0, &t.video.at(el), glKukanElStart[i], glKukanPos[i + 1] - glKukanPos[i], EDVol[i], el, false};
      if (i > 0) {
        const VSeg& prev = vs.back();
        s.current = s.anchor = prev.end;
        const __int128 a = __int128(s.length) * R.num * s.k->rate.den, b = __int128(R.den) * s.k->rate.num;
        const int64_t own = int64_t((a + b - 1) / b);
        if (glKukanRenketsu[i] == 1 && fade > 0) {
          // No longer than either segment.
          const int64_t from = std::max(prev.end - std::min<int64_t>(fade, own), prev.current);
          if (from < prev.end) s.anchor = from, s.fadedIn = true;
        }
      }
      // ceil(L R / r)
      const __int128 a = __int128(s.length) * R.num * s.k->rate.den, b = __int128(R.den) * s.k->rate.num;
      s.end = s.anchor + int64_t((a + b - 1) / b);
      vs.push_back(s);
    }
    const int64_t videoFrames = vs.back().end;

    // Audio segments, the same way.
    struct ASeg {
      int64_t anchor, current, end;
      int32_t w;
      double pps;
      int64_t start;
      uint8_t vol;
      bool fadedIn;
    };
    std::vector<ASeg> as;
    const Ratio project = KnownRatio(glNamerakaFlag != 0 ? savedFps : glMaxFps);
    for (int32_t j = 0; j < glWaveKukanSuu; ++j) {
      const int32_t w = glWaveKukanElNum[j];
      const int64_t L = glWaveKukanPos[j + 1] - glWaveKukanPos[j];
      ASeg s{0, 0, 0, w, w >= 0 ? double(glWaveElLength[w]) * 1000.0 / glWaveElMs[w] : project.Fps(),
             glWaveKukanElStart[j], WaveEDVol[j], false};
      if (j > 0) {
        const ASeg& prev = as.back();
        s.current = s.anchor = prev.end;
        if (glWaveRenketsu[j] == 1 && waveFade > 0 && prev.w >= 0 && w >= 0) {
          int64_t own = 0;
          while (int64_t(std::floor(double(own) * s.pps * double(R.den) / double(R.num))) < L) ++own;
          const int64_t from = std::max(prev.end - std::min<int64_t>(waveFade, own), prev.current);
          if (from < prev.end) s.anchor = from, s.fadedIn = true;
        }
      }
      // The first k with trunc(k p / R) >= L.
      int64_t k = int64_t(std::ceil(double(L) * R.num / (s.pps * R.den))) - 2;
      if (k < 0) k = 0;
      while (int64_t(std::floor(double(k) * s.pps * double(R.den) / double(R.num))) < L) ++k;
      s.end = s.anchor + k;
      as.push_back(s);
    }
    const int64_t audioFrames = as.empty() ? 0 : as.back().end;
    for (const VSeg& s : vs) x.videoAnchor.push_back(s.anchor);
    for (const ASeg& s : as) x.waveAnchor.push_back(s.anchor);

    int64_t total = std::max(videoFrames, audioFrames);
    if (glSoroeMode == 1) total = videoFrames;
    if (glSoroeMode == 2) total = audioFrames;
    total = std::max<int64_t>(total, 1);

    auto shows = [&](const VSeg& s, int64_t f) {
      const int64_t src = s.start + FloorDiv(__int128(f - s.anchor) * s.k->rate.num * R.den,
                                             __int128(s.k->rate.den) * R.num);
      return s.k->picture ? PictureColour(s.k->source) : SourceColour(s.k->source, src);
    };
    auto sampleOf = [&](int32_t el, int64_t at) -> int16_t {
      const auto it = t.sounds.find(el);
      if (it == t.sounds.end() || at < 0 || at >= int64_t(it->second.size())) return 0;
      return it->second[size_t(at)];
    };
    auto scaled = [](int16_t v, uint8_t vol) {
      return int16_t(std::clamp(int32_t(float(v) * (float(vol) / 50.0f)), -32767, 32767));
    };

    x.colours.resize(size_t(total));
    x.fading.assign(size_t(total), 0);
    x.sound.assign(size_t(SampleAt(total, R)), 0);
    size_t v = 0, a = 0;
    for (int64_t f = 0; f < total; ++f) {
      while (v + 1 < vs.size() && f >= vs[v].end) ++v;
      while (a < as.size() && f >= as[a].end) ++a;
      const VSeg& s = vs[v];
      const bool past = f >= videoFrames;
      const VSeg* in = v + 1 < vs.size() && vs[v + 1].fadedIn && f >= vs[v + 1].anchor && !past ? &vs[v + 1] : nullptr;
      if (past) {
        x.colours[size_t(f)] =
            s.k->picture ? PictureColour(s.k->source) : SourceColour(s.k->source, s.start + s.length - 1);
      } else {
        x.colours[size_t(f)] = shows(s, f);
        if (in != nullptr) x.incoming[f] = shows(*in, f), x.fading[size_t(f)] = 1;
      }
      const int64_t e0 = SampleAt(s.start, s.k->rate) - SampleAt(s.anchor, R);
      const int64_t i0 = in != nullptr ? SampleAt(in->start, in->k->rate) - SampleAt(in->anchor, R) : 0;
      const float alpha = in != nullptr ? RenketsuAlpha(int32_t(f - in->anchor), int32_t(s.end - in->anchor)) : 0;
      const bool heard = a < as.size() && as[a].w >= 0;
      const ASeg* win = heard && a + 1 < as.size() && as[a + 1].fadedIn && f >= as[a + 1].anchor ? &as[a + 1] : nullptr;
      const int64_t w0 =
          heard ? int64_t(std::floor(double(as[a].start) * 44100.0 / as[a].pps)) - SampleAt(as[a].anchor, R) : 0;
      const int64_t y0 =
          win != nullptr ? int64_t(std::floor(double(win->start) * 44100.0 / win->pps)) - SampleAt(win->anchor, R) : 0;
      const float walpha = win != nullptr ? RenketsuAlpha(int32_t(f - win->anchor), int32_t(as[a].end - win->anchor)) : 0;
      for (int64_t smp = SampleAt(f, R); smp < SampleAt(f + 1, R); ++smp) {
        int16_t out = 0;
        if (!past) {
          out = scaled(sampleOf(s.el, e0 + smp), s.vol);
          if (in != nullptr) out = RenketsuSoundSample(out, sampleOf(in->el, i0 + smp), in->vol, alpha);
        }
        if (heard) {
          int16_t y = sampleOf(100 + as[a].w, w0 + smp);
          uint8_t vol = as[a].vol;
          if (win != nullptr) {
            y = WaveRenketsuSample(scaled(y, vol), sampleOf(100 + win->w, y0 + smp), win->vol, walpha);
            vol = 50;
          }
          const int32_t p = (int32_t(out) + 32767) & 0xFFFF;
          const int32_t q = std::clamp(int32_t(float(y) * (float(vol) / 50.0f)) + 32767, 0, 65535);
          out = int16_t(int32_t(float(p + q) / 2.0f - 32767.0f));
        }
        x.sound[size_t(smp)] = out;
      }
    }
    return x;
  }

// One seed: a timeline built, rendered and compared. Returns the frames
// compared, or -1 when it failed.
int64_t RunSeed(uint32_t seed, bool report) {
    SyncModel& m = *this;
  FreshDocument();
  EffectValuesShokika();
  SairokuStateShokika();
  RenketsuShokika();
  glSairokuChuu = 1;
  for (int32_t e = 0; e < kElMax; ++e) glElPictureBits[e] = nullptr;
  m.host.readers.clear();
  std::mt19937 g(seed);
  Timeline t;
  // A song dropped first, before any recording sets the project's rate.
  if (g() % 4 == 0) m.WavAdd(g, t);
  const int32_t videos = 1 + int32_t(g() % 5);
  for (int32_t i = 0; i < videos; ++i) {
    if (g() % 4 == 0) m.PictureAdd(g, t);
    else m.AviAdd(g, t);
  }
  const int32_t waves = int32_t(g() % 3);
  for (int32_t i = 0; i < waves; ++i) m.WavAdd(g, t);
  const int32_t edits = int32_t(g() % 8);
  for (int32_t i = 0; i < edits; ++i) m.Edit(g, t);
  if (glKukanSuu == 0) return 0;
  // The place on the canvas: small, so that thousands of renders are quick.
  for (int32_t i = 0; i < glKukanSuu; ++i) {
    glKukanX[i] = glKukanX2[i] = 0;
    glKukanY[i] = glKukanY2[i] = 0;
    glKukanW[i] = glKukanW2[i] = kSide;
    glKukanH[i] = glKukanH2[i] = kSide;
  }
  // Cross-fades on some boundaries of both tracks, of random lengths.
  for (int32_t i = 1; i < glKukanSuu; ++i) glKukanRenketsu[i] = uint8_t(g() % 3 == 0);
  for (int32_t j = 1; j < glWaveKukanSuu; ++j)
    glWaveRenketsu[j] = uint8_t(g() % 3 == 0 && glWaveKukanElNum[j] >= 0 && glWaveKukanElNum[j - 1] >= 0);
  RenketsuSecSet(float(30 + g() % 200), float(30 + g() % 300));
  t.log += " fades" + std::to_string(glRenketsuSec) + "/" + std::to_string(glWaveRenketsuSec);
  glNamerakaFlag = uint8_t(g() % 4 == 0);
  glSoroeMode = uint8_t(g() % 3);
  t.log += " nameraka" + std::to_string(glNamerakaFlag) + " soroe" + std::to_string(glSoroeMode);
  m.savedFps = glMaxFps;
  const Expected x = m.Reference(t);
  // What the time bar and "合計時間" tell before the render.
  const TimelineClock clock = TimelineClockMake();
  const uint32_t shownMs = TotalTimeMs();

  glSairokuStart = 0;
  glSairokuEnd = SairokuSaveEnd();
  const int64_t missesBefore = glTimeTextMisses;
  glLookupTextsHook = TimeTextHook;
  const SairokuResult result = SairokuRun(m.host, m.params);
  glLookupTextsHook = nullptr;
  const uint32_t shownAfter = TotalTimeMs();
  const TimelineClock after = TimelineClockMake();
  const uint32_t freshAfter = ClockMs(after, after.frames);
  // A fade longer than half a segment stops the render before it begins.
  if (!result.started) {
    ++refused;
    return 0;
  }
  const Read r = ReadProbe(result.path);
  fs::remove(result.path);

  const std::string where = "seed " + std::to_string(seed) + ":" + t.log;
  bool ok = true;
  auto fail = [&](const std::string& what) {
    if (report) ADD_FAILURE() << where << ": " << what;
    ok = false;
  };
  if (glTimeTextMisses != missesBefore)
    fail(std::to_string(glTimeTextMisses - missesBefore) + " frames showed a time the timeline's clock does not give");
  if (shownAfter != freshAfter)
    fail("total time after the render " + std::to_string(shownAfter) + " ms, the clock gives " + std::to_string(freshAfter));
  if (uint64_t(r.video.dwRate) * uint64_t(x.rate.den) != uint64_t(r.video.dwScale) * uint64_t(x.rate.num))
    fail("rate " + std::to_string(r.video.dwRate) + "/" + std::to_string(r.video.dwScale));
  // Sound and video last equally long.
  if (std::abs(int64_t(r.sound.size()) - SampleAt(int64_t(r.colours.size()), x.rate)) > 0)
    fail("sound " + std::to_string(r.sound.size()) + " samples for " + std::to_string(r.colours.size()) + " frames");
  if (std::abs(int64_t(r.colours.size()) - int64_t(x.colours.size())) > 1)
    fail("frames " + std::to_string(r.colours.size()) + ", expected " + std::to_string(x.colours.size()));
  // The time bar places every segment where the result has it, and "合計時間"
  // is the result's length within a frame.
  for (size_t i = 0; i < x.videoAnchor.size(); ++i)
    if (ClockFrameOfPosition(clock, glKukanPos[i]) != x.videoAnchor[i])
      fail("video segment " + std::to_string(i) + " shown from frame " +
           std::to_string(ClockFrameOfPosition(clock, glKukanPos[i])) + ", expected " +
           std::to_string(x.videoAnchor[i]));
  for (size_t j = 0; j < x.waveAnchor.size(); ++j)
    if (ClockFrameOfWavePosition(clock, glWaveKukanPos[j]) != x.waveAnchor[j])
      fail("audio segment " + std::to_string(j) + " heard from frame " +
           std::to_string(ClockFrameOfWavePosition(clock, glWaveKukanPos[j])) + ", expected " +
           std::to_string(x.waveAnchor[j]));
  const double renderedMs = double(r.colours.size()) * 1000.0 * double(x.rate.den) / double(x.rate.num);
  if (std::abs(double(shownMs) - renderedMs) > 1000.0 * double(x.rate.den) / double(x.rate.num) + 1.0)
    fail("total time shown " + std::to_string(shownMs) + " ms, the result lasts " + std::to_string(renderedMs) + " ms");
  const size_t frames = std::min(r.colours.size(), x.colours.size());
  for (size_t f = 0; f < frames && ok; ++f) {
    const bool smoothed = glNamerakaFlag != 0 && f > 0 && Between(r.colours[f], x.colours[f - 1], x.colours[f]);
    // A cross-fade's frame lies between its two pictures.
    const bool blended = x.fading[f] != 0 && Between(r.colours[f], x.colours[f], x.incoming.at(int64_t(f)));
    const bool both = glNamerakaFlag != 0 && x.fading[f] != 0;  // the mean of two blends: not checked closer
    if (r.colours[f] != x.colours[f] && !smoothed && !blended && !both) {
      char b[96];
      std::snprintf(b, sizeof b, "frame %zu shows %06x, expected %06x", f, r.colours[f], x.colours[f]);
      fail(b);
    }
  }
  const size_t samples = std::min(r.sound.size(), x.sound.size());
  for (size_t s = 0; s < samples && ok; ++s)
    if (std::abs(int32_t(r.sound[s]) - int32_t(x.sound[s])) > 1)
      fail("sample " + std::to_string(s) + " (frame " + std::to_string(s * x.rate.num / (44100 * x.rate.den)) +
           ") is " + std::to_string(r.sound[s]) + ", expected " + std::to_string(x.sound[s]));
  return ok ? int64_t(frames) : -1;
}


  std::vector<Source> sources;
  int32_t refused = 0;  // timelines whose fades were too long to render
  std::map<int32_t, std::vector<uint8_t>> pictureBits;
  const std::vector<int16_t> empty;
  float savedFps = 60.0f;
};

TEST_F(SyncModel, EveryFrameCarriesThePictureAndTheSoundOfItsTime) {
  const char* env = std::getenv("VEMTRA_SYNC_SEEDS");
  const uint32_t count = env != nullptr ? uint32_t(std::atoi(env)) : 400;
  int64_t frames = 0;
  std::vector<uint32_t> failed;
  const char* only = std::getenv("VEMTRA_SYNC_SEED");
  const uint32_t firstSeed = only != nullptr ? uint32_t(std::atoi(only)) : 1;
  for (uint32_t seed = firstSeed; seed < firstSeed + count; ++seed) {
    const int64_t n = RunSeed(seed, failed.size() < 5);
    if (n < 0) failed.push_back(seed);
    else frames += n;
  }
  std::string list;
  for (size_t i = 0; i < failed.size() && i < 40; ++i) list += " " + std::to_string(failed[i]);
  std::printf("sync model: %u timelines (%d refused for too long a fade), %lld frames compared, %zu failed:%s\n",
              count, refused, static_cast<long long>(frames), failed.size(), list.c_str());
  std::printf("sync model: %lld time texts of rendered frames checked against a fresh clock\n",
              static_cast<long long>(glTimeTextChecks));
  EXPECT_TRUE(failed.empty());
}

}  // namespace
