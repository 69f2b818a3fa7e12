// The effect commands' table work (scopes, stored settings, automatic
// motions, the position and size dialog) and the motions the lookup
// computes from them.
#include "editor/core/effect_store.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/core/random_lcg.h"
#include "editor/core/effect_values.h"
#include "tests/unit/editor_core/editor_fixture.h"

namespace {

// Segments of two elements: 0 and 2 show element 0, 1 shows element 1.
void ThreeSegmentsOfTwoElements() {
  FreshDocument();
  LoadAvi("C:\\v\\a.avi", 100);
  LoadAvi("C:\\v\\b.avi", 50, 30.0, -1, 640, 480);
  // Loading a path that is already loaded reuses its slot, so no element is registered and the new
  // segment shows element 0 again.
  LoadAvi("C:\\v\\a.avi", 100);  // the same file again: element 0
  // ASSERT_ only leaves this helper, so a caller keeps running after a failure here, though gtest
  // still marks the test failed.
  ASSERT_EQ(glKukanSuu, 3);
  ASSERT_EQ(glKukanElNum[2], 0);
}

void Select(int32_t seg) {
  // Moving to the segment's first frame and running the lookup makes it the current segment, and
  // NowValuesLoad then copies its stored settings into the glNow values that the stores and
  // dialogs below read.
  glNowIndex = glKukanPos[seg];
  NowLookup();
  NowValuesLoad(seg);
}

TEST(EffectScope, EachScopeStoresIntoItsSegmentsOnly) {
  struct Case {
    EffectScope scope;
    int32_t selected;
    bool changed[3];
  };
  // Each row gives the selected segment and which of the three segments must receive the values:
  // kScopeSameEl from segment 0 reaches segments 0 and 2 (both element 0), but from segment 1 it
  // reaches only segment 1.
  const Case cases[] = {{kScopeNowKukan, 1, {false, true, false}},
                        {kScopeAll, 1, {true, true, true}},
                        {kScopeSameEl, 0, {true, false, true}},
                        {kScopeSameEl, 1, {false, true, false}},
                        {kScopeNone, 0, {false, false, false}}};
  for (const Case& c : cases) {
    // Rebuilding the document for each case keeps values from an earlier case from leaking, so an
    // untouched segment must still hold a fresh document's 0.
    ThreeSegmentsOfTwoElements();
    Select(c.selected);
    glNowAkarusa = 40;
    glNowContrastTsuyosa = -5;
    glNowSaidoTsuyosa = 127;
    // 127 and -128 are the ends of a signed byte, so these values must come back unchanged.
    glNowRTsuyosa = 1, glNowGTsuyosa = -128, glNowBTsuyosa = 3;
    glNowBokashi = 2;
    AkarusaStore(c.scope);
    ContrastStore(c.scope);
    SaidoStore(c.scope);
    IroaiStore(c.scope);
    BokashiStore(c.scope);
    // Only the left-right flip and the bottom limit of these two calls are checked below.
    HantenStore(c.scope, 1, 0);
    GenteiStore(c.scope, 10, 20, -30, -40);
    for (int32_t i = 0; i < 3; ++i) {
      const bool ch = c.changed[i];
      EXPECT_EQ(EDAkarusaD[i], ch ? 40 : 0) << c.scope << " seg " << i;
      EXPECT_EQ(EDContrastTsuyosa[i], ch ? -5 : 0);
      EXPECT_EQ(EDSaidoTsuyosa[i], ch ? 127 : 0);
      EXPECT_EQ(EDRGBTsuyosaG[i], ch ? -128 : 0);
      EXPECT_EQ(EDRGBTsuyosaB[i], ch ? 3 : 0);
      EXPECT_EQ(glKukanBokashi[i], ch ? 2 : 0);
      EXPECT_EQ(glKukanHantenLR[i], ch ? 1 : 0);
      EXPECT_EQ(glKukanGenteiBottom[i], ch ? -40 : 0);
    }
  }
  // An earlier true flag takes precedence over a later one, as these four rows show.
  EXPECT_EQ(EffectScopeFrom(true, true, false), kScopeNowKukan);
  EXPECT_EQ(EffectScopeFrom(false, true, true), kScopeAll);
  EXPECT_EQ(EffectScopeFrom(false, false, true), kScopeSameEl);
  EXPECT_EQ(EffectScopeFrom(false, false, false), kScopeNone);
}

TEST(EffectScope, WithOneSegmentTheFirstTwoScopesAgreeAndTheLabelNamesTheSlot) {
  // With one segment both scopes reach exactly that segment, so each must store the value there.
  for (EffectScope scope : {kScopeNowKukan, kScopeAll}) {
    FreshDocument();
    LoadAvi("C:\\v\\a.avi", 100);
    Select(0);
    glNowAkarusa = -77;
    AkarusaStore(scope);
    EXPECT_EQ(EDAkarusaD[0], -77);
  }
  EXPECT_EQ(EffectScopeElLabel(false), "動画0にかける");
  EXPECT_EQ(EffectScopeElLabel(true), "画像0にかける");
  glNowElNum = 3;
  EXPECT_EQ(EffectScopeElLabel(false), "動画3にかける");
}

TEST(EffectValues, TheSelectionLoadsTheSegmentsSettingsSignExtended) {
  ThreeSegmentsOfTwoElements();
  // Raw values are written straight into segment 2's tables, so the selection must turn -128 and
  // -1 back into negative ints.
  EDAkarusaD[2] = -128;
  EDRGBTsuyosaR[2] = 127;
  EDContrastTsuyosa[2] = -1;
  glKukanBokashi[2] = 4;
  EDVol[2] = 100;
  Select(2);
  EXPECT_EQ(glNowAkarusa, -128);
  EXPECT_EQ(glNowRTsuyosa, 127);
  EXPECT_EQ(glNowContrastTsuyosa, -1);
  EXPECT_EQ(glNowBokashi, 4);
  EXPECT_EQ(glNowVol, 100);
}

// A segment's start and end rectangles and its motion kind, so one comparison checks a whole
// JidouApply result and a failure prints all nine numbers.
struct Rect {
  int32_t x, y, w, h, x2, y2, w2, h2, kind;
};
Rect Stored(int32_t s) {
  return {glKukanX[s], glKukanY[s], glKukanW[s], glKukanH[s], glKukanX2[s], glKukanY2[s], glKukanW2[s], glKukanH2[s],
          glKukanJidou[s]};
}
bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.x2 == b.x2 && a.y2 == b.y2 && a.w2 == b.w2 &&
         a.h2 == b.h2 && a.kind == b.kind;
}
std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << " -> " << r.x2 << "," << r.y2 << " " << r.w2
           << "x" << r.h2 << " kind " << r.kind << ")";
}

TEST(JidouCommand, DirectionsShakeAndFigureEightWriteTheirRectangles) {
  struct Case {
    int32_t elW, elH, choice;
    bool yurasu;
    Rect want;
  };
  // On the 854 x 480 canvas, choice 4 starts at x = 854 - 640 = 214 and ends at 0, and choice 3 is
  // the reverse, with kind 5 when shaking. Choices 1 and 2 fit the width, giving a height of 480 x
  // 854 / 640 = 640, and slide y between 480 - 640 = -160 and 0. Figure eight enlarges by 1.3 and
  // centres the result: trunc(854 x 1.3) = 1110 and x = (854 - 1110) / 2 = -128.
  const Case cases[] = {
      // 640 x 480 is stored at 640 x 480 (height-fit).
      {640, 480, 4, false, {214, 0, 640, 480, 0, 0, 640, 480, 4}},
      {640, 480, 3, true, {0, 0, 640, 480, 214, 0, 640, 480, 5}},
      {640, 480, 1, false, {0, -160, 854, 640, 0, 0, 854, 640, 1}},
      {640, 480, 2, false, {0, 0, 854, 640, 0, -160, 854, 640, 2}},
      // Figure eight: 1920 x 1080 is 16:9 (1.777..., not below 1.77777).
      {1920, 1080, 6, false, {-128, -72, 1110, 624, -128, -72, 1110, 624, 7}},
      // 640 x 480: W = 1110, H = trunc(trunc(480 x 854 / 640) x 1.3) = 832.
      {640, 480, 6, false, {-128, -176, 1110, 832, -128, -176, 1110, 832, 6}},
  };
  for (const Case& c : cases) {
    FreshDocument();
    LoadAvi("C:\\v\\a.avi", 100, 30.0, -1, c.elW, c.elH);
    Select(0);
    JidouApply(c.choice, c.yurasu, 0);
    EXPECT_EQ(Stored(0), c.want) << c.elW << "x" << c.elH << " choice " << c.choice;
  }
}

// Choice 0 without the shake turns kind 5 back to 0 but keeps the end rectangle, so the straight
// motion remains.
TEST(JidouCommand, ClearingTheShakeWithNoDirectionStopsIt) {
  FreshDocument();
  LoadAvi("C:\\v\\a.avi", 100, 30.0, -1, 640, 480);
  Select(0);
  JidouApply(3, true, 0);
  ASSERT_EQ(glKukanJidou[0], 5);
  const Rect moving = Stored(0);
  JidouApply(0, false, 0);
  EXPECT_EQ(glKukanJidou[0], 0);
  EXPECT_EQ(Stored(0).x2, moving.x2);  // still moving left to right, without the shake
  // Starting from figure eight, kind 6, the same clearing call leaves the kind unchanged.
  JidouApply(6, false, 0);
  JidouApply(0, false, 0);
  EXPECT_EQ(glKukanJidou[0], 6);  // only the shake is stopped this way
}

TEST(JidouCommand, AllSegmentsAtRandomFollowTheGeneratorAndTheShapeOfTheirElement) {
  ThreeSegmentsOfTwoElements();
  // Each segment takes one draw from the generator seeded with 12345, so reseeding and replaying
  // the draws in segment order predicts every kind.
  JidouApply(kJidouTekitou, false, 12345);
  // The same draws again: kind = trunc(1 + 6 r), 5 -> 6, 1 ... 4 -> 3 for
  // 16:9 (the 1296 x 728 elements) and 1 for narrower ones.
  RandSeed(12345);
  for (int32_t s = 0; s < 3; ++s) {
    // Example: r = 0.7 gives trunc(1 + 4.2) = 5, which maps to 6 and then becomes 7 on a 16:9
    // segment (element 0) or stays 6 on the 640 x 480 one.
    int32_t kind = static_cast<int32_t>(1.0f + 6.0f * RandUniform());
    if (kind == 5) kind = 6;
    const bool wide = glKukanElNum[s] == 0;
    if (kind <= 4) EXPECT_EQ(glKukanJidou[s], wide ? 3 : 1) << s;
    else EXPECT_EQ(glKukanJidou[s], wide ? 7 : 6) << s;
  }
  // After the random pass, the current segment number is the last segment's, 2.
  EXPECT_EQ(glNowKukanNum, 2);
  JidouApply(kJidouTekitou, true, 99);
  // With the shake on, every segment gets kind 5 whatever the draws.
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(glKukanJidou[s], 5) << s;
}

TEST(IchiDialog, RowsMoveAndSizeTheRectangleWithTheCentreRule) {
  FreshDocument();
  LoadAvi("C:\\v\\a.avi", 100, 30.0, -1, 640, 480);  // stored at (107, 0) 640 x 480
  glKukanGenteiLeft[0] = 100;
  Select(0);
  IchiOpen();
  EXPECT_FLOAT_EQ(glNowScale, 1.0f);
  // Row 1 sets x as given and returns false, unlike the alignment rows below, which return true.
  EXPECT_FALSE(IchiRowChange(1, -30));
  EXPECT_EQ(glNowX, -30);
  // Row 2 aligns horizontally: 1 right-aligns at 854 - 640 = 214, and 0 centres at 214 / 2 = 107.
  EXPECT_TRUE(IchiRowChange(2, 1));
  EXPECT_EQ(glNowX, 854 - 640);
  EXPECT_TRUE(IchiRowChange(2, 0));
  EXPECT_EQ(glNowX, 107);
  EXPECT_TRUE(IchiRowChange(4, 1));
  EXPECT_EQ(glNowY, 0);
  // 500 halves 640 x 480 to 320 x 240, and the left limit of 100 follows to 50.
  IchiRowChange(5, 500);  // half size
  EXPECT_EQ(glNowW, 320);
  EXPECT_EQ(glNowH, 240);
  EXPECT_EQ(glNowGenteiLeft, 50);  // the stored range scaled by 320 / 640
  IchiRowChange(6, 1);              // screen width: 854 x 480 x 854 / 640
  EXPECT_EQ(glNowW, 854);
  EXPECT_EQ(glNowH, 640);
  // Fitting the height, 480, keeps the element's 4:3 shape, so the width goes back to 640.
  IchiRowChange(7, 1);
  EXPECT_EQ(glNowH, 480);
  EXPECT_EQ(glNowW, 640);
  IchiRowChange(9, 2000);
  EXPECT_EQ(glNowW, 1280);
  IchiRowChange(10, 0);
  EXPECT_EQ(glNowH, 2);  // never below 2
  // A click at the thumbnail's (50, 25) with factor 6.4 (100 pixels wide):
  // the element's (320, 160) goes to the canvas centre.
  IchiRowChange(8, 1);
  // 50 x 6.4 = 320 and 25 x 6.4 = 160, so with the canvas centre at (427, 240) the top-left corner
  // becomes (427 - 320, 240 - 160) = (107, 80).
  IchiThumbClick(50, 25, 6.4f);
  EXPECT_EQ(glChuushinX, 320);
  EXPECT_EQ(glChuushinY, 160);
  EXPECT_EQ(glNowX, 427 - 320);
  EXPECT_EQ(glNowY, 240 - 160);
  // Halving moves that element point to (160, 80), and it stays on the centre, so x = 427 - 160 =
  // 267 and y = 240 - 80 = 160.
  EXPECT_TRUE(IchiRowChange(5, 500));  // the centre rule keeps that point centred
  EXPECT_EQ(glNowX, 427 - 160);
  EXPECT_EQ(glNowY, 240 - 80);
}

TEST(IchiDialog, OkStoresTheChosenStatesAndCancelRestoresTheSegments) {
  ThreeSegmentsOfTwoElements();
  Select(1);
  IchiOpen();
  IchiRowChange(5, 500);
  IchiRowChange(1, 11);
  IchiRowChange(3, 22);
  // The flags pick this segment's start, its end and the next segment's start; here the start and
  // the next segment take the rectangle, but the end does not.
  IchiOk(true, false, true);
  EXPECT_EQ(glKukanX[1], 11);
  EXPECT_EQ(glKukanW[1], 320);
  EXPECT_EQ(glKukanX2[1], 107);  // the end state unchanged
  EXPECT_EQ(glKukanY[2], 22);    // the next segment's start state
  EXPECT_EQ(glKukanW[2], 320);
  // On the last segment the next segment's copy changes nothing seen.
  Select(2);
  // Snapshots of the other segments show that storing on the last segment with the next-segment
  // flag changes neither of them.
  const Rect before0 = Stored(0), before1 = Stored(1);
  IchiOpen();
  IchiRowChange(1, 5);
  IchiOk(false, true, true);
  EXPECT_EQ(glKukanX2[2], 5);
  EXPECT_EQ(Stored(0), before0);
  EXPECT_EQ(Stored(1), before1);
  // Cancel: the current rectangle comes back from the segment.
  Select(0);
  const int32_t x0 = glNowX;
  IchiOpen();
  IchiRowChange(1, 300);
  IchiRowChange(5, 100);
  // Cancel reloads segment 0's stored rectangle, and the scale follows as the stored width over
  // the element's width of 1296.
  IchiCancel();
  EXPECT_EQ(glNowX, x0);
  EXPECT_EQ(glNowW, glKukanW[0]);
  EXPECT_FLOAT_EQ(glNowScale, static_cast<float>(glKukanW[0]) / 1296.0f);
}

TEST(Motion, StraightMovementReachesTheEndAfterTheSegment) {
  FreshDocument();
  LoadAvi("C:\\v\\a.avi", 10);
  glKukanX[0] = 0;
  glKukanX2[0] = 100;
  // Over 10 frames x moves from 0 toward 100 by p x 100 / 10, so frame 9 gives 90 and 100 is
  // reached only after the segment ends.
  for (uint32_t p = 0; p < 10; ++p) {
    glNowIndex = p;
    NowLookup();
    EXPECT_EQ(glNowX, static_cast<int32_t>(p * 10)) << p;
  }
}

TEST(Motion, FigureEightAndShakeAdvanceTheirPhasesOnEveryLookup) {
  FreshDocument();
  LoadAvi("C:\\v\\a.avi", 100, 30.0, -1, 640, 480);
  JidouApply(6, false, 0);  // kind 6 at (-128, -176) 1110 x 832
  glHachiPhase = 0.0f;
  // Each lookup advances the phase by 0.01 even at the same frame, so three lookups at frame 5
  // give 0.01, 0.02 and 0.03; y uses twice the phase.
  for (int k = 1; k <= 3; ++k) {
    glNowIndex = 5;
    NowLookup();
    const float ph = 0.01f * k;
    EXPECT_NEAR(glHachiPhase, ph, 1e-6);
    EXPECT_EQ(glNowX, static_cast<int32_t>(-128.0f - -128.0f * std::sin(glHachiPhase)));
    EXPECT_EQ(glNowY, static_cast<int32_t>(-176.0f - -176.0f * std::sin(2.0f * glHachiPhase)));
    EXPECT_EQ(glNowW, 1110);
  }
  // Shake with left to right: the rectangle moves and zooms about its centre
  // by 0.2 sin + 1.2, and drifts by the generator's random walk.
  JidouApply(3, true, 0);
  glYurasuPhase = 0.0f;
  glYurasuDY = 0.0f;
  RandSeed(777);
  glNowIndex = 50;
  NowLookup();
  // At phase 0 the zoom is 0.2 sin 0 + 1.2 = 1.2, so w = trunc(768) and x = 107 + (640 - 768) / 2
  // = 43.
  EXPECT_FLOAT_EQ(glNowRndDWH, 1.2f);
  // Straight: x = 0 + 50 x 214 / 100 = 107, w = 640, h = 480.
  EXPECT_EQ(glNowW, static_cast<int32_t>(640 * 1.2f));
  EXPECT_EQ(glNowX, static_cast<int32_t>(107 + (640 - 640 * 1.2f) * 0.5f));
  // Reseeding with 777 replays the lookup's first draw, which is the vertical drift added to y =
  // trunc((480 - 576) / 2) = -48.
  RandSeed(777);
  const float dy = (RandUniform() - 0.5f) * 1.0f;
  EXPECT_EQ(glNowY, static_cast<int32_t>(static_cast<float>(static_cast<int32_t>((480 - 480 * 1.2f) * 0.5f)) + dy));
  // One lookup from phase 0 advances the shake's phase by 0.02.
  EXPECT_NEAR(glYurasuPhase, 0.02f, 1e-7);
}

}  // namespace
