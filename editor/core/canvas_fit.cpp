/*
 * Fits a loaded element onto the canvas, keeping its aspect and centring it, and fills the
 * clipboard record with that rectangle at both ends once CopyKukanOverwrite(0, el) has run.
 */
#include "editor/core/canvas_fit.h"

#include "editor/core/document.h"
#include "editor/core/element_release.h"

CanvasRect CanvasFit(int32_t width, int32_t height) {
  CanvasRect r{0, 0, kGamenWidth, kGamenHeight};
  if (width <= 0 || height <= 0) return r;
  const double ratio = static_cast<double>(width) / static_cast<double>(height);
  // With the 854 x 480 canvas, 1920 x 1080 (ratio 1.78) gives h = 1080 x 854 / 1920 = 480
  // (truncated from 480.375) and x = y = 0, while 640 x 480 (ratio 1.33) gives w = 640 and x =
  // (854 - 640) / 2 = 107.
  if (ratio < 1.55555) {
    r.w = static_cast<int32_t>(static_cast<int64_t>(width) * kGamenHeight / height);
    r.h = kGamenHeight;
  } else {
    r.h = static_cast<int32_t>(static_cast<int64_t>(height) * kGamenWidth / width);
    r.w = kGamenWidth;
  }
  r.x = (kGamenWidth - r.w) / 2;
  r.y = (kGamenHeight - r.h) / 2;
  return r;
}

void CopyKukanFromLoad(int32_t el) {
  const CanvasRect r = CanvasFit(glElWidth[el], glElHeight[el]);
  CopyKukanOverwrite(0, el);
  CopyKukan& c = glCopyKukan;
  c = CopyKukan{};
  c.valid = 1;
  c.sourceKukan = glNowKukanNum;
  c.elNum = el;
  c.elStart = 0;
  c.length = static_cast<int32_t>(glElLength[el]);
  c.x = c.x2 = r.x;
  c.y = c.y2 = r.y;
  c.w = c.w2 = r.w;
  c.h = c.h2 = r.h;
  c.vol = 50;
}
