// The sound operations before a render: the volume of segments on either
// track, the audio shift to the video slider, the sync correction of a
// video element's own sound and the mix of the audio track into it. The
// sound blocks are 16-bit mono samples (sound_convert.h); the operations
// change them in memory, never the source files.
#pragma once

#include <cstdint>

#include "editor/core/edit_messages.h"
#include "editor/core/effect_store.h"

// The sync correction last entered per video element slot, in frames.
extern int32_t glElOtoZureKoma[];
// 1 once a video element's sound in memory differs from its file's (a sync
// correction or a mix); 0 at its load.
extern uint8_t glElOtoHenkou[];

// A sample scaled by a volume (0 ... 100, 50 unchanged):
// trunc(single(s x single(v / 50))) limited to -32767 ... 32767.
int16_t VolSample(int16_t s, int32_t v);

// ---- "音量(&V)" ----------------------------------------------------------------
// The box when no video element is loaded, else none.
EditBox VolGuard();
// The value the dialog starts with (the segment under the slider of the
// active track) into glNowVol or glNowWaveVol.
int32_t VolOpen();
// A change of the slider: the value into glNowVol or glNowWaveVol.
void VolLive(int32_t value);
// OK: the value stored in the scope on the active track (the third scope
// is every segment of the same element; the second all 50 entries).
void VolStore(EffectScope scope, int32_t value);
// The third radio's label on the active track.
const char* VolElLabelHead();

// The live preview's loop: which sound, and 10,000 bytes (or less) of it
// at the current position, scaled by `value`.
struct VolLoop {
  const int16_t* sound = nullptr;  // the element's sound; null: nothing plays
  int32_t size = 0;                // its bytes
  int32_t from = 0;                // byte offset of the loop in it
  int32_t length = 0;              // bytes of the loop
};
constexpr int32_t kVolLoopBytes = 10000;
VolLoop VolLoopPlan();
// The loop's bytes scaled into `out` (kVolLoopBytes bytes at least).
void VolLoopFill(const VolLoop& loop, int32_t value, int16_t* out);

// ---- Audio shift --------------------------------------------------------------
// "音のスライダの位置が動画のスライダの位置と合うようにずらす(&S)": the track's
// one sound segment moved to start at the video slider. Returns the box
// when refused.
EditBox WaveShift();

// ---- "音ずれ補正(&Z)" -------------------------------------------------------------
EditBox OtoZureGuard();
// OK with `frames`: the selected video element's sound shifted by frames x
// its bytes per frame (earlier for plus), the rest silent.
void OtoZureApply(int32_t frames);
// The same on any block: bytes moved by `d` (earlier when positive).
void SoundShift(int16_t* data, int32_t size, int64_t d);

// ---- "音を動画の選択範囲に混ぜる(&M)" -------------------------------------------------
// The boxes before the confirmation, in order; none when the mix may go on.
EditBox MixGuard();
// The box when the video segment the sound would be mixed into (the one at
// the start of the audio track's sound) is of element `el` without sound of
// its own; none otherwise. MixGuard ends with it.
EditBox MixSoundlessBox(int32_t el);
// The element MixApply would mix into, -1 none.
int32_t MixTargetElement();
// After the confirmation: the video slider to the start of the sound, the
// audio track's sound mixed into the video element's sound from there.
void MixApply();
