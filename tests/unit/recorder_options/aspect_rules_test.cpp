#include "recorder/core/aspect_rules.h"

#include <gtest/gtest.h>

#include "recorder/core/frame_geometry.h"

namespace {

struct ChoiceCase {
    const char* name;
    int choice;
    int32_t w, h;
    float baiX, baiY;     // as the window stores them
    int32_t scaledW, scaledH;
    bool sound;
};

TEST(AspectRules, EveryChoiceGivesItsFactorsAndScaledSize)
{
    const ChoiceCase cases[] = {
        // r = 1.3333334 is above 1.33333: u = trunc(640 / 4) + 1 = 161.
        {"tonikaku43 640x480", kAspectTonikaku43, 640, 480, 644.0f / 640.0f, 483.0f / 480.0f, 644, 483, true},
        // A tall range grows in height: u = trunc(400 / 3) + 1 = 134.
        {"tonikaku43 300x400", kAspectTonikaku43, 300, 400, 536.0f / 300.0f, 402.0f / 400.0f, 536, 402, true},
        // r above 1.77777: u = trunc(720 / 9) + 1 = 81.
        {"tonikaku169 1280x720", kAspectTonikaku169, 1280, 720, 1296.0f / 1280.0f, 729.0f / 720.0f, 1296, 729, true},
        // Taller than 16:9: u = trunc(800 / 16) + 1 = 51, the height shrinks.
        {"tonikaku169 800x600", kAspectTonikaku169, 800, 600, 816.0f / 800.0f, 459.0f / 600.0f, 816, 459, true},
        {"sonomama", kAspectSonomama, 777, 333, 1.0f, 1.0f, 777, 333, false},
        {"640x480 from 320x240", kAspect640x480, 320, 240, 2.0f, 2.0f, 640, 480, true},
        // A fixed size equal to the range changes nothing and plays nothing.
        {"640x480 from 640x480", kAspect640x480, 640, 480, 1.0f, 1.0f, 640, 480, false},
        {"854x480", kAspect854x480, 427, 480, 2.0f, 1.0f, 854, 480, true},
        {"1280x720", kAspect1280x720, 640, 360, 2.0f, 2.0f, 1280, 720, true},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 7.0f, y = 7.0f;
        ASSERT_TRUE(AspectChoiceFactors(c.choice, c.w, c.h, &x, &y));
        EXPECT_FLOAT_EQ(x, c.baiX);
        EXPECT_FLOAT_EQ(y, c.baiY);
        EXPECT_EQ(ScaledSide(c.w, x), c.scaledW);
        EXPECT_EQ(ScaledSide(c.h, y), c.scaledH);
        EXPECT_EQ(AspectChoiceSoundDue(x, y), c.sound);
    }
}

TEST(AspectRules, TonikakuFourByThreeFeedsTheWrittenFrame)
{
    float x = 1.0f, y = 1.0f;
    ASSERT_TRUE(AspectChoiceFactors(kAspectTonikaku43, 640, 480, &x, &y));
    const FrameGeometry g = FrameGeometryCal(640, 480, x, y, false);
    EXPECT_EQ(g.scaledWidth, 644);
    EXPECT_EQ(g.scaledHeight, 483);
    // Sized by the height: k = 483 / 9 + 1 = 54.
    EXPECT_EQ(g.writeWidth, 864);
    EXPECT_EQ(g.writeHeight, 486);
    EXPECT_EQ(g.offsetX, 110);
    EXPECT_EQ(g.offsetY, 1);
}

TEST(AspectRules, UnknownChoiceOrEmptyRangeLeavesTheFactors)
{
    float x = 0.5f, y = 0.25f;
    EXPECT_FALSE(AspectChoiceFactors(kAspectChoiceSuu, 640, 480, &x, &y));
    EXPECT_FALSE(AspectChoiceFactors(kAspectTonikaku43, 0, 480, &x, &y));
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.25f);
}

TEST(AspectRules, ArrowsStepByATwentiethBetweenTheirLimits)
{
    struct Click {
        int32_t pos, delta, after;
        float factor;
    };
    const Click clicks[] = {
        {20, 1, 21, 1.05f}, {20, -1, 19, 0.95f},
        {40, 1, 40, 2.0f},   // at the top a further click keeps 2.0
        {1, -1, 1, 0.05f},   // and at the bottom 0.05
        {39, 5, 40, 2.0f},
    };
    for (const Click& c : clicks) {
        const int32_t p = ArrowPosAfter(c.pos, c.delta);
        EXPECT_EQ(p, c.after) << c.pos << " " << c.delta;
        EXPECT_FLOAT_EQ(ArrowFactor(p), c.factor);
    }
    // After a choice from the list an arrow sets its factor from its own
    // position again: the factor jumps back to a multiple of 0.05.
    float x = 1.0f, y = 1.0f;
    AspectChoiceFactors(kAspectTonikaku43, 640, 480, &x, &y);
    EXPECT_FLOAT_EQ(ArrowFactor(ArrowPosAfter(20, 1)), 1.05f);
    // Opening again starts the arrows at the stored factors.
    EXPECT_EQ(ArrowPos(1.5f), 30);
    EXPECT_EQ(ArrowPos(x), 20);
}

TEST(AspectRules, MirrorsTurnTheDestinationAround)
{
    const MirrorRect plain = MirrorDest(8, 4, 640, 480, false, false);
    EXPECT_EQ(plain.x, 8);
    EXPECT_EQ(plain.w, 640);
    const MirrorRect lr = MirrorDest(8, 4, 640, 480, true, false);
    EXPECT_EQ(lr.x, 648);
    EXPECT_EQ(lr.w, -640);
    EXPECT_EQ(lr.y, 4);
    EXPECT_EQ(lr.h, 480);
    const MirrorRect both = MirrorDest(8, 4, 640, 480, true, true);
    EXPECT_EQ(both.y, 484);
    EXPECT_EQ(both.h, -480);

    // The window's right picture: the half-size still of a 640 x 480 range
    // (320 x 240) at x = 325, scaled 1.5 x 0.5, mirrored left-right.
    const MirrorRect r = AspectPreviewDest(320, 240, 100, 1.5f, 0.5f, true, false);
    EXPECT_EQ(r.x, 325 + 480);
    EXPECT_EQ(r.w, -480);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.h, 120);
    const MirrorRect u = AspectPreviewDest(321, 241, 100, 1.05f, 1.05f, false, true);
    EXPECT_EQ(u.x, 326);
    EXPECT_EQ(u.w, 337);  // 337.05
    EXPECT_EQ(u.y, 100 + 253);  // 253.05
    EXPECT_EQ(u.h, -253);
}

}  // namespace
