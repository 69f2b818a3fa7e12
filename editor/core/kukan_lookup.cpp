/*
 * Maps a position on either track to the segment holding it and to the element and source frame
 * shown or played there; for video it also gives the rectangle and range limit at that position.
 * Both searches scan the boundary table for an exact start or for the first start past the
 * position. The video search then clamps into the existing segments, while the audio search
 * reports gaps and the end as no element. Motion kinds 5 to 7 advance shared phase values on every
 * call, so each lookup, not the passing of time, moves them on. After each lookup the hook is
 * called, if one is set.
 */
#include "editor/core/kukan_lookup.h"

#include <cmath>

#include "common/core/random_lcg.h"
#include "editor/core/document.h"

void (*glLookupTextsHook)(int track) = nullptr;

namespace {

// Straight movement of one coordinate from its start value to its end value,
// reached at the first position after the segment.
int32_t Straight(int32_t s, int32_t e, int32_t d, int32_t len) {
  // A zero length gives the start value. With s = 0, e = 100 and len = 50, d = 25 gives 50 and the
  // segment's last position d = 49 gives 98; the cast truncates toward zero.
  float slope = len > 0 ? static_cast<float>(e - s) / static_cast<float>(len) : 0.0f;
  float v = static_cast<float>(static_cast<float>(d) * slope) + static_cast<float>(s);
  return static_cast<int32_t>(v);
}

}  // namespace

void NowIndexToKukanNumAndElNum(uint32_t& index, int32_t& kukanNum, int32_t& elNum, uint32_t& indexInEl,
                                int32_t& indexInKukan, int32_t& kukanLength, int32_t& x, int32_t& y,
                                int32_t& w, int32_t& h, int32_t& genteiLeft, int32_t& genteiTop,
                                int32_t& genteiRight, int32_t& genteiBottom) {
  // The outputs are in-out: when the scan below finds no boundary at or past p, kukanNum keeps the
  // value the caller passed until it is clamped.
  const uint32_t p = index;
  // At position 0 with glLoadSuu at 0, the element is glLoadNum and every other output is 0,
  // without reading the segment tables.
  if (p == 0) {
    kukanNum = 0;
    if (glLoadSuu == 0) {
      elNum = glLoadNum;
      indexInEl = 0;
      indexInKukan = kukanLength = 0;
      x = y = w = h = 0;
      genteiLeft = genteiTop = genteiRight = genteiBottom = 0;
      if (glLookupTextsHook) glLookupTextsHook(0);
      return;
    }
  } else {
    // An exact match gives the segment starting at that boundary; otherwise the first larger
    // boundary gives the segment before it. The track's end matches the boundary one past the last
    // segment and is clamped back into that segment: boundaries 0, 100, 250 with p = 250 give
    // segment 1 at offset 150.
    for (int32_t k = 0; k < glKukanPosSuu && k < kKukanPosMax; ++k) {
      if (p == glKukanPos[k]) {
        kukanNum = k;
        break;
      }
      if (glKukanPos[k] > p) {
        kukanNum = k - 1;
        break;
      }
    }
  }
  if (kukanNum > glKukanSuu - 1) kukanNum = glKukanSuu - 1;
  if (kukanNum < 0) kukanNum = 0;
  const int32_t seg = kukanNum;
  const int32_t e = glKukanElNum[seg];
  elNum = e;
  const uint32_t start = glKukanPos[seg];
  // An offset that would be negative becomes 0, and the source frame is clamped to the element's
  // last frame when its length is known.
  const uint32_t d = p >= start ? p - start : 0;
  uint32_t f = static_cast<uint32_t>(glKukanElStart[seg]) + d;
  if (e >= 0 && e < kElMax && glElLength[e] > 0 && f > glElLength[e] - 1) f = glElLength[e] - 1;
  indexInEl = f;
  indexInKukan = static_cast<int32_t>(d);
  const int32_t len = glKukanSuu > 0 ? static_cast<int32_t>(glKukanPos[seg + 1] - start) : 0;
  kukanLength = len;

  // Kinds 0 to 5 move straight between the two rectangles, never narrower or lower than 2. Kind 5
  // then scales the rectangle about its centre by 1.2 + 0.2 sin(phase), a factor from 1.0 to 1.4,
  // so w = 100 at 1.4 gives x - 20 and w = 140. It also adds a vertical drift that takes a random
  // step on every call.
  const uint8_t k = glKukanJidou[seg];
  if (k <= 5) {
    x = Straight(glKukanX[seg], glKukanX2[seg], indexInKukan, len);
    y = Straight(glKukanY[seg], glKukanY2[seg], indexInKukan, len);
    w = Straight(glKukanW[seg], glKukanW2[seg], indexInKukan, len);
    h = Straight(glKukanH[seg], glKukanH2[seg], indexInKukan, len);
    if (w < 2) w = 2;
    if (h < 2) h = 2;
    if (k == 5) {
      const float s = static_cast<float>(0.2f * std::sin(glYurasuPhase) + 1.2f);
      glNowRndDWH = s;
      glYurasuPhase += 0.02f;
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      x = static_cast<int32_t>(static_cast<float>(x + static_cast<float>(static_cast<float>(fw - static_cast<float>(fw * s)) * 0.5f)));
      y = static_cast<int32_t>(static_cast<float>(y + static_cast<float>(static_cast<float>(fh - static_cast<float>(fh * s)) * 0.5f)));
      w = static_cast<int32_t>(static_cast<float>(fw * s));
      h = static_cast<int32_t>(static_cast<float>(fh * s));
      glYurasuDY += (RandUniform() - 0.5f) * 1.0f;
      y = static_cast<int32_t>(static_cast<float>(y + glYurasuDY));
    }
  } else if (k == 6 || k == 7) {
    // Kinds 6 and 7 ignore the end rectangle: x runs over 0 to 2X with sin(phase) and y with sin(2
    // phase), a figure eight around the start point, and kind 7 mirrors kind 6 left to right.
    // Width and height stay the start size.
    glHachiPhase += 0.01f;
    const float X = static_cast<float>(glKukanX[seg]), Y = static_cast<float>(glKukanY[seg]);
    x = k == 6 ? static_cast<int32_t>(X - X * std::sin(glHachiPhase)) : static_cast<int32_t>(X + X * std::sin(glHachiPhase));
    y = static_cast<int32_t>(Y - Y * std::sin(2.0f * glHachiPhase));
    w = glKukanW[seg];
    h = glKukanH[seg];
  }
  // Kinds above 7 keep the previous rectangle.

  const int32_t ew = e >= 0 && e < kElMax ? glElWidth[e] : 0;
  const int32_t eh = e >= 0 && e < kElMax ? glElHeight[e] : 0;
  // Range limits are kept in element pixels and are scaled to the displayed size: a left limit of
  // 40 on a 640-wide element shown 320 wide gives 20. With no known element or size they become 0.
  const float sx = ew > 0 ? static_cast<float>(w) / static_cast<float>(ew) : 0.0f;
  const float sy = eh > 0 ? static_cast<float>(h) / static_cast<float>(eh) : 0.0f;
  genteiLeft = static_cast<int32_t>(static_cast<float>(glKukanGenteiLeft[seg]) * sx);
  genteiTop = static_cast<int32_t>(static_cast<float>(glKukanGenteiTop[seg]) * sy);
  genteiRight = static_cast<int32_t>(static_cast<float>(glKukanGenteiRight[seg]) * sx);
  genteiBottom = static_cast<int32_t>(static_cast<float>(glKukanGenteiBottom[seg]) * sy);
  if (glLookupTextsHook) glLookupTextsHook(0);
}

// When p lies past every boundary, the scan changes nothing and kukanNum keeps the value the
// caller passed.
void WaveNowIndexToKukanNumAndElNum(uint32_t& index, int32_t& kukanNum, int32_t& elNum, uint32_t& indexInEl,
                                    int32_t& indexInKukan, int32_t& kukanLength) {
  const uint32_t p = index;
  for (int32_t k = 0; k < glWaveKukanPosSuu && k < kKukanPosMax; ++k) {
    if (p == glWaveKukanPos[k]) {
      kukanNum = k;
      break;
    }
    if (glWaveKukanPos[k] > p) {
      kukanNum = k - 1;
      break;
    }
  }
  if (kukanNum < 0) kukanNum = 0;
  const int32_t seg = kukanNum;
  if (glWaveKukanSuu == 0 || seg >= glWaveKukanSuu || seg >= kKukanMax || glWaveKukanElNum[seg] < 0) {
    // Empty track, a gap, or the very end of the track (one past the last
    // segment): no element sounds here.
    elNum = -1;
    indexInEl = 0;
    indexInKukan = seg < kKukanPosMax && p >= glWaveKukanPos[seg] ? static_cast<int32_t>(p - glWaveKukanPos[seg]) : 0;
    kukanLength = seg < glWaveKukanSuu ? static_cast<int32_t>(glWaveKukanPos[seg + 1] - glWaveKukanPos[seg]) : 0;
    if (glLookupTextsHook) glLookupTextsHook(1);
    return;
  }
  const int32_t w = glWaveKukanElNum[seg];
  elNum = w;
  // The frame is the segment's element start plus the offset, clamped to the element's last frame
  // when its length is known.
  const uint32_t d = p - glWaveKukanPos[seg];
  uint32_t f = static_cast<uint32_t>(glWaveKukanElStart[seg]) + d;
  if (w < kElMax && glWaveElLength[w] > 0 && f > glWaveElLength[w] - 1) f = glWaveElLength[w] - 1;
  indexInEl = f;
  indexInKukan = static_cast<int32_t>(d);
  kukanLength = static_cast<int32_t>(glWaveKukanPos[seg + 1] - glWaveKukanPos[seg]);
  if (glLookupTextsHook) glLookupTextsHook(1);
}

void NowLookup() {
  NowIndexToKukanNumAndElNum(glNowIndex, glNowKukanNum, glNowElNum, glNowIndexInNowEl, glNowIndexInNowKukan,
                             glNowKukanLength, glNowX, glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop,
                             glNowGenteiRight, glNowGenteiBottom);
}

void WaveNowLookup() {
  WaveNowIndexToKukanNumAndElNum(glWaveNowIndex, glWaveNowKukanNum, glWaveNowElNum, glWaveNowIndexInNowEl,
                                 glWaveNowIndexInNowKukan, glWaveNowKukanLength);
}
