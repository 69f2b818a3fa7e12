// ComposeFrame: the whole composition against a plain one written from the
// formulas, the placement's edge cases, and the source rules (pictures,
// decoded frames, frames that do not decode, the reuse while a dialog is
// open, the busy flag).
#include "editor/core/compose_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <memory>
#include <set>
#include <vector>

#include "codec/frame_reader.h"
#include "codec/zmbv_encoder.h"
#include "common/avi/media_stream.h"
#include "editor/core/effect_values.h"
#include "tests/unit/avi/media_fixtures.h"
#include "tests/unit/editor_core/editor_fixture.h"
#include "tests/unit/editor_core/picture_reference.h"

namespace {

using ref::Pic;

// An AVI video stream in memory: uncompressed 32-bit frames; the frames in
// `broken` come as one byte, which the decoder refuses.
class MemoryVideo : public vemtra::avi::MediaStream {
 public:
  // Members are initialised in declaration order, so frames_ is filled before format_ reads
  // frames_[0]. The list must hold at least one frame, and every frame must have the first frame's
  // size.
  MemoryVideo(std::vector<Pic> frames, std::set<int64_t> broken)
      : frames_(std::move(frames)), broken_(std::move(broken)),
        format_(vemtra::testing::RawVideoFormat(frames_[0].w, frames_[0].h)) {}
  vemtra::avi::StreamInfo Info() const override {
    vemtra::avi::StreamInfo i;
    i.dwLength = static_cast<uint32_t>(frames_.size());
    return i;
  }
  const std::vector<uint8_t>& Format() const override { return format_; }
  int64_t Length() const override { return static_cast<int64_t>(frames_.size()); }
  uint32_t SampleSize() const override { return 0; }
  // The count is ignored: each call hands back exactly one sample and sets *got to 1. A start
  // listed in broken_ yields the single byte 1 instead of the frame's pixels. start must index
  // frames_. The counter and the hook run before any data is produced, so they also see reads of
  // broken frames.
  bool Read(int64_t start, int64_t, std::vector<uint8_t>* out, int64_t* got) override {
    ++reads;
    if (onRead) onRead();
    if (broken_.count(start)) out->push_back(1);
    else out->insert(out->end(), frames_[start].px.begin(), frames_[start].px.end());
    *got = 1;
    return true;
  }
  // Every frame is a key frame, so the reader may start decoding at any frame.
  bool IsKeyFrame(int64_t) const override { return true; }
  // Counts Read calls so far. The dialog test compares it before and after a compose to show that
  // no decode happened.
  int reads = 0;
  // Called inside every read (the decoder at work), when set.
  std::function<void()> onRead;

 private:
  std::vector<Pic> frames_;
  std::set<int64_t> broken_;
  std::vector<uint8_t> format_;
};

// An AVI video stream in memory of screen-codec chunks (a key frame first):
// its frames change only in part.
class ScreenVideo : public vemtra::avi::MediaStream {
 public:
  // Compresses all frames once, in order, so each chunk after the first holds only what changed
  // from the previous frame. The key flag returned by Compress is not kept. IsKeyFrame reports
  // only frame 0, so going back or skipping ahead makes the reader decode from frame 0 again.
  explicit ScreenVideo(const std::vector<Pic>& frames) {
    vemtra::codec::ZmbvEncoder enc;
    enc.Begin({frames[0].w, frames[0].h});
    format_ = enc.OutputFormat();
    for (const Pic& p : frames) {
      chunks_.emplace_back();
      bool key = false;
      enc.Compress(p.px.data(), false, &chunks_.back(), &key);
    }
  }
  vemtra::avi::StreamInfo Info() const override {
    vemtra::avi::StreamInfo i;
    i.dwLength = static_cast<uint32_t>(chunks_.size());
    return i;
  }
  const std::vector<uint8_t>& Format() const override { return format_; }
  int64_t Length() const override { return static_cast<int64_t>(chunks_.size()); }
  uint32_t SampleSize() const override { return 0; }
  bool Read(int64_t start, int64_t, std::vector<uint8_t>* out, int64_t* got) override {
    out->insert(out->end(), chunks_[start].begin(), chunks_[start].end());
    *got = 1;
    return true;
  }
  bool IsKeyFrame(int64_t n) const override { return n == 0; }

 private:
  std::vector<std::vector<uint8_t>> chunks_;
  std::vector<uint8_t> format_;
};

// The pictures ComposeFrame draws into, owned by the test.
struct Pictures {
  // The three views set below point into these vectors. A Pictures must therefore outlive the
  // compositions that use it, and its px vectors must not be resized.
  Pic canvas, moto, saki;
  Pictures(int32_t cw, int32_t ch, int32_t w, int32_t h, uint8_t fill = 0)
      : canvas(cw, ch, fill), moto(w, h, fill), saki(w, h, fill) {
    // The pair slot is chosen from glSairokuChuu when the object is built, so that flag has to be
    // set before a Pictures is made, as the dialog test does before `full`.
    const int32_t pair = glSairokuChuu ? kPairRender : kPairPreview;
    glComposeCanvas = DibView{canvas.px.data(), cw, ch};
    glComposePair[pair] = WorkPair{DibView{moto.px.data(), w, h}, DibView{saki.px.data(), w, h}};
  }
};

struct Settings {
  // Fields follow ComposeFrame's parameter order, so brace initialisers read x, y, w, h, left,
  // top, right, bottom, lr, ud.
  int32_t x, y, w, h, left, top, right, bottom, lr, ud;
};

// frame is passed on by reference. ComposeFrame may change it to the frame it actually showed, and
// the decode-failure test reads it back.
bool Compose(int32_t el, vemtra::codec::FrameReader* reader, uint32_t& frame, Settings s) {
  return ComposeFrame(el, reader, frame, s.x, s.y, s.w, s.h, s.left, s.top, s.right, s.bottom, s.lr, s.ud, 0);
}

// With all of these at 0, the colour steps and the blur leave pixels as they are.
void ValuesClear() {
  glNowAkarusa = glNowRTsuyosa = glNowGTsuyosa = glNowBTsuyosa = 0;
  glNowContrastTsuyosa = glNowSaidoTsuyosa = glNowBokashi = 0;
}

class ComposeTest : public ::testing::Test {
 protected:
  // Forgetting every element drops decoded state left by an earlier test, which would otherwise be
  // reused.
  void SetUp() override {
    FreshDocument();
    ValuesClear();
    glSairokuChuu = 0;
    glHanyouPreviewFlag = 0;
    glCompBusy = 0;
    for (int e = 0; e < kElMax; ++e) ComposeElForget(e);
  }
  // The global views point into vectors owned by the test, which are gone after it. Clearing the
  // views keeps later tests from drawing into freed memory.
  void TearDown() override {
    glSairokuChuu = 0;
    glHanyouPreviewFlag = 0;
    glComposeCanvas = DibView{};
    for (WorkPair& p : glComposePair) p = WorkPair{};
  }
  // Element 0 as a picture.
  void PictureElement(const Pic& p) {
    // The bits are borrowed from p, which must outlive the compositions that read element 0.
    glElAviFile[0] = kElPictureMark;
    glElWidth[0] = p.w;
    glElHeight[0] = p.h;
    glElPictureBits[0] = p.px.data();
    glLoadSuu = 1;
  }
};

// The composition as the formulas give it, on copies of the pictures.
void RefCompose(const Pic& src, Pic& saki, Pic& canvas, Settings s, bool preview) {
  // Preview sizes are scaled by 0.625 in float and truncated toward zero: 90 gives 56, and -60
  // gives -37, not -38.
  auto S = [&](int32_t v) { return preview ? int32_t(float(0.625f * float(v))) : v; };
  // 3. The source at w x h at the top left of B (A copied whole onto B).
  const int32_t dw = S(s.w), dh = S(s.h);
  // A scaled size of 0 copies nothing, so saki keeps its older pixels. For example, w = 1 in
  // preview gives 0.625, which truncates to 0.
  if (dw > 0 && dh > 0) {
    const Pic scaled = ref::AreaScale(src, dw, dh);
    // The copy is clipped to both the scaled picture and saki, because the pair may have a stale
    // size smaller or larger than w x h.
    for (int32_t y = 0; y < std::min(dh, saki.h); ++y)
      for (int32_t x = 0; x < std::min(dw, saki.w); ++x) std::memcpy(saki.At(x, y), scaled.At(x, y), 4);
  }
  // 4. The colour steps, then the blur from A (a copy of B).
  ref::ColourSteps(saki, glNowRTsuyosa, glNowGTsuyosa, glNowBTsuyosa, glNowContrastTsuyosa, glNowSaidoTsuyosa,
                   glNowAkarusa);
  if (glNowBokashi != 0) {
    // The blur reads from this copy, so pixels already blurred never feed their neighbours.
    const Pic a = saki;
    ref::Blur(a, saki, glNowBokashi);
  }
  // 5. StretchBlt of the source rectangle, a negative destination width
  // or height mirroring into the rectangle it spans.
  if ((s.lr != 0 && s.lr != 1) || (s.ud != 0 && s.ud != 1)) return;
  // The source rectangle starts at (left, top) and is w + right wide, where right is 0 or
  // negative: w 100, left 10 and right -10 give columns 10 to 99.
  const int32_t sx = S(s.left), sy = S(s.top), sw = S(s.w + s.right), sh = S(s.h + s.bottom);
  int32_t dl, dt;
  // When mirrored, dl is the exclusive right edge and source column i lands at dl - 1 - i: x 40
  // and w 100 give dl 140, so column 0 goes to 139. In preview the two scaled terms are summed
  // before a single truncation, which can differ from S(a) + S(b): 3 and 3 give 3.75, so 3, not 1
  // + 1.
  if (s.lr == 1)
    dl = preview ? int32_t(float(0.625f * float(s.w + s.right) + 0.625f * float(s.x + s.left))) : s.x + s.left + s.w + s.right;
  else
    dl = S(s.x + s.left);
  if (s.ud == 1)
    dt = preview ? int32_t(float(0.625f * float(s.h + s.bottom) + 0.625f * float(s.y + s.top))) : s.y + s.top + s.h + s.bottom;
  else
    dt = S(s.y + s.top);
  // Each pixel is clipped on its own: source pixels outside saki and targets outside the canvas
  // are skipped. Rectangles past any edge, or at negative x and y, therefore draw only their
  // overlap.
  for (int32_t j = 0; j < sh; ++j)
    for (int32_t i = 0; i < sw; ++i) {
      const int32_t cx = sx + i, cy = sy + j;
      if (cx < 0 || cy < 0 || cx >= saki.w || cy >= saki.h) continue;
      const int32_t tx = s.lr == 1 ? dl - 1 - i : dl + i;
      const int32_t ty = s.ud == 1 ? dt - 1 - j : dt + j;
      if (tx < 0 || ty < 0 || tx >= canvas.w || ty >= canvas.h) continue;
      std::memcpy(canvas.At(tx, ty), saki.At(cx, cy), 4);
    }
}

TEST_F(ComposeTest, MatchesThePlainCompositionOnRandomPicturesAndSettings) {
  // A fixed seed makes every round repeat exactly, so a failing round number can be rerun.
  uint32_t r = 2024;
  auto rnd = [&](int32_t lo, int32_t hi) { return lo + int32_t(ref::Next(r) % uint32_t(hi - lo + 1)); };
  for (int round = 0; round < 60; ++round) {
    // Even rounds use the preview pair and scale; odd rounds use the render.
    const bool preview = round % 2 == 0;
    glSairokuChuu = preview ? 0 : 1;
    const Pic src = ref::RandomPic(rnd(1, 48), rnd(1, 40), ref::Next(r), round % 3 == 0);
    PictureElement(src);
    Settings s;
    s.w = rnd(2, 90);
    s.h = rnd(2, 70);
    s.x = rnd(-60, 200);
    s.y = rnd(-60, 120);
    s.left = rnd(0, s.w / 2);
    s.top = rnd(0, s.h / 2);
    s.right = rnd(-s.w / 2, 0);
    s.bottom = rnd(-s.h / 2, 0);
    // lr is 2, which draws nothing, in about one round in six.
    s.lr = rnd(0, 5) == 5 ? 2 : rnd(0, 1);
    s.ud = rnd(0, 1);
    // About a third of the values are 0, so each colour step is sometimes off.
    auto value = [&] { return rnd(0, 2) == 0 ? 0 : rnd(-128, 127); };
    glNowRTsuyosa = value(), glNowGTsuyosa = value(), glNowBTsuyosa = value();
    glNowContrastTsuyosa = value(), glNowSaidoTsuyosa = value(), glNowAkarusa = value();
    glNowBokashi = rnd(0, 4);
    // Working pair sized as the callers size it (sometimes stale), canvas
    // and pair holding older pictures.
    int32_t pw = preview ? int32_t(float(s.w) * 0.625f) : s.w, ph = preview ? int32_t(float(s.h) * 0.625f) : s.h;
    // Every fifth round grows or shrinks the pair by -1 to +9 pixels, as a pair sized for earlier
    // settings would be. The clamp below keeps it at least 1 x 1.
    if (round % 5 == 4) pw += rnd(-1, 9), ph += rnd(-1, 9);
    pw = std::max(pw, 1), ph = std::max(ph, 1);
    Pictures pics(preview ? kComposePreviewWidth : 254, preview ? kComposePreviewHeight : 180, pw, ph);
    // (Filled in place: the views point at these vectors.)
    const Pic under = ref::RandomPic(pics.canvas.w, pics.canvas.h, ref::Next(r));
    std::memcpy(pics.canvas.px.data(), under.px.data(), under.px.size());
    const Pic older = ref::RandomPic(pw, ph, ref::Next(r));
    std::memcpy(pics.saki.px.data(), older.px.data(), older.px.size());
    std::memcpy(pics.moto.px.data(), older.px.data(), older.px.size());
    // The expected pictures are copies taken before composing, so they start from the same older
    // contents.
    Pic wantCanvas = pics.canvas, wantSaki = pics.saki;
    RefCompose(src, wantSaki, wantCanvas, s, preview);
    uint32_t frame = 0;
    // Element 0 is a picture, so no reader is needed.
    ASSERT_TRUE(Compose(0, nullptr, frame, s));
    ASSERT_EQ(pics.saki.px, wantSaki.px) << "round " << round;
    ASSERT_EQ(pics.canvas.px, wantCanvas.px) << "round " << round << " x " << s.x << " y " << s.y << " w " << s.w
                                             << " h " << s.h << " lr " << s.lr << " ud " << s.ud;
  }
}

// A 100 x 10 picture whose pixel (x, y) has blue = x, green = y.
Pic Ruler() {
  // Red is 200 everywhere, so a canvas pixel's blue and green give the ruler column and row it
  // came from.
  Pic p(100, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      p.At(x, y)[0] = uint8_t(x);
      p.At(x, y)[1] = uint8_t(y);
      p.At(x, y)[2] = 200;
    }
  return p;
}

// The render's own pair re-scales and re-colours only what each decoded
// frame changed: every canvas must equal a whole composition of the frame.
TEST_F(ComposeTest, TheRenderPairRedrawsOnlyTheChangedPartWithTheWholeResult) {
  // Each frame has a 50 x 40 box that moves 9 right and 3 down per frame over a background made
  // from x and y. Consecutive frames therefore differ only near the box.
  const int32_t sw = 203, sh = 117;
  std::vector<Pic> frames;
  for (int32_t f = 0; f < 14; ++f) {
    Pic p(sw, sh, 0);
    for (int32_t y = 0; y < sh; ++y)
      for (int32_t x = 0; x < sw; ++x) {
        uint8_t* px = &p.px[(size_t(y) * sw + x) * 4];
        const bool box = x >= 20 + f * 9 && x < 70 + f * 9 && y >= 10 + f * 3 && y < 50 + f * 3;
        px[0] = uint8_t(box ? 200 - f : x), px[1] = uint8_t(box ? 30 : y * 2), px[2] = uint8_t(box ? f * 11 : x + y);
      }
    frames.push_back(p);
  }
  LoadAvi("C:\\v\\s.avi", 14, 30.0, -1, sw, sh);
  glSairokuChuu = 1;
  // Frames in order, one shown twice, a step back (a new decode from the
  // key frame) and a skip forward.
  const uint32_t order[] = {0, 1, 2, 2, 3, 4, 7, 8, 5, 6, 9, 10, 11, 12, 13};
  // Each size is run with the colour values off and then on, so the re-coloured part must match as
  // well.
  for (const bool colours : {false, true}) {
    SCOPED_TRACE(colours ? "colour steps" : "plain");
    ValuesClear();
    if (colours) glNowRTsuyosa = 12, glNowContrastTsuyosa = 40, glNowSaidoTsuyosa = -30, glNowAkarusa = 9;
    // 131 x 77 scales the source down; 203 x 117 is the source size itself.
    for (const int32_t w : {131, 203}) {
      const int32_t h = w == sw ? sh : 77;
      // Two readers over separate streams keep the two compositions' decoding apart, so neither
      // sees frames the other decoded.
      auto tracked = vemtra::codec::FrameReader::Open(std::make_shared<ScreenVideo>(frames));
      auto whole = vemtra::codec::FrameReader::Open(std::make_shared<ScreenVideo>(frames));
      Pic canvasT(300, 200, 0), motoT(w, h, 0), sakiT(w, h, 0);
      Pic canvasW(300, 200, 0), motoW(w, h, 0), sakiW(w, h, 0);
      const WorkPair pairT{DibView{motoT.px.data(), w, h}, DibView{sakiT.px.data(), w, h}};
      const WorkPair pairW{DibView{motoW.px.data(), w, h}, DibView{sakiW.px.data(), w, h}};
      // Installing pairT makes it the pair whose earlier contents the compositions below may build
      // on. pairW is never installed.
      ComposeRenderPairSet(pairT);
      for (const uint32_t f : order) {
        SCOPED_TRACE(f);
        uint32_t frame = f;
        glComposeCanvas = DibView{canvasT.px.data(), 300, 200};
        glComposePair[kPairRender] = pairT;
        ASSERT_TRUE(Compose(0, tracked.get(), frame, {5, 7, w, h, 0, 0, 0, 0, 0, 0}));
        glComposeCanvas = DibView{canvasW.px.data(), 300, 200};
        glComposePair[kPairRender] = pairW;  // not the installed pair: drawn whole
        frame = f;
        ASSERT_TRUE(Compose(0, whole.get(), frame, {5, 7, w, h, 0, 0, 0, 0, 0, 0}));
        // Checks byte-for-byte equality after every frame, including the repeated frame and the
        // backward step.
        ASSERT_TRUE(canvasT.px == canvasW.px);
      }
    }
  }
  // Uninstalls the pair, whose vectors die with this test.
  ComposeRenderPairSet(WorkPair{});
}

// With x 40 and y 5, canvas row 7 shows ruler row 2, and canvas column x shows ruler column x - 40
// even when left cuts columns off. left moves the source and the destination together.
TEST_F(ComposeTest, RangeShowsItsColumnsWhereTheyWouldBeInTheUncutPicture) {
  glSairokuChuu = 1;
  const Pic ruler = Ruler();
  PictureElement(ruler);
  struct Case {
    int32_t left, right, firstColumn, lastColumn;
  };
  // Left 10 and right -10: columns 10 ... 99; left 0 and right -10: 0 ... 89.
  for (Case c : {Case{10, -10, 10, 99}, Case{0, -10, 0, 89}, Case{0, 0, 0, 99}}) {
    // 0xEE never occurs as a ruler blue, which runs from 0 to 99, so it marks canvas left
    // untouched.
    Pictures pics(200, 30, 100, 10, 0xEE);
    uint32_t frame = 0;
    ASSERT_TRUE(Compose(0, nullptr, frame, Settings{40, 5, 100, 10, c.left, 0, c.right, 0, 0, 0}));
    for (int32_t x = 0; x < 200; ++x) {
      const uint8_t* p = pics.canvas.At(x, 7);
      const int32_t col = x - 40;
      if (col >= c.firstColumn && col <= c.lastColumn) {
        EXPECT_EQ(p[0], col) << "left " << c.left << " canvas column " << x;
        EXPECT_EQ(p[1], 2);
      } else {
        EXPECT_EQ(p[0], 0xEE) << "left " << c.left << " canvas column " << x;
      }
    }
  }
}

TEST_F(ComposeTest, MirroringKeepsThePictureInItsPlace) {
  glSairokuChuu = 1;
  const Pic ruler = Ruler();
  PictureElement(ruler);
  struct Case {
    int32_t lr, ud;
  };
  // lr 2 and ud 3 are outside 0 and 1 and must draw nothing.
  for (Case c : {Case{1, 0}, Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{0, 3}}) {
    Pictures pics(200, 30, 100, 10, 0xEE);
    uint32_t frame = 0;
    ASSERT_TRUE(Compose(0, nullptr, frame, Settings{40, 5, 100, 10, 0, 0, 0, 0, c.lr, c.ud}));
    const bool drawn = c.lr <= 1 && c.ud <= 1;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const uint8_t* p = pics.canvas.At(x, y);
        const bool inside = x >= 40 && x < 140 && y >= 5 && y < 15;
        if (!inside || !drawn) {
          ASSERT_EQ(p[0], 0xEE) << c.lr << c.ud << " " << x << "," << y;
          continue;
        }
        // Mirrored, canvas column 40 shows ruler column 99 and column 139 shows column 0. The
        // flipped picture covers the same columns 40 to 139 that it would unflipped.
        ASSERT_EQ(p[0], c.lr ? 139 - x : x - 40) << c.lr << c.ud << " " << x << "," << y;
        ASSERT_EQ(p[1], c.ud ? 14 - y : y - 5) << c.lr << c.ud << " " << x << "," << y;
      }
  }
}

TEST_F(ComposeTest, PreviewBrightnessRaisesAGreySourceByTheSetAmount) {
  // In preview the 854 x 480 source maps to 533 x 300, since 854 x 0.625 = 533.75 truncates to
  // 533; that is the pair's size below.
  Pic grey(854, 480);
  for (size_t i = 0; i < grey.px.size(); ++i) grey.px[i] = 100;
  PictureElement(grey);
  Pictures pics(kComposePreviewWidth, kComposePreviewHeight, 533, 300);
  // Every byte is 100, so a brightness of 40 should give 140 in byte 2 wherever the pair was
  // drawn. Every 7th row and 5th column is sampled.
  glNowAkarusa = 40;
  uint32_t frame = 0;
  ASSERT_TRUE(Compose(0, nullptr, frame, Settings{0, 0, 854, 480, 0, 0, 0, 0, 0, 0}));
  for (int32_t y = 0; y < 300; y += 7)
    for (int32_t x = 0; x < 533; x += 5) ASSERT_EQ(pics.canvas.At(x, y)[2], 140) << x << "," << y;
}

// Frames of one plain colour each: blue = 10 x n.
std::vector<Pic> Frames(int n) {
  std::vector<Pic> f;
  for (int k = 0; k < n; ++k) {
    // Each frame is 16 x 8, with byte 0 = 10 x k and byte 2 = 77, so frame k can be read back from
    // one pixel's byte 0.
    Pic p(16, 8);
    for (size_t i = 0; i < p.px.size(); i += 4) p.px[i] = uint8_t(10 * k), p.px[i + 2] = 77;
    f.push_back(p);
  }
  return f;
}

TEST_F(ComposeTest, AFrameThatDoesNotDecodeShowsTheNearestEarlierOne) {
  LoadAvi("C:\\v\\a.avi", 10, 30.0, -1, 16, 8);
  struct Case {
    std::set<int64_t> broken;
    uint32_t asked, shown;
    bool drawn;
  };
  // Each case gives the broken frames, the frame asked for, the frame expected back in frame, and
  // whether anything is drawn. With frame 5 broken, frame 4 is shown; with 3 to 5 broken, frame 2;
  // with 1 to 5 broken, frame 0. With 0 to 5 broken, nothing up to 5 decodes, so the canvas stays
  // 0xEE and no last frame is kept.
  const Case cases[] = {
      {{5}, 5, 4, true},          {{3, 4, 5}, 5, 2, true},     {{1, 2, 3, 4, 5}, 5, 0, true},
      {{0, 1, 2, 3, 4, 5}, 5, 0, false}, {{}, 9, 9, true},     {{0}, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto stream = std::make_shared<MemoryVideo>(Frames(10), c.broken);
    auto reader = vemtra::codec::FrameReader::Open(stream);
    ASSERT_TRUE(reader);
    // Forgets the previous case's last decoded frame, which could otherwise be shown.
    ComposeElForget(0);
    glSairokuChuu = 1;
    Pictures pics(32, 16, 16, 8, 0xEE);
    uint32_t frame = c.asked;
    // Compose returns true even when nothing could be drawn.
    ASSERT_TRUE(Compose(0, reader.get(), frame, Settings{0, 0, 16, 8, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(frame, c.shown) << c.asked;
    EXPECT_EQ(pics.canvas.At(3, 3)[0], c.drawn ? 10 * c.shown : 0xEE) << c.asked;
    EXPECT_EQ(glElLastDib[0].bits != nullptr, c.drawn);
  }
}

TEST_F(ComposeTest, AnOpenDialogReusesTheLastDecodedFrameExceptInTheRender) {
  LoadAvi("C:\\v\\a.avi", 10, 30.0, -1, 16, 8);
  auto stream = std::make_shared<MemoryVideo>(Frames(10), std::set<int64_t>{});
  auto reader = vemtra::codec::FrameReader::Open(stream);
  // The 10 x 5 pair is the preview's size for a 16 x 8 source at 0.625.
  Pictures pics(32, 16, 10, 5);
  uint32_t frame = 2;
  const Settings at{0, 0, 16, 8, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(Compose(0, reader.get(), frame, at));
  EXPECT_EQ(pics.canvas.At(1, 1)[0], 20);
  // Taken after frame 2 is decoded; the dialog call below must not add to it.
  const int reads = stream->reads;
  glHanyouPreviewFlag = 1;
  frame = 7;
  ASSERT_TRUE(Compose(0, reader.get(), frame, at));
  EXPECT_EQ(pics.canvas.At(1, 1)[0], 20);
  EXPECT_EQ(stream->reads, reads);
  // The render decodes the frame asked for.
  glSairokuChuu = 1;
  // Made after glSairokuChuu is set, so its views go into the render slot at full size.
  Pictures full(32, 16, 16, 8);
  ASSERT_TRUE(Compose(0, reader.get(), frame, at));
  EXPECT_EQ(full.canvas.At(1, 1)[0], 70);
  // With nothing decoded yet, the dialog's preview decodes.
  glSairokuChuu = 0;
  // With no last decoded frame there is nothing to reuse, so the preview decodes frame 3 even
  // though the dialog flag is still set.
  ComposeElForget(0);
  Pictures again(32, 16, 10, 5);
  frame = 3;
  ASSERT_TRUE(Compose(0, reader.get(), frame, at));
  EXPECT_EQ(again.canvas.At(1, 1)[0], 30);
}

TEST_F(ComposeTest, ABusyCompositorReturnsAtOnceWithoutDrawing) {
  const Pic ruler = Ruler();
  PictureElement(ruler);
  Pictures pics(200, 30, 62, 6, 0xEE);
  uint32_t frame = 0;
  glCompBusy = 1;
  // A set busy flag makes ComposeFrame return false at once. It does not clear the flag, which
  // belongs to whoever set it.
  EXPECT_FALSE(Compose(0, nullptr, frame, Settings{0, 0, 100, 10, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pics.canvas.At(1, 1)[0], 0xEE);
  EXPECT_EQ(glCompBusy.load(), 1);
  glCompBusy = 0;
  // Once the flag is clear, the call draws and leaves the flag clear again.
  EXPECT_TRUE(Compose(0, nullptr, frame, Settings{0, 0, 100, 10, 0, 0, 0, 0, 0, 0}));
  EXPECT_NE(pics.canvas.At(1, 1)[0], 0xEE);
  EXPECT_EQ(glCompBusy.load(), 0);
}

TEST_F(ComposeTest, TwoThreadsNeverComposeAtOnce) {
  LoadAvi("C:\\v\\a.avi", 10, 30.0, -1, 16, 8);
  auto stream = std::make_shared<MemoryVideo>(Frames(10), std::set<int64_t>{});
  std::atomic<int> inside{0}, most{0};
  // Counts reads running at the same time. The sleep holds each read open, so an overlap would be
  // seen if composition ever let two through.
  stream->onRead = [&] {
    const int now = ++inside;
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    --inside;
  };
  // The reader decodes frame after frame; one reader is shared as the
  // preview and the paused render share an element's decompressor.
  auto reader = vemtra::codec::FrameReader::Open(stream);
  Pictures pics(32, 16, 10, 5);
  std::atomic<int> refused{0};
  // Each thread asks for 300 frames in turn from the same element and reader, one starting at
  // frame 0 and one at frame 5.
  auto work = [&](int first) {
    for (int k = 0; k < 300; ++k) {
      uint32_t frame = static_cast<uint32_t>((first + k) % 10);
      int32_t el = 0, x = 0, y = 0, w = 16, h = 8, l = 0, t = 0, r = 0, b = 0, lr = 0, ud = 0;
      if (!ComposeFrame(el, reader.get(), frame, x, y, w, h, l, t, r, b, lr, ud, 0)) ++refused;
    }
  };
  std::thread other(work, 5);
  work(0);
  other.join();
  // A maximum of 1 shows the compositions never overlapped. A refusal count above 0 shows the
  // threads did collide and the busy flag turned one away.
  EXPECT_EQ(most.load(), 1) << "two compositions ran at once";
  EXPECT_GT(refused.load(), 0) << "the busy flag never turned a call away";
  EXPECT_EQ(glCompBusy.load(), 0);
}

}  // namespace
