// The frame compositor: from a source frame and the settings of one moment
// to the picture on the composition canvas, the same for the main window's
// preview (at 0.625 scale) and the render (854 x 480).
//
// The Win32 side keeps the named file-backed bitmaps (the canvas and the
// working pairs) and points the views below at their bits whenever it
// creates them again; ComposeFrame only draws into them.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/core/dib_view.h"
#include "editor/core/document.h"

namespace vemtra::codec {
class FrameReader;
}

// Scale of the preview: 854 x 0.625 = 533.75, 480 x 0.625 = 300.
extern const float glPreviewScale;
constexpr int32_t kComposePreviewWidth = 533;
constexpr int32_t kComposePreviewHeight = 300;

// 1 while the render thread runs: the compositor then draws at full size
// with the render's working pairs and always decodes.
extern std::atomic<uint8_t> glSairokuChuu;
// 1 while a composition runs; a second entry returns without drawing.
extern std::atomic<uint8_t> glCompBusy;

// The picture the decompressor returned last for each AVI element (its
// pixels stay valid until that decompressor decodes again), reused while an
// effect dialog is open.
struct ElLastDib {
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};
extern ElLastDib glElLastDib[kElMax];
// Pixels of each picture element (LoadBmpDC), glElWidth x glElHeight.
extern const uint8_t* glElPictureBits[kElMax];

// The canvas (SairokuMemDC) and the working pairs A (Moto) and B (Saki):
// the preview's (LoadEDMotoDC, LoadEDSakiDC), the render's for the current
// segment (LoadRecMotoDC, LoadRecSakiDC) and for the incoming segment of a
// cross-fade (glAlphaBlendMotoDC, glAlphaBlendSakiDC). A and B of a pair
// have the same size.
struct WorkPair {
  DibView moto;
  DibView saki;
};
enum : int32_t { kPairPreview = 0, kPairRender = 1, kPairIncoming = 2 };
extern DibView glComposeCanvas;
extern WorkPair glComposePair[3];

// Composes the source frame of element `el` onto the canvas at x, y, w, h
// with the range limit (already scaled to w, h), the mirror flags and the
// current values of effect_values.h:
//   1. try-lock glCompBusy (a busy compositor returns false at once);
//   2. the source: a picture's pixels; an AVI frame from `getFrame`, or
//      glElLastDib while a dialog is open and no render runs; a frame that
//      does not decode is replaced by the nearest earlier one that does
//      (`frame` is lowered accordingly), none at all draws nothing;
//   3. the source stretched to w x h at the top left of B (area averaging);
//   4. colour steps, then blur (reading the unblurred copy A);
//   5. placement: the part (rangeLeft, rangeTop, w + rangeRight,
//      h + rangeBottom) of B at (x + rangeLeft, y + rangeTop) on the canvas,
//      mirrored in place by either flag; a flag other than 0 or 1 draws
//      nothing.
// `incoming` chooses the render's pair of the incoming segment. In the
// preview every canvas coordinate and size is scaled by glPreviewScale. The
// picture is drawn over what the canvas holds. Returns true when it ran
// (whether or not anything was drawn), false when the compositor was busy.
bool ComposeFrame(int32_t& el, vemtra::codec::FrameReader* getFrame, uint32_t& frame, int32_t& x, int32_t& y,
                  int32_t& w, int32_t& h, int32_t& rangeLeft, int32_t& rangeTop, int32_t& rangeRight,
                  int32_t& rangeBottom, int32_t& mirrorLR, int32_t& mirrorUD, int32_t incoming);

// The render's pair for the current segment, installed by the render (an
// empty pair when it ends). Between frames of one segment the compositor
// then re-scales and re-colours only what the source frame changed; a pair
// put into glComposePair directly is always drawn whole.
void ComposeRenderPairSet(const WorkPair& pair);

// Forgets what the compositor keeps of an element (its last picture) when
// the element is released.
void ComposeElForget(int32_t el);

// Where the placement puts the picture: the source rectangle of B and the
// destination rectangle of the canvas (negative width / height = mirrored).
struct Placement {
  int32_t srcLeft, srcTop, width, height;
  int32_t dstLeft, dstTop, dstWidth, dstHeight;
};
Placement PlacementCal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t rangeLeft, int32_t rangeTop,
                       int32_t rangeRight, int32_t rangeBottom, int32_t mirrorLR, int32_t mirrorUD, bool preview);
// StretchBlt of B onto the canvas for a placement whose source and
// destination have the same size: a mirrored destination (negative width
// from dstLeft) covers dstLeft + dstWidth ... dstLeft - 1. Both rectangles
// are clipped to their pictures.
void PlacementDraw(const DibView& saki, const DibView& canvas, const Placement& p);
