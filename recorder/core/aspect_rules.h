// Rules of the scale and aspect window: the factors each entry of the
// choice list gives, the arrows' positions and factors, and where the
// scaled (and mirrored) picture goes. Also used by the capture, which
// mirrors by turning the destination around the same way.
#pragma once

#include <cstdint>

// The entries of the choice list, in list order.
enum AspectChoice : int {
    kAspectSonomama = 0,   // "アス比(横：縦の比)そのまま"
    kAspectTonikaku43 = 1, // "とにかく 4:3 （アナログTVの形）に変える"
    kAspectTonikaku169 = 2,// "とにかく 16:9 (デジタルTVの形）に変える"
    kAspect640x480 = 3,    // "4:3 (640×480)に変える"
    kAspect854x480 = 4,    // "16:9 (854×480)に変える"
    kAspect1280x720 = 5,   // "16:9 (1280×720)に変える"
};
constexpr int kAspectChoiceSuu = 6;

// The factors of a choice for a range of w x h (both above 0). False for
// an unknown choice (the factors stay as they were).
bool AspectChoiceFactors(int choice, int32_t w, int32_t h, float* baiX, float* baiY);

// The arrows: position p stands for the factor p / 20.
constexpr int32_t kArrowPosMin = 1;
constexpr int32_t kArrowPosMax = 40;
float ArrowFactor(int32_t pos);
// The position an arrow starts at for a factor: trunc(factor x 20).
int32_t ArrowPos(float factor);
// The position after a click of `delta` from `pos`: the control keeps it
// inside its range.
int32_t ArrowPosAfter(int32_t pos, int32_t delta);

// The scaled size of a range: trunc(w x baiX), trunc(h x baiY).
int32_t ScaledSide(int32_t side, float bai);

// A destination rectangle that may be turned around: a mirror starts at
// the far edge with a negative extent.
struct MirrorRect {
    int32_t x, y, w, h;
};
// The place of a w x h picture at (x, y), mirrored left-right and/or
// upside-down.
MirrorRect MirrorDest(int32_t x, int32_t y, int32_t w, int32_t h, bool lr, bool ud);

// The right picture of the window: the half-size still (hw x hh pixels at
// the picture origin) scaled by the factors, left edge hw + 5, top `top`,
// mirrored as asked; every coordinate and extent truncated.
MirrorRect AspectPreviewDest(int32_t hw, int32_t hh, int32_t top, float baiX, float baiY, bool lr, bool ud);

// A choice plays its sound when either factor is then not 1.0.
bool AspectChoiceSoundDue(float baiX, float baiY);
