/*
 * Carries out the volume dialog, the audio-track shift, the per-element sync correction and the
 * mix of the audio track into a video element's sound. All of them work in place on the global
 * segment tables and element sound blocks. Each dialog has a guard that returns a box to show,
 * where an empty EditBox means go on, before its apply step. The two operations that rewrite a
 * video element's sound, OtoZureApply and MixApply, bracket the rewrite with SoundEditWill and
 * SoundEditDone and set glElOtoHenkou for that element. glWaveTrackFlag picks which track's tables
 * the volume functions read and write.
 */
#include "editor/core/sound_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/frame_clock.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/kukan_move.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_delta.h"
#include "editor/core/timebar_geometry.h"

int32_t glElOtoZureKoma[kElMax];
uint8_t glElOtoHenkou[kElMax];

namespace {

EditBox Box(const char* text, const char* title, bool topmost = true) {
  EditBox box;
  box.text = text;
  box.title = title;
  box.topmost = topmost;
  return box;
}

// Guards every index into the per-segment volume tables.
bool Slot(int32_t i) { return i >= 0 && i < kKukanMax; }

int64_t KukanLengthOf(int32_t s) { return static_cast<int64_t>(glKukanPos[s + 1]) - glKukanPos[s]; }

// Counts audio-track segments that hold an element, where -1 marks a gap, and reports the last
// such index through `last` when it is given; tables [-1, 3] give 1 with last 1.
int32_t SoundSegmentCount(int32_t* last) {
  int32_t n = 0;
  for (int32_t i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i)
    if (glWaveKukanElNum[i] >= 0) {
      ++n;
      if (last != nullptr) *last = i;
    }
  return n;
}

}  // namespace

int16_t VolSample(int16_t s, int32_t v) {
  // Volume 50 gives k = 1 and 100 gives 2, so 20000 at volume 100 becomes 40000 and is limited to
  // 32767.
  const float k = static_cast<float>(v) / 50.0f;
  return static_cast<int16_t>(std::clamp(static_cast<int32_t>(static_cast<float>(s) * k), -32767, 32767));
}

EditBox VolGuard() {
  if (glLoadSuu != 0) return EditBox{};
  return Box("（；‘ v‘）/　動画や画像がドロップされていないので調節するモノがありません", "音量");
}

int32_t VolOpen() {
  if (glWaveTrackFlag == 1) {
    // A slider outside the segment tables opens the dialog at 50, the unchanged volume.
    glNowWaveVol = Slot(glWaveNowKukanNum) ? WaveEDVol[glWaveNowKukanNum] : 50;
    return glNowWaveVol;
  }
  glNowVol = Slot(glNowKukanNum) ? EDVol[glNowKukanNum] : 50;
  return glNowVol;
}

void VolLive(int32_t value) {
  // Clamped to 0 ... 100 before narrowing to uint8.
  const uint8_t v = static_cast<uint8_t>(std::clamp(value, 0, 100));
  if (glWaveTrackFlag == 1) glNowWaveVol = v;
  else glNowVol = v;
}

void VolStore(EffectScope scope, int32_t value) {
  // The value passes through VolLive first, so the table receives the clamped value.
  VolLive(value);
  const bool wave = glWaveTrackFlag == 1;
  uint8_t* table = wave ? WaveEDVol : EDVol;
  const uint8_t v = wave ? glNowWaveVol : glNowVol;
  switch (scope) {
    case kScopeNowKukan: {
      const int32_t s = wave ? glWaveNowKukanNum : glNowKukanNum;
      if (Slot(s)) table[s] = v;
      break;
    }
    case kScopeAll:
      // Every one of the kKukanMax entries is written, used or not.
      for (int32_t i = 0; i < kKukanMax; ++i) table[i] = v;
      break;
    case kScopeSameEl: {
      const int32_t suu = wave ? glWaveKukanSuu : glKukanSuu;
      const int32_t el = wave ? glWaveNowElNum : glNowElNum;
      const int32_t* els = wave ? glWaveKukanElNum : glKukanElNum;
      // Only the first `suu` entries are live segments.
      for (int32_t i = 0; i < suu && i < kKukanMax; ++i)
        if (els[i] == el) table[i] = v;
      break;
    }
    default: break;
  }
}

const char* VolElLabelHead() { return glWaveTrackFlag == 1 ? "音ストリームの音声" : "動画ストリームの動画"; }

VolLoop VolLoopPlan() {
  VolLoop loop;
  const bool wave = glWaveTrackFlag == 1;
  const int32_t el = wave ? glWaveNowElNum : glNowElNum;
  if (el < 0 || el >= kElMax) return loop;
  const int16_t* data = wave ? glWaveElData[el] : glElWaveData[el];
  const int32_t size = wave ? glWaveElSize[el] : glElWaveSize[el];
  // A sound of 0 or 1 byte holds no whole sample; the loop stays empty and nothing plays.
  if (data == nullptr || size <= 1) return loop;
  const int64_t frame = wave ? glWaveNowIndexInNowEl : glNowIndexInNowEl;
  loop.sound = data;
  loop.size = size;
  // A sound no longer than the loop plays from its start.
  if (size <= kVolLoopBytes) {
    loop.from = 0;
    loop.length = size - 1;
    return loop;
  }
  loop.length = kVolLoopBytes;
  // Where the frame's time is in the sound.
  int64_t from = 2 * (wave ? WaveElementSampleAt(el, frame) : ElementSampleAt(el, frame));
  // A loop that would run past the end is pulled back to end 1000 bytes before it, or to 0; a size
  // of 15000 puts it at 4000.
  if (from + kVolLoopBytes > size) from = std::max<int64_t>(static_cast<int64_t>(size) - kVolLoopBytes - 1000, 0);
  // Clearing the low bit keeps the offset on a sample boundary.
  loop.from = static_cast<int32_t>(from & ~static_cast<int64_t>(1));
  return loop;
}

void VolLoopFill(const VolLoop& loop, int32_t value, int16_t* out) {
  if (loop.sound == nullptr || loop.length <= 0) return;
  std::memcpy(out, reinterpret_cast<const uint8_t*>(loop.sound) + loop.from, static_cast<size_t>(loop.length));
  // At 50 the raw copy is already the preview.
  if (value == 50) return;
  for (int32_t i = 0; i < loop.length / 2; ++i) out[i] = VolSample(out[i], value);
}

EditBox WaveShift() {
  WaveNowLookup();
  int32_t k = -1;
  // Refused with two or more sound segments; otherwise k ends at the only one, or stays -1.
  if (SoundSegmentCount(&k) >= 2)
    return Box("音が２つ以上あるときはずらせません。効果音のような音を先に１つずつドロップして、ずらしては動画の音に混ぜていき、"
               "それが終わったら、BGMのような音を最後に（複数OK）ドロップして、そのまま（動画に混ぜずに）保存処理できます。\r\n"
               "(*ﾟーﾟ)　編集した動画を保存しておいて、音としてドロップするという手もあります。",
               "音ずらし");
  // Refused when the audio slider lies outside the selected audio segment.
  if (glWaveNowKukanNum != static_cast<int32_t>(glWaveSentakuKukan))
    return Box("(*ﾟーﾟ)＜音のスライダが音の選択区間の範囲から出ています", "ずらす");
  // Without any sound segment there is nothing to move and nothing to report.
  if (k < 0) return EditBox{};
  // The audio slider jumps to the video slider, and that position becomes where the sound starts.
  glWaveSliderX = glSliderX;
  glWaveNowIndex = glNowIndex;
  const uint32_t at = glWaveNowIndex;
  const uint32_t length = glWaveKukanPos[k + 1] - glWaveKukanPos[k];
  // At position 0 the sound becomes the only segment, [0, length).
  if (at == 0) {
    // No gap before a sound that starts at the very beginning.
    if (k != 0) WaveKukanIdou(0, k, 1);
    glWaveRenketsu[0] = 0;
    glWaveKukanPos[0] = 0;
    glWaveKukanPos[1] = length;
    glWaveKukanSuu = 1;
    glWaveKukanPosSuu = 2;
  } else {
    // Otherwise slot 0 becomes a silent gap [0, at) with element -1 at volume 50, and slot 1
    // becomes the sound [at, at + length); at 300 and length 1000 give boundaries 0, 300, 1300.
    if (k != 1) WaveKukanIdou(1, k, 1);
    glWaveRenketsu[1] = 0;
    glWaveKukanElNum[0] = -1;
    glWaveKukanElStart[0] = 0;
    WaveEDVol[0] = 50;
    glWaveRenketsu[0] = 0;
    glWaveKukanPos[0] = 0;
    glWaveKukanPos[1] = at;
    glWaveKukanPos[2] = at + length;
    glWaveKukanSuu = 2;
    glWaveKukanPosSuu = 3;
  }
  // The audio track's length is its last boundary.
  glWaveTotalFrames = glWaveKukanPos[glWaveKukanSuu];
  // Keeps the selection within the one or two segments left.
  if (glWaveSentakuKukan >= glWaveKukanSuu) glWaveSentakuKukan = static_cast<uint16_t>(glWaveKukanSuu - 1);
  WaveNowLookup();
  return EditBox{};
}

EditBox OtoZureGuard() {
  if (glLoadSuu != 0) return EditBox{};
  return Box("（；‘ v‘）/　動画や画像がドロップされていないので調節するモノがありません", "音ずれ補正");
}

void SoundShift(int16_t* data, int32_t size, int64_t d) {
  if (data == nullptr || size <= 0) return;
  std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
  std::memset(bytes, 0, static_cast<size_t>(size));
  // The block is cleared first, so a shift by the whole size or more leaves silence.
  if (d >= size || -d >= size) return;
  // A positive d moves byte d onward to the start and leaves the last d bytes silent; a negative d
  // moves the start |d| bytes later. With size 8 and d 2, bytes 2-7 go to 0-5.
  if (d >= 0) std::memcpy(bytes, copy.data() + d, static_cast<size_t>(size - d));
  else std::memcpy(bytes - d, copy.data(), static_cast<size_t>(size + d));
}

void OtoZureApply(int32_t frames) {
  const int32_t e = glNowElNum;
  if (e < 0 || e >= kElMax) return;
  glElOtoZureKoma[e] = frames;
  // Only a nonzero correction on an element with sound sets the changed flag; nothing here clears
  // it.
  if (frames != 0 && glElWaveData[e] != nullptr && glElWaveSize[e] > 0) glElOtoHenkou[e] = 1;
  // By the frames' time at the element's own rate.
  SoundEdit edit;
  edit.kind = SoundEdit::kShift;
  edit.el = e;
  edit.shiftBytes = 2 * ElementSampleAt(e, frames);
  // Will comes before the shift and Done after it, so an observer can see the sound on both sides.
  SoundEditWill(edit);
  SoundShift(glElWaveData[e], glElWaveSize[e], edit.shiftBytes);
  SoundEditDone(edit);
}

EditBox MixGuard() {
  const char* title = "動画の選択区間の音に混ぜる";
  if (glLoadSuu == 0) return Box("（‘ v‘）/　動画や画像がドロップされていないので再生できません！", title);
  // The mix needs exactly one sound segment.
  if (SoundSegmentCount(nullptr) != 1) return Box("（‘ v‘）/　音の区間を１つにしてから行ってください。", title);
  // With the audio track active, more than one video segment refuses the mix.
  if (glWaveTrackFlag == 1 && glKukanSuu > 1)
    return Box("（‘ v‘）/　間違いがあるといけないので、音を混ぜたい動画区間を選択してから再度行ってください。", title);
  return MixSoundlessBox(MixTargetElement());
}

int32_t MixTargetElement() {
  int32_t k = -1;
  if (SoundSegmentCount(&k) != 1 || glKukanSuu <= 0) return -1;
  // The video-track position where the sound begins is looked up; only the element number is kept.
  uint32_t index = glWaveKukanPos[k];
  int32_t seg = glNowKukanNum, el = -1, inKukan = 0, length = 0, x = 0, y = 0, w = 0, h = 0, gl = 0, gt = 0, gr = 0,
          gb = 0;
  uint32_t inEl = 0;
  NowIndexToKukanNumAndElNum(index, seg, el, inEl, inKukan, length, x, y, w, h, gl, gt, gr, gb);
  return el;
}

EditBox MixSoundlessBox(int32_t el) {
  // No box for an invalid el, or when the element has at least one whole sample.
  if (el < 0 || el >= kElMax || (glElWaveData[el] != nullptr && glElWaveSize[el] > 1)) return EditBox{};
  return Box("（；‘ v‘）/　混ぜる先の動画区間の動画には音が入っていないので、音を混ぜられません。何も混ぜていません。",
             "動画の選択区間の音に混ぜる");
}

namespace {

// The segment under the slider, with the current values of the position.
void MixSliderAt(uint32_t index) {
  glNowIndex = index;
  glSliderX = PosToX(glNowIndex);
  NowLookup();
  NowValuesLoad(glNowKukanNum);
}

// The first frame of element `e` whose sound begins at or after `sample`,
// from frame `first` on, at most `last`.
int64_t MixFrameAfter(int32_t e, int64_t sample, int64_t first, int64_t last) {
  // Binary search for the least frame in [first, last) whose sample index reaches `sample`,
  // returning last when none does; it assumes ElementSampleAt grows with the frame.
  while (first < last) {
    const int64_t mid = first + (last - first) / 2;
    if (ElementSampleAt(e, mid) >= sample)
      last = mid;
    else
      first = mid + 1;
  }
  return first;
}

// The mixed stretch plays at 50 from now on; a segment at another volume is
// split where the stretch begins and ends inside it, so that its parts
// outside keep sounding at their own volume. A boundary too close to an
// existing one is not made (that sliver plays at 50).
void MixStretchSplit(uint32_t begin, int64_t mixedSamples) {
  const int32_t s = glNowKukanNum, e = glNowElNum;
  // A segment already at 50 needs no split.
  if (EDVol[s] == 50 || mixedSamples <= 0) return;
  const int64_t segBegin = glKukanPos[s], segEnd = glKukanPos[s + 1];
  const int64_t inEl = glNowIndexInNowEl;
  // The search runs from the current frame in the element over as many frames as remain in the
  // segment after begin.
  const int64_t endFrame = MixFrameAfter(e, ElementSampleAt(e, inEl) + mixedSamples, inEl, inEl + (segEnd - begin));
  // The end frame turned back into a timeline position; begin 100, inEl 40 and endFrame 70 give
  // 130.
  const int64_t end = static_cast<int64_t>(begin) + (endFrame - inEl);
  // Each split is made at the slider, which MixSliderAt first moves to the boundary; the end is
  // split before begin.
  if (end > segBegin && end < segEnd) {
    MixSliderAt(static_cast<uint32_t>(end));
    VideoKukanSplit();
  }
  if (static_cast<int64_t>(begin) > segBegin) {
    MixSliderAt(begin);
    VideoKukanSplit();
  }
  // The slider is left at begin, so glNowKukanNum is the stretch's segment for the caller.
  MixSliderAt(begin);
}

}  // namespace

void MixApply() {
  int32_t k = -1;
  if (SoundSegmentCount(&k) != 1) return;
  const uint32_t begin = glWaveKukanPos[k];
  // Moving the slider sets glNowElNum and glNowIndexInNowEl, which the lines below read.
  MixSliderAt(begin);
  const int32_t e = glNowElNum, w = glWaveKukanElNum[k];
  if (!Slot(glNowKukanNum) || e < 0 || e >= kElMax || w < 0 || w >= kElMax) return;
  int16_t* video = glElWaveData[e];
  const int16_t* audio = glWaveElData[w];
  if (video == nullptr || audio == nullptr) return;
  // Bytes to samples.
  const int64_t size = glElWaveSize[e] / 2;
  SoundEdit edit;
  edit.kind = SoundEdit::kMix;
  edit.el = e;
  edit.audioEl = w;
  // Gains are the segment volumes divided by 50, read before any split or reset.
  edit.mix.kv = static_cast<float>(EDVol[glNowKukanNum]) / 50.0f;
  edit.mix.ka = static_cast<float>(WaveEDVol[k]) / 50.0f;
  edit.mix.videoFrom = ElementSampleAt(e, glNowIndexInNowEl);
  // The split needs the mixed length to know where the stretch ends inside the segment.
  MixStretchSplit(begin, MixSamples(edit.mix, size, glWaveElSize[w] / 2));
  // The segment under the slider after the splits, the one whose volume is reset.
  const int32_t s = glNowKukanNum;
  SoundEditWill(edit);
  MixKernel(edit.mix, video, size, audio, glWaveElSize[w] / 2);
  SoundEditDone(edit);
  glElOtoHenkou[e] = 1;
  glOtoMazeFlag = 1;
  // kv is already in the mixed samples, so the segment plays at 50 from now on.
  EDVol[s] = 50;
  NowValuesLoad(s);
}
