// The document's start-up state, the per-segment moves and resets, the
// value tables' storage seam and the tidying of silent gaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/core/kukan_move.h"
#include "editor_fixture.h"

namespace {

// Gives every per-segment field of video slot s a value derived from s.
void SlotFill(int32_t s) {
  // Each field gets a value offset from the slot by 100, so values never equal slot numbers; for s
  // = 3, v = 103: ElStart 103, X 104 through GenteiTop 113, GenteiRight -103, GenteiBottom -104.
  const int32_t v = 100 + s;
  glKukanElStart[s] = v;
  glKukanElNum[s] = s;
  // The whole thumbnail is filled with the low byte of v; SlotExpect samples only its first and
  // last byte.
  std::memset(glKukanThumbBits[s], v & 0xFF, kThumbBytes);
  glKukanX[s] = v + 1;
  glKukanY[s] = v + 2;
  glKukanW[s] = v + 3;
  glKukanH[s] = v + 4;
  glKukanX2[s] = v + 5;
  glKukanY2[s] = v + 6;
  glKukanW2[s] = v + 7;
  glKukanH2[s] = v + 8;
  glKukanGenteiLeft[s] = v + 9;
  glKukanGenteiTop[s] = v + 10;
  glKukanGenteiRight[s] = -v;
  glKukanGenteiBottom[s] = -v - 1;
  // The two flip flags take bits 0 and 1 of s, so s = 2 gives LR 0 and UD 1.
  glKukanHantenLR[s] = s & 1;
  glKukanHantenUD[s] = (s >> 1) & 1;
  glKukanJidou[s] = static_cast<uint8_t>(s % 8);
  glKukanBokashi[s] = static_cast<int8_t>(s % 5);
  glKukanRenketsu[s] = s == 0 ? 0 : 1;  // segment 0 is never cross-faded
  // The pause flag is 1 on even slots and 0 on odd ones.
  glKukanTeishi[s] = static_cast<uint8_t>((s + 1) & 1);
  EDAkarusaD[s] = static_cast<int8_t>(-s);
  EDRGBTsuyosaR[s] = static_cast<int8_t>(s + 1);
  EDRGBTsuyosaG[s] = static_cast<int8_t>(s + 2);
  EDRGBTsuyosaB[s] = static_cast<int8_t>(s + 3);
  EDContrastTsuyosa[s] = static_cast<int8_t>(s + 4);
  EDSaidoTsuyosa[s] = static_cast<int8_t>(s + 5);
  EDVol[s] = static_cast<uint8_t>(s + 6);
}

// Checks that slot d holds what SlotFill(s) wrote.
void SlotExpect(int32_t d, int32_t s) {
  // Failures are labelled with both the slot checked and the slot whose values it should hold.
  SCOPED_TRACE("slot " + std::to_string(d) + " from " + std::to_string(s));
  const int32_t v = 100 + s;
  EXPECT_EQ(glKukanElStart[d], v);
  EXPECT_EQ(glKukanElNum[d], s);
  EXPECT_EQ(glKukanThumbBits[d][0], v & 0xFF);
  EXPECT_EQ(glKukanThumbBits[d][kThumbBytes - 1], v & 0xFF);
  EXPECT_EQ(glKukanX[d], v + 1);
  EXPECT_EQ(glKukanY[d], v + 2);
  EXPECT_EQ(glKukanW[d], v + 3);
  EXPECT_EQ(glKukanH[d], v + 4);
  EXPECT_EQ(glKukanX2[d], v + 5);
  EXPECT_EQ(glKukanY2[d], v + 6);
  EXPECT_EQ(glKukanW2[d], v + 7);
  EXPECT_EQ(glKukanH2[d], v + 8);
  EXPECT_EQ(glKukanGenteiLeft[d], v + 9);
  EXPECT_EQ(glKukanGenteiTop[d], v + 10);
  EXPECT_EQ(glKukanGenteiRight[d], -v);
  EXPECT_EQ(glKukanGenteiBottom[d], -v - 1);
  EXPECT_EQ(glKukanHantenLR[d], s & 1);
  EXPECT_EQ(glKukanHantenUD[d], (s >> 1) & 1);
  EXPECT_EQ(glKukanJidou[d], s % 8);
  EXPECT_EQ(glKukanBokashi[d], s % 5);
  // The cross-fade is expected to be 0 when the source was slot 0 (SlotFill wrote 0) or the
  // destination is slot 0, which a move must leave without a cross-fade.
  EXPECT_EQ(glKukanRenketsu[d], d == 0 || s == 0 ? 0 : 1);
  EXPECT_EQ(glKukanTeishi[d], (s + 1) & 1);
  EXPECT_EQ(EDAkarusaD[d], -s);
  EXPECT_EQ(EDRGBTsuyosaR[d], s + 1);
  EXPECT_EQ(EDRGBTsuyosaG[d], s + 2);
  EXPECT_EQ(EDRGBTsuyosaB[d], s + 3);
  EXPECT_EQ(EDContrastTsuyosa[d], s + 4);
  EXPECT_EQ(EDSaidoTsuyosa[d], s + 5);
  EXPECT_EQ(EDVol[d], s + 6);
}

// A fresh document has no video segments but one boundary on each track, the count of boundaries
// being one more than the count of segments.
TEST(Document, StartsEmptyWithEveryAudioSegmentAGap) {
  FreshDocument();
  EXPECT_EQ(glKukanSuu, 0);
  EXPECT_EQ(glKukanPosSuu, 1);
  EXPECT_EQ(glWaveKukanPosSuu, 1);
  EXPECT_EQ(glMaxFps, 60.0f);
  EXPECT_EQ(glFramesPerDot, 1.0f);
  EXPECT_EQ(glSliderX, 32);
  EXPECT_EQ(glWaveSliderX, 30);
  // Every one of the kKukanMax audio slots starts as a gap, and both volume tables start at 50 in
  // every slot.
  for (int i = 0; i < kKukanMax; ++i) {
    EXPECT_EQ(glWaveKukanElNum[i], -1);
    EXPECT_EQ(EDVol[i], 50);
    EXPECT_EQ(WaveEDVol[i], 50);
  }
  // The audio strip buffer size follows from the fixture's test bar width and the strip height.
  EXPECT_EQ(glWaveStripBytes, kTestBarWidth * kWaveStripHeight * 4);
  EXPECT_EQ(glCopyKukan.valid, 0);
}

// Each case moves n slots from src to dst with the ranges overlapping, down ({1,2,4}, {0,1,5}) and
// up ({2,1,4}), plus a disjoint move ({3,0,3}), so a forward-only copy would smear one slot's
// values over the rest.
TEST(Document, KukanIdouMovesOverlappingRangesIntactBothWays) {
  struct Case {
    int32_t dst, src, n;
  };
  for (const Case c : {Case{1, 2, 4}, Case{2, 1, 4}, Case{0, 1, 5}, Case{3, 0, 3}}) {
    SCOPED_TRACE(std::to_string(c.dst) + " <- " + std::to_string(c.src));
    FreshDocument();
    // Slots 0 to 7 cover every source and destination in the cases.
    for (int s = 0; s < 8; ++s) SlotFill(s);
    KukanIdou(c.dst, c.src, c.n);
    // Slot dst + k must end with exactly what SlotFill(src + k) wrote, e.g. for {2,1,4} slot 5
    // holds slot 4's values.
    for (int k = 0; k < c.n; ++k) SlotExpect(c.dst + k, c.src + k);
    // Source slots outside the destination keep their values.
    for (int s = c.src; s < c.src + c.n; ++s)
      if (s < c.dst || s >= c.dst + c.n) SlotExpect(s, s);
    // In {0,1,5} slot 1 (cross-fade 1) lands on slot 0, yet slot 0 must still read 0.
    EXPECT_EQ(glKukanRenketsu[0], 0);
  }
}

// The tables hold kKukanMax slots; a move whose source or destination index falls past the last
// slot must skip that slot rather than write or read outside.
TEST(Document, KukanIdouNeverTouchesSlotsOutsideTheTables) {
  FreshDocument();
  for (int s = 45; s < 50; ++s) SlotFill(s);
  KukanIdou(46, 45, 5);  // the last move would land on slot 50
  // Slots 46 to 49 received 45 to 48; the fifth move, to slot 50, was dropped.
  for (int s = 46; s < 50; ++s) SlotExpect(s, s - 1);
  KukanIdou(48, 49, 3);  // reads 50 and 51: skipped
  SlotExpect(48, 48);  // slot 49 held the values written for 48
  // Slot 49's source, slot 50, is outside the tables, so slot 49 keeps the values it got from the
  // first move.
  SlotExpect(49, 48);
}

// Resetting slots 1 and 2 must leave their neighbours 0 and 3 untouched and set volume 50 with
// every other field 0.
TEST(Document, KukanShokikaLeavesVolume50AndEverythingElse0) {
  FreshDocument();
  for (int s = 0; s < 4; ++s) SlotFill(s);
  KukanShokika(1, 2);
  SlotExpect(0, 0);
  SlotExpect(3, 3);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(EDVol[s], 50);
    // The 32-bit fields are listed together here; the one-byte fields below are widened to int so
    // they fit in a single initializer list.
    for (int32_t v : {glKukanX[s], glKukanY[s], glKukanW[s], glKukanH[s], glKukanX2[s], glKukanY2[s], glKukanW2[s],
                      glKukanH2[s], glKukanGenteiLeft[s], glKukanGenteiTop[s], glKukanGenteiRight[s],
                      glKukanGenteiBottom[s], glKukanHantenLR[s], glKukanHantenUD[s]})
      EXPECT_EQ(v, 0);
    for (int v : {int(glKukanJidou[s]), int(glKukanBokashi[s]), int(glKukanRenketsu[s]), int(glKukanTeishi[s]),
                  int(EDAkarusaD[s]), int(EDRGBTsuyosaR[s]), int(EDRGBTsuyosaG[s]), int(EDRGBTsuyosaB[s]),
                  int(EDContrastTsuyosa[s]), int(EDSaidoTsuyosa[s])})
      EXPECT_EQ(v, 0);
  }
}

// Audio slots 0 to 3 get element s, start 10·s, volume 20 + s, the cross-fade flag set and a strip
// filled with byte s.
TEST(Document, WaveKukanIdouMovesStripsAndClearsTheFirstCrossFade) {
  FreshDocument();
  for (int s = 0; s < 4; ++s) {
    glWaveKukanElNum[s] = s;
    glWaveKukanElStart[s] = 10 * s;
    WaveEDVol[s] = static_cast<uint8_t>(20 + s);
    glWaveRenketsu[s] = 1;
    std::memset(glWaveKukanStripBits[s], s, glWaveStripBytes);
  }
  // Moving slots 1 to 3 down to 0 to 2 must carry element, start, volume and strip, checked at the
  // strip's last byte.
  WaveKukanIdou(0, 1, 3);
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(glWaveKukanElNum[d], d + 1);
    EXPECT_EQ(glWaveKukanElStart[d], 10 * (d + 1));
    EXPECT_EQ(WaveEDVol[d], 21 + d);
    EXPECT_EQ(glWaveKukanStripBits[d][glWaveStripBytes - 1], d + 1);
  }
  // Slot 0 took slot 1's set flag, yet its cross-fade must be cleared; slot 1, filled from slot 2,
  // keeps 1.
  EXPECT_EQ(glWaveRenketsu[0], 0);
  EXPECT_EQ(glWaveRenketsu[1], 1);
  // Resetting the single slot 1 gives volume 50 and no cross-fade.
  WaveKukanShokika(1, 1);
  EXPECT_EQ(WaveEDVol[1], 50);
  EXPECT_EQ(glWaveRenketsu[1], 0);
}

// Each of the kValueTableCount one-byte tables can be pointed at a caller's block of kKukanMax
// bytes, and attaching resets the values in those blocks.
TEST(Document, ValueTablesCanLiveInBlocksOfTheCaller) {
  FreshDocument();
  uint8_t blocks[kValueTableCount][kKukanMax];
  // Filling with 0xAA makes any value the attach writes stand out.
  std::memset(blocks, 0xAA, sizeof blocks);
  uint8_t* p[kValueTableCount];
  for (int k = 0; k < kValueTableCount; ++k) p[k] = blocks[k];
  ValueTablesAttach(p);
  EXPECT_EQ(blocks[6][49], 50);  // EDVol reset in place
  EXPECT_EQ(blocks[7][0], 50);   // WaveEDVol
  EXPECT_EQ(blocks[0][3], 0);    // EDAkarusaD
  // Writing through the table name lands in the caller's block; -40 comes back only when the byte
  // is read as int8_t.
  EDAkarusaD[3] = -40;
  EXPECT_EQ(static_cast<int8_t>(blocks[0][3]), -40);
  // Each table has a name at the same index as its block.
  EXPECT_STREQ(kValueTableNames[0], "Vemtra_Editor_EDAkarusaD");
  EXPECT_STREQ(kValueTableNames[7], "Vemtra_Editor_WaveEDVol");
  // Attached with nullptr before the local blocks go out of scope, so the tables are not left on
  // them.
  ValueTablesAttach(nullptr);
}

// Each case lists elements for segments of 10 positions each: a lone gap is dropped (0 segments),
// a gap before a sound stays (2), a trailing gap is dropped (2 of 3) and a track without gaps is
// unchanged.
TEST(Document, WaveSukimaSeiriTidiesGaps) {
  struct Case {
    std::vector<int32_t> els;  // element per segment, -1 gap, each 10 long
    int32_t suu;
    uint32_t total;
  };
  for (const Case& c : {Case{{-1}, 0, 0}, Case{{-1, 0}, 2, 20}, Case{{0, 1, -1}, 2, 20}, Case{{0, 1}, 2, 20}}) {
    FreshDocument();
    glWaveKukanSuu = static_cast<int32_t>(c.els.size());
    // The audio table keeps boundary 0 from FreshDocument and gets one boundary after each
    // segment, so 3 segments give 0, 10, 20, 30.
    glWaveKukanPosSuu = glWaveKukanSuu + 1;
    for (int i = 0; i < glWaveKukanSuu; ++i) {
      glWaveKukanElNum[i] = c.els[i];
      glWaveKukanPos[i + 1] = 10 * (i + 1);
    }
    // The total must equal the last boundary for the table to be consistent before tidying.
    glWaveTotalFrames = 10 * glWaveKukanSuu;
    WaveSukimaSeiri();
    EXPECT_EQ(glWaveKukanSuu, c.suu);
    EXPECT_EQ(glWaveKukanPosSuu, c.suu + 1);
    EXPECT_EQ(glWaveTotalFrames, c.total);
  }
}

}  // namespace
