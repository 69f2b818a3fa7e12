// The mosaic regions of a render: ten slots of free-hand outlines drawn,
// moved and deleted with the mouse in the main window while a render runs
// (usually paused), applied to every rendered frame after it has been
// composed and cross-faded, and discarded when the render ends. The mouse
// handlers say what the window shows (box, hint, cursor, repaint); the
// Win32 side shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/dib_view.h"
#include "editor/core/edit_messages.h"
#include "editor/core/mozaic.h"

constexpr int32_t kMozaicRgnMax = 10;
constexpr int32_t kMozaicPointMax = 5000000;

// The regions; a slot holds one when glMozaicAri[i] is 1.
extern MozaicRgn glMozaicRgn[kMozaicRgnMax];
extern uint8_t glMozaicAri[kMozaicRgnMax];
// The outline being dragged: glPoint holds glMozaicPointMax points (the
// Win32 side points it at its file-backed block; null: a block of the
// portable side is made on first use).
extern MozaicPoint* glPoint;
extern int32_t glMozaicPointMax;
extern int32_t glMozaicPointSuu;
extern int32_t glMozaicSel;
extern uint8_t glMozaicMode;
extern uint8_t glMozaicMakeDragFlag;
extern uint8_t glMozaicIdou;
extern int32_t glMozaicGrabX, glMozaicGrabY;

enum MozaicCursor : int32_t { kMozaicCursorKeep = 0, kMozaicCursorMozaic, kMozaicCursorOpen, kMozaicCursorClose };

struct MozaicMouse {
  EditBox box;
  const char* hint = nullptr;
  MozaicCursor cursor = kMozaicCursorKeep;
  bool repaint = false;
  bool ordinaryClick = false;  // the window's own click handling runs too
};

// "モザイクを入れる" during a render: the mosaic mode (the Win32 side sets
// the cursor, types the hint and pauses).
void MozaicModeOn();
// Mouse in the main window while glMozaicMode is 1; (x, y) in client
// coordinates, which are the canvas's during a render.
MozaicMouse MozaicButtonDown(int32_t x, int32_t y);
MozaicMouse MozaicMouseMove(int32_t x, int32_t y);
MozaicMouse MozaicButtonUp();
// The slot whose region holds the point, -1 when none.
int32_t MozaicHit(int32_t x, int32_t y);
// "このモザイクを削除" for glMozaicSel.
void MozaicDelete();

// The pass of the render after compositing and blending: every region
// pixelated with cells of glMozaicSize.
void MozaicRenderPass(const DibView& canvas);
// End of a render, on the render's thread: every region deleted, the
// slots emptied (under the regions' lock; the mouse's state is the window
// thread's).
void MozaicRegionsClear();
// End of a render, on the window's thread once the render thread is gone:
// the regions and the state of a drag.
void MozaicRenderEnd();
// Start-up state (also for the tests).
void MozaicShokika();

// The outlines as copies (for the window's paint on the other thread).
std::vector<MozaicRgn> MozaicRegionsCopy();
// The region of one slot as a copy; false when the slot is empty.
bool MozaicRegionCopy(int32_t slot, MozaicRgn* out);
