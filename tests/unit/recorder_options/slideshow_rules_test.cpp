/*
 * Pins down the slideshow rules by their outputs: the load size of large pictures, the fit that
 * covers the panel, pan and zoom per tick, refitting on resize, when a slide change is due, the
 * 200-slide drop limit, drag and wheel speeds, the seconds arrows and skipping failed slides.
 * SlideStep and SlideRefit change a SlideMotion that SlideFit made, so those tests start from
 * SlideFit.
 */
#include "recorder/core/slideshow_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kW = 200, kH = 400;  // the panel before any range

TEST(SlideshowRules, LargePicturesAreHalvedUntilTheyFit)
{
    struct Size {
        int32_t w, h, loadW, loadH;
    };
    // Sides are halved with integer division while too large: 640 × 4001 gives 320 × 2000, then
    // 160 × 1000; 1000 × 1000 is kept, so 1000 is allowed.
    const Size sizes[] = {
        {2000, 1500, 1000, 750}, {1001, 10, 500, 5}, {1000, 1000, 1000, 1000}, {640, 4001, 160, 1000}, {1, 1, 1, 1},
    };
    for (const Size& s : sizes) {
        int32_t w = 0, h = 0;
        SlideLoadSize(s.w, s.h, &w, &h);
        EXPECT_EQ(w, s.loadW) << s.w << " x " << s.h;
        EXPECT_EQ(h, s.loadH) << s.w << " x " << s.h;
    }
}

TEST(SlideshowRules, FitCoversThePanelAndPansAlongTheLongerSide)
{
    struct FitCase {
        int32_t w, h;
        float scale;
        int32_t srcW, srcH;
        float panX, panY;
    };
    // The side that fills the panel sets the scale: for 800 × 600 it is the height, 400 / 600,
    // leaving 200 / (2/3) = 300 columns visible; source sizes are truncated to whole pixels.
    const FitCase cases[] = {
        {800, 600, 400.0f / 600.0f, 300, 600, -1.0f, 0.0f},
        // Single precision: 200 / (400 / 750) is 374.99998, not 375.
        {1000, 750, 400.0f / 750.0f, 374, 749, -1.252f, 0.0f},
        // Exactly the panel's shape: fitted by the width, no pan.
        {100, 200, 2.0f, 100, 200, 0.0f, 0.0f},
        // Taller than the panel: pans downward.
        {100, 1000, 2.0f, 100, 200, 0.0f, 1.6f},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const SlideMotion m = SlideFit(c.w, c.h, kW, kH);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.startScale, c.scale);
        EXPECT_EQ(m.sourceWidth, c.srcW);
        EXPECT_EQ(m.sourceHeight, c.srcH);
        EXPECT_FLOAT_EQ(m.panX, c.panX);
        EXPECT_FLOAT_EQ(m.panY, c.panY);
        EXPECT_EQ(m.sourceX, 0.0f);
        EXPECT_EQ(m.sourceY, 0.0f);
        EXPECT_EQ(m.zoomSpeed, 0.0f);
    }
}

TEST(SlideshowRules, VisiblePartReachesTheRightEdgeAfterFiveHundredTicksAndTurnsBack)
{
    SlideMotion m = SlideFit(800, 600, kW, kH);
    // With panX -1 each step moves sourceX one column right; 800 - 300 = 500 is the last start
    // that keeps the 300 visible columns inside the picture.
    for (int i = 0; i < 500; ++i) {
        SlideStep(&m, kW, kH);
    }
    EXPECT_EQ(m.sourceX, 500.0f);
    EXPECT_EQ(m.panX, -1.0f);
    // At the edge the step keeps the position and only flips the pan's sign, so the move back
    // starts one step later.
    SlideStep(&m, kW, kH);
    EXPECT_EQ(m.sourceX, 500.0f) << "held at the edge";
    EXPECT_EQ(m.panX, 1.0f) << "turned back";
    SlideStep(&m, kW, kH);
    EXPECT_EQ(m.sourceX, 499.0f);
}

TEST(SlideshowRules, ZoomTurnsBackAtTwiceTheStartScaleAndAtThePictureEdge)
{
    // Zooming in: the scale never passes twice the start scale.
    SlideMotion in = SlideFit(800, 600, kW, kH);
    in.zoomSpeed = 0.01f;
    float most = 0.0f;
    bool turned = false;
    for (int i = 0; i < 400; ++i) {
        SlideStep(&in, kW, kH);
        most = std::max(most, in.scale);
        turned = turned || in.zoomSpeed < 0.0f;
        EXPECT_LE(in.sourceX + static_cast<float>(in.sourceWidth), 800.0f);
    }
    EXPECT_TRUE(turned);
    EXPECT_LE(most, 2.0f * in.startScale);

    // Zooming out: the visible part never gets larger than the picture.
    SlideMotion out = SlideFit(800, 600, kW, kH);
    out.zoomSpeed = -0.01f;
    SlideStep(&out, kW, kH);
    // Zooming out from the fit would need more than the picture's 600 rows, so the step keeps the
    // fitted size and reverses the speed.
    EXPECT_EQ(out.zoomSpeed, 0.01f) << "600 rows are all the picture has";
    EXPECT_EQ(out.sourceHeight, 600);

    // A zoom that would jump below 0 keeps the scale and turns back.
    SlideMotion jump = SlideFit(800, 600, kW, kH);
    jump.zoomSpeed = -5.0f;
    SlideStep(&jump, kW, kH);
    EXPECT_GT(jump.scale, 0.0f);
    EXPECT_GT(jump.zoomSpeed, 0.0f);
    EXPECT_EQ(jump.sourceWidth, 300);
}

TEST(SlideshowRules, ResizeFitsTheSlideAgainCentred)
{
    SlideMotion m = SlideFit(800, 600, kW, kH);
    m.zoomSpeed = 0.002f;
    SlideRefit(&m, 300, 100);
    // Wider than 3:1? No: fitted by the width, scale 300 / 800.
    EXPECT_FLOAT_EQ(m.scale, 0.375f);
    EXPECT_EQ(m.sourceX, 0.0f);
    // Scaled height is 600 × 0.375 = 225; the 125 surplus rows are split evenly, so sourceY is
    // 62.5 / 0.375, and 100 / 0.375 truncates to 266 rows.
    EXPECT_FLOAT_EQ(m.sourceY, (225 - 100) / 0.75f);
    EXPECT_EQ(m.sourceWidth, 800);
    EXPECT_EQ(m.sourceHeight, 266);
    EXPECT_FLOAT_EQ(m.startScale, 400.0f / 600.0f) << "start scale, pan and zoom stay";
    EXPECT_EQ(m.panX, -1.0f);
    EXPECT_EQ(m.zoomSpeed, 0.002f);
}

TEST(SlideshowRules, SlideChangesAfterItsSeconds)
{
    // A tick counts as 33.3 ms and the change is due only once the ticks pass the seconds, so 301
    // ticks are the first due for 10 s.
    EXPECT_FALSE(SlideChangeDue(10, 300));  // 9990 ms
    EXPECT_TRUE(SlideChangeDue(10, 301));   // 10023.3 ms
    EXPECT_TRUE(SlideChangeDue(1, 31));
    EXPECT_FALSE(SlideChangeDue(1, 30));
    // After a removal the next tick changes at once.
    EXPECT_EQ(SlideTickAfterRemove(10), 300);
    EXPECT_TRUE(SlideChangeDue(10, SlideTickAfterRemove(10) + 1));
}

TEST(SlideshowRules, DropsFillUpToTwoHundredSlides)
{
    struct Drop {
        int32_t maisuu, dropped, taken;
        bool full;
    };
    // taken is what still fits below 200, and full is set once the total reaches 200, so 199 + 1
    // is full and 500 dropped on an empty show take 200.
    const Drop drops[] = {
        {190, 20, 10, true}, {0, 3, 3, false}, {199, 1, 1, true}, {200, 5, 0, true}, {0, 500, 200, true}, {10, 0, 0, false},
    };
    for (const Drop& d : drops) {
        const SlideDropCount c = SlideDropCal(d.maisuu, d.dropped);
        EXPECT_EQ(c.taken, d.taken) << d.maisuu << " + " << d.dropped;
        EXPECT_EQ(c.full, d.full) << d.maisuu << " + " << d.dropped;
    }
}

TEST(SlideshowRules, DragAndWheelChangeTheSpeeds)
{
    EXPECT_EQ(SlideDragPush(10, 5), 0.1f);
    EXPECT_EQ(SlideDragPush(5, 10), -0.1f);
    EXPECT_EQ(SlideDragPush(5, 5), 0.0f);
    // Each wheel event adds one step of 0.0005 in its direction: 240 on top of 0.0005 gives 0.001,
    // the same step as 120.
    EXPECT_FLOAT_EQ(SlideWheelZoom(0.0f, 120), 0.0005f);
    EXPECT_FLOAT_EQ(SlideWheelZoom(0.0f, -120), -0.0005f);
    EXPECT_FLOAT_EQ(SlideWheelZoom(SlideWheelZoom(0.0f, 120), 240), 0.001f);
}

}  // namespace

TEST(SlideshowRules, TheArrowsKeepTheSecondsFromOneToSixty)
{
    struct Case {
        int32_t byou, delta, after;
    };
    // The result is clamped to 1..60 even when the start is outside it: -4 + 1 gives 1.
    for (const Case& c : {Case{10, 1, 11}, Case{10, -1, 9}, Case{1, -1, 1}, Case{2, -5, 1}, Case{60, 1, 60},
                          Case{59, 3, 60}, Case{0, -1, 1}, Case{-4, 1, 1}}) {
        EXPECT_EQ(SlideByouAfterArrow(c.byou, c.delta), c.after) << c.byou << " " << c.delta;
    }
}

TEST(SlideshowRules, TheShowSkipsSlidesThatFailedToLoad)
{
    struct Case {
        int32_t now;
        std::vector<int> failed;  // 1: failed
        int32_t next;
    };
    // The search wraps and skips failed slides: from 0 with 1 and 2 failed it returns 0, all
    // failed gives -1, and a single slide returns itself.
    for (const Case& c : {Case{0, {0, 0, 0}, 1}, Case{2, {0, 0, 0}, 0}, Case{0, {0, 1, 0}, 2}, Case{1, {0, 1, 1}, 0},
                          Case{0, {0, 1, 1}, 0}, Case{0, {1, 1, 1}, -1}, Case{0, {0}, 0}}) {
        bool failed[kSlideMax] = {};
        for (size_t i = 0; i < c.failed.size(); ++i) failed[i] = c.failed[i] != 0;
        EXPECT_EQ(SlideNextShown(c.now, static_cast<int32_t>(c.failed.size()), failed), c.next) << c.now;
    }
}
