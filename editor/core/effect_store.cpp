/*
 * Writes the answers of the effect commands into the per-segment tables and keeps the position and
 * size dialog's current values (glNowX, glNowY, glNowW, glNowH, glNowScale) in step with them.
 * Each store routine walks the segments through EachInScope, which tests every index below
 * glKukanSuu with EffectScopeHas, so all three scopes share one filter keyed on glNowKukanNum and
 * glNowElNum. The automatic-motion routines build start and end rectangles from the element size
 * and the canvas size, and record the motion kind in glKukanJidou. Each position dialog change
 * ends in AfterChange, which clamps the size and rescales the range; only IchiOk and
 * IchiRenderStore write the rectangle back to a segment.
 */
#include "editor/core/effect_store.h"

#include "common/core/random_lcg.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"

// Current width over element width. IchiOpen, IchiCancel and rows 5, 9 and 10 set it, and
// CentreRule multiplies the centre point by it.
float glNowScale = 1.0f;
// Set to 1 by a thumbnail click and back to 0 by IchiOpen. While it is 1, the size rows move the
// position through CentreRule.
uint8_t glChuushinFlag = 0;
// The clicked point in element pixels, which is the thumbnail offset times the click factor.
int32_t glChuushinX = 0, glChuushinY = 0;

namespace {

// Saturates instead of wrapping when narrowing: 200 stores 127 and -300 stores -128.
int8_t Byte(int32_t v) { return static_cast<int8_t>(v < -128 ? -128 : v > 127 ? 127 : v); }

// trunc(single(a x b / c)) of integers, as the commands divide.
int32_t MulDivF(int32_t a, int32_t b, int32_t c) {
  // A zero divisor gives 0. A missing element (width or height 0) therefore yields a size of 0,
  // which Rect then raises to 2.
  if (c == 0) return 0;
  // The product is formed in float and truncated toward zero. For example, MulDivF(480, 1280, 640)
  // gives 960.
  return static_cast<int32_t>(static_cast<float>(a) * static_cast<float>(b) / static_cast<float>(c));
}

// A negative or out-of-range element number, as for a segment with no element, gives 0 here and in
// ElH.
int32_t ElW(int32_t seg) {
  const int32_t e = glKukanElNum[seg];
  return e >= 0 && e < kElMax ? glElWidth[e] : 0;
}
int32_t ElH(int32_t seg) {
  const int32_t e = glKukanElNum[seg];
  return e >= 0 && e < kElMax ? glElHeight[e] : 0;
}

// Bounded by both glKukanSuu and the table size, so a count larger than the tables cannot index
// past them.
template <typename F>
void EachInScope(EffectScope scope, F f) {
  for (int32_t i = 0; i < glKukanSuu && i < kKukanMax; ++i)
    if (EffectScopeHas(scope, i)) f(i);
}

// Start (W, H) and end (W2, H2) get the same size, so the motion only moves the picture. Each side
// is at least 2, the same minimum AfterChange and IchiOk keep.
void Rect(int32_t seg, int32_t x, int32_t y, int32_t w, int32_t h, int32_t x2, int32_t y2) {
  if (w < 2) w = 2;
  if (h < 2) h = 2;
  glKukanX[seg] = x;
  glKukanY[seg] = y;
  glKukanW[seg] = glKukanW2[seg] = w;
  glKukanH[seg] = glKukanH2[seg] = h;
  glKukanX2[seg] = x2;
  glKukanY2[seg] = y2;
}

// The constant sits just below 16/9: 1920 x 1080 gives 1.77778, which counts as wide, while 4:3
// does not. A zero height gives false.
bool Wide(int32_t seg) {
  const int32_t eh = ElH(seg);
  return eh > 0 && static_cast<double>(ElW(seg)) / static_cast<double>(eh) >= 1.77777;
}

}  // namespace

// The first checked row wins: nowKukan and all both true gives kScopeNowKukan.
EffectScope EffectScopeFrom(bool nowKukan, bool all, bool sameEl) {
  if (nowKukan) return kScopeNowKukan;
  if (all) return kScopeAll;
  if (sameEl) return kScopeSameEl;
  return kScopeNone;
}

// kScopeNone matches no segment, so a store with no row checked changes nothing.
bool EffectScopeHas(EffectScope scope, int32_t seg) {
  if (seg < 0 || seg >= glKukanSuu || seg >= kKukanMax) return false;
  switch (scope) {
    case kScopeNowKukan: return seg == glNowKukanNum;
    case kScopeAll: return true;
    case kScopeSameEl: return glKukanElNum[seg] == glNowElNum;
    default: return false;
  }
}

// With glNowElNum 3 and gazou false, the label is "動画3にかける".
std::string EffectScopeElLabel(bool gazou) {
  return std::string(gazou ? "画像" : "動画") + std::to_string(glNowElNum) + "にかける";
}

void AkarusaStore(EffectScope scope) {
  // Each store copies the one current value into every segment of the scope, clamped to the int8_t
  // table range.
  EachInScope(scope, [](int32_t i) { EDAkarusaD[i] = Byte(glNowAkarusa); });
}
void ContrastStore(EffectScope scope) {
  EachInScope(scope, [](int32_t i) { EDContrastTsuyosa[i] = Byte(glNowContrastTsuyosa); });
}
void SaidoStore(EffectScope scope) {
  EachInScope(scope, [](int32_t i) { EDSaidoTsuyosa[i] = Byte(glNowSaidoTsuyosa); });
}
void IroaiStore(EffectScope scope) {
  EachInScope(scope, [](int32_t i) {
    EDRGBTsuyosaR[i] = Byte(glNowRTsuyosa);
    EDRGBTsuyosaG[i] = Byte(glNowGTsuyosa);
    EDRGBTsuyosaB[i] = Byte(glNowBTsuyosa);
  });
}
void BokashiStore(EffectScope scope) {
  // Blur has its own range of 0 to 4: 7 stores 4 and -1 stores 0.
  EachInScope(scope, [](int32_t i) { glKukanBokashi[i] = static_cast<int8_t>(glNowBokashi < 0 ? 0 : glNowBokashi > 4 ? 4 : glNowBokashi); });
}
// The flip flags are stored as given, without a range check.
void HantenStore(EffectScope scope, int32_t lr, int32_t ud) {
  EachInScope(scope, [&](int32_t i) {
    glKukanHantenLR[i] = lr;
    glKukanHantenUD[i] = ud;
  });
}
// The range is stored in the caller's units unchanged; NowGenteiFromStored is what scales it to
// the current size.
void GenteiStore(EffectScope scope, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EachInScope(scope, [&](int32_t i) {
    glKukanGenteiLeft[i] = left;
    glKukanGenteiTop[i] = top;
    glKukanGenteiRight[i] = right;
    glKukanGenteiBottom[i] = bottom;
  });
}

// Each edge is multiplied by the current size over the element size and truncated. An element 640
// wide shown at glNowW 1280 gives sx 2, so a left of 10 becomes 20. A missing element gives a
// factor of 0, so all four become 0.
void NowGenteiFromStored(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t seg = glNowKukanNum;
  const int32_t ew = seg >= 0 && seg < kKukanMax ? ElW(seg) : 0;
  const int32_t eh = seg >= 0 && seg < kKukanMax ? ElH(seg) : 0;
  const float sx = ew > 0 ? static_cast<float>(glNowW) / static_cast<float>(ew) : 0.0f;
  const float sy = eh > 0 ? static_cast<float>(glNowH) / static_cast<float>(eh) : 0.0f;
  glNowGenteiLeft = static_cast<int32_t>(static_cast<float>(left) * sx);
  glNowGenteiTop = static_cast<int32_t>(static_cast<float>(top) * sy);
  glNowGenteiRight = static_cast<int32_t>(static_cast<float>(right) * sx);
  glNowGenteiBottom = static_cast<int32_t>(static_cast<float>(bottom) * sy);
}

void JidouRectSet(int32_t seg, int32_t kind) {
  if (seg < 0 || seg >= kKukanMax) return;
  const int32_t ew = ElW(seg), eh = ElH(seg);
  // Read before Rect overwrites the stored start size.
  const int32_t w0 = glKukanW[seg], h0 = glKukanH[seg];
  switch (kind) {
    // Kinds 1 and 2 span the canvas width, with height from the element's aspect. Kind 1 starts at
    // the bottom edge and ends at the top; kind 2 goes the other way.
    case 1:
    case 2: {
      const int32_t h = MulDivF(eh, kGamenWidth, ew);
      if (kind == 1) Rect(seg, 0, kGamenHeight - h, kGamenWidth, h, 0, 0);
      else Rect(seg, 0, 0, kGamenWidth, h, 0, kGamenHeight - h);
      break;
    }
    // Kinds 3 and 4 span the canvas height, with width from the stored start rectangle's aspect.
    // Kind 3 moves from the left edge to the right; kind 4 goes the other way.
    case 3:
    case 4: {
      const int32_t w = MulDivF(w0, kGamenHeight, h0);
      if (kind == 3) Rect(seg, 0, 0, w, kGamenHeight, kGamenWidth - w, 0);
      else Rect(seg, kGamenWidth - w, 0, w, kGamenHeight, 0, 0);
      break;
    }
    default: return;
  }
  // Reached only for kinds 1 to 4; any other kind leaves both the rectangle and glKukanJidou
  // untouched.
  glKukanJidou[seg] = static_cast<uint8_t>(kind);
}

void HachiSetup(int32_t seg) {
  if (seg < 0 || seg >= kKukanMax) return;
  int32_t w, h;
  // Wide pictures get kind 7, a fixed height, and a width from the stored rectangle's aspect times
  // 1.3. Others get kind 6, a fixed width, and a height from the element's aspect times 1.3.
  if (Wide(seg)) {
    glKukanJidou[seg] = 7;
    h = 624;
    w = MulDivF(glKukanW[seg], kGamenHeight, glKukanH[seg]);
    w = static_cast<int32_t>(w * 1.3);
  } else {
    glKukanJidou[seg] = 6;
    w = 1110;
    h = MulDivF(ElH(seg), kGamenWidth, ElW(seg));
    h = static_cast<int32_t>(h * 1.3);
  }
  // Centred by plain halving, so a rectangle larger than the canvas gets negative x or y. Start
  // and end positions are identical.
  const int32_t x = (kGamenWidth - w) / 2, y = (kGamenHeight - h) / 2;
  Rect(seg, x, y, w, h, x, y);
}

void JidouApply(int32_t choice, bool yurasu, uint32_t seed) {
  if (glKukanSuu <= 0) return;
  if (choice == kJidouTekitou) {
    // Seeding first makes the same seed reproduce the same motions for every segment.
    RandSeed(seed);
    for (int32_t s = 0; s < glKukanSuu && s < kKukanMax; ++s) {
      // The selection globals are set per segment and stay on the last segment when the loop ends.
      glNowKukanNum = s;
      glNowIndex = glKukanPos[s];
      glNowElNum = glKukanElNum[s];
      // The draw 1 + 6u is truncated. Kinds 1 to 4 become a direction chosen by the aspect (3 when
      // wide, else 1), and 5 becomes the figure eight. For example, u = 0.7 gives 5, which becomes
      // 6 and goes to HachiSetup; u = 0.2 gives 2, which becomes 3 or 1.
      int32_t kind = static_cast<int32_t>(1.0f + 6.0f * RandUniform());
      if (kind == 5) kind = 6;
      if (kind >= 1 && kind <= 4) kind = Wide(s) ? 3 : 1;
      if (kind == 6) HachiSetup(s);
      else JidouRectSet(s, kind);
      // Kind 5 overwrites the recorded kind but keeps the rectangles just set.
      if (yurasu) glKukanJidou[s] = 5;
    }
    return;
  }
  const int32_t s = glNowKukanNum;
  if (s < 0 || s >= glKukanSuu) return;
  // Choices other than 1 to 4 and 6, such as 0, set no rectangle.
  if (choice >= 1 && choice <= 4) JidouRectSet(s, choice);
  else if (choice == 6) HachiSetup(s);
  if (yurasu) glKukanJidou[s] = 5;
  // Nothing chosen and "揺らす" cleared: a segment that only shook stops.
  else if (choice == 0 && glKukanJidou[s] == 5) glKukanJidou[s] = 0;
}

// ---- Position and size ----------------------------------------------------------

namespace {

// Both return 0 when the selection is outside the tables.
int32_t NowElW() { return glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? ElW(glNowKukanNum) : 0; }
int32_t NowElH() { return glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? ElH(glNowKukanNum) : 0; }

// With a centre point set, places the rectangle so that the clicked element point, scaled by
// glNowScale, lands at (427, 240). For example, scale 2 and point (100, 50) give x 227 and y 140.
void CentreRule() {
  if (glChuushinFlag != 1) return;
  glNowX = static_cast<int32_t>(static_cast<float>(427.0f - glNowScale * static_cast<float>(glChuushinX)));
  glNowY = static_cast<int32_t>(static_cast<float>(240.0f - glNowScale * static_cast<float>(glChuushinY)));
}

// The size is clamped before the range is rescaled, because NowGenteiFromStored reads glNowW and
// glNowH.
void AfterChange() {
  if (glNowW < 2) glNowW = 2;
  if (glNowH < 2) glNowH = 2;
  const int32_t s = glNowKukanNum;
  if (s < 0 || s >= kKukanMax) return;
  NowGenteiFromStored(glKukanGenteiLeft[s], glKukanGenteiTop[s], glKukanGenteiRight[s], glKukanGenteiBottom[s]);
}

}  // namespace

// A missing element gives scale 1. Clearing the centre point means size rows leave the position
// alone until a click.
void IchiOpen() {
  const int32_t ew = NowElW();
  glNowScale = ew > 0 ? static_cast<float>(glNowW) / static_cast<float>(ew) : 1.0f;
  glChuushinFlag = 0;
}

bool IchiRowChange(int32_t row, int32_t value) {
  const int32_t ew = NowElW(), eh = NowElH();
  // Falls back to segment 0 when the selection is outside the tables.
  const int32_t s = glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? glNowKukanNum : 0;
  const int32_t w0 = glKukanW[s], h0 = glKukanH[s];
  bool rows13 = false;
  switch (row) {
    case 1: glNowX = value; break;
    case 2:
      // Rows 2 and 4 act as three choices: a negative value snaps to 0, zero centres (truncated),
      // and a positive value snaps to the far edge.
      glNowX = value < 0 ? 0 : value == 0 ? static_cast<int32_t>(static_cast<float>(kGamenWidth - glNowW) * 0.5f)
                                          : kGamenWidth - glNowW;
      rows13 = true;
      break;
    case 3: glNowY = value; break;
    case 4:
      glNowY = value < 0 ? 0 : value == 0 ? static_cast<int32_t>(static_cast<float>(kGamenHeight - glNowH) * 0.5f)
                                          : kGamenHeight - glNowH;
      rows13 = true;
      break;
    case 5:
      // The value is in thousandths: 1500 gives scale 1.5, so a 640 x 360 element becomes 960 x
      // 540.
      glNowScale = static_cast<float>(value) / 1000.0f;
      glNowW = static_cast<int32_t>(glNowScale * static_cast<float>(ew));
      glNowH = static_cast<int32_t>(glNowScale * static_cast<float>(eh));
      CentreRule();
      break;
    case 6:
      // Rows 6 to 8 act only when checked. Otherwise they return before AfterChange and change
      // nothing.
      if (value != 1) return false;
      glNowW = kGamenWidth;
      // Fitting the canvas width keeps the aspect of the stored start rectangle, not of the
      // element.
      glNowH = MulDivF(h0, kGamenWidth, w0);
      CentreRule();
      break;
    case 7:
      if (value != 1) return false;
      glNowH = kGamenHeight;
      glNowW = MulDivF(w0, kGamenHeight, h0);
      CentreRule();
      break;
    case 8:
      if (value != 1) return false;
      glNowW = ew;
      glNowH = eh;
      CentreRule();
      break;
    case 9:
      // Rows 9 and 10 scale one side only, so the aspect changes.
      glNowScale = static_cast<float>(value) / 1000.0f;
      glNowW = static_cast<int32_t>(glNowScale * static_cast<float>(ew));
      CentreRule();
      break;
    case 10:
      glNowScale = static_cast<float>(value) / 1000.0f;
      glNowH = static_cast<int32_t>(glNowScale * static_cast<float>(eh));
      CentreRule();
      break;
    default: return false;
  }
  // With a centre point, CentreRule has moved glNowX and glNowY, so the position rows need a
  // refresh after any size row.
  if (glChuushinFlag == 1 && row >= 5) rows13 = true;
  AfterChange();
  return rows13;
}

void IchiThumbClick(int32_t dx, int32_t dy, float factor) {
  const int32_t ew = NowElW();
  glChuushinFlag = 1;
  // The click is converted to element pixels: dx 50 with factor 4 gives 200. Row ratio r is taken
  // from the width, so with r 0.5, x becomes 427 - 100 = 327. A missing element gives r 0 and
  // places the corner at (427, 240).
  glChuushinX = static_cast<int32_t>(static_cast<float>(dx) * factor);
  glChuushinY = static_cast<int32_t>(static_cast<float>(dy) * factor);
  const float r = ew > 0 ? static_cast<float>(glNowW) / static_cast<float>(ew) : 0.0f;
  glNowX = static_cast<int32_t>(static_cast<float>(427.0f - static_cast<float>(glChuushinX) * r));
  glNowY = static_cast<int32_t>(static_cast<float>(240.0f - static_cast<float>(glChuushinY) * r));
  AfterChange();
}

// Rows 11 to 13 pick the targets. The next segment receives only its start fields. A selection
// outside the segments writes nothing, and the range is not written here.
void IchiOk(bool start, bool end, bool nextStart) {
  if (glNowW < 2) glNowW = 2;
  if (glNowH < 2) glNowH = 2;
  const int32_t s = glNowKukanNum;
  if (s < 0 || s >= glKukanSuu) return;
  if (start) {
    glKukanX[s] = glNowX;
    glKukanY[s] = glNowY;
    glKukanW[s] = glNowW;
    glKukanH[s] = glNowH;
  }
  if (end) {
    glKukanX2[s] = glNowX;
    glKukanY2[s] = glNowY;
    glKukanW2[s] = glNowW;
    glKukanH2[s] = glNowH;
  }
  // On the last segment, the next-start row has no target and is ignored.
  if (nextStart && s + 1 < glKukanSuu) {
    glKukanX[s + 1] = glNowX;
    glKukanY[s + 1] = glNowY;
    glKukanW[s + 1] = glNowW;
    glKukanH[s + 1] = glNowH;
  }
}

void IchiCancel() {
  const int32_t s = glNowKukanNum;
  if (s < 0 || s >= kKukanMax) return;
  // Reloads from the start rectangle, never the end one, then recomputes the scale and the range
  // from it.
  glNowX = glKukanX[s];
  glNowY = glKukanY[s];
  glNowW = glKukanW[s];
  glNowH = glKukanH[s];
  const int32_t ew = NowElW();
  glNowScale = ew > 0 ? static_cast<float>(glNowW) / static_cast<float>(ew) : 1.0f;
  NowGenteiFromStored(glKukanGenteiLeft[s], glKukanGenteiTop[s], glKukanGenteiRight[s], glKukanGenteiBottom[s]);
}

void IchiRenderStore() {
  const int32_t s = glNowKukanNum;
  if (s < 0 || s >= glKukanSuu) return;
  // Writes the start rectangle as it stands, without the minimum-size clamp IchiOk applies.
  glKukanX[s] = glNowX;
  glKukanY[s] = glNowY;
  glKukanW[s] = glNowW;
  glKukanH[s] = glNowH;
}
