/*
 * Takes element slots for dropped AVI files, pictures and sounds, records each loaded element in
 * the per-element tables, and turns it into a segment through the clipboard and a paste. The slot
 * takers leave their slot in glLoadNum or glWaveLoadNum. The register, sound and place calls that
 * follow read that slot back, so the slot must be taken first. Video and audio elements keep
 * separate tables and separate counters (glLoadSuu, glWaveLoadSuu). Every function that returns an
 * EditBox returns an empty one when the load may go on, and a shown box means the load stops.
 */
#include "editor/core/load_tables.h"

#include <cstring>

#include "editor/core/canvas_fit.h"
#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/effect_values.h"
#include "editor/core/element_release.h"
#include "editor/core/sound_ops.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/kukan_move.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/waveform_strip.h"

namespace {

// Copies at most kElNameBytes - 1 bytes and then always writes the terminator, because strncpy
// writes none when src fills the limit; a null src gives an empty name.
void NameSet(char* dst, const char* src) {
  std::strncpy(dst, src ? src : "", kElNameBytes - 1);
  dst[kElNameBytes - 1] = 0;
}

// A slot is free when it has no file and is not held. When the first pass finds none,
// ElementSlotsReclaim(0) runs and the scan is tried once more; the result is -1 only when both
// passes fail.
int32_t VideoFreeSlot() {
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t e = 0; e < kElMax; ++e)
      if (glElAviFile[e] == 0 && !ElementSlotHeld(0, e)) return e;
    ElementSlotsReclaim(0);
  }
  return -1;
}

EditBox VideoNewSlot() {
  // The count is checked before any scan, so with glLoadSuu at kElMax the load is refused even if
  // a slot might be reclaimed.
  const int32_t e = glLoadSuu >= kElMax ? -1 : VideoFreeSlot();
  if (e < 0) return ElGenkaiBox();
  glLoadNum = e;
  return {};
}

}  // namespace

EditBox AviSlotTake(const char* path, bool* reused) {
  *reused = false;
  // The segment limit comes first, so at kKukanMax segments even a reused file is refused.
  if (glKukanSuu >= kKukanMax) return KukanGenkaiBox();
  int32_t found = -1;
  // Because found < 0 is in the loop condition, the scan stops at the first occupied slot with the
  // same name, so the lowest index wins.
  for (int32_t e = 0; e < kElMax && found < 0; ++e)
    if (glElAviFile[e] != 0 && std::strcmp(glElName[e], path) == 0) found = e;
  if (found >= 0) {
    // A second drop of a loaded file needs no new slot, so it is taken even
    // with 50 elements loaded.
    *reused = true;
    glLoadNum = found;
  } else {
    const EditBox b = VideoNewSlot();
    if (b.Shown()) return b;
    // Only a new slot gets the name; a reused slot already holds it.
    NameSet(glElName[glLoadNum], path);
  }
  glWaveTrackFlag = 0;
  glNowElNum = glLoadNum;
  return {};
}

EditBox PictureSlotTake(const char* name) {
  if (glKukanSuu >= kKukanMax) return KukanGenkaiBox();
  const EditBox b = VideoNewSlot();
  if (b.Shown()) return b;
  glWaveTrackFlag = 0;
  glNowElNum = glLoadNum;
  NameSet(glElName[glLoadNum], name);
  return {};
}

EditBox WaveSlotTake(const char* name) {
  // An element number below 0 in the first audio segment marks a leading gap, and no load is
  // allowed while the track starts with one.
  if (glWaveKukanSuu > 0 && glWaveKukanElNum[0] < 0) return TobiishiBox();
  if (glWaveKukanSuu >= kKukanMax) return KukanGenkaiBox();
  int32_t w = -1;
  // This is the same two-pass scan as VideoFreeSlot, but over the audio tables with
  // ElementSlotsReclaim(1); there is no count check before it here.
  for (int pass = 0; pass < 2 && w < 0; ++pass) {
    for (int32_t k = 0; k < kElMax && w < 0; ++k)
      if (glWaveElAviFile[k] == 0 && !ElementSlotHeld(1, k)) w = k;
    if (w < 0) ElementSlotsReclaim(1);
  }
  if (w < 0) return ElGenkaiBox();
  glWaveLoadNum = w;
  // 60.0 stays only until WaveElementRegister is given a positive fps.
  LoadWavefps[w] = 60.0;
  glWaveTrackFlag = 1;
  NameSet(glWaveElName[w], name);
  return {};
}

void AviElementRegister(int32_t el, uintptr_t file, int32_t width, int32_t height, double fps, uint32_t length) {
  glElAviFile[el] = file;
  glElWidth[el] = width;
  glElHeight[el] = height;
  glElFps[el] = fps;
  // The milliseconds are truncated to an integer: 30 fps gives 33, and a rate of 0 gives 0 instead
  // of a division by zero.
  glElMsPerFrame[el] = fps > 0 ? static_cast<int32_t>(1000.0 / fps) : 0;
  glElLength[el] = length;
  glElUsedFrames[el] = 0;
  glElLastIndex[el] = 0;
  glElOtoHenkou[el] = 0;
  glElOtoZureKoma[el] = 0;
  // The new element starts with no sound; ElSoundSet fills these fields later.
  glElWaveData[el] = nullptr;
  glElWaveSize[el] = 0;
  glElWaveBytesPerFrame[el] = 0;
  glElWaveFormat[el] = ElWaveFormat();
  ++glLoadSuu;
}

void PictureElementRegister(int32_t el, int32_t width, int32_t height) {
  // kElPictureMark stands where a file would be, and IsPicture in picture_length.cpp tests for
  // exactly this value.
  glElAviFile[el] = kElPictureMark;
  glElWidth[el] = width;
  glElHeight[el] = height;
  glElFps[el] = glMaxFps;
  glElMsPerFrame[el] = glMaxFps > 0 ? static_cast<int32_t>(1000.0 / glMaxFps) : 0;
  // The length is in frames of the project rate: glMaxFps 30 and glPictureSeconds 5 give 150
  // frames.
  glElLength[el] = static_cast<uint32_t>(static_cast<double>(glMaxFps) * glPictureSeconds);
  glElUsedFrames[el] = 0;
  glElLastIndex[el] = 0;
  glElOtoHenkou[el] = 0;
  glElOtoZureKoma[el] = 0;
  glElWaveData[el] = nullptr;
  glElWaveSize[el] = 0;
  glElWaveBytesPerFrame[el] = 0;
  glElWaveFormat[el] = ElWaveFormat();
  ++glLoadSuu;
}

size_t PictureSilenceSamples(int32_t seconds) {
  // Negative seconds count as 0. For example, 3 seconds give 44100 x 3 + 20000 = 152300 samples.
  return static_cast<size_t>(kElSampleRate) * static_cast<size_t>(seconds > 0 ? seconds : 0) + 20000;
}

int32_t PictureSecondsFromDialog(int32_t minutes, int32_t seconds, int32_t hundredths) {
  // The sum is taken in float and then truncated: 1 minute, 5 seconds and 99 hundredths give
  // 65.99, which is returned as 65.
  const float t = static_cast<float>(hundredths) / 100.0f + static_cast<float>(seconds) + static_cast<float>(minutes) * 60.0f;
  return static_cast<int32_t>(t);
}

void ElSoundSet(int kind, int32_t el, int16_t* data, size_t samples) {
  // Sound longer than the cap is cut at kElSoundMaxSamples, and the byte size is taken from the
  // capped count.
  if (samples > kElSoundMaxSamples) samples = kElSoundMaxSamples;
  const int32_t size = static_cast<int32_t>(samples * kElBytesPerSample);
  if (kind == 0) {
    glElWaveFormat[el] = ElWaveFormat();
    glElWaveData[el] = data;
    glElWaveSize[el] = size;
    // Bytes per frame are derived from glElLength, so the element's length must already be
    // registered.
    glElWaveBytesPerFrame[el] = WaveBytesPerFrameCal(size, glElLength[el]);
  } else {
    glWaveElWaveFormat[el] = ElWaveFormat();
    glWaveElData[el] = data;
    glWaveElSize[el] = size;
    // An audio element gets its waveform peaks here; its bytes per frame wait for
    // WaveElementRegister, which needs the length first.
    WavePeaksBuild(data, samples, &glWaveElPeaks[el]);
  }
}

void WaveElementRegister(int32_t el, uintptr_t file, double fps, uint32_t videoLength) {
  glWaveElAviFile[el] = file;
  glWaveElStreamOpen[el] = 1;
  if (fps > 0) LoadWavefps[el] = fps;
  // Measured as the project rate's re-measure does (project_rate.cpp), so
  // that a later load of another file leaves the length as it is.
  const double bytesPerSecond = glWaveElWaveFormat[el].nAvgBytesPerSec;
  // The duration is bytes x 1000 / average bytes per second: 88200 bytes at 88200 per second give
  // 1000 ms. A format with no rate gives 0.
  glWaveElMs[el] =
      bytesPerSecond > 0 ? static_cast<int32_t>(static_cast<double>(glWaveElSize[el]) * 1000.0 / bytesPerSecond) : 0;
  // Without a video length, the frame count is glMaxFps x ms / 1000: 30 fps and 2500 ms give 75
  // frames.
  glWaveElLength[el] = videoLength > 0
                           ? videoLength
                           : static_cast<uint32_t>(static_cast<double>(glMaxFps) * glWaveElMs[el] / 1000.0);
  glWaveElBytesPerFrame[el] = WaveBytesPerFrameCal(glWaveElSize[el], glWaveElLength[el]);
  glWaveElUsedFrames[el] = 0;
  ++glWaveLoadSuu;
}

EditBox VideoLoadPlace() {
  const int32_t el = glLoadNum;
  // This fills the clipboard from element el, so the paste below creates the segment from it.
  CopyKukanFromLoad(el);
  int32_t k = 0;
  // Where the drop's hint showed it, else at the slider as a paste.
  const int32_t at = glDropInsertKukan;
  // The insertion hint is used only once; clearing it keeps a later load from pasting at a stale
  // position.
  glDropInsertKukan = -1;
  const EditBox b = at >= 0 ? KukanPasteAt(at, &k) : KukanPaste(&k);
  // A refusal box, or no new segment index, stops here before any table is touched.
  if (b.Shown() || k < 0) return b;
  glKukanElStart[k] = 0;
  // This resets the unused segment slots from glKukanSuu up to kKukanMax.
  KukanShokika(glKukanSuu, kKukanMax - glKukanSuu);
  glNowKukanNum = k;
  glNowIndex = glKukanPos[k];
  // The slider moves to the new segment's first frame, NowLookup finds the frame under it, and
  // NowValuesLoad loads that segment's values.
  glSliderX = PosToX(glNowIndex);
  NowLookup();
  glElLastIndex[el] = 0;
  NowValuesLoad(glNowKukanNum);
  // The entry after the last audio boundary follows the video track's end.
  if (glWaveKukanSuu + 1 < kKukanPosMax) glWaveKukanPos[glWaveKukanSuu + 1] = glTotalFrames;
  return {};
}

EditBox WaveLoadPlace() {
  const int32_t w = glWaveLoadNum;
  // The clipboard is overwritten for the audio track, then reset and filled by hand with the whole
  // element: start 0, full length, volume 50.
  CopyKukanOverwrite(1, w);
  CopyKukan& c = glCopyKukan;
  c = CopyKukan{};
  c.valid = 1;
  c.sourceKukan = glWaveNowKukanNum;
  c.elNum = w;
  c.track = 1;
  c.elStart = 0;
  c.length = static_cast<int32_t>(glWaveElLength[w]);
  c.vol = 50;
  int32_t k = 0;
  const int32_t at = glDropInsertWaveKukan;
  glDropInsertWaveKukan = -1;
  const EditBox b = at >= 0 ? WaveKukanPasteAt(at, &k) : WaveKukanPaste(&k);
  if (b.Shown() || k < 0) return b;
  glWaveKukanElStart[k] = 0;
  WaveKukanShokika(glWaveKukanSuu, kKukanMax - glWaveKukanSuu);
  // Once placed, the whole element counts as used.
  glWaveElUsedFrames[w] = static_cast<int32_t>(glWaveElLength[w]);
  // glWaveNowIndex itself is left alone; only the slider's x is recomputed and the new segment is
  // selected.
  glWaveSliderX = PosToX(glWaveNowIndex);
  glWaveTrackFlag = 1;
  glWaveSentakuKukan = static_cast<uint16_t>(k);
  return {};
}

EditBox AviLoadRefusal(double fps, uint32_t length) {
  EditBox box;
  box.title = "読み込めません";
  box.topmost = true;
  // Length is tested before rate, so a file with neither frames nor a valid rate gets the
  // no-frames text. !(fps > 0.0) also catches a rate that is NaN.
  if (length == 0) {
    box.text = "（；‘ v‘）/　このAVIファイルにはコマがひとつもないので、読み込みませんでした。";
  } else if (!(fps > 0.0) || fps > kElFpsMax) {
    box.text = "（；‘ v‘）/　このAVIファイルは1秒あたりのコマ数（fps）がおかしいので、読み込みませんでした。";
  }
  return box;
}

EditBox PictureLoadRefusal(int32_t seconds) {
  EditBox box;
  if (seconds >= 1) return box;
  box.title = "読み込めません";
  box.topmost = true;
  box.text = "（；‘ v‘）/　画像の長さは秒単位です。1秒より短い画像は作れないので、読み込みませんでした。";
  return box;
}

EditBox WaveLoadRefusal(int32_t w) {
  EditBox box;
  // Only an index out of range or an element of at least one frame leaves without change; an
  // element of 0 frames is taken back.
  if (w < 0 || w >= kElMax || glWaveElLength[w] > 0) return box;
  // The element is taken back whole: its slot is free again.
  glWaveElUsedFrames[w] = 0;
  WaveElementUsedLower(w, 0);
  glWaveElAviFile[w] = 0;
  std::memset(glWaveElName[w], 0, kElNameBytes);
  box.title = "読み込めません";
  box.topmost = true;
  box.text = "（；‘ v‘）/　この音は1コマより短いので、読み込みませんでした。";
  return box;
}
