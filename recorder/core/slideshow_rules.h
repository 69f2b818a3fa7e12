// The slideshow panel's arithmetic: how a picture is reduced when loaded,
// fitted into the panel, panned and zoomed per tick, when the slide
// changes, and how drops fill the 200 slides. Single precision, every
// float-to-integer conversion truncates toward zero.
#pragma once

#include <cstdint>

constexpr int32_t kSlideMax = 200;
constexpr int32_t kSlideLoadMax = 1000;   // a loaded picture is at most this wide and high
constexpr float kSlideTickMs = 33.3f;     // the slide timing counts ticks as 33.3 ms
constexpr float kSlideWheelStep = 0.0005f;
constexpr float kSlideDragStep = 0.1f;

// The moving part of one slide.
struct SlideMotion {
    int32_t width, height;      // the loaded picture
    float scale;                // panel pixels per picture pixel
    float startScale;
    float sourceX, sourceY;     // top left of the visible part, picture pixels
    int32_t sourceWidth, sourceHeight;
    float panX, panY;           // subtracted from sourceX, sourceY per tick
    float zoomSpeed;            // added to the scale per tick
};

// The size a picture is loaded at: halved (truncating) until both sides
// are 1000 or less.
void SlideLoadSize(int32_t w, int32_t h, int32_t* loadW, int32_t* loadH);

// Fits a loaded picture of w x h into a panel of panelW x panelH: it covers
// the panel, and the visible part travels along the longer direction in
// 500 ticks. The zoom speed becomes 0.
SlideMotion SlideFit(int32_t w, int32_t h, int32_t panelW, int32_t panelH);

// After the panel was resized: the picture fitted again, centred; start
// scale, pan and zoom speed unchanged.
void SlideRefit(SlideMotion* m, int32_t panelW, int32_t panelH);

// One tick's zoom and pan of the current slide.
void SlideStep(SlideMotion* m, int32_t panelW, int32_t panelH);

// The seconds a slide is shown: 1 to 60, what the arrows allow.
constexpr int32_t kSlideByouMin = 1;
constexpr int32_t kSlideByouMax = 60;
// The seconds after a click of the arrows (delta -1 or +1, or more for a
// held arrow), kept within those limits.
int32_t SlideByouAfterArrow(int32_t byou, int32_t delta);

// The slide shown after slide `now` among `maisuu` slides: the next one
// (after the last, the first) that has not failed to load; -1 when every
// slide has failed.
int32_t SlideNextShown(int32_t now, int32_t maisuu, const bool* failed);

// The slide has been shown long enough: byou x 1000 <= ticks x 33.3.
bool SlideChangeDue(int32_t byou, int32_t ticks);
// The tick count that makes the next tick change the slide at once.
int32_t SlideTickAfterRemove(int32_t byou);

// A drop of `dropped` files onto `maisuu` slides: how many are taken and
// whether the slides are then full.
struct SlideDropCount {
    int32_t taken;
    bool full;
};
SlideDropCount SlideDropCal(int32_t maisuu, int32_t dropped);

// Dragging pushes the picture by 0.1 per move in the mouse's direction.
float SlideDragPush(int32_t now, int32_t before);
// A wheel message: a turn away from the user (delta > 0) speeds the zoom up.
float SlideWheelZoom(float zoomSpeed, int32_t wheelDelta);
