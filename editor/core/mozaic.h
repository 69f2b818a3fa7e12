// Mosaic regions of the canvas and their pixelation.
//
// A region is what a GDI polygon region with the winding rule covers: the
// pixels (x, y) of the canvas (y counted from the top) whose centre
// (x + 0.5, y + 0.5) the outline winds around a non-zero number of times,
// kept as runs of pixels per row.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/dib_view.h"

struct MozaicPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct MozaicSpan {
  int32_t y;
  int32_t x0, x1;  // pixels x0 ... x1 - 1
};

class MozaicRgn {
 public:
  // CreatePolygonRgn with WINDING: the closed outline through the points.
  static MozaicRgn FromPolygon(const MozaicPoint* points, int32_t count);

  bool Empty() const { return spans_.empty(); }
  // GetRgnBox: left, top, right, bottom (right and bottom exclusive); all 0
  // for an empty region.
  void Box(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  // OffsetRgn.
  void Offset(int32_t dx, int32_t dy);
  // PtInRegion.
  bool Contains(int32_t x, int32_t y) const;
  const std::vector<MozaicSpan>& Spans() const { return spans_; }

 private:
  std::vector<MozaicSpan> spans_;  // by row, then by x, not overlapping
  int32_t left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// Pixelates the region on the canvas with cells of about n x n pixels: the
// region's box (within the canvas), bw x bh, is shrunk by area averaging to
// sw x sh, sw = trunc(single(bw x single(1 / n))) and likewise sh, each at
// least 3, and stretched back the same way; only the pixels of the region
// take the result. Nothing happens for an empty region or box.
void MozaicKakuShuku(const DibView& canvas, const MozaicRgn* region, int32_t n);

// sw (or sh) for a box side and a cell size.
int32_t MozaicSmallSide(int32_t side, int32_t n);
