/*
 * Gives the scale factors for each aspect choice, converts arrow positions to factors at 20 steps
 * per 1.0, and builds destination rectangles in which a mirror starts at the far edge with a
 * negative extent. The capture's StretchBlt uses MirrorDest. AspectPreviewDest uses it too, to
 * place the scaled preview to the right of the half-size still.
 */
#include "recorder/core/aspect_rules.h"

bool AspectChoiceFactors(int choice, int32_t w, int32_t h, float* baiX, float* baiY)
{
    // A zero or negative side is refused before any division, and the factors are left as they
    // were.
    if (w <= 0 || h <= 0) {
        return false;
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    switch (choice) {
    case kAspectSonomama:
        *baiX = 1.0f;
        *baiY = 1.0f;
        return true;
    case kAspect640x480:
        *baiX = 640.0f / fw;
        *baiY = 480.0f / fh;
        return true;
    case kAspect854x480:
        *baiX = 854.0f / fw;
        *baiY = 480.0f / fh;
        return true;
    case kAspect1280x720:
        *baiX = 1280.0f / fw;
        *baiY = 720.0f / fh;
        return true;
    case kAspectTonikaku43: {
        // Enlarged to 4u x 3u, never smaller than the range either way.
        const float r = fw / fh;
        // Worked case: for 1366x768, r is about 1.7786, which is above 1.33333, so u = trunc(1366
        // / 4) + 1 = 342, giving 1368x1026 and factors 1368/1366 and 1026/768.
        const int32_t u = r > 1.33333f ? static_cast<int32_t>(fw / 4.0f) + 1 : static_cast<int32_t>(fh / 3.0f) + 1;
        *baiX = static_cast<float>(4 * u) / fw;
        *baiY = static_cast<float>(3 * u) / fh;
        return true;
    }
    case kAspectTonikaku169: {
        // 16u x 9u: the side that fixes u grows by 1 to 16 pixels.
        const float r = fw / fh;
        // Worked case: for 1920x1080, r is 1.7777778, which is above 1.77777, so u = trunc(1080 /
        // 9) + 1 = 121, giving 1936x1089.
        const int32_t u = r > 1.77777f ? static_cast<int32_t>(fh / 9.0f) + 1 : static_cast<int32_t>(fw / 16.0f) + 1;
        *baiX = static_cast<float>(16 * u) / fw;
        *baiY = static_cast<float>(9 * u) / fh;
        return true;
    }
    default:
        return false;
    }
}

float ArrowFactor(int32_t pos)
{
    // Position 20 is factor 1.0 and position 30 is factor 1.5.
    return static_cast<float>(pos) / 20.0f;
}

int32_t ArrowPos(float factor)
{
    return static_cast<int32_t>(factor * 20.0f);
}

int32_t ArrowPosAfter(int32_t pos, int32_t delta)
{
    // The sum is taken in 64 bits so that pos + delta cannot overflow before it is clamped to
    // 1..40.
    const int64_t p = static_cast<int64_t>(pos) + delta;
    if (p < kArrowPosMin) {
        return kArrowPosMin;
    }
    if (p > kArrowPosMax) {
        return kArrowPosMax;
    }
    return static_cast<int32_t>(p);
}

int32_t ScaledSide(int32_t side, float bai)
{
    return static_cast<int32_t>(static_cast<float>(side) * bai);
}

MirrorRect MirrorDest(int32_t x, int32_t y, int32_t w, int32_t h, bool lr, bool ud)
{
    MirrorRect r = {x, y, w, h};
    // Example: x = 10 and w = 100 mirrored left-right give x = 110 and w = -100.
    if (lr) {
        r.x = x + w;
        r.w = -w;
    }
    if (ud) {
        r.y = y + h;
        r.h = -h;
    }
    return r;
}

MirrorRect AspectPreviewDest(int32_t hw, int32_t hh, int32_t top, float baiX, float baiY, bool lr, bool ud)
{
    // The preview starts 5 pixels right of the still's width.
    const int32_t left = hw + 5;
    const int32_t w = static_cast<int32_t>(baiX * static_cast<float>(hw));
    const int32_t h = static_cast<int32_t>(baiY * static_cast<float>(hh));
    return MirrorDest(left, top, w, h, lr, ud);
}

bool AspectChoiceSoundDue(float baiX, float baiY)
{
    // The comparison is exact, and the Sonomama choice sets exactly 1.0 on both sides.
    return baiX != 1.0f || baiY != 1.0f;
}
