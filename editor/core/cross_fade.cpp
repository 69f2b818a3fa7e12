/*
 * Keeps the cross-fade flags and lengths of both tracks, checks the lengths before a render and
 * performs the fades that the render reaches through its seams. The render calls the check first.
 * For a video boundary it then starts a fade, asks for each faded frame and ends the fade, while
 * audio fades run frame by frame on their own. A video fade frame saves the canvas, composes the
 * incoming segment over it with that segment's own settings, and blends the two by RenketsuAlpha.
 * The video fade's state lives in gVideo and in the incoming working pair
 * glComposePair[kPairIncoming].
 */
#include "editor/core/cross_fade.h"

#include <algorithm>
#include <cmath>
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
#include "editor/core/timeline_clock.h"

// Start values, set again by RenketsuShokika; the frame counts derived from them change only in
// RenketsuFramesCal and RenketsuSecSet.
float glRenketsuSec = 0.3f;
float glWaveRenketsuSec = 0.5f;

namespace {

// Bytes of a full 854 x 480 canvas at four bytes per pixel, the size of the copy saved in each
// video fade frame.
constexpr int32_t kFrameBytes = kGamenWidth * kGamenHeight * 4;

// Limits to -32767 ... 32767, so -32768 never comes out.
int16_t Clip16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

// Per-frame drop of the weight. A fade of zero or fewer frames drops all 256 at once, so its
// second frame is already at 0.
float Step(int32_t frames) { return frames > 0 ? 256.0f / static_cast<float>(frames) : 256.0f; }

// The video track's fade: the incoming segment, its decoder and working
// pictures. The render says when it begins, which frame of it is made and
// when it ends.
struct VideoFade {
  // Set only by VideoStart and cleared by VideoFadeEnd; VideoFrame does nothing while it is false.
  bool running = false;
  int32_t seg = -1, el = -1;
  // w and h start at -1, so the first frame of a fade always allocates the working pair, whatever
  // the incoming size.
  int32_t x = 0, y = 0, w = -1, h = -1;
  // moto and saki back the incoming working pair; saved holds the canvas as it was before the
  // incoming picture was drawn.
  std::vector<uint8_t> moto, saki, saved;
  vemtra::codec::FrameReader* frames = nullptr;
  SairokuHost* host = nullptr;
};

VideoFade gVideo;

// The host's incoming decoder is released only for a fade that ran, so a second call releases
// nothing. Emptying the incoming pair drops the views into gVideo's buffers before a reset of
// gVideo frees them.
void VideoFadeEnd() {
  if (gVideo.host != nullptr && gVideo.running) gVideo.host->IncomingRelease();
  gVideo.running = false;
  gVideo.frames = nullptr;
  glComposePair[kPairIncoming] = WorkPair{};
}

std::string Num(int64_t v) { return std::to_string(v); }

// Half a segment of `frames` output frames of `rate` in milliseconds.
int32_t HalfMs(int64_t frames, const FrameRate& rate) {
  // Example: 30 output frames at 30 fps give 15 x 1000 / 30 = 500 ms, truncated to a whole number.
  const float half = static_cast<float>(frames) / 2.0f;
  return static_cast<int32_t>(half * 1000.0f / static_cast<float>(rate.Fps()));
}

// A box that stops the render: topmost, titled as the stop of saving, showing the given text.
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

// The lookup fills the fields for output position `index`, in the order it takes its outputs.
Incoming IncomingLookup(uint32_t index) {
  Incoming in{};
  in.index = index;
  NowIndexToKukanNumAndElNum(in.index, in.seg, in.el, in.inEl, in.inKukan, in.kukanLength, in.x, in.y, in.w, in.h,
                             in.gl, in.gt, in.gr, in.gb);
  return in;
}

// Ending any earlier fade first releases its decoder before gVideo is reset. Segment 0 has no
// boundary before it, so only segments 1 ... glKukanSuu - 1 start a fade. Only an AVI element,
// neither a free slot nor a picture, gets an incoming decoder.
bool VideoStart(SairokuHost& host, int32_t seg) {
  VideoFadeEnd();
  if (seg <= 0 || seg >= glKukanSuu || seg >= kKukanMax) return false;
  const int32_t el = glKukanElNum[seg];
  gVideo = VideoFade{};
  gVideo.host = &host;
  gVideo.seg = seg;
  gVideo.el = el;
  gVideo.saved.assign(kFrameBytes, 0);
  gVideo.frames = el >= 0 && el < kElMax && glElAviFile[el] != 0 && glElAviFile[el] != kElPictureMark
                      ? host.IncomingFrames(el)
                      : nullptr;
  gVideo.running = true;
  return true;
}

// Frame t of a fade of `frames` frames: the incoming segment at `position`
// over the canvas, and its element's sound from `sample` on faded into
// the frame's own sound (the audio track is mixed in afterwards).
void VideoFrame(SairokuHost& /*host*/, const DibView& canvas, int16_t* sound, int32_t samples, uint32_t position,
                int64_t sample, int32_t t, int32_t frames) {
  // Returns at once when VideoStart refused the segment or the fade has ended.
  if (!gVideo.running) return;
  const Incoming in = IncomingLookup(position);
  const float alpha = RenketsuAlpha(t, frames);

  // Sound: the incoming element's sound from the time of its source frame
  // on, sample after sample, faded in.
  const int32_t el = in.el;
  if (sound != nullptr && samples > 0) {
    // A segment outside the table plays at 50, which RenketsuSoundSample treats as the element's
    // own level.
    const uint8_t vol = in.seg >= 0 && in.seg < kKukanMax ? EDVol[in.seg] : 50;
    const bool has = el >= 0 && el < kElMax && glElWaveData[el] != nullptr;
    // Bytes become 16-bit samples. A position before or after the sound mixes in silence instead.
    const int64_t size = has ? glElWaveSize[el] / 2 : 0;
    for (int32_t k = 0; k < samples; ++k) {
      const int64_t at = sample + k;
      const int16_t x = has && at >= 0 && at < size ? glElWaveData[el][at] : 0;
      sound[k] = RenketsuSoundSample(sound[k], x, vol, alpha);
    }
  }

  // Picture: the incoming segment over the canvas, blended with the copy.
  if (!canvas.Empty()) {
    // The canvas still holds the current segment alone; this copy is the other side of the blend
    // at the end.
    std::memcpy(gVideo.saved.data(), canvas.bits, kFrameBytes);
    // A new size reallocates both pictures and installs them as the incoming pair, which always
    // happens on the first frame. A move at the same size only zeroes both pictures.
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
    // The compositor reads the glNow values. The incoming segment's values are therefore loaded
    // for this one call, and the current segment's are put back right after it.
    const int32_t contrast = glNowContrastTsuyosa, saido = glNowSaidoTsuyosa, bokashi = glNowBokashi;
    const uint8_t vol = glNowVol;
    NowValuesLoad(in.seg);
    // ComposeFrame takes every argument by reference and may change it, above all lowering
    // `frame`. It gets copies so that `in` stays as looked up.
    int32_t composeEl = el;
    uint32_t frame = in.inEl;
    int32_t x = in.x, y = in.y, w = in.w, h = in.h, gl = in.gl, gt = in.gt, gr = in.gr, gb = in.gb;
    int32_t lr = in.seg >= 0 && in.seg < kKukanMax ? glKukanHantenLR[in.seg] : 0;
    int32_t ud = in.seg >= 0 && in.seg < kKukanMax ? glKukanHantenUD[in.seg] : 0;
    // A busy compositor returns false without drawing, so the call is repeated, yielding in
    // between, until it runs; 1 selects the incoming pair. With no element nothing is composed.
    if (el >= 0)
      while (!ComposeFrame(composeEl, gVideo.frames, frame, x, y, w, h, gl, gt, gr, gb, lr, ud, 1))
        std::this_thread::yield();
    glNowAkarusa = akarusa, glNowRTsuyosa = r, glNowGTsuyosa = g, glNowBTsuyosa = bl;
    glNowContrastTsuyosa = contrast, glNowSaidoTsuyosa = saido, glNowBokashi = bokashi, glNowVol = vol;

    // Mixes the canvas, now holding the incoming picture over the current one, with the saved copy
    // at the current segment's weight. The weight is truncated to a whole number, so 240.78
    // becomes 240.
    AlphaBlendBB(canvas.bits, gVideo.saved.data(), canvas.width, canvas.height, static_cast<int32_t>(alpha));
  }

}

// Frame t of an audio fade of `frames` frames: the sound of audio segment
// `seg` from `sample` of its element on, at its own volume, faded into the
// outgoing segment's (already at its volume).
void WaveFrame(int16_t* work, int32_t samples, int32_t seg, int64_t sample, int32_t t, int32_t frames) {
  // A gap segment (element -1) gives size 0, so every incoming sample is silence and only the
  // outgoing sound fades.
  if (seg < 0 || seg >= glWaveKukanSuu || seg >= kKukanMax) return;
  const int32_t el = glWaveKukanElNum[seg];
  const uint8_t vol = WaveEDVol[seg];
  const float alpha = RenketsuAlpha(t, frames);
  const int64_t size = el >= 0 && el < kElMax && glWaveElData[el] != nullptr ? glWaveElSize[el] / 2 : 0;
  for (int32_t k = 0; k < samples; ++k) {
    const int64_t at = sample + k;
    const int16_t y = at >= 0 && at < size ? glWaveElData[el][at] : 0;
    work[k] = WaveRenketsuSample(work[k], y, vol, alpha);
  }
}

EditBox SeamCheck() {
  // Clears any fade left from an earlier render, then recomputes both lengths in frames from the
  // seconds at the current glMaxFps before checking them.
  VideoFadeEnd();
  gVideo = VideoFade{};
  RenketsuFramesCal();
  return RenketsuCheck();
}

void SeamEnd() {
  // After the render, ends a running fade and clears the mosaic regions.
  RenketsuRenderEnd();
  MozaicRegionsClear();
}

}  // namespace

void RenketsuShokika() {
  glRenketsuSec = 0.3f;
  glWaveRenketsuSec = 0.5f;
  RenketsuFramesCal();
  gVideo = VideoFade{};
}

void RenketsuFramesCal() {
  // Truncated: at 60 fps, 0.3 s gives 18 frames and 0.5 s gives 30.
  glRenketsuFrames = static_cast<int32_t>(glMaxFps * glRenketsuSec);
  glWaveRenketsuFrames = static_cast<int32_t>(glMaxFps * glWaveRenketsuSec);
}

bool WaveSoundSegmentAri() {
  for (int32_t i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i)
    if (glWaveKukanElNum[i] >= 0) return true;
  return false;
}

// Flag i marks the boundary before segment i. Boundary 0 and the one after the last segment are
// always cleared afterwards: with 3 segments and segment 2 current, zengo sets flag 3 and then
// clears it again.
EditBox RenketsuSet(bool zengo) {
  EditBox box;
  box.title = "半透明連結";
  if (glWaveTrackFlag == 0) {
    // An empty EditBox means there is no box to show.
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
  // The selected segment must be a sound segment. Boundary 1 after a silent gap at 0 is refused
  // without a box.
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
  // Boundary 0 is never flagged, so it and any selection outside the table are left alone.
  if (s <= 0 || s >= kKukanMax) return;
  flags[s] = 0;
  if (zengo && s + 1 < kKukanMax) flags[s + 1] = 0;
}

EditBox RenketsuAllNothingBox() {
  // No box when either track has anything loaded.
  if (glLoadSuu != 0 || WaveSoundSegmentAri()) return EditBox{};
  EditBox box;
  box.text = "（；‘ v‘）/　何もドロップされていないのでできません";
  box.title = "全ての境目を半透明連結に指定";
  return box;
}

void RenketsuAllSet(bool video, bool audio, uint8_t value) {
  // Boundary 0 stays untouched; i runs up to the boundary before the last segment.
  if (video)
    for (int32_t i = 1; i < glKukanSuu && i < kKukanMax; ++i) glKukanRenketsu[i] = value;
  if (audio)
    for (int32_t i = 1; i < glWaveKukanSuu && i < kKukanMax; ++i) glWaveRenketsu[i] = value;
}

void RenketsuSecSet(float videoMs, float audioMs) {
  // Example: 500 ms at 60 fps gives 0.5 s and 30 frames.
  glRenketsuSec = videoMs / 1000.0f;
  glRenketsuFrames = static_cast<int32_t>(glMaxFps * glRenketsuSec);
  glWaveRenketsuSec = audioMs / 1000.0f;
  glWaveRenketsuFrames = static_cast<int32_t>(glMaxFps * glWaveRenketsuSec);
}

EditBox RenketsuCheck() {
  // Segments are measured in the output frames they last in the result, as
  // the fade lengths are (the render's rate, whatever the elements' own).
  const FrameRate rate = ProjectFrameRate(glNamerakaFlag != 0);
  const float d = static_cast<float>(glRenketsuFrames);
  // Flag i + 1 joins segments i and i + 1, and the fade may last at most half of each. Segment i +
  // 1 is checked only when another segment follows it. Messages number segments from 1 and offer
  // half the segment in milliseconds: an 18-frame fade over a 30-frame segment at 30 fps stops the
  // render and offers 500.
  for (int32_t i = 0; i < glKukanSuu && i + 1 < kKukanMax; ++i) {
    if (glKukanRenketsu[i + 1] != 1) continue;
    const int64_t len = VideoSegmentFrames(i, rate);
    if (d > static_cast<float>(len) / 2.0f)
      return CheckBox("半透明連結する秒数が、動画の半透明連結する" + Num(i + 1) +
                      "番目の区間の半分より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(len, rate)) +
                      "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
    if (i + 2 < glKukanSuu) {
      const int64_t next = VideoSegmentFrames(i + 1, rate);
      if (d > static_cast<float>(next) / 2.0f)
        return CheckBox("半透明連結する秒数が、動画の半透明連結する" + Num(i + 2) +
                        "番目の区間の半分より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(next, rate)) +
                        "(1000=1秒)より短くするするか、その半透明連結を解除してから、もう一度保存してください。");
    }
  }
  // The audio track follows the same rule with one message for either segment; number 0 means no
  // segment broke it.
  const float wd = static_cast<float>(glWaveRenketsuFrames);
  for (int32_t i = 0; i < glWaveKukanSuu && i + 1 < kKukanMax; ++i) {
    if (glWaveRenketsu[i + 1] != 1) continue;
    const int64_t len = WaveSegmentFrames(i, rate);
    int32_t number = 0;
    int64_t which = 0;
    if (wd > static_cast<float>(len) / 2.0f) {
      number = i + 1, which = len;
    } else if (i + 2 < glWaveKukanSuu) {
      const int64_t next = WaveSegmentFrames(i + 1, rate);
      if (wd > static_cast<float>(next) / 2.0f) number = i + 2, which = next;
    }
    if (number != 0)
      return CheckBox("半透明連結する秒数が、音の半透明連結する" + Num(number) +
                      "番目の区間より長いです。\r\n半透明連結する秒数を" + Num(HalfMs(which, rate)) +
                      "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
  }
  return EditBox{};
}

float RenketsuAlpha(int32_t t, int32_t frames) {
  // Repeated single-precision subtraction, floored at 0 after each step. With 18 frames the step
  // is 14.22: t = 9 gives about 127, and t = 18 gives 0.
  const float step = Step(frames);
  float alpha = 255.0f;
  for (int32_t i = 0; i < t; ++i) alpha = std::max(alpha - step, 0.0f);
  return alpha;
}

int16_t RenketsuSoundSample(int16_t a, int16_t x, uint8_t vol, float alpha) {
  // vol / 50 scales the incoming sample, so 50 keeps it and 100 doubles it, limited by Clip16. The
  // weights alpha and 256 - alpha add up to 256, so at alpha 255 the incoming sample adds 1/256;
  // the division truncates toward zero.
  const float k = static_cast<float>(vol) / 50.0f;
  const int32_t b = Clip16(static_cast<int32_t>(static_cast<float>(x) * k));
  const float mixed = static_cast<float>(a) * alpha + static_cast<float>(b) * (256.0f - alpha);
  return static_cast<int16_t>(static_cast<int32_t>(mixed / 256.0f));
}

int16_t WaveRenketsuSample(int16_t work, int16_t y, uint8_t vol, float alpha) {
  const float k = static_cast<float>(vol) / 50.0f;
  // Both samples are moved into 0 ... 65535 before mixing and moved back afterwards.
  const int32_t a = (static_cast<int32_t>(work) + 32767) & 0xFFFF;
  const int32_t b = std::clamp(static_cast<int32_t>(static_cast<float>(y) * k) + 32767, 0, 65535);
  const float mixed = static_cast<float>(a) * alpha + static_cast<float>(b) * (256.0f - alpha);
  // A loud incoming sample at a high volume reaches 32768, which a signed
  // sample cannot hold: limited like every other sample.
  return Clip16(static_cast<int32_t>(mixed / 256.0f - 32767.0f));
}

void RenketsuSeamsSet() {
  // The render reaches every fade only through these seams.
  glSairokuSeams.crossFadeCheck = SeamCheck;
  glSairokuSeams.crossFadeStart = VideoStart;
  glSairokuSeams.crossFadeFrame = VideoFrame;
  glSairokuSeams.crossFadeEnd = VideoFadeEnd;
  glSairokuSeams.waveCrossFade = WaveFrame;
  glSairokuSeams.mosaicPass = MozaicRenderPass;
  glSairokuSeams.renderEnd = SeamEnd;
}

void RenketsuRenderEnd() {
  // Releases a running fade's decoder, then drops gVideo's buffers and decoder.
  VideoFadeEnd();
  gVideo = VideoFade{};
}
