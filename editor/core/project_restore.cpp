/*
 * Removes from the tracks the segments whose elements could not be opened again, then redoes the
 * logged sound operations on the sounds as loaded. Segments are deleted through the editor's own
 * delete commands, by pointing the current or selected segment at each one first, so slots and
 * totals are updated as a user deletion would. The selections and positions are then clamped to
 * the shorter tracks and looked up anew.
 */
#include "editor/core/project_restore.h"

#include <vector>

#include "editor/core/document_image.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/sound_delta.h"
#include "editor/core/sound_ops.h"

void ProjectSegmentsDrop(const bool videoGone[kElMax], const bool waveGone[kElMax]) {
  // The track choice is saved here and restored after the deletions.
  const uint8_t track = glWaveTrackFlag;
  glCutChuu = 0;
  // Walks backwards so a deletion never shifts a segment not yet visited.
  for (int32_t i = glKukanSuu - 1; i >= 0; --i) {
    const int32_t e = glKukanElNum[i];
    if (e < 0 || e >= kElMax || !videoGone[e]) continue;
    glNowKukanNum = i;
    KukanDelete();
  }
  for (int32_t i = glWaveKukanSuu - 1; i >= 0; --i) {
    const int32_t w = glWaveKukanElNum[i];
    if (w < 0 || w >= kElMax || !waveGone[w]) continue;
    glWaveSentakuKukan = static_cast<uint16_t>(i);
    WaveKukanDelete();
  }
  const CopyKukan& c = glCopyKukan;
  if (c.valid && c.elNum >= 0 && c.elNum < kElMax && (c.track == 0 ? videoGone[c.elNum] : waveGone[c.elNum]))
    glCopyKukan.valid = 0;
  glWaveTrackFlag = track;
  if (glNowIndex > glTotalFrames) glNowIndex = glTotalFrames;
  if (glNowKukanNum >= glKukanSuu) glNowKukanNum = glKukanSuu > 0 ? glKukanSuu - 1 : 0;
  // The audio position may run to the longer track, e.g. video 300 frames and audio 200 gives a
  // limit of 300.
  const uint32_t longer = glTotalFrames > glWaveTotalFrames ? glTotalFrames : glWaveTotalFrames;
  if (glWaveNowIndex > longer) glWaveNowIndex = longer;
  if (glWaveSentakuKukan >= glWaveKukanSuu) glWaveSentakuKukan = static_cast<uint16_t>(glWaveKukanSuu > 0 ? glWaveKukanSuu - 1 : 0);
  NowLookup();
  WaveNowLookup();
}

int32_t SoundOpsReplay(const bool skip[kElMax], MixSoundFind find, PictureSilenceRebuild rebuild) {
  int32_t lost = 0;
  // Loops over a copy, so it does not depend on glSoundOps staying unchanged while the operations
  // run.
  const std::vector<SoundOpEntry> ops = glSoundOps;
  for (const SoundOpEntry& o : ops) {
    const int32_t e = o.el;
    if (e < 0 || e >= kElMax || skip[e]) continue;
    switch (o.kind) {
      case SoundEdit::kShift: SoundShift(glElWaveData[e], glElWaveSize[e], o.shiftBytes); break;
      case SoundEdit::kMix: {
        int32_t samples = 0;
        const int16_t* audio = find != nullptr ? find(o.audioPath.c_str(), &samples) : nullptr;
        if (audio == nullptr || glElWaveData[e] == nullptr) {
          ++lost;
          break;
        }
        // Sizes are in bytes; halving gives 16-bit samples.
        MixKernel(o.mix, glElWaveData[e], glElWaveSize[e] / 2, audio, samples);
        break;
      }
      case SoundEdit::kRebuild:
        PictureSoundRebuild(e, static_cast<size_t>(glElWaveSize[e] / 2), static_cast<size_t>(o.samples), rebuild);
        break;
      default: break;
    }
  }
  return lost;
}
