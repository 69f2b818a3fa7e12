// The compositor's pixel steps: the fast versions against the plain ones of
// picture_reference.h on random pictures and settings, and the edge cases
// of their formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/core/alpha_blend.h"
#include "editor/core/area_scale.h"
#include "editor/core/blur.h"
#include "editor/core/colour_steps.h"
#include "editor/core/frame_same.h"
#include "editor/core/mozaic.h"
#include "tests/unit/editor_core/picture_reference.h"

namespace {

using ref::Pic;

// Scales the whole of src into a new dw x dh picture: the window asked for is every column 0 ...
// dw and every row 0 ... dh, and each row is w * 4 bytes, four bytes to a pixel.
Pic Scaled(const Pic& src, int32_t dw, int32_t dh) {
  // Filled with 0xCD first, so a byte the scaler leaves unwritten is likely to show up as a
  // mismatch against the reference.
  Pic out(dw, dh, 0xCD);
  AreaScale(src.px.data(), src.w * 4, src.w, src.h, out.px.data(), dw * 4, dw, dh, 0, dw, 0, dh);
  return out;
}

TEST(AreaScale, MatchesThePlainScalerOnRandomPicturesAndSizes) {
  struct Case {
    int32_t sw, sh, dw, dh;
  };
  // Shrinking, growing, from and to a single pixel, very wide and very tall shapes, an unchanged
  // size, and cases where only one axis changes.
  const Case cases[] = {{97, 61, 64, 40}, {64, 40, 97, 61}, {1, 1, 5, 3},   {5, 3, 1, 1},   {300, 4, 7, 9},
                        {7, 9, 300, 4}, {33, 33, 33, 33}, {2, 50, 3, 17}, {81, 13, 54, 13}, {13, 81, 13, 54}};
  uint32_t seed = 7;
  for (const Case& c : cases) {
    const Pic src = ref::RandomPic(c.sw, c.sh, ++seed, seed % 2 == 0);
    // The whole byte vector is compared, including the fourth byte of each pixel.
    EXPECT_EQ(Scaled(src, c.dw, c.dh).px, ref::AreaScale(src, c.dw, c.dh).px)
        << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

TEST(AreaScale, AveragesWhatEachPixelCoversAndKeepsASameSizedPicture) {
  const Pic src = ref::RandomPic(40, 30, 3);
  // At the same size each destination pixel covers exactly one source pixel, so the copy must be
  // exact.
  EXPECT_EQ(Scaled(src, 40, 30).px, src.px);
  // Halving: each pixel is the mean of its 2 x 2 block, halves rounded up.
  const Pic half = Scaled(src, 20, 15);
  for (int32_t y = 0; y < 15; ++y)
    for (int32_t x = 0; x < 20; ++x)
      for (int c = 0; c < 4; ++c) {
        const int32_t sum = src.At(2 * x, 2 * y)[c] + src.At(2 * x + 1, 2 * y)[c] + src.At(2 * x, 2 * y + 1)[c] +
                            src.At(2 * x + 1, 2 * y + 1)[c];
        // Adding 2 before dividing by 4 rounds to nearest: a sum of 6 gives 2, a sum of 5 gives 1.
        ASSERT_EQ(half.At(x, y)[c], (sum + 2) / 4) << x << "," << y;
      }
  // A plain colour stays that colour at any size.
  Pic grey(13, 7);
  // Every fourth byte (index 3 of a pixel) is 0 and the three others are 128.
  for (size_t i = 0; i < grey.px.size(); ++i) grey.px[i] = i % 4 == 3 ? 0 : 128;
  const Pic big = Scaled(grey, 31, 19), small = Scaled(grey, 4, 3);
  for (const Pic* p : {&big, &small})
    for (size_t i = 0; i < p->px.size(); ++i) ASSERT_EQ(p->px[i], i % 4 == 3 ? 0 : 128);
}

TEST(AreaScale, WritesOnlyTheWindowAskedForAndTheTopLeftOfAPicture) {
  const Pic src = ref::RandomPic(50, 40, 11);
  const Pic whole = ref::AreaScale(src, 37, 29);
  // Columns 5 ... 20 and memory rows 3 ... 17 of the result.
  Pic part(15, 14, 0xEE);
  // The window ends are exclusive: columns 5 ... 20 give the 15 pixels of a row and rows 3 ... 17
  // give 14 rows. They are written at a stride of 15 * 4 bytes although the full result is 37 x
  // 29.
  AreaScale(src.px.data(), src.w * 4, src.w, src.h, part.px.data(), 15 * 4, 37, 29, 5, 20, 3, 17);
  for (int32_t r = 0; r < 14; ++r)
    ASSERT_EQ(0, std::memcmp(&part.px[size_t(r) * 15 * 4], &whole.px[(size_t(r + 3) * 37 + 5) * 4], 15 * 4)) << r;
  // Into a larger picture: the top-left 37 x 29 change, the rest stays.
  Pic big(45, 33, 0x11);
  // The target size 37 x 29 is smaller than the 45 x 33 picture here; the next call writes into a
  // 30 x 20 picture, which is smaller than the target.
  AreaScaleTopLeft(src.px.data(), src.w, src.h, DibView{big.px.data(), big.w, big.h}, 37, 29);
  Pic smaller(30, 20, 0x11);
  AreaScaleTopLeft(src.px.data(), src.w, src.h, DibView{smaller.px.data(), smaller.w, smaller.h}, 37, 29);
  for (int32_t y = 0; y < 33; ++y)
    for (int32_t x = 0; x < 45; ++x) {
      // want is needed only inside the 37 x 29 area; outside it stays null and is never read.
      const uint8_t* want = x < 37 && y < 29 ? whole.At(x, y + 0) : nullptr;
      if (x < 37 && y < 29) {
        // whole.At counts from whole's top; the result's top row is row 0.
        ASSERT_EQ(0, std::memcmp(big.At(x, y), want, 4)) << x << "," << y;
        // Every pixel of the 30 x 20 picture lies inside the 37 x 29 area, so that picture is
        // checked whole against the cut-off scaled result.
        if (x < 30 && y < 20) ASSERT_EQ(0, std::memcmp(smaller.At(x, y), want, 4)) << x << "," << y;
      } else {
        // Outside the scaled area only the first byte of each pixel is checked to have kept its
        // 0x11.
        ASSERT_EQ(big.At(x, y)[0], 0x11) << x << "," << y;
      }
    }
}

TEST(ColourSteps, MatchTheOnePassPerStepFormulasOnRandomPicturesAndSettings) {
  uint32_t s = 99;
  const Pic src = ref::RandomPic(67, 23, 5);  // 1541 pixels: the tail of the fast loop too
  // Returns 0 with a chance of one in zeroOneIn, otherwise a value from -128 to 127; each call
  // advances s once or twice.
  auto value = [&](int zeroOneIn) { return ref::Next(s) % zeroOneIn == 0 ? 0 : int32_t(ref::Next(s) % 256) - 128; };
  for (int round = 0; round < 300; ++round) {
    // The colour shifts are zero a third of the time and the other three strengths half the time,
    // so rounds mix steps switched off at zero with active ones.
    const int32_t r = value(3), g = value(3), b = value(3), ct = value(2), sd = value(2), ak = value(2);
    Pic want = src;
    ref::ColourSteps(want, r, g, b, ct, sd, ak);
    Pic got = src;
    ColourValues v;
    v.r = r, v.g = g, v.b = b, v.contrast = ct, v.saido = sd, v.akarusa = ak;
    ColourSteps(got.px.data(), int64_t(got.w) * got.h, v);
    ASSERT_EQ(got.px, want.px) << "rgb " << r << " " << g << " " << b << " contrast " << ct << " saturation " << sd
                               << " brightness " << ak;
  }
}

TEST(ColourSteps, MatchTheFormulasForEverySumOfAPixelAndEveryStrength) {
  // Pixels whose blue + green + red take every value 0 ... 765, spread in
  // three ways over the channels.
  Pic src(766, 3);
  for (int32_t sum = 0; sum <= 765; ++sum) {
    // lo, mid and hi fill the first channel to 255 before the second, and the second before the
    // third: a sum of 300 gives 255, 45, 0.
    const int32_t lo = std::min(sum, 255), mid = std::min(std::max(sum - 255, 0), 255), hi = std::max(sum - 510, 0);
    const int32_t third = sum / 3;
    // The sum is split as evenly as it goes: 301 gives 100, 101, 100 and 302 gives 100, 101, 101.
    const int32_t even[3] = {third, third + (sum % 3 > 0), sum - 2 * third - (sum % 3 > 0)};
    // The second row rotates the filled channels and the third spreads the sum evenly, so each sum
    // is met in three channel orders.
    const int32_t rows[3][3] = {{lo, mid, hi}, {hi, lo, mid}, {even[0], even[1], even[2]}};
    for (int32_t y = 0; y < 3; ++y)
      for (int c = 0; c < 3; ++c) src.At(sum, y)[c] = uint8_t(rows[y][c]);
  }
  // Every strength from -128 to 127 is tried, first for contrast alone and then for saturation
  // alone, with all other values zero.
  for (int32_t k = -128; k <= 127; ++k) {
    for (int step = 0; step < 2; ++step) {
      Pic want = src, got = src;
      ColourValues v;
      (step == 0 ? v.contrast : v.saido) = k;
      ref::ColourSteps(want, 0, 0, 0, v.contrast, v.saido, 0);
      ColourSteps(got.px.data(), int64_t(got.w) * got.h, v);
      ASSERT_EQ(got.px, want.px) << (step == 0 ? "contrast " : "saturation ") << k;
    }
  }
}

// One pixel (blue, green, red) through the steps.
std::vector<int> OnePixel(int bl, int gr, int rd, const ColourValues& v) {
  // The fourth byte holds 0x5A as a marker for the check below.
  uint8_t p[4] = {uint8_t(bl), uint8_t(gr), uint8_t(rd), 0x5A};
  ColourSteps(p, 1, v);
  EXPECT_EQ(p[3], 0x5A);  // the fourth byte is left alone
  return {p[0], p[1], p[2]};
}

TEST(ColourSteps, EdgeCasesOfBrightnessContrastAndSaturation) {
  ColourValues bright;
  bright.akarusa = 127;
  // (R, G, B) = (200, 10, 100) -> (255, 137, 227): bytes are blue, green, red.
  EXPECT_EQ(OnePixel(100, 10, 200, bright), (std::vector<int>{227, 137, 255}));
  EXPECT_EQ(OnePixel(255, 255, 255, bright), (std::vector<int>{255, 255, 255}));
  ColourValues dark;
  dark.akarusa = -128;
  // 100 - 128 falls below 0 and stops at 0; black stays black.
  EXPECT_EQ(OnePixel(100, 100, 100, dark), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(OnePixel(0, 0, 0, dark), (std::vector<int>{0, 0, 0}));
  ColourValues contrast;
  contrast.contrast = 64;  // k = 0.5
  // A value above the middle moves further from it: 200 becomes 236, while 127 is unchanged.
  EXPECT_EQ(OnePixel(200, 200, 200, contrast), (std::vector<int>{236, 236, 236}));
  EXPECT_EQ(OnePixel(127, 127, 127, contrast), (std::vector<int>{127, 127, 127}));
  ColourValues grey;
  grey.saido = -128;  // k = -1: every pixel becomes its mean
  // The mean of 10, 200 and 31 is 241 / 3, truncated to 80.
  EXPECT_EQ(OnePixel(10, 200, 31, grey), (std::vector<int>{80, 80, 80}));
  ColourValues vivid;
  vivid.saido = 127;
  // Full saturation leaves a pure red as it is.
  EXPECT_EQ(OnePixel(0, 0, 255, vivid), (std::vector<int>{0, 0, 255}));
  ColourValues rgb;
  rgb.r = -20;
  rgb.b = 100;
  // Blue 200 + 100 stops at 255, green keeps 77 because its shift is zero, and red 10 - 20 stops
  // at 0.
  EXPECT_EQ(OnePixel(200, 77, 10, rgb), (std::vector<int>{255, 77, 0}));
}

TEST(Blur, MatchesTheWindowAverageOnRandomPicturesAtEveryLevel) {
  struct Case {
    int32_t w, h;
  };
  const Case sizes[] = {{37, 29}, {5, 5}, {6, 2}, {2, 6}, {3, 40}, {41, 3}, {64, 48}};
  uint32_t seed = 21;
  for (const Case& c : sizes)
    for (int32_t level = 1; level <= 4; ++level) {
      const Pic a = ref::RandomPic(c.w, c.h, ++seed);
      // want starts as other random pixels, so border pixels that the blur does not write must
      // keep them in both results.
      Pic want = ref::RandomPic(c.w, c.h, seed + 1000);  // B's own border stays
      Pic got = want;
      ref::Blur(a, want, level);
      // Bokashi reads a and writes into got, given the width, height and level.
      Bokashi(a.px.data(), got.px.data(), c.w, c.h, level);
      ASSERT_EQ(got.px, want.px) << c.w << "x" << c.h << " level " << level;
    }
}

TEST(Blur, LevelOneOnTwoByTwoChangesTheTopLeftOnlyAndNothingOnOnePixelWide) {
  Pic a(2, 2);
  const uint8_t v[4][3] = {{10, 20, 30}, {50, 60, 70}, {90, 100, 110}, {130, 140, 150}};
  int k = 0;
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x, ++k) std::memcpy(a.At(x, y), v[k], 3);
  Pic b = a;
  Bokashi(a.px.data(), b.px.data(), 2, 2, 1);
  // (10 + 50 + 90 + 130) / 4 is 70: the top-left pixel becomes the truncated mean of all four.
  EXPECT_EQ(b.At(0, 0)[0], (10 + 50 + 90 + 130) / 4);
  EXPECT_EQ(b.At(0, 0)[2], (30 + 70 + 110 + 150) / 4);
  // The three other pixels keep their values.
  EXPECT_EQ(0, std::memcmp(b.At(1, 0), a.At(1, 0), 4));
  EXPECT_EQ(0, std::memcmp(b.At(0, 1), a.At(0, 1), 4));
  EXPECT_EQ(0, std::memcmp(b.At(1, 1), a.At(1, 1), 4));
  // A picture one pixel wide is left unchanged at level 1.
  const Pic thin = ref::RandomPic(1, 9, 4);
  Pic out = thin;
  Bokashi(thin.px.data(), out.px.data(), 1, 9, 1);
  EXPECT_EQ(out.px, thin.px);
}

TEST(Blur, TheFastDivisionIsExactForEverySum) {
  // A picture whose windows hold every sum from 0 to 255 x count once.
  for (int32_t level = 1; level <= 4; ++level) {
    int32_t lo, hi;
    // BokashiReach gives how far a window reaches before and after a pixel; n is the window side
    // and count its number of pixels.
    BokashiReach(level, &lo, &hi);
    const int32_t n = lo + hi + 1, count = n * n;
    // Every possible window sum, from 0 up to 255 for each pixel, is tried once per level.
    for (int32_t sum = 0; sum <= 255 * count; ++sum) {
      Pic a(n, n);
      int32_t left = sum;
      // Pixels are filled with 255 until the rest of the sum is used up, which leaves one partial
      // pixel followed by zeros.
      for (size_t i = 0; i < a.px.size(); i += 4) {
        const int32_t v = left > 255 ? 255 : left;
        a.px[i] = a.px[i + 1] = a.px[i + 2] = uint8_t(v);
        left -= v;
      }
      Pic b(n, n);
      Bokashi(a.px.data(), b.px.data(), n, n, level);
      // The pixel at (lo, lo) has the whole n x n picture as its window, so it must get the
      // truncated mean sum / count.
      ASSERT_EQ(b.At(lo, lo)[0], sum / count) << "level " << level << " sum " << sum;
    }
  }
}

TEST(AlphaBlendBB, GivesTheEntriesOfTheBlendTable) {
  // The table as it was built at start-up: a outermost, then b, then c.
  std::vector<uint8_t> table(size_t(1) << 24);
  size_t k = 0;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      for (int c = 0; c < 256; ++c) table[k++] = uint8_t((c * a + b * (255 - a)) >> 8);
  const Pic src = ref::RandomPic(19, 7, 1), dst0 = ref::RandomPic(19, 7, 2);
  for (int a = 0; a < 256; ++a) {
    Pic dst = dst0;
    AlphaBlendBB(dst.px.data(), src.px.data(), 19, 7, a);
    for (size_t i = 0; i < dst.px.size(); ++i) {
      // Index a * 65536 + b * 256 + c; the fourth byte of each pixel must stay as the destination
      // had it.
      const uint8_t want = i % 4 == 3 ? dst0.px[i] : table[size_t(a) * 65536 + size_t(dst0.px[i]) * 256 + src.px[i]];
      ASSERT_EQ(dst.px[i], want) << "alpha " << a << " byte " << i;
    }
  }
  uint8_t d[4] = {255, 100, 0, 9}, s[4] = {255, 0, 200, 7};
  AlphaBlendBB(d, s, 1, 1, 255);
  // 255 * 255 = 65025, shifted right by 8 gives 254, so full alpha does not give back the source
  // exactly.
  EXPECT_EQ(d[0], 254);  // source x 255 >> 8
  // 200 * 255 = 51000, shifted right by 8 gives 199.
  EXPECT_EQ(d[2], 199);
  EXPECT_EQ(d[3], 9);
  uint8_t e[4] = {255, 100, 0, 9};
  AlphaBlendBB(e, s, 1, 1, 0);
  // At alpha 0: 255 * 255 >> 8 is 254, and 100 * 255 = 25500 >> 8 is 99.
  EXPECT_EQ(e[0], 254);  // destination x 255 >> 8
  EXPECT_EQ(e[1], 99);
}

TEST(FrameSameCheck, CountsDifferingWordsUpToAHundred) {
  // An 854 x 480 frame of four-byte words with all bytes 7; the size is passed in bytes.
  std::vector<uint8_t> a(854 * 480 * 4, 7), b = a;
  EXPECT_EQ(FrameSameCheck(a.data(), b.data(), int32_t(a.size())), 0);
  struct Case {
    int differ, result;
  };
  // Up to 100 differing words the count comes back; at 101 or more the result is 1.
  for (Case c : {Case{1, 1}, Case{5, 5}, Case{100, 100}, Case{101, 1}, Case{5000, 1}}) {
    b = a;
    // 1117 shares no factor with the 409920 words, so the first 5000 multiples land in different
    // words; i % 4 picks the byte, the fourth included.
    for (int i = 0; i < c.differ; ++i) b[size_t(i) * 1117 % (b.size() / 4) * 4 + size_t(i % 4)] ^= 1;
    EXPECT_EQ(FrameSameCheck(a.data(), b.data(), int32_t(a.size())), c.result) << c.differ;
  }
}

TEST(Mozaic, PixelatesInsideTheOutlineOnlyWithCellsOfTheAreaAverage) {
  EXPECT_EQ(MozaicSmallSide(20, 15), 3);  // 1 computed, 3 the least
  // 300 over 15 gives 20, and over 1 the full 300.
  EXPECT_EQ(MozaicSmallSide(300, 15), 20);
  EXPECT_EQ(MozaicSmallSide(300, 1), 300);
  Pic canvas = ref::RandomPic(120, 90, 8, true);
  const Pic before = canvas;
  const MozaicPoint square[] = {{30, 20}, {50, 20}, {50, 40}, {30, 40}};
  MozaicRgn rgn = MozaicRgn::FromPolygon(square, 4);
  int32_t l, t, r, b;
  // Box gives left, top, right and bottom; right and bottom are exclusive, since the pixel test
  // below counts x < 50 and y < 40 as inside.
  rgn.Box(&l, &t, &r, &b);
  EXPECT_EQ(l, 30);
  EXPECT_EQ(t, 20);
  EXPECT_EQ(r, 50);
  EXPECT_EQ(b, 40);
  // The box is 20 x 20, and MozaicSmallSide(20, 15) is 3, which matches the 3 x 3 step expected
  // below.
  MozaicKakuShuku(DibView{canvas.px.data(), canvas.w, canvas.h}, &rgn, 15);
  // The 20 x 20 box through a 3 x 3 picture and back.
  Pic box(20, 20);
  for (int32_t y = 0; y < 20; ++y) std::memcpy(box.At(0, y), before.At(30, 20 + y), 20 * 4);
  const Pic want = ref::AreaScale(ref::AreaScale(box, 3, 3), 20, 20);
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 120; ++x) {
      const bool in = x >= 30 && x < 50 && y >= 20 && y < 40;
      // Inside the square each pixel must match the round trip, and every pixel outside it must be
      // unchanged.
      ASSERT_EQ(0, std::memcmp(canvas.At(x, y), in ? want.At(x - 30, y - 20) : before.At(x, y), 4)) << x << "," << y;
    }
  // Moved: the old place stays as it is, the new one is pixelated.
  rgn.Offset(60, 40);
  canvas = before;
  MozaicKakuShuku(DibView{canvas.px.data(), canvas.w, canvas.h}, &rgn, 15);
  // (35, 25) lies inside the old square.
  EXPECT_EQ(0, std::memcmp(canvas.At(35, 25), before.At(35, 25), 4));
  Pic box2(20, 20);
  for (int32_t y = 0; y < 20; ++y) std::memcpy(box2.At(0, y), before.At(90, 60 + y), 20 * 4);
  // (95, 65) is pixel (5, 5) of the moved box.
  EXPECT_EQ(0, std::memcmp(canvas.At(95, 65), ref::AreaScale(ref::AreaScale(box2, 3, 3), 20, 20).At(5, 5), 4));
}

TEST(Mozaic, RegionsFollowTheWindingRule) {
  // A five-pointed star drawn in one stroke: its centre is wound around
  // twice and belongs to the region (the even-odd rule would leave it out).
  const MozaicPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  const MozaicRgn rgn = MozaicRgn::FromPolygon(star, 5);
  // (50, 50) is the centre and (50, 10) lies in the top point.
  EXPECT_TRUE(rgn.Contains(50, 50));
  EXPECT_TRUE(rgn.Contains(50, 10));
  // (5, 80) and (50, 95) lie outside the star.
  EXPECT_FALSE(rgn.Contains(5, 80));
  EXPECT_FALSE(rgn.Contains(50, 95));
  // A square gone round twice is still the square.
  const MozaicPoint twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const MozaicRgn sq = MozaicRgn::FromPolygon(twice, 8);
  // The left and top edges belong to the region; the right and bottom ones (x = 10, y = 10) do
  // not.
  EXPECT_TRUE(sq.Contains(0, 0));
  EXPECT_TRUE(sq.Contains(9, 9));
  EXPECT_FALSE(sq.Contains(10, 5));
  EXPECT_FALSE(sq.Contains(5, 10));
  // Too few points or a flat outline make an empty region, which changes nothing.
  const MozaicPoint flat[] = {{0, 5}, {40, 5}, {20, 5}};
  EXPECT_TRUE(MozaicRgn::FromPolygon(flat, 3).Empty());
  // Only the first two points are used.
  EXPECT_TRUE(MozaicRgn::FromPolygon(flat, 2).Empty());
  Pic canvas = ref::RandomPic(30, 30, 2);
  const Pic before = canvas;
  const MozaicRgn empty = MozaicRgn::FromPolygon(flat, 3);
  MozaicKakuShuku(DibView{canvas.px.data(), 30, 30}, &empty, 15);
  // A null region is accepted too; neither call changes the canvas.
  MozaicKakuShuku(DibView{canvas.px.data(), 30, 30}, nullptr, 15);
  EXPECT_EQ(canvas.px, before.px);
}

}  // namespace
