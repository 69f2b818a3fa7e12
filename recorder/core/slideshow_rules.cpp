/*
 * Moves a picture across the slideshow panel: SlideFit sizes a loaded picture to fill the panel,
 * SlideStep zooms and pans it one tick at a time and turns back at the bounds, and SlideRefit fits
 * it again when the panel changes size. The other functions handle the timing and the input:
 * seconds per picture, when to change, the next picture to show, how many dropped files fit, and
 * drag and wheel input. All motion state lives in SlideMotion, with the source rectangle given in
 * picture pixels.
 */
#include "recorder/core/slideshow_rules.h"

namespace {

void SourceSizeCal(SlideMotion* m, int32_t panelW, int32_t panelH)
{
    // The part of the picture seen in the panel, in picture pixels; a larger scale shows less of
    // it.
    m->sourceWidth = static_cast<int32_t>(static_cast<float>(panelW) / m->scale);
    m->sourceHeight = static_cast<int32_t>(static_cast<float>(panelH) / m->scale);
}

bool RelativelyWider(int32_t w, int32_t h, int32_t panelW, int32_t panelH)
{
    // Compares shapes, not sizes: 2000×1000 is wider than a 1000×1000 panel.
    return static_cast<float>(w) / static_cast<float>(h) > static_cast<float>(panelW) / static_cast<float>(panelH);
}

}  // namespace

void SlideLoadSize(int32_t w, int32_t h, int32_t* loadW, int32_t* loadH)
{
    // Both sides are halved together so the shape is kept; each halving of an odd side drops a
    // pixel.
    while (w > kSlideLoadMax || h > kSlideLoadMax) {
        w /= 2;
        h /= 2;
    }
    *loadW = w;
    *loadH = h;
}

SlideMotion SlideFit(int32_t w, int32_t h, int32_t panelW, int32_t panelH)
{
    SlideMotion m = {};
    m.width = w;
    m.height = h;
    if (w <= 0 || h <= 0 || panelW <= 0 || panelH <= 0) {
        m.scale = m.startScale = 1.0f;
        return m;
    }
    // The side that fits the panel fills it fully, and the other side is cropped and panned. Take
    // 2000×1000 in a 1000×1000 panel: the scale is 1, 1000 by 1000 is visible, and panX is (1000 −
    // 2000) / 500 = −2. SlideStep subtracts panX, so sourceX grows by 2 a tick and crosses the
    // hidden 1000 pixels in 500 ticks.
    if (RelativelyWider(w, h, panelW, panelH)) {
        m.scale = static_cast<float>(panelH) / static_cast<float>(h);
        SourceSizeCal(&m, panelW, panelH);
        m.panX = static_cast<float>(m.sourceWidth - w) / 500.0f;
    } else {
        m.scale = static_cast<float>(panelW) / static_cast<float>(w);
        SourceSizeCal(&m, panelW, panelH);
        // This is positive while sourceY is 0, so the first step meets the top edge and turns
        // downward.
        m.panY = static_cast<float>(h - m.sourceHeight) / 500.0f;
    }
    // The zoom is bounded by twice this scale. zoomSpeed stays 0, so there is no zoom until the
    // wheel changes it.
    m.startScale = m.scale;
    return m;
}

void SlideRefit(SlideMotion* m, int32_t panelW, int32_t panelH)
{
    const int32_t w = m->width, h = m->height;
    if (w <= 0 || h <= 0 || panelW <= 0 || panelH <= 0) {
        return;
    }
    if (RelativelyWider(w, h, panelW, panelH)) {
        m->scale = static_cast<float>(panelH) / static_cast<float>(h);
        const int32_t shown = static_cast<int32_t>(static_cast<float>(w) * m->scale);
        // This centres the picture: half the overflow in panel pixels, turned back into picture
        // pixels. For 2000×1000 in a 1000×1000 panel the shown width is 2000 and sourceX is 500.
        m->sourceX = static_cast<float>(shown - panelW) / (2.0f * m->scale);
        m->sourceY = 0.0f;
    } else {
        m->scale = static_cast<float>(panelW) / static_cast<float>(w);
        const int32_t shown = static_cast<int32_t>(static_cast<float>(h) * m->scale);
        m->sourceX = 0.0f;
        m->sourceY = static_cast<float>(shown - panelH) / (2.0f * m->scale);
    }
    // startScale, panX, panY and zoomSpeed are kept, so the motion goes on from the centred
    // position.
    SourceSizeCal(m, panelW, panelH);
}

void SlideStep(SlideMotion* m, int32_t panelW, int32_t panelH)
{
    // Zoom: the scale turns back at 0 and at twice the start scale.
    const float before = m->scale;
    m->scale += m->zoomSpeed;
    if (m->scale <= 0.0f) {
        m->scale = 0.0f;
        m->zoomSpeed = -m->zoomSpeed;
    }
    if (m->scale > 2.0f * m->startScale) {
        m->scale = before;
        m->zoomSpeed = -m->zoomSpeed;
    }

    // ... and where the visible part would leave the picture.
    const int32_t beforeW = m->sourceWidth, beforeH = m->sourceHeight;
    if (m->scale <= 0.0f) {
        // A scale of 0 has no visible part; it stays where it was (the
        // zoom already turned back).
        m->scale = before;
    }
    SourceSizeCal(m, panelW, panelH);
    // The visible part may not be larger than the picture, so the step that zoomed out too far is
    // undone and the zoom turns inward.
    if (m->sourceWidth > m->width) {
        m->scale = before;
        m->sourceWidth = beforeW;
        m->sourceHeight = beforeH;
        m->zoomSpeed = -m->zoomSpeed;
    }
    if (m->sourceHeight > m->height) {
        m->scale = before;
        m->sourceWidth = beforeW;
        m->sourceHeight = beforeH;
        m->zoomSpeed = -m->zoomSpeed;
    }

    // Pan, turning back at the edges.
    m->sourceX -= m->panX;
    m->sourceY -= m->panY;
    // Each edge puts the position back inside the picture and reverses that axis's pan, so the
    // picture bounces between its sides.
    if (m->sourceX + static_cast<float>(m->sourceWidth) > static_cast<float>(m->width)) {
        m->sourceX = static_cast<float>(m->width - m->sourceWidth);
        m->panX = -m->panX;
    }
    if (m->sourceX < 0.0f) {
        m->sourceX = 0.0f;
        m->panX = -m->panX;
    }
    if (m->sourceY + static_cast<float>(m->sourceHeight) > static_cast<float>(m->height)) {
        m->sourceY = static_cast<float>(m->height - m->sourceHeight);
        m->panY = -m->panY;
    }
    if (m->sourceY < 0.0f) {
        m->sourceY = 0.0f;
        m->panY = -m->panY;
    }
}

int32_t SlideByouAfterArrow(int32_t byou, int32_t delta)
{
    // The sum is 64-bit so that a large delta cannot overflow before it is clamped.
    const int64_t next = static_cast<int64_t>(byou) + delta;
    return static_cast<int32_t>(next < kSlideByouMin ? kSlideByouMin : next > kSlideByouMax ? kSlideByouMax : next);
}

int32_t SlideNextShown(int32_t now, int32_t maisuu, const bool* failed)
{
    // The search is circular, starting after `now` and reaching `now` itself last. It gives -1
    // when every picture failed or `maisuu` is 0. With 4 pictures, now 2 and picture 3 failed, the
    // result is 0.
    for (int32_t k = 1; k <= maisuu; ++k) {
        const int32_t n = static_cast<int32_t>((static_cast<int64_t>(now) + k) % maisuu);
        if (n >= 0 && !failed[n]) {
            return n;
        }
    }
    return -1;
}

bool SlideChangeDue(int32_t byou, int32_t ticks)
{
    // Both sides are in milliseconds: the change is due once the ticks counted have spanned `byou`
    // seconds.
    return static_cast<float>(byou) * 1000.0f <= static_cast<float>(ticks) * kSlideTickMs;
}

int32_t SlideTickAfterRemove(int32_t byou)
{
    // Truncated, so a counter set to this is at most one tick short of due.
    return static_cast<int32_t>(static_cast<float>(byou) * 1000.0f / kSlideTickMs);
}

SlideDropCount SlideDropCal(int32_t maisuu, int32_t dropped)
{
    SlideDropCount d = {0, maisuu >= kSlideMax};
    // A full list takes nothing. Otherwise the drop takes what fits: with room for 2 and 5
    // dropped, 2 are taken and the list becomes full.
    if (d.full || dropped <= 0) {
        return d;
    }
    if (dropped > kSlideMax) {
        dropped = kSlideMax;
    }
    const int32_t room = kSlideMax - maisuu;
    d.taken = dropped < room ? dropped : room;
    d.full = maisuu + d.taken >= kSlideMax;
    return d;
}

float SlideDragPush(int32_t now, int32_t before)
{
    // Only the direction of the drag counts; each move pushes by the same fixed step.
    if (now > before) {
        return kSlideDragStep;
    }
    if (now < before) {
        return -kSlideDragStep;
    }
    return 0.0f;
}

float SlideWheelZoom(float zoomSpeed, int32_t wheelDelta)
{
    // Each wheel event changes the zoom speed by one step, whatever the size of its delta.
    if (wheelDelta > 0) {
        return zoomSpeed + kSlideWheelStep;
    }
    if (wheelDelta < 0) {
        return zoomSpeed - kSlideWheelStep;
    }
    return zoomSpeed;
}
