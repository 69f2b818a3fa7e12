/*
 * Edits the segment tables of the video track (glKukan...) and the audio track (glWaveKukan...),
 * which are parallel arrays indexed by segment, plus a boundary table in which entry k is the
 * start of segment k and the last used entry is the track's length. Split puts one boundary in at
 * the slider and moves the later segments' fields up a slot with KukanIdou or WaveKukanIdou. Paste
 * moves the later boundaries on by the clipboard's length and fills the freed slot from
 * glCopyKukan, and delete does the reverse. Split, paste and delete end by looking up the slider
 * again, so the glNow or glWaveNow values match the changed tables. Refusals return before any
 * table is written.
 */
#include "editor/core/kukan_edit.h"

#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/element_release.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/kukan_move.h"
#include "editor/core/timebar_geometry.h"

namespace {

EditBox VideoInsert(int32_t k, int32_t* pasted);
EditBox WaveInsert(int32_t k, int32_t* pasted);

// True when p lies within 1 of any of the first posSuu boundaries; with a boundary at 100,
// positions 99, 100 and 101 count, so a split never leaves a piece shorter than 2 positions.
bool NearBoundary(uint32_t p, const uint32_t* pos, int32_t posSuu) {
  for (int32_t k = 0; k < posSuu && k < kKukanPosMax; ++k) {
    const uint32_t b = pos[k];
    if ((p >= b ? p - b : b - p) <= 1) return true;
  }
  return false;
}

// Audio slots with a negative element number are silent gaps; these two scans tell whether the
// track has any sound or any gap.
bool WaveHasSound() {
  for (int32_t i = 0; i < glWaveKukanSuu; ++i)
    if (glWaveKukanElNum[i] >= 0) return true;
  return false;
}

bool WaveHasGap() {
  for (int32_t i = 0; i < glWaveKukanSuu; ++i)
    if (glWaveKukanElNum[i] < 0) return true;
  return false;
}

// Removes `r` audio segments from `s` on, with their positions.
void WaveKukanRemove(int32_t s, int32_t r) {
  // The r segments cover `removed` positions, and every later boundary moves down r entries and
  // back by that amount: boundaries 0, 10, 30, 50 with s = 1 and r = 1 give removed = 20 and the
  // table 0, 10, 30.
  const uint32_t removed = glWaveKukanPos[s + r] - glWaveKukanPos[s];
  WaveKukanIdou(s, s + r, glWaveKukanPosSuu - s - r);
  for (int32_t m = s + r; m < glWaveKukanPosSuu; ++m) glWaveKukanPos[m - r] = glWaveKukanPos[m] - removed;
  glWaveKukanSuu -= r;
  glWaveKukanPosSuu -= r;
  glWaveTotalFrames -= removed;
  // Every slot from the new count to the table's end is marked silent, including the slots the
  // move left behind.
  for (int32_t i = glWaveKukanSuu; i < kKukanMax; ++i) glWaveKukanElNum[i] = -1;
  glWaveKukanPos[0] = 0;
}

}  // namespace

// Splits the segment under the video slider at the slider; n is the index the second piece takes.
// The lookup runs first, so glNowKukanNum, the interpolated rectangle and the element frame all
// describe the slider's position.
EditBox VideoKukanSplit() {
  NowLookup();
  const int32_t n = glNowKukanNum + 1;
  if (glKukanSuu >= kKukanMax) return KukanGenkaiBox();
  // A slider beyond the track's end has nothing to split either.
  if (glNowIndex == 0 || glNowIndex >= glTotalFrames || NearBoundary(glNowIndex, glKukanPos, glKukanPosSuu))
    return KugiriSumiBox();
  // Boundaries from n on move up one entry, the slider's position goes in at n, and the fields of
  // segments n and later move up a slot; boundaries 0, 100 with the slider at 40 give 0, 40, 100.
  for (int32_t m = glKukanPosSuu; m > n; --m) glKukanPos[m] = glKukanPos[m - 1];
  glKukanPos[n] = glNowIndex;
  KukanIdou(n + 1, n, glKukanPosSuu - n);
  // The first piece now ends at the rectangle shown at the slider, and the second starts there and
  // keeps the old end rectangle, so at the cut the rectangle stays the one shown there before.
  const int32_t s = n - 1;
  const int32_t x2 = glKukanX2[s], y2 = glKukanY2[s], w2 = glKukanW2[s], h2 = glKukanH2[s];
  glKukanX2[s] = glNowX;
  glKukanY2[s] = glNowY;
  glKukanW2[s] = glNowW;
  glKukanH2[s] = glNowH;
  glKukanElNum[n] = glNowElNum;
  // The second piece starts at the element frame that was under the slider, so the source runs on
  // without a break.
  glKukanElStart[n] = static_cast<int32_t>(glNowIndexInNowEl);
  glKukanX[n] = glNowX;
  glKukanY[n] = glNowY;
  glKukanW[n] = glNowW;
  glKukanH[n] = glNowH;
  glKukanX2[n] = x2;
  glKukanY2[n] = y2;
  glKukanW2[n] = w2;
  glKukanH2[n] = h2;
  glKukanHantenLR[n] = glKukanHantenLR[s];
  glKukanHantenUD[n] = glKukanHantenUD[s];
  EDVol[n] = EDVol[s];
  glKukanGenteiLeft[n] = glKukanGenteiLeft[s];
  glKukanGenteiTop[n] = glKukanGenteiTop[s];
  glKukanGenteiRight[n] = glKukanGenteiRight[s];
  glKukanGenteiBottom[n] = glKukanGenteiBottom[s];
  // Both parts keep the look of the segment that was cut in two.
  EDAkarusaD[n] = EDAkarusaD[s];
  EDRGBTsuyosaR[n] = EDRGBTsuyosaR[s];
  EDRGBTsuyosaG[n] = EDRGBTsuyosaG[s];
  EDRGBTsuyosaB[n] = EDRGBTsuyosaB[s];
  EDContrastTsuyosa[n] = EDContrastTsuyosa[s];
  EDSaidoTsuyosa[n] = EDSaidoTsuyosa[s];
  glKukanJidou[n] = glKukanJidou[s];
  glKukanBokashi[n] = glKukanBokashi[s];
  // The slot still holds the flags of the segment after the new piece: no
  // fade or pause point was asked for at the new boundary.
  glKukanRenketsu[n] = 0;
  glKukanTeishi[n] = 0;
  ++glKukanSuu;
  ++glKukanPosSuu;
  // The slider steps one position into the new piece, which lies inside it because the next
  // boundary is at least 2 further on; the lookup then names segment n and NowValuesLoad is given
  // that index.
  ++glNowIndex;
  NowLookup();
  NowValuesLoad(glNowKukanNum);
  return {};
}

// Audio version of the split, where a slot holds only element, element start, volume and
// cross-fade flag. The second piece takes its volume from the piece before the cut.
EditBox WaveKukanSplit() {
  WaveNowLookup();
  const int32_t n = glWaveNowKukanNum + 1;
  if (glWaveKukanSuu >= kKukanMax) return KukanGenkaiBox();
  if (glWaveNowIndex == 0 || glWaveNowIndex >= glWaveTotalFrames ||
      NearBoundary(glWaveNowIndex, glWaveKukanPos, glWaveKukanPosSuu))
    return KugiriSumiBox();
  for (int32_t m = glWaveKukanPosSuu; m > n; --m) glWaveKukanPos[m] = glWaveKukanPos[m - 1];
  glWaveKukanPos[n] = glWaveNowIndex;
  WaveKukanIdou(n + 1, n, glWaveKukanPosSuu - n);
  glWaveKukanElNum[n] = glWaveNowElNum;
  glWaveKukanElStart[n] = static_cast<int32_t>(glWaveNowIndexInNowEl);
  WaveEDVol[n] = WaveEDVol[n - 1];
  glWaveRenketsu[n] = 0;
  ++glWaveKukanSuu;
  ++glWaveKukanPosSuu;
  // If the last piece is silent, WaveSukimaSeiri drops it here.
  WaveSukimaSeiri();
  // Unlike the video split, glWaveSentakuKukan is left as it was; only the slider steps into the
  // new piece.
  ++glWaveNowIndex;
  WaveNowLookup();
  return {};
}

// Refuses only when neither track has anything. Otherwise glWaveTrackFlag picks the track even if
// that track is empty, and the split there then refuses with KugiriSumiBox because its slider is
// at or past a zero length.
EditBox KukanSplit() {
  if (glKukanSuu == 0 && !WaveHasSound()) return KugiruMonoNashiBox();
  if (glWaveTrackFlag == 1) return WaveKukanSplit();
  return VideoKukanSplit();
}

// Copies the video segment under the slider into glCopyKukan, with its length in positions, and
// does nothing on an empty track. glNowKukanNum is used as it stands, without a new lookup.
// CopyKukanOverwrite runs before the clipboard fields are replaced and is given the track and the
// new element.
void KukanCopy() {
  if (glKukanSuu <= 0) return;
  const int32_t i = glNowKukanNum;
  CopyKukanOverwrite(0, glKukanElNum[i]);
  CopyKukan& c = glCopyKukan;
  c.valid = 1;
  c.sourceKukan = i;
  c.elNum = glKukanElNum[i];
  c.elStart = glKukanElStart[i];
  c.length = static_cast<int32_t>(glKukanPos[i + 1] - glKukanPos[i]);
  c.x = glKukanX[i];
  c.y = glKukanY[i];
  c.w = glKukanW[i];
  c.h = glKukanH[i];
  c.x2 = glKukanX2[i];
  c.y2 = glKukanY2[i];
  c.w2 = glKukanW2[i];
  c.h2 = glKukanH2[i];
  c.genteiLeft = glKukanGenteiLeft[i];
  c.genteiTop = glKukanGenteiTop[i];
  c.genteiRight = glKukanGenteiRight[i];
  c.genteiBottom = glKukanGenteiBottom[i];
  c.hantenLR = static_cast<uint8_t>(glKukanHantenLR[i]);
  c.hantenUD = static_cast<uint8_t>(glKukanHantenUD[i]);
  c.vol = EDVol[i];
  c.renketsu = glKukanRenketsu[i];
  c.teishi = glKukanTeishi[i];
  c.track = 0;
  c.akarusa = EDAkarusaD[i];
  c.tsuyosaR = EDRGBTsuyosaR[i];
  c.tsuyosaG = EDRGBTsuyosaG[i];
  c.tsuyosaB = EDRGBTsuyosaB[i];
  c.contrast = EDContrastTsuyosa[i];
  c.saido = EDSaidoTsuyosa[i];
  c.jidou = glKukanJidou[i];
  c.bokashi = glKukanBokashi[i];
}

// The selected audio segment (glWaveSentakuKukan) is copied, not the one under the slider. Any gap
// on the track refuses the copy; an empty track has no gap and returns an empty box without
// copying.
EditBox WaveKukanCopy() {
  if (WaveHasGap()) return TobiishiBox();
  if (glWaveKukanSuu <= 0) return {};
  const int32_t i = glWaveSentakuKukan;
  CopyKukanOverwrite(1, glWaveKukanElNum[i]);
  CopyKukan& c = glCopyKukan;
  c.valid = 1;
  c.sourceKukan = i;
  c.elNum = glWaveKukanElNum[i];
  c.elStart = glWaveKukanElStart[i];
  c.length = static_cast<int32_t>(glWaveKukanPos[i + 1] - glWaveKukanPos[i]);
  c.vol = WaveEDVol[i];
  c.renketsu = glWaveRenketsu[i];
  c.track = 1;
  return {};
}

// A clipboard can go onto a track only when it was copied from that track, its element index is in
// range, its length is positive and that track's file table still has a nonzero entry for the
// element; an audio copy is never pasteable on the video track.
bool CopyKukanPastableOn(uint8_t track) {
  const CopyKukan& c = glCopyKukan;
  if (c.valid == 0 || c.track != track || c.elNum < 0 || c.elNum >= kElMax || c.length <= 0) return false;
  return c.track == 0 ? glElAviFile[c.elNum] != 0 : glWaveElAviFile[c.elNum] != 0;
}

bool CopyKukanPastable() { return CopyKukanPastableOn(glWaveTrackFlag); }

// Picks the insert index k from the slider, then inserts through VideoInsert; pasted is -1 on
// every refusal, and an empty track takes the clip as segment 0.
EditBox KukanPaste(int32_t* pasted) {
  if (pasted) *pasted = -1;
  if (glKukanSuu >= kKukanMax) return KukanGenkaiBox();
  // Nothing from the other track or of an element that is gone.
  if (!CopyKukanPastableOn(0)) return {};
  int32_t k = 0;
  if (glKukanSuu > 0) {
    NowLookup();
    k = -1;
    // k is chosen in this order: at the track's first two positions, before segment 0; in the last
    // segment within 3 positions of the end, appended; otherwise before the first segment whose
    // start lies within 4 positions. With boundaries 0, 100, 250 and length 400, slider 97 gives
    // 1, slider 398 gives 3 and slider 180 matches nothing. The end test is done in 64 bits so
    // that a length below 3 does not wrap.
    if (glNowKukanNum == 0 && glNowIndex <= 1) {
      k = 0;
    } else if (glNowKukanNum == glKukanSuu - 1 && static_cast<int64_t>(glNowIndex) >= static_cast<int64_t>(glTotalFrames) - 3) {
      k = glKukanSuu;
    } else {
      for (int32_t j = 0; j < glKukanSuu; ++j) {
        const uint32_t b = glKukanPos[j];
        if ((glNowIndex >= b ? glNowIndex - b : b - glNowIndex) <= 4) {
          k = j;
          break;
        }
      }
    }
    if (k < 0) {
      // The slider stands inside a segment: split it there first; the new
      // segment would then be the 51st.
      if (glKukanSuu >= kKukanMax - 1) return KukanGenkaiBox();
      // After the split the slider is one position into the second piece, which glNowKukanNum now
      // names, so inserting before it places the clip at the slider. A refused split is passed on
      // unchanged.
      const EditBox b = VideoKukanSplit();
      if (b.Shown()) return b;
      k = glNowKukanNum;
    }
  }
  return VideoInsert(k, pasted);
}

// k is clamped to 0 through the segment count: -2 becomes 0, and 9 with 4 segments becomes 4, an
// append.
EditBox KukanPasteAt(int32_t k, int32_t* pasted) {
  if (pasted) *pasted = -1;
  if (glKukanSuu >= kKukanMax) return KukanGenkaiBox();
  if (!CopyKukanPastableOn(0)) return {};
  return VideoInsert(k < 0 ? 0 : (k > glKukanSuu ? glKukanSuu : k), pasted);
}

namespace {

// Inserts glCopyKukan as video segment k, after the callers have checked the slot limit and the
// clipboard. Boundary k stays as the new segment's start, and every later boundary moves up an
// entry and on by the clip's length: boundaries 0, 100, 250 with a 30-position clip at k = 1
// become 0, 100, 130, 280.
EditBox VideoInsert(int32_t k, int32_t* pasted) {
  const CopyKukan& c = glCopyKukan;
  const uint32_t len = static_cast<uint32_t>(c.length);
  for (int32_t m = glKukanPosSuu; m > k; --m) glKukanPos[m] = glKukanPos[m - 1] + len;
  glKukanPos[0] = 0;
  // Appending needs no field move; otherwise segments k and later move up a slot, which frees k.
  if (k < glKukanSuu) KukanIdou(k + 1, k, glKukanSuu - k);
  glTotalFrames += len;
  if (c.elNum >= 0 && c.elNum < kElMax) glElUsedFrames[c.elNum] += c.length;
  glKukanElNum[k] = c.elNum;
  glKukanElStart[k] = c.elStart;
  glKukanX[k] = c.x;
  glKukanY[k] = c.y;
  glKukanW[k] = c.w;
  glKukanH[k] = c.h;
  glKukanX2[k] = c.x2;
  glKukanY2[k] = c.y2;
  glKukanW2[k] = c.w2;
  glKukanH2[k] = c.h2;
  glKukanGenteiLeft[k] = c.genteiLeft;
  glKukanGenteiTop[k] = c.genteiTop;
  glKukanGenteiRight[k] = c.genteiRight;
  glKukanGenteiBottom[k] = c.genteiBottom;
  glKukanHantenLR[k] = c.hantenLR;
  glKukanHantenUD[k] = c.hantenUD;
  EDVol[k] = c.vol;
  glKukanRenketsu[k] = c.renketsu;
  glKukanTeishi[k] = c.teishi;
  EDAkarusaD[k] = c.akarusa;
  EDRGBTsuyosaR[k] = c.tsuyosaR;
  EDRGBTsuyosaG[k] = c.tsuyosaG;
  EDRGBTsuyosaB[k] = c.tsuyosaB;
  EDContrastTsuyosa[k] = c.contrast;
  EDSaidoTsuyosa[k] = c.saido;
  glKukanJidou[k] = c.jidou;
  glKukanBokashi[k] = c.bokashi;
  // Segment 0 never cross-fades, even when the clip carried the flag and went in first.
  glKukanRenketsu[0] = 0;
  ++glKukanSuu;
  ++glKukanPosSuu;
  // The slider stands one position into the new segment, and glElLastIndex of its element is set
  // to the frame there.
  glNowIndex = glKukanPos[k] + 1;
  glNowKukanNum = k;
  NowLookup();
  if (glNowElNum >= 0 && glNowElNum < kElMax) glElLastIndex[glNowElNum] = glNowIndexInNowEl;
  NowValuesLoad(glNowKukanNum);
  ScaleRuleApply();
  if (pasted) *pasted = k;
  return {};
}

}  // namespace

// Chooses k from the audio boundaries in the same way as KukanPaste. The audio track becomes the
// active one before any check, so even a refused paste leaves glWaveTrackFlag at 1, and
// CopyKukanPastable then tests the clipboard against the audio track.
EditBox WaveKukanPaste(int32_t* pasted) {
  if (pasted) *pasted = -1;
  glWaveTrackFlag = 1;
  if (glWaveKukanSuu >= kKukanMax) return KukanGenkaiBox();
  if (!CopyKukanPastable()) return {};
  int32_t k = 0;
  if (glWaveKukanSuu > 0) {
    WaveNowLookup();
    k = -1;
    if (glWaveNowKukanNum == 0 && glWaveNowIndex <= 1) {
      k = 0;
    } else if (glWaveNowKukanNum >= glWaveKukanSuu - 1 &&
               static_cast<int64_t>(glWaveNowIndex) >= static_cast<int64_t>(glWaveTotalFrames) - 3) {
      // In the last segment's last positions or at the track's very end
      // (the audio lookup gives one past the last segment there).
      k = glWaveKukanSuu;
    } else {
      for (int32_t j = 0; j < glWaveKukanSuu; ++j) {
        const uint32_t b = glWaveKukanPos[j];
        if ((glWaveNowIndex >= b ? glWaveNowIndex - b : b - glWaveNowIndex) <= 4) {
          k = j;
          break;
        }
      }
    }
    if (k < 0) {
      // There must be room for both the split's new piece and the clip.
      if (glWaveKukanSuu >= kKukanMax - 1) return KukanGenkaiBox();
      const EditBox b = WaveKukanSplit();
      if (b.Shown()) return b;
      k = glWaveNowKukanNum;
    }
  }
  return WaveInsert(k, pasted);
}

EditBox WaveKukanPasteAt(int32_t k, int32_t* pasted) {
  if (pasted) *pasted = -1;
  glWaveTrackFlag = 1;
  if (glWaveKukanSuu >= kKukanMax) return KukanGenkaiBox();
  if (!CopyKukanPastable()) return {};
  return WaveInsert(k < 0 ? 0 : (k > glWaveKukanSuu ? glWaveKukanSuu : k), pasted);
}

namespace {

// Audio version of VideoInsert. The slider position is kept, so the lookup afterwards may find a
// different segment under it. A clip inserted as segment 0 loses its cross-fade flag.
EditBox WaveInsert(int32_t k, int32_t* pasted) {
  const CopyKukan& c = glCopyKukan;
  const uint32_t len = static_cast<uint32_t>(c.length);
  for (int32_t m = glWaveKukanPosSuu; m > k; --m) glWaveKukanPos[m] = glWaveKukanPos[m - 1] + len;
  glWaveKukanPos[0] = 0;
  if (k < glWaveKukanSuu) WaveKukanIdou(k + 1, k, glWaveKukanSuu - k);
  glWaveTotalFrames += len;
  if (c.elNum >= 0 && c.elNum < kElMax) glWaveElUsedFrames[c.elNum] += c.length;
  glWaveKukanElNum[k] = c.elNum;
  glWaveKukanElStart[k] = c.elStart;
  WaveEDVol[k] = c.vol;
  glWaveRenketsu[k] = k == 0 ? 0 : c.renketsu;
  ++glWaveKukanSuu;
  ++glWaveKukanPosSuu;
  WaveNowLookup();
  WaveSukimaSeiri();
  ScaleRuleApply();
  if (pasted) *pasted = k;
  return {};
}

}  // namespace

// Deletes the video segment under the slider, clamped to the last one. For a middle segment, the
// later fields move down a slot and the later boundaries move down an entry and back by its
// length; for the last segment, lowering the counts is enough. With boundaries 0, 100, 250, 400,
// deleting segment 1 or segment 2 both leave 0, 100, 250 and a total of 250.
void KukanDelete() {
  if (glKukanSuu <= 0) {
    glCutChuu = 0;
    return;
  }
  const int32_t i = glNowKukanNum < glKukanSuu ? glNowKukanNum : glKukanSuu - 1;
  const uint32_t len = glKukanPos[i + 1] - glKukanPos[i];
  const int32_t el = glKukanElNum[i];
  const bool wasLast = i == glKukanSuu - 1;
  if (!wasLast) {
    KukanIdou(i, i + 1, glKukanPosSuu - i - 1);
    for (int32_t m = i + 1; m < glKukanPosSuu; ++m) glKukanPos[m - 1] = glKukanPos[m] - len;
    glKukanPos[0] = 0;
  }
  --glKukanPosSuu;
  --glKukanSuu;
  glTotalFrames -= len;
  // glCutChuu is cleared only at the end, so ElementUsedLower still sees the mark KukanCut set.
  ElementUsedLower(el, static_cast<int32_t>(len));
  ScaleRuleApply();
  // The segment that moved into the deleted one's place is selected, or the new last one when the
  // last was deleted; an empty track selects 0 with the slider at position 0.
  int32_t sel = i;
  if (wasLast) sel = glKukanSuu > 0 ? glKukanSuu - 1 : 0;
  glNowKukanNum = sel;
  glNowIndex = glKukanPos[sel];
  glSliderX = PosToX(glNowIndex);
  NowLookup();
  if (glKukanSuu > 0 && glNowElNum >= 0 && glNowElNum < kElMax) glElLastIndex[glNowElNum] = glNowIndexInNowEl;
  NowValuesLoad(glNowKukanNum);
  glCutChuu = 0;
}

// Deletes the selected audio segment, taking a gap just before it along. Sound 0-50, gap 50-80,
// sound 80-120: deleting the last segment removes 70 positions and leaves one segment of 50, and
// the selection 1 is then clamped to 0.
void WaveKukanDelete() {
  if (glWaveKukanSuu <= 0) {
    glCutChuu = 0;
    return;
  }
  int32_t i = glWaveSentakuKukan < glWaveKukanSuu ? glWaveSentakuKukan : glWaveKukanSuu - 1;
  const uint32_t len = glWaveKukanPos[i + 1] - glWaveKukanPos[i];
  const int32_t el = glWaveKukanElNum[i];
  if (i > 0 && glWaveKukanElNum[i - 1] < 0) {
    // The gap before it carried no sound of its own: it goes too.
    WaveKukanRemove(i - 1, 2);
    --i;
  } else {
    WaveKukanRemove(i, 1);
  }
  // Only the deleted segment's own length is given back to its element; the gap belonged to no
  // element.
  WaveElementUsedLower(el, static_cast<int32_t>(len));
  WaveSukimaSeiri();
  ScaleRuleApply();
  if (i >= glWaveKukanSuu) i = glWaveKukanSuu > 0 ? glWaveKukanSuu - 1 : 0;
  glWaveSentakuKukan = static_cast<uint16_t>(i);
  // An empty track has no segment to look up, so the glWaveNow values are set by hand to position
  // 0 with no element.
  if (glWaveKukanSuu > 0) {
    glWaveNowIndex = glWaveKukanPos[i];
    WaveNowLookup();
  } else {
    glWaveNowIndex = 0;
    glWaveNowKukanNum = 0;
    glWaveNowElNum = -1;
    glWaveNowIndexInNowEl = 0;
  }
  glWaveSliderX = PosToX(glWaveNowIndex);
  glCutChuu = 0;
}

// Needs at least two video segments. The copy is taken before the cut mark is set, and the delete
// clears the mark at its end.
EditBox KukanCut() {
  if (glKukanSuu <= 1) return CutHitotsuBox();
  KukanCopy();
  glCutChuu = 1;
  KukanDelete();
  return {};
}

// A refused copy (a gap on the track) is returned and nothing is deleted; an empty track returns
// the empty box unchanged.
EditBox WaveKukanCut() {
  const EditBox b = WaveKukanCopy();
  if (b.Shown() || glWaveKukanSuu <= 0) return b;
  glCutChuu = 1;
  WaveKukanDelete();
  return {};
}
