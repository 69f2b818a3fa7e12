#include "editor/core/cross_fade.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "codec/frame_reader.h"
#include "editor/core/alpha_blend.h"
#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/mozaic_regions.h"
#include "editor/core/render_loop.h"
#include "editor/core/render_state.h"

float glRenketsuSec = 0.3f;
float glWaveRenketsuSec = 0.5f;

namespace {

constexpr int32_t kFrameBytes = kGamenWidth * kGamenHeight * 4;

int16_t Clip16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

float Step(int32_t frames) { return frames > 0 ? 256.0f / static_cast<float>(frames) : 256.0f; }

// Whether the fade of a boundary at `at` starts at `position`: exactly
// there, or when the position stepped over it (a source faster than the
// project moves more than one position per frame).
bool StartsHere(int64_t at, int64_t previous, int64_t position, int64_t boundary) {
  if (position == at) return true;
  return previous >= 0 && previous < at && position > at && position < boundary;
}

// The video track's fade.
struct VideoFade {
  bool running = false;
  int64_t previous = -1;  // position of the frame before
  int32_t seg = -1, el = -1;
  float p = 0;            // P', position of the incoming segment
  float alpha = 255.0f, step = 0;
  int32_t left = 0;       // F
  int32_t x = 0, y = 0, w = -1, h = -1;
  std::vector<uint8_t> moto, saki, saved;
  vemtra::codec::FrameReader* frames = nullptr;
  SairokuHost* host = nullptr;
};

// The audio track's fade.
struct WaveFade {
  bool running = false;
  int64_t previous = -1;
  int32_t seg = -1, el = -1;
  int64_t n = 0;  // frame of the incoming element
  float alpha = 255.0f, step = 0;
  int32_t left = 0;
};

VideoFade gVideo;
WaveFade gWave;

void VideoFadeEnd() {
  if (gVideo.host != nullptr && gVideo.running) gVideo.host->IncomingRelease();
  gVideo.running = false;
  gVideo.frames = nullptr;
  glComposePair[kPairIncoming] = WorkPair{};
}

std::string Num(int64_t v) { return std::to_string(v); }

// Half a segment of `len` positions in milliseconds.
int32_t HalfMs(uint32_t len) {
  const float half = static_cast<float>(len) / 2.0f;
  return static_cast<int32_t>(half * 1000.0f / glMaxFps);
}

EditBox CheckBox(const std::string& text) {
  EditBox box;
  box.text = text;
  box.title = "<(_ _)>保存処理を中止します。";
  box.topmost = true;
  return box;
}

struct Incoming {
  uint32_t index;
  int32_t seg, el;
  uint32_t inEl;
  int32_t inKukan, kukanLength, x, y, w, h, gl, gt, gr, gb;
};

Incoming IncomingLookup(uint32_t index) {
  Incoming in{};
  in.index = index;
  NowIndexToKukanNumAndElNum(in.index, in.seg, in.el, in.inEl, in.inKukan, in.kukanLength, in.x, in.y, in.w, in.h,
                             in.gl, in.gt, in.gr, in.gb);
  return in;
}

bool VideoStart(SairokuHost& host, uint32_t position) {
  const int64_t previous = gVideo.previous;
  gVideo.previous = position;
  if (gVideo.running) return false;
  const int32_t s = glNowKukanNum;
  if (s < 0 || s + 1 >= glKukanSuu || s + 1 >= kKukanMax || glKukanRenketsu[s + 1] != 1) return false;
  const int64_t boundary = glKukanPos[s + 1];
  if (!StartsHere(boundary - glRenketsuFrames, previous, position, boundary)) return false;

  const int32_t e = glNowElNum;
  const float elFps = e >= 0 && e < kElMax && glElFps[e] > 0 ? static_cast<float>(glElFps[e]) : glMaxFps;
  const int32_t f = static_cast<int32_t>(static_cast<float>(static_cast<float>(glRenketsuFrames) * glMaxFps) / elFps);
  const float p = static_cast<float>(boundary + 1);
  const Incoming in = IncomingLookup(static_cast<uint32_t>(p));
  if (in.seg == s) return false;

  gVideo = VideoFade{};
  gVideo.previous = position;
  gVideo.host = &host;
  gVideo.left = f;
  gVideo.step = Step(f);
  gVideo.alpha = 255.0f;
  gVideo.p = p;
  gVideo.seg = in.seg;
  gVideo.el = in.el;
  gVideo.saved.assign(kFrameBytes, 0);
  gVideo.frames = in.el >= 0 && in.el < kElMax && glElAviFile[in.el] != 0 && glElAviFile[in.el] != kElPictureMark
                      ? host.IncomingFrames(in.el)
                      : nullptr;
  gVideo.running = true;
  return true;
}

// The output position the render goes on from when the fade ended with
// this frame, else -1.
int64_t VideoFrame(SairokuHost& /*host*/, const DibView& canvas, int16_t* sound, int32_t bytes) {
  if (!gVideo.running) return -1;
  const Incoming in = IncomingLookup(static_cast<uint32_t>(gVideo.p));
  const float alpha = gVideo.alpha;

  // Sound: the incoming element's sound at its source frame, faded in.
  const int32_t el = in.el;
  if (sound != nullptr && bytes > 0) {
    const uint8_t vol = in.seg >= 0 && in.seg < kKukanMax ? EDVol[in.seg] : 50;
    const int32_t b = el >= 0 && el < kElMax ? SairokuBytesPerFrame(el, glMaxFps) : 0;
    const double ratio = el >= 0 && el < kElMax && glElFps[el] > 0 ? static_cast<double>(glMaxFps) / glElFps[el] : 1.0;
    const int64_t frame = static_cast<int64_t>(static_cast<double>(in.inEl) * ratio + 1e-9);
    const int64_t from = frame * b;
    const bool has = b > 0 && glElWaveData[el] != nullptr && from + bytes < glElWaveSize[el];
    const int16_t* x = has ? glElWaveData[el] + from / 2 : nullptr;
    for (int32_t k = 0; k < bytes / 2; ++k) sound[k] = RenketsuSoundSample(sound[k], x != nullptr ? x[k] : 0, vol, alpha);
  }

  // Picture: the incoming segment over the canvas, blended with the copy.
  if (!canvas.Empty()) {
    std::memcpy(gVideo.saved.data(), canvas.bits, kFrameBytes);
    if (in.w != gVideo.w || in.h != gVideo.h) {
      const size_t n = static_cast<size_t>(std::max(in.w, 0)) * std::max(in.h, 0) * 4;
      gVideo.moto.assign(n, 0);
      gVideo.saki.assign(n, 0);
      glComposePair[kPairIncoming] =
          WorkPair{DibView{gVideo.moto.data(), in.w, in.h}, DibView{gVideo.saki.data(), in.w, in.h}};
    } else if (in.x != gVideo.x || in.y != gVideo.y) {
      std::fill(gVideo.moto.begin(), gVideo.moto.end(), 0);
      std::fill(gVideo.saki.begin(), gVideo.saki.end(), 0);
    }
    gVideo.x = in.x, gVideo.y = in.y, gVideo.w = in.w, gVideo.h = in.h;

    // The incoming segment's settings for its picture only: the current
    // segment goes on with its own in the following frames.
    const int32_t akarusa = glNowAkarusa, r = glNowRTsuyosa, g = glNowGTsuyosa, bl = glNowBTsuyosa;
    const int32_t contrast = glNowContrastTsuyosa, saido = glNowSaidoTsuyosa, bokashi = glNowBokashi;
    const uint8_t vol = glNowVol;
    NowValuesLoad(in.seg);
    int32_t composeEl = el;
    uint32_t frame = in.inEl;
    int32_t x = in.x, y = in.y, w = in.w, h = in.h, gl = in.gl, gt = in.gt, gr = in.gr, gb = in.gb;
    int32_t lr = in.seg >= 0 && in.seg < kKukanMax ? glKukanHantenLR[in.seg] : 0;
    int32_t ud = in.seg >= 0 && in.seg < kKukanMax ? glKukanHantenUD[in.seg] : 0;
    if (el >= 0)
      while (!ComposeFrame(composeEl, gVideo.frames, frame, x, y, w, h, gl, gt, gr, gb, lr, ud, 1))
        std::this_thread::yield();
    glNowAkarusa = akarusa, glNowRTsuyosa = r, glNowGTsuyosa = g, glNowBTsuyosa = bl;
    glNowContrastTsuyosa = contrast, glNowSaidoTsuyosa = saido, glNowBokashi = bokashi, glNowVol = vol;

    AlphaBlendBB(canvas.bits, gVideo.saved.data(), canvas.width, canvas.height, static_cast<int32_t>(alpha));
  }

  const int32_t e = glNowElNum;
  const double elFps = e >= 0 && e < kElMax && glElFps[e] > 0 ? glElFps[e] : glMaxFps;
  gVideo.p += static_cast<float>(elFps / static_cast<double>(glMaxFps));
  gVideo.alpha = std::max(gVideo.alpha - gVideo.step, 0.0f);
  gVideo.left -= 1;
  if (gVideo.left < 0) {
    const int64_t next = static_cast<int64_t>(gVideo.p);
    VideoFadeEnd();
    return next;
  }
  return -1;
}

// The positions the audio track jumps ahead when the fade ended with this
// frame, else 0.
int32_t WaveFrame(int16_t* work, int32_t bytes, uint32_t position) {
  const int64_t previous = gWave.previous;
  gWave.previous = position;
  const int32_t d = glWaveRenketsuFrames;
  if (!gWave.running) {
    const int32_t w = glWaveNowKukanNum;
    if (w < 0 || w + 1 >= glWaveKukanSuu || w + 1 >= kKukanMax || glWaveRenketsu[w + 1] != 1) return 0;
    if (glWaveKukanElNum[w] < 0) return 0;
    const int64_t boundary = glWaveKukanPos[w + 1];
    if (!StartsHere(boundary - d, previous, position, boundary)) return 0;
    gWave = WaveFade{};
    gWave.previous = position;
    gWave.left = d;
    gWave.step = Step(d);
    gWave.alpha = 255.0f;
    gWave.seg = w + 1;
    gWave.el = glWaveKukanElNum[w + 1];
    gWave.n = glWaveKukanElStart[w + 1];
    gWave.running = true;
  }
  const int32_t el = gWave.el;
  const uint8_t vol = WaveEDVol[gWave.seg];
  const int64_t per = el >= 0 && el < kElMax ? glWaveElBytesPerFrame[el] : 0;
  const int64_t from = per * gWave.n;
  const int64_t size = el >= 0 && el < kElMax && glWaveElData[el] != nullptr ? glWaveElSize[el] : 0;
  for (int32_t k = 0; k < bytes / 2; ++k) {
    const int64_t at = from + 2 * static_cast<int64_t>(k);
    const int16_t y = at + 2 <= size ? glWaveElData[el][at / 2] : 0;
    work[k] = WaveRenketsuSample(work[k], y, vol, gWave.alpha);
  }
  gWave.n += 1;
  gWave.left -= 1;
  gWave.alpha = std::max(gWave.alpha - gWave.step, 0.0f);
  if (gWave.left < 0) {
    gWave.running = false;
    return d;
  }
  return 0;
}

EditBox SeamCheck() {
  VideoFadeEnd();
  gVideo = VideoFade{};
  gWave = WaveFade{};
  RenketsuFramesCal();
  return RenketsuCheck();
}

bool SeamStart(SairokuHost& host, uint32_t position) { return VideoStart(host, position); }

void SeamEnd() {
  RenketsuRenderEnd();
  MozaicRegionsClear();
}

}  // namespace

void RenketsuShokika() {
  glRenketsuSec = 0.3f;
  glWaveRenketsuSec = 0.5f;
  RenketsuFramesCal();
  gVideo = VideoFade{};
  gWave = WaveFade{};
}

void RenketsuFramesCal() {
  glRenketsuFrames = static_cast<int32_t>(glMaxFps * glRenketsuSec);
  glWaveRenketsuFrames = static_cast<int32_t>(glMaxFps * glWaveRenketsuSec);
}

bool WaveSoundSegmentAri() {
  for (int32_t i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i)
    if (glWaveKukanElNum[i] >= 0) return true;
  return false;
}

EditBox RenketsuSet(bool zengo) {
  EditBox box;
  box.title = "半透明連結";
  if (glWaveTrackFlag == 0) {
    if (glLoadSuu == 0) {
      box.text = "（；‘ v‘）/　動画や画像がドロップされていないので半透明連結するモノがありません";
      return box;
    }
    const int32_t s = glNowKukanNum;
    if (s >= 0 && s < kKukanMax) glKukanRenketsu[s] = 1;
    if (zengo && s + 1 >= 0 && s + 1 < kKukanMax) glKukanRenketsu[s + 1] = 1;
    glKukanRenketsu[0] = 0;
    if (glKukanSuu < kKukanMax) glKukanRenketsu[glKukanSuu] = 0;
    return EditBox{};
  }
  if (!WaveSoundSegmentAri()) {
    box.text = "（；‘ v‘）/　音がドロップされていないので半透明連結するモノがありません";
    return box;
  }
  const int32_t s = glWaveSentakuKukan;
  if (s >= glWaveKukanSuu || s >= kKukanMax || glWaveKukanElNum[s] < 0) return EditBox{};
  if (s == 1 && glWaveKukanElNum[0] < 0) return EditBox{};
  glWaveRenketsu[s] = 1;
  if (zengo && s + 1 < kKukanMax) glWaveRenketsu[s + 1] = 1;
  glWaveRenketsu[0] = 0;
  if (glWaveKukanSuu < kKukanMax) glWaveRenketsu[glWaveKukanSuu] = 0;
  return EditBox{};
}

void RenketsuKaijo(bool zengo) {
  const int32_t s = glWaveTrackFlag == 0 ? glNowKukanNum : static_cast<int32_t>(glWaveSentakuKukan);
  uint8_t* flags = glWaveTrackFlag == 0 ? glKukanRenketsu : glWaveRenketsu;
  if (s <= 0 || s >= kKukanMax) return;
  flags[s] = 0;
  if (zengo && s + 1 < kKukanMax) flags[s + 1] = 0;
}

EditBox RenketsuAllNothingBox() {
  if (glLoadSuu != 0 || WaveSoundSegmentAri()) return EditBox{};
  EditBox box;
  box.text = "（；‘ v‘）/　何もドロップされていないのでできません";
  box.title = "全ての境目を半透明連結に指定";
  return box;
}

void RenketsuAllSet(bool video, bool audio, uint8_t value) {
  if (video)
    for (int32_t i = 1; i < glKukanSuu && i < kKukanMax; ++i) glKukanRenketsu[i] = value;
  if (audio)
    for (int32_t i = 1; i < glWaveKukanSuu && i < kKukanMax; ++i) glWaveRenketsu[i] = value;
}

void RenketsuSecSet(float videoMs, float audioMs) {
  glRenketsuSec = videoMs / 1000.0f;
  glRenketsuFrames = static_cast<int32_t>(glMaxFps * glRenketsuSec);
  glWaveRenketsuSec = audioMs / 1000.0f;
  glWaveRenketsuFrames = static_cast<int32_t>(glMaxFps * glWaveRenketsuSec);
}

EditBox RenketsuCheck() {
  const float d = static_cast<float>(glRenketsuFrames);
  for (int32_t i = 0; i < glKukanSuu && i + 1 < kKukanMax; ++i) {
    if (glKukanRenketsu[i + 1] != 1) continue;
    const uint32_t len = glKukanPos[i + 1] - glKukanPos[i];
    if (d > static_cast<float>(len) / 2.0f)
      return CheckBox("半透明連結する秒数が、動画の半透明連結する" + Num(i + 1) +
                      "番目の区間の半分より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(len)) +
                      "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
    if (i + 2 < glKukanSuu) {
      const uint32_t next = glKukanPos[i + 2] - glKukanPos[i + 1];
      if (d > static_cast<float>(next) / 2.0f)
        return CheckBox("半透明連結する秒数が、動画の半透明連結する" + Num(i + 2) +
                        "番目の区間の半分より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(next)) +
                        "(1000=1秒)より短くするするか、その半透明連結を解除してから、もう一度保存してください。");
    }
  }
  const float wd = static_cast<float>(glWaveRenketsuFrames);
  for (int32_t i = 0; i < glWaveKukanSuu && i + 1 < kKukanMax; ++i) {
    if (glWaveRenketsu[i + 1] != 1) continue;
    const uint32_t len = glWaveKukanPos[i + 1] - glWaveKukanPos[i];
    int32_t number = 0;
    uint32_t which = 0;
    if (wd > static_cast<float>(len) / 2.0f) {
      number = i + 1, which = len;
    } else if (i + 2 < glWaveKukanSuu) {
      const uint32_t next = glWaveKukanPos[i + 2] - glWaveKukanPos[i + 1];
      if (wd > static_cast<float>(next) / 2.0f) number = i + 2, which = next;
    }
    if (number != 0)
      return CheckBox("半透明連結する秒数が、音の半透明連結する" + Num(number) +
                      "番目の区間より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(which)) +
                      "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
  }
  return EditBox{};
}

float RenketsuAlpha(int32_t t, int32_t frames) {
  const float step = Step(frames);
  float alpha = 255.0f;
  for (int32_t i = 0; i < t; ++i) alpha = std::max(alpha - step, 0.0f);
  return alpha;
}

int16_t RenketsuSoundSample(int16_t a, int16_t x, uint8_t vol, float alpha) {
  const float k = static_cast<float>(vol) / 50.0f;
  const int32_t b = Clip16(static_cast<int32_t>(static_cast<float>(x) * k));
  const float mixed = static_cast<float>(a) * alpha + static_cast<float>(b) * (256.0f - alpha);
  return static_cast<int16_t>(static_cast<int32_t>(mixed / 256.0f));
}

int16_t WaveRenketsuSample(int16_t work, int16_t y, uint8_t vol, float alpha) {
  const float k = static_cast<float>(vol) / 50.0f;
  const int32_t a = (static_cast<int32_t>(work) + 32767) & 0xFFFF;
  const int32_t b = std::clamp(static_cast<int32_t>(static_cast<float>(y) * k) + 32767, 0, 65535);
  const float mixed = static_cast<float>(a) * alpha + static_cast<float>(b) * (256.0f - alpha);
  // A loud incoming sample at a high volume reaches 32768, which a signed
  // sample cannot hold: limited like every other sample.
  return Clip16(static_cast<int32_t>(mixed / 256.0f - 32767.0f));
}

void RenketsuSeamsSet() {
  glSairokuSeams.crossFadeCheck = SeamCheck;
  glSairokuSeams.crossFadeStart = SeamStart;
  glSairokuSeams.crossFadeFrame = VideoFrame;
  glSairokuSeams.waveCrossFade = WaveFrame;
  glSairokuSeams.mosaicPass = MozaicRenderPass;
  glSairokuSeams.renderEnd = SeamEnd;
}

void RenketsuRenderEnd() {
  VideoFadeEnd();
  gVideo = VideoFade{};
  gWave = WaveFade{};
}
