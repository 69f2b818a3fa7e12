// The mouse pointer in the recorded picture. Copying the screen never
// includes the pointer, so each grabbed picture gets it drawn in afterwards,
// where the screen shows it and as the screen shows it: the pointer's own
// mask keeps, replaces or inverts the pixels under it, a pointer with an
// alpha channel is blended. While a mouse button is held, a ring around the
// hotspot marks the click. Both go into the range's part of the frame only,
// scaled and mirrored as the range's picture is.
#pragma once

#include <cstdint>
#include <vector>

#include "recorder/core/frame_layout.h"

// A pointer's picture, rows from the top. Without alpha, each pixel keeps
// `andMask` of the screen (0x00FFFFFF or 0) and then XORs `colour` onto it,
// as a monochrome or old colour pointer does: white AND with black XOR keeps
// the screen, black AND replaces it by the colour, white AND with white XOR
// inverts it. With alpha, `colour` is BGRA and blended by its alpha.
struct PointerPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    bool alpha = false;
    std::vector<uint32_t> andMask; // width × height
    std::vector<uint32_t> colour;  // width × height
};

// Where the range's picture lies in the frame and how it got there: the
// range is rangeWidth × rangeHeight screen pixels, drawn into the layout's
// scaled area, mirrored as asked.
struct PointerPlace {
    FrameLayout layout;
    int32_t rangeWidth = 0;
    int32_t rangeHeight = 0;
    bool mirrorLR = false;
    bool mirrorUD = false;
};

// True when a pointer with its hotspot at (x, y), in screen pixels from the
// range's top-left corner, shows any part inside the range.
bool PointerInRange(const PointerPlace& place, const PointerPicture& pointer, int32_t x, int32_t y);

// Draws the pointer with its hotspot at (x, y) of the range into the frame
// (32-bit, rows from the bottom, the layout's size). Pixels outside the
// range's area are never touched.
void PointerDraw(uint8_t* frame, const PointerPlace& place, const PointerPicture& pointer, int32_t x, int32_t y);

// The click mark: a ring of radius kClickRingRadius around (x, y) of the
// range, kClickRingWidth wide, in the colour of the held button.
constexpr int32_t kClickRingRadius = 14;
constexpr int32_t kClickRingWidth = 3;
constexpr uint32_t kClickRingLeft = 0x00FFC800;  // 0xRRGGBB: amber, the left button
constexpr uint32_t kClickRingRight = 0x0000A0FF; // sky blue, the right button
void ClickRingDraw(uint8_t* frame, const PointerPlace& place, int32_t x, int32_t y, uint32_t rgb);
