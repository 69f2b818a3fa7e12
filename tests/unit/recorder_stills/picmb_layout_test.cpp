/*
 * Checks PicMBLayoutCal, which turns a picture size, the margin from the previous box, a saved
 * position and the screen size into the window, its parts and its place on screen. The margin
 * returned by one call is passed to the next, so a later, larger picture keeps 90.
 */
#include "recorder/core/picmb_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(PicMBLayout, PictureSizesGiveTheWindowAndItsParts)
{
    // 300 × 200: window 480 × 432, picture at (90, 20), message at y 240,
    // buttons at y 352.
    const PicMBLayout a = PicMBLayoutCal(300, 200, kPicMBFirstMargin, 0, 0, 1920, 1080, 4);
    // The window is the picture plus 232 rows and at least 480 wide, the picture centred: (480 -
    // 300) / 2 = 90.
    EXPECT_EQ(a.windowW, 480);
    EXPECT_EQ(a.windowH, 432);
    EXPECT_EQ(a.leftMargin, 90);
    EXPECT_EQ(a.message.x, 0);
    EXPECT_EQ(a.message.y, 240);
    EXPECT_EQ(a.message.w, 480 - 8);
    EXPECT_EQ(a.message.h, 100);
    EXPECT_EQ(a.heading.w, 480);
    // Buttons stand 100 apart, the last 100 from the right edge: 480 - 100 = 380, and 780 - 100 =
    // 680 below.
    const int xs[3] = {180, 280, 380};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.buttons[i].x, xs[i]) << i;
        EXPECT_EQ(a.buttons[i].y, 352) << i;
        EXPECT_EQ(a.buttons[i].w, 90);
        EXPECT_EQ(a.buttons[i].h, 32);
    }
    // 600 × 400 after it: the margin stays 90, window 780 × 632.
    const PicMBLayout b = PicMBLayoutCal(600, 400, a.leftMargin, 0, 0, 1920, 1080, 4);
    EXPECT_EQ(b.leftMargin, 90);
    EXPECT_EQ(b.windowW, 780);
    EXPECT_EQ(b.windowH, 632);
    EXPECT_EQ(b.buttons[2].x, 680);
    // Before any box: no picture, the first margin only matters when wide.
    const PicMBLayout c = PicMBLayoutCal(0, 0, kPicMBFirstMargin, 0, 0, 1920, 1080, 0);
    EXPECT_EQ(c.windowW, 480);
    EXPECT_EQ(c.windowH, 232);
    EXPECT_EQ(c.leftMargin, 240);
    EXPECT_EQ(PicMBLayoutCal(500, 10, kPicMBFirstMargin, 0, 0, 1920, 1080, 0).windowW, 520);
}

TEST(PicMBLayout, PositionDefaultsAndStaysOnTheScreen)
{
    struct Case {
        int posX, posY, screenW, screenH;
        int x, y;
    };
    // Window 480 × 432 (a 300 × 200 picture).
    const Case cases[] = {
        {0, 0, 1920, 1080, 400, 100},     // no position file
        {-5, 0, 1920, 1080, 400, 100},
        {1, 1, 1920, 1080, 1, 1},
        {700, 300, 1920, 1080, 700, 300},
        {700, 700, 1920, 1080, 700, 598}, // 1080 - 432 - 50
        {1600, 100, 1920, 1080, 1440, 100},
        {400, 100, 800, 600, 320, 100},   // 600 - 432 - 50 = 118 > 100: kept
        {400, 100, 400, 400, 0, 0},       // smaller than the box: the origin
    };
    // A position of 0 or less takes the default (400, 100); otherwise x stays within screenW - 480
    // and y within screenH - 432 - 50.
    for (const Case& c : cases) {
        const PicMBLayout l = PicMBLayoutCal(300, 200, 90, c.posX, c.posY, c.screenW, c.screenH, 0);
        EXPECT_EQ(l.x, c.x) << c.posX << "," << c.posY << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(l.y, c.y) << c.posX << "," << c.posY << " on " << c.screenW << "x" << c.screenH;
    }
}

}  // namespace
