/*
 * Turns polygon outlines into pixel regions using the non-zero winding rule, and pixelates such
 * regions on a canvas. FromPolygon records where each edge crosses each row's centre line, sorts
 * those crossings by x, and turns every stretch of non-zero winding into a run of pixels, building
 * the bounding box as it goes. Contains and Offset work directly on the runs. MozaicKakuShuku
 * averages the region's box down to a few cells, stretches it back, and copies the result only
 * into the region's own runs.
 */
#include "editor/core/mozaic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "editor/core/area_scale.h"

MozaicRgn MozaicRgn::FromPolygon(const MozaicPoint* points, int32_t count) {
  MozaicRgn rgn;
  // Fewer than three points, or points all on one row, enclose nothing and give an empty region.
  if (points == nullptr || count < 3) return rgn;
  int32_t ymin = points[0].y, ymax = points[0].y;
  for (int32_t i = 1; i < count; ++i) {
    ymin = std::min(ymin, points[i].y);
    ymax = std::max(ymax, points[i].y);
  }
  if (ymin == ymax) return rgn;
  // Crossings of the rows' centre lines, by row: (x, +1 downward / -1 upward).
  const int32_t rows = ymax - ymin;
  // There is one bucket per row from ymin to ymax - 1. Row ymax needs no bucket, because its
  // centre at ymax + 0.5 lies below every edge.
  std::vector<std::vector<std::pair<double, int32_t>>> cross(static_cast<size_t>(rows));
  for (int32_t i = 0; i < count; ++i) {
    const MozaicPoint a = points[i], b = points[(i + 1) % count];
    // A horizontal edge crosses no centre line.
    if (a.y == b.y) continue;
    const int32_t dir = b.y > a.y ? 1 : -1;
    const int32_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Rows whose centre y + 0.5 lies in [y0, y1): y0 ... y1 - 1.
    const double dxdy = static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y);
    for (int32_t y = y0; y < y1; ++y) {
      // x is where the edge meets the row's centre line y + 0.5: the edge from (0,0) to (4,4)
      // gives x = 1.5 on row 1.
      const double x = a.x + (y + 0.5 - a.y) * dxdy;
      cross[static_cast<size_t>(y - ymin)].emplace_back(x, dir);
    }
  }
  bool first = true;
  for (int32_t r = 0; r < rows; ++r) {
    auto& c = cross[static_cast<size_t>(r)];
    if (c.empty()) continue;
    std::sort(c.begin(), c.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
    const int32_t y = ymin + r;
    int32_t winding = 0;
    double start = 0;
    for (const auto& [x, dir] : c) {
      const int32_t before = winding;
      winding += dir;
      // A run opens where winding leaves 0 and closes where it returns to 0, so overlapping loops
      // in the same direction stay one run.
      if (before == 0 && winding != 0) {
        start = x;
      } else if (before != 0 && winding == 0) {
        // Pixels whose centre lies in [start, x).
        const int32_t x0 = static_cast<int32_t>(std::ceil(start - 0.5));
        // Start 1.5 and end 4.5 give x0 = 1 and x1 = 4, that is pixels 1 to 3; a pair that covers
        // no pixel centre is skipped.
        const int32_t x1 = static_cast<int32_t>(std::ceil(x - 0.5));
        if (x1 <= x0) continue;
        // A run that touches or overlaps the previous run on the same row extends it, which keeps
        // spans_ sorted and free of overlaps.
        if (!rgn.spans_.empty() && rgn.spans_.back().y == y && rgn.spans_.back().x1 >= x0) {
          rgn.spans_.back().x1 = std::max(rgn.spans_.back().x1, x1);
        } else {
          rgn.spans_.push_back({y, x0, x1});
        }
        // The first run seeds the box; since rows are visited top down, bottom_ ends one past the
        // last row that has a run.
        if (first) {
          rgn.left_ = x0;
          rgn.right_ = x1;
          rgn.top_ = y;
          first = false;
        }
        rgn.left_ = std::min(rgn.left_, x0);
        rgn.right_ = std::max(rgn.right_, x1);
        rgn.bottom_ = y + 1;
      }
    }
  }
  return rgn;
}

void MozaicRgn::Box(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
  *left = left_;
  *top = top_;
  *right = right_;
  *bottom = bottom_;
}

void MozaicRgn::Offset(int32_t dx, int32_t dy) {
  // An empty region keeps its box of zeros.
  if (spans_.empty()) return;
  for (MozaicSpan& s : spans_) {
    s.y += dy;
    s.x0 += dx;
    s.x1 += dx;
  }
  left_ += dx;
  right_ += dx;
  top_ += dy;
  bottom_ += dy;
}

bool MozaicRgn::Contains(int32_t x, int32_t y) const {
  // This binary-searches to the first run of row y, which relies on spans_ being sorted by row.
  auto it = std::lower_bound(spans_.begin(), spans_.end(), y, [](const MozaicSpan& s, int32_t v) { return s.y < v; });
  for (; it != spans_.end() && it->y == y; ++it)
    if (x >= it->x0 && x < it->x1) return true;
  return false;
}

int32_t MozaicSmallSide(int32_t side, int32_t n) {
  // n below 1 counts as 1, and the product is in single precision: side 100 with n 8 gives 12, and
  // side 10 with n 8 gives 1, raised to 3.
  const float f = 1.0f / static_cast<float>(n < 1 ? 1 : n);
  const int32_t s = static_cast<int32_t>(static_cast<float>(static_cast<float>(side) * f));
  return s < 3 ? 3 : s;
}

void MozaicKakuShuku(const DibView& canvas, const MozaicRgn* region, int32_t n) {
  if (region == nullptr || region->Empty() || canvas.Empty()) return;
  int32_t l, t, r, b;
  region->Box(&l, &t, &r, &b);
  // The box is clipped to the canvas, so pixels of the region outside the canvas are never read or
  // written.
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, canvas.width);
  b = std::min(b, canvas.height);
  const int32_t bw = r - l, bh = b - t;
  if (bw <= 0 || bh <= 0) return;
  const int32_t sw = MozaicSmallSide(bw, n), sh = MozaicSmallSide(bh, n);
  const int32_t stride = canvas.Stride();
  // The box in memory order starts at its bottom row.
  const uint8_t* box = canvas.RowFromTop(b - 1) + static_cast<intptr_t>(l) * 4;
  std::vector<uint8_t> small(static_cast<size_t>(sw) * sh * 4);
  // The box is shrunk to sw x sh and then stretched back to bw x bh; back keeps the box's
  // bottom-first row order.
  AreaScale(box, stride, bw, bh, small.data(), sw * 4, sw, sh, 0, sw, 0, sh);
  std::vector<uint8_t> back(static_cast<size_t>(bw) * bh * 4);
  AreaScale(small.data(), sw * 4, sw, sh, back.data(), bw * 4, bw, bh, 0, bw, 0, bh);
  for (const MozaicSpan& s : region->Spans()) {
    if (s.y < t || s.y >= b) continue;
    const int32_t x0 = std::max(s.x0, l), x1 = std::min(s.x1, r);
    if (x0 >= x1) continue;
    // Row 0 of back is screen row b - 1, so screen row s.y sits at b - 1 - s.y.
    const uint8_t* from = back.data() + static_cast<intptr_t>(b - 1 - s.y) * bw * 4 + static_cast<intptr_t>(x0 - l) * 4;
    std::memcpy(canvas.RowFromTop(s.y) + static_cast<intptr_t>(x0) * 4, from, static_cast<size_t>(x1 - x0) * 4);
  }
}
