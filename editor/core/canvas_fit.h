// Fitting a newly loaded element onto the 854 x 480 canvas.
#pragma once

#include <cstdint>

struct CanvasRect {
  int32_t x, y, w, h;
};

// Ratio below 1.55555: height-fit to 480; otherwise width-fit to 854 (the
// picture may then overhang at top and bottom). Centred, truncated.
CanvasRect CanvasFit(int32_t width, int32_t height);

// Fills the clipboard for video element `el` as a loader does: the fitted
// rectangle at both ends, no range limit, mirror, cross-fade or pause,
// volume 50, element start 0, the element's whole length; valid.
void CopyKukanFromLoad(int32_t el);
