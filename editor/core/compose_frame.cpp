/*
 * Composes one element's current picture onto the shared canvas. ComposeFrame picks a source (a
 * still picture, the last reader frame kept for the preview, or a frame from the reader),
 * stretches it into B of the pair chosen by glSairokuChuu and incoming, runs the colour steps and
 * optional blur, then places B with PlacementCal and PlacementDraw. glCompBusy lets one
 * composition run at a time. During render gScaled remembers what B holds, so a later frame from
 * the same reader rescales only the area its changes reach. This tracking needs
 * ComposeRenderPairSet to have installed the render pair.
 */
#include "editor/core/compose_frame.h"

#include <algorithm>
#include <cstring>

#include "codec/frame_reader.h"
#include "editor/core/area_scale.h"
#include "editor/core/blur.h"
#include "editor/core/colour_steps.h"
#include "editor/core/effect_values.h"

const float glPreviewScale = 0.625f;
std::atomic<uint8_t> glSairokuChuu{0};
// Set by ComposeFrame through exchange and cleared by BusyRelease; nonzero while a composition
// runs.
std::atomic<uint8_t> glCompBusy{0};
ElLastDib glElLastDib[kElMax];
const uint8_t* glElPictureBits[kElMax];
DibView glComposeCanvas;
WorkPair glComposePair[3];

namespace {

// What B of the render's pair holds: the frame `version` of reader
// `serial` scaled to B's size and coloured with `v`. Used only inside a
// composition (under glCompBusy), so one thread at a time.
struct RenderScaled {
  bool valid = false;
  uint64_t serial = 0, version = 0;
  int32_t el = -1, sw = 0, sh = 0;
  DibView b;
  ColourValues v;
};
RenderScaled gScaled;
WorkPair gTrackedPair;  // the pair ComposeRenderPairSet installed

bool SameColours(const ColourValues& x, const ColourValues& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.contrast == y.contrast && x.saido == y.saido &&
         x.akarusa == y.akarusa;
}

// Releases glCompBusy on every way out.
struct BusyRelease {
  ~BusyRelease() { glCompBusy.store(0); }
};

// Preview sizes are glPreviewScale times the value, truncated: 854 becomes 533 (from 533.75) and
// 480 becomes 300.
int32_t Scaled(int32_t v, bool preview) {
  return preview ? static_cast<int32_t>(static_cast<float>(glPreviewScale * static_cast<float>(v))) : v;
}

}  // namespace

// The source offsets and sizes are scaled like the rest; a mirrored axis puts the destination
// start at the far edge of the box and negates the size, so PlacementDraw walks that axis
// backwards.
Placement PlacementCal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t rangeLeft, int32_t rangeTop,
                       int32_t rangeRight, int32_t rangeBottom, int32_t mirrorLR, int32_t mirrorUD, bool preview) {
  Placement p;
  const int32_t ww = w + rangeRight, hh = h + rangeBottom;
  p.srcLeft = Scaled(rangeLeft, preview);
  p.srcTop = Scaled(rangeTop, preview);
  p.width = Scaled(ww, preview);
  p.height = Scaled(hh, preview);
  const float s = glPreviewScale;
  if (mirrorLR == 1) {
    // In preview both scaled parts are summed in float before one truncation: ww = 101 and x +
    // rangeLeft = 3 give 63.125 + 1.875 = 65, where truncating each part first would give 64.
    p.dstLeft = preview ? static_cast<int32_t>(static_cast<float>(s * static_cast<float>(ww) +
                                                                  s * static_cast<float>(x + rangeLeft)))
                        : x + rangeLeft + ww;
    p.dstWidth = -p.width;
  } else {
    p.dstLeft = Scaled(x + rangeLeft, preview);
    p.dstWidth = p.width;
  }
  if (mirrorUD == 1) {
    p.dstTop = preview ? static_cast<int32_t>(static_cast<float>(s * static_cast<float>(hh) +
                                                                 s * static_cast<float>(y + rangeTop)))
                       : y + rangeTop + hh;
    p.dstHeight = -p.height;
  } else {
    p.dstTop = Scaled(y + rangeTop, preview);
    p.dstHeight = p.height;
  }
  return p;
}

// Copies B's pixels to the canvas one for one, without scaling, after clipping the source columns
// and rows to both B and the canvas so the copies stay inside both.
void PlacementDraw(const DibView& saki, const DibView& canvas, const Placement& p) {
  if (saki.Empty() || canvas.Empty() || p.width <= 0 || p.height <= 0) return;
  const bool lr = p.dstWidth < 0, ud = p.dstHeight < 0;
  // Destination column of source column c, and row of source row r (both
  // counted from the left / top).
  const int32_t dx0 = lr ? p.dstLeft - 1 : p.dstLeft;
  const int32_t dy0 = ud ? p.dstTop - 1 : p.dstTop;
  // Source columns / rows that exist in B and land on the canvas.
  int32_t c0 = std::max(p.srcLeft, 0), c1 = std::min(p.srcLeft + p.width, saki.width);
  int32_t r0 = std::max(p.srcTop, 0), r1 = std::min(p.srcTop + p.height, saki.height);
  if (lr) {
    // dst = dx0 - (c - srcLeft) in [0, canvas.width)
    c0 = std::max(c0, dx0 - canvas.width + 1 + p.srcLeft);
    c1 = std::min(c1, dx0 + 1 + p.srcLeft);
  } else {
    // Unmirrored, a negative dx0 skips the first -dx0 source columns: dx0 = -10 and srcLeft = 0
    // give c0 = 10.
    c0 = std::max(c0, p.srcLeft - dx0);
    c1 = std::min(c1, canvas.width - dx0 + p.srcLeft);
  }
  if (ud) {
    r0 = std::max(r0, dy0 - canvas.height + 1 + p.srcTop);
    r1 = std::min(r1, dy0 + 1 + p.srcTop);
  } else {
    r0 = std::max(r0, p.srcTop - dy0);
    r1 = std::min(r1, canvas.height - dy0 + p.srcTop);
  }
  if (c0 >= c1 || r0 >= r1) return;
  const int32_t n = c1 - c0;
  for (int32_t r = r0; r < r1; ++r) {
    // Both sides are addressed from the top, so a flipped axis counts canvas rows upward from dy0.
    const int32_t dr = ud ? dy0 - (r - p.srcTop) : dy0 + (r - p.srcTop);
    const uint8_t* from = saki.RowFromTop(r) + static_cast<intptr_t>(c0) * 4;
    if (!lr) {
      std::memcpy(canvas.RowFromTop(dr) + static_cast<intptr_t>(dx0 + (c0 - p.srcLeft)) * 4, from,
                  static_cast<size_t>(n) * 4);
    } else {
      uint8_t* to = canvas.RowFromTop(dr) + static_cast<intptr_t>(dx0 - (c0 - p.srcLeft)) * 4;
      // Mirrored rows are copied one pixel at a time, with the destination pointer stepping left.
      for (int32_t k = 0; k < n; ++k) std::memcpy(to - static_cast<intptr_t>(k) * 4, from + static_cast<intptr_t>(k) * 4, 4);
    }
  }
}

// Returns false only when another composition holds glCompBusy; every other outcome returns true,
// including one that draws nothing. frame may be lowered when the reader has no picture for it.
bool ComposeFrame(int32_t& el, vemtra::codec::FrameReader* getFrame, uint32_t& frame, int32_t& x, int32_t& y,
                  int32_t& w, int32_t& h, int32_t& rangeLeft, int32_t& rangeTop, int32_t& rangeRight,
                  int32_t& rangeBottom, int32_t& mirrorLR, int32_t& mirrorUD, int32_t incoming) {
  if (glCompBusy.exchange(1) != 0) return false;
  // Created only after the exchange succeeds, so a refused call never clears another caller's
  // flag.
  BusyRelease release;
  const bool render = glSairokuChuu.load() != 0;
  const WorkPair& pair = glComposePair[render ? (incoming ? kPairIncoming : kPairRender) : kPairPreview];
  const DibView& a = pair.moto;
  const DibView& b = pair.saki;
  if (el < 0 || el >= kElMax || glElAviFile[el] == 0) return true;

  // 2. The source.
  const uint8_t* bits = nullptr;
  int32_t sw = 0, sh = 0;
  bool fromReader = false;
  if (glElAviFile[el] == kElPictureMark) {
    bits = glElPictureBits[el];
    sw = glElWidth[el];
    sh = glElHeight[el];
  } else if (glHanyouPreviewFlag.load() != 0 && !render && glElLastDib[el].bits != nullptr) {
    bits = glElLastDib[el].bits;
    sw = glElLastDib[el].width;
    sh = glElLastDib[el].height;
  } else if (getFrame != nullptr) {
    // Steps back one frame at a time until the reader returns a picture or frame reaches 0; if
    // frames 10 through 8 return null, frame ends at 7.
    for (;;) {
      bits = getFrame->GetFrame(frame);
      if (bits != nullptr || frame == 0) break;
      --frame;
    }
    if (bits != nullptr) {
      fromReader = true;
      sw = getFrame->Size().width;
      sh = getFrame->Size().height;
      // Kept so the preview branch above can reuse it.
      glElLastDib[el] = {bits, sw, sh};
    }
  }
  if (bits == nullptr || sw <= 0 || sh <= 0 || b.Empty()) return true;

  const bool preview = !render;
  const int32_t dw = Scaled(w, preview), dh = Scaled(h, preview);
  ColourValues v;
  v.r = glNowRTsuyosa;
  v.g = glNowGTsuyosa;
  v.b = glNowBTsuyosa;
  v.contrast = glNowContrastTsuyosa;
  v.saido = glNowSaidoTsuyosa;
  v.akarusa = glNowAkarusa;
  const int64_t pixels = static_cast<int64_t>(b.width) * b.height;
  // The blur needs A as a scratch copy of the same size as B; without one the blur is skipped.
  const bool blur = glNowBokashi != 0 && a.bits != nullptr && a.width == b.width && a.height == b.height;
  // The render's pair keeps the last frame of its reader scaled and
  // coloured: only the part that reads what the reader's picture changed
  // since then is made again. Anything else is drawn whole.
  const bool track = render && !incoming && fromReader && !blur && dw == b.width && dh == b.height &&
                     b.bits == gTrackedPair.saki.bits && b.width == gTrackedPair.saki.width &&
                     b.height == gTrackedPair.saki.height;
  RenderScaled& k = gScaled;
  // The kept result is reused only when the reader, element, source size, B and colours all match
  // what produced it.
  if (track && k.valid && k.serial == getFrame->Serial() && k.el == el && k.sw == sw && k.sh == sh &&
      k.b.bits == b.bits && k.b.width == b.width && k.b.height == b.height && SameColours(k.v, v)) {
    const vemtra::codec::ChangedArea c = getFrame->ChangedSince(k.version);
    int32_t x0 = 0, x1 = 0, r0 = 0, r1 = 0;
    AreaScaleReach(sw, dw, c.x0, c.x1, &x0, &x1);
    // With sh = 480, rows 0 ... 10 changed counting from the top become memory rows 470 ... 480.
    AreaScaleReach(sh, dh, sh - c.y1, sh - c.y0, &r0, &r1);  // rows in memory order (bottom-up)
    if (!c.Empty() && x0 < x1 && r0 < r1) {
      // dst points at pixel (x0, r0) of B, because AreaScale writes relative to x0 and r0.
      AreaScale(bits, sw * 4, sw, sh, b.bits + static_cast<intptr_t>(r0) * b.Stride() + static_cast<intptr_t>(x0) * 4,
                b.Stride(), dw, dh, x0, x1, r0, r1);
      // Only the rescaled rectangle is coloured again; the rest of B keeps its coloured pixels.
      for (int32_t r = r0; r < r1; ++r)
        ColourSteps(b.bits + static_cast<intptr_t>(r) * b.Stride() + static_cast<intptr_t>(x0) * 4, x1 - x0, v);
    }
  } else {
    // 3. Stretched to w x h at B's top left. (B is what A would be copied
    // to; A serves as the unblurred copy the blur reads.)
    AreaScaleTopLeft(bits, sw, sh, b, dw, dh);
    // 4. Colour steps, then blur.
    ColourSteps(b.bits, pixels, v);
    if (blur) {
      // The blur reads its neighbours from this copy, so it never reads pixels it has already
      // rewritten in B.
      std::memcpy(a.bits, b.bits, static_cast<size_t>(pixels) * 4);
      Bokashi(a.bits, b.bits, b.width, b.height, glNowBokashi);
    }
  }
  // Any other drawing into the tracked B invalidates the kept result, because B's pixels no longer
  // match it.
  if (track) k = RenderScaled{true, getFrame->Serial(), getFrame->Version(), el, sw, sh, b, v};
  else if (b.bits == gTrackedPair.saki.bits) k.valid = false;  // B drawn otherwise

  // 5. Placement.
  if ((mirrorLR != 0 && mirrorLR != 1) || (mirrorUD != 0 && mirrorUD != 1)) return true;
  // Reached only with mirror flags of 0 or 1; other values leave B drawn but place nothing.
  PlacementDraw(b, glComposeCanvas,
                PlacementCal(x, y, w, h, rangeLeft, rangeTop, rangeRight, rangeBottom, mirrorLR, mirrorUD, preview));
  return true;
}

// Installs the render pair and forgets the kept result, which may describe a different B.
void ComposeRenderPairSet(const WorkPair& pair) {
  glComposePair[kPairRender] = pair;
  gTrackedPair = pair;
  gScaled.valid = false;
}

// Clears the kept last frame so the preview branch no longer uses its bits.
void ComposeElForget(int32_t el) {
  if (el >= 0 && el < kElMax) glElLastDib[el] = ElLastDib{};
}
