/*
 * Holds the ten mosaic slots and the mouse state that draws, moves and deletes them on the
 * window's thread, while the render thread pixelates them. Button-down either grabs the region
 * under the pointer for a move or picks a free slot for a new outline. Each move after that either
 * offsets the grabbed region or appends a point and rebuilds the slot from the outline, and
 * button-up finishes the drag. The slot arrays are read and written under one mutex. The drag
 * flags, point count and selection are left outside it as the window thread's own state.
 */
#include "editor/core/mozaic_regions.h"

#include <mutex>

#include "editor/core/compose_frame.h"
#include "editor/core/effect_values.h"

MozaicRgn glMozaicRgn[kMozaicRgnMax];
uint8_t glMozaicAri[kMozaicRgnMax];
MozaicPoint* glPoint = nullptr;
int32_t glMozaicPointMax = kMozaicPointMax;
int32_t glMozaicPointSuu = 0;
int32_t glMozaicSel = 0;
uint8_t glMozaicMode = 0;
uint8_t glMozaicMakeDragFlag = 0;
uint8_t glMozaicIdou = 0;
int32_t glMozaicGrabX = 0, glMozaicGrabY = 0;

namespace {

// The render thread reads the regions while the window's thread may change
// them (a region drawn while the render runs applies from the next frame).
std::mutex gRegions;
// This is the outline's storage when glPoint is null; it is grown to glMozaicPointMax on first use
// and never shrunk.
std::vector<MozaicPoint> gOwnPoints;

MozaicPoint* Points() {
  if (glPoint != nullptr) return glPoint;
  if (gOwnPoints.size() < static_cast<size_t>(glMozaicPointMax)) gOwnPoints.resize(static_cast<size_t>(glMozaicPointMax));
  return gOwnPoints.data();
}

// The outline so far as the region of the slot being drawn: the points
// but the last; fewer than three make no region.
void OutlineToRegion() {
  const int32_t n = glMozaicPointSuu - 1;
  std::lock_guard<std::mutex> lock(gRegions);
  // A selection outside the slot range changes nothing.
  if (glMozaicSel < 0 || glMozaicSel >= kMozaicRgnMax) return;
  if (n >= 3) {
    // The region is rebuilt from the whole outline on every call, so the slot always matches the
    // points so far.
    glMozaicRgn[glMozaicSel] = MozaicRgn::FromPolygon(Points(), n);
    glMozaicAri[glMozaicSel] = 1;
  } else {
    glMozaicRgn[glMozaicSel] = MozaicRgn{};
    glMozaicAri[glMozaicSel] = 0;
  }
}

}  // namespace

void MozaicModeOn() { glMozaicMode = 1; }

namespace {

// The slot under the point; the caller holds gRegions.
int32_t HitLocked(int32_t x, int32_t y) {
  // Where regions overlap, the lowest slot wins.
  for (int32_t i = 0; i < kMozaicRgnMax; ++i)
    if (glMozaicAri[i] && glMozaicRgn[i].Contains(x, y)) return i;
  return -1;
}

}  // namespace

int32_t MozaicHit(int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(gRegions);
  return HitLocked(x, y);
}

MozaicMouse MozaicButtonDown(int32_t x, int32_t y) {
  MozaicMouse m;
  // The region is read under the lock: the render's end empties the slots
  // on its own thread.
  std::unique_lock<std::mutex> lock(gRegions);
  const int32_t hit = HitLocked(x, y);
  if (hit >= 0) {
    glMozaicSel = hit;
    m.cursor = kMozaicCursorClose;
    glMozaicIdou = 1;
    int32_t l, t, r, b;
    glMozaicRgn[hit].Box(&l, &t, &r, &b);
    // The grab is kept relative to the box's top-left corner, so during the move the pointer stays
    // at the same place inside the region.
    glMozaicGrabX = x - l;
    glMozaicGrabY = y - t;
    glMozaicMakeDragFlag = 0;
    return m;
  }
  int32_t free = -1;
  for (int32_t i = 0; i < kMozaicRgnMax && free < 0; ++i)
    if (!glMozaicAri[i]) free = i;
  // The lock is released here because the rest of the function touches only the window thread's
  // state.
  lock.unlock();
  if (free < 0) {
    m.box.text = "(*ﾟーﾟ)　モザイクなどは合計１０個までです。";
    m.box.title = "限界です";
    m.box.topmost = true;
    return m;
  }
  const bool render = glSairokuChuu.load() != 0;
  // Drawing starts only while a render runs and the press lies within kGamenWidth x kGamenHeight;
  // outside a render the click is also handled as an ordinary one.
  glMozaicMakeDragFlag = render && x >= 0 && y >= 0 && x <= kGamenWidth - 1 && y <= kGamenHeight - 1 ? 1 : 0;
  glMozaicSel = free;
  glMozaicPointSuu = 0;
  m.ordinaryClick = !render;
  return m;
}

MozaicMouse MozaicMouseMove(int32_t x, int32_t y) {
  MozaicMouse m;
  if (glMozaicIdou) {
    std::lock_guard<std::mutex> lock(gRegions);
    if (glMozaicSel >= 0 && glMozaicSel < kMozaicRgnMax && glMozaicAri[glMozaicSel]) {
      int32_t l, t, r, b;
      glMozaicRgn[glMozaicSel].Box(&l, &t, &r, &b);
      // This moves the box's top-left to the pointer minus the grab: a box at left 100 grabbed 10
      // in, with the pointer now at 150, moves by 40.
      glMozaicRgn[glMozaicSel].Offset(x - glMozaicGrabX - l, y - glMozaicGrabY - t);
    }
    m.cursor = kMozaicCursorClose;
    m.repaint = true;
    return m;
  }
  if (MozaicHit(x, y) >= 0) m.cursor = kMozaicCursorOpen;
  if (glSairokuChuu.load() != 0 && glMozaicMakeDragFlag) {
    // At glMozaicPointMax points the drag ends and the box is shown; the region drawn so far
    // stays.
    if (glMozaicPointSuu >= glMozaicPointMax) {
      glMozaicMakeDragFlag = 0;
      m.box.text = "モザイクデータを記録する限界です。右クリックで削除して作り直すなどしてください。";
      m.box.title = "すみません";
      return m;
    }
    Points()[glMozaicPointSuu] = MozaicPoint{x, y};
    ++glMozaicPointSuu;
    OutlineToRegion();
    m.repaint = true;
  }
  return m;
}

MozaicMouse MozaicButtonUp() {
  MozaicMouse m;
  if (glMozaicMakeDragFlag) {
    glMozaicMakeDragFlag = 0;
    // The region is rebuilt once more so the slot holds the final outline.
    OutlineToRegion();
    m.hint = "←　モザイクの移動はモザイクの中をクリックしてドラッグ →　〇 削除はそのモザイクの中を右クリック 〇";
  }
  m.cursor = kMozaicCursorOpen;
  glMozaicIdou = 0;
  m.repaint = true;
  return m;
}

void MozaicDelete() {
  // Mosaic mode stays on; only the drag state and the selected slot are cleared.
  glMozaicMode = 1;
  glMozaicMakeDragFlag = 0;
  glMozaicIdou = 0;
  glMozaicPointSuu = 0;
  std::lock_guard<std::mutex> lock(gRegions);
  if (glMozaicSel < 0 || glMozaicSel >= kMozaicRgnMax) return;
  glMozaicRgn[glMozaicSel] = MozaicRgn{};
  glMozaicAri[glMozaicSel] = 0;
}

void MozaicRenderPass(const DibView& canvas) {
  std::lock_guard<std::mutex> lock(gRegions);
  for (int32_t i = 0; i < kMozaicRgnMax; ++i)
    if (glMozaicAri[i]) MozaicKakuShuku(canvas, &glMozaicRgn[i], glMozaicSize);
}

void MozaicRegionsClear() {
  std::lock_guard<std::mutex> lock(gRegions);
  for (int32_t i = 0; i < kMozaicRgnMax; ++i) {
    glMozaicRgn[i] = MozaicRgn{};
    glMozaicAri[i] = 0;
  }
}

void MozaicRenderEnd() {
  // The slots are emptied under the lock first, and then the drag state is reset without it.
  MozaicRegionsClear();
  glMozaicMakeDragFlag = 0;
  glMozaicIdou = 0;
  glMozaicPointSuu = 0;
}

void MozaicShokika() {
  MozaicRenderEnd();
  glMozaicMode = 0;
  glMozaicSel = 0;
  // The point limit returns to kMozaicPointMax, undoing any other value set for it.
  glMozaicPointMax = kMozaicPointMax;
}

std::vector<MozaicRgn> MozaicRegionsCopy() {
  // The copies are made under the lock, so the paint can use them without holding it.
  std::lock_guard<std::mutex> lock(gRegions);
  std::vector<MozaicRgn> out;
  for (int32_t i = 0; i < kMozaicRgnMax; ++i)
    if (glMozaicAri[i]) out.push_back(glMozaicRgn[i]);
  return out;
}

bool MozaicRegionCopy(int32_t slot, MozaicRgn* out) {
  std::lock_guard<std::mutex> lock(gRegions);
  if (slot < 0 || slot >= kMozaicRgnMax || !glMozaicAri[slot]) return false;
  *out = glMozaicRgn[slot];
  return true;
}
