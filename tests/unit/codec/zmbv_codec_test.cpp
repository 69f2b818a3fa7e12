/*
 * Tests the ZMBV encoder and decoder by round trips over rendered scenes and by decoding
 * hand-built chunks. An encoder is started with Begin on a frame size, and a decoder is started
 * from the encoder's OutputFormat or from the frame size. Each Compress call yields one chunk
 * whose first byte is 1 for a key frame and 0 otherwise, and a decoder must get the chunks in
 * order from a key frame onward. Further tests check that render use and the two-step mode keep
 * the pictures or the exact bytes, that scrolls give small inter frames, and that unchanged key
 * frames repeat. They also check that a broken chunk or impossible size is refused, and that
 * decoding recovers at the next key frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "codec/zmbv_decoder.h"
#include "codec/zmbv_encoder.h"
#include "codec/zmbv_format.h"
#include "tests/unit/codec/screen_scenes.h"

namespace vemtra::codec {
namespace {

using testing::Scene;
using testing::SceneRenderer;

// What the decoder must give back for a source frame: the same pixels with
// the unused fourth byte 0.
std::vector<uint8_t> Expected(std::vector<uint8_t> dib) {
  // Clears byte 3 of every 4-byte pixel, so for an 8-byte vector indices 3 and 7 become 0 and the
  // other bytes are kept.
  for (size_t i = 3; i < dib.size(); i += 4) dib[i] = 0;
  return dib;
}

struct RoundTripCase {
  Scene scene;
  int width, height, frames;
  ZmbvOptions options;
};

TEST(Zmbv, DecodesExactlyWhatItEncoded) {
  const RoundTripCase cases[] = {
      {Scene::kStaticDesktop, 64, 48, 40, {6, 10, 4, 0}},
      {Scene::kScrollingText, 200, 120, 30, {1, 0, 1, 0}},
      {Scene::kMovingWindow, 161, 97, 30, ZmbvOptions::Small(10)},  // sides not multiples of 16
      {Scene::kMovingWindow, 161, 97, 30, {6, 7, 2, 3}},
      {Scene::kNoise, 33, 17, 12, {6, 5, 6, 0}},  // Huffman-only frames
      {Scene::kMovingWindow, 1, 1, 5, {}},
      {Scene::kScrollingText, 17, 300, 10, {9, 3, 1, 6}},
      // a render's use: large changes at level 1
      {Scene::kMovingWindow, 161, 97, 30, {6, 7, 2, 3, 0, true}},
      {Scene::kNoise, 33, 17, 12, {6, 5, 6, 0, 0, true}},
      {Scene::kScrollingText, 200, 120, 30, {9, 0, 1, 0, 0, true}},
  };
  // Each case gets a fresh encoder and two decoders: one writes whole frames, the other writes
  // only the changed area into its own buffer.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(testing::SceneName(c.scene)) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    SceneRenderer scene(c.scene, c.width, c.height);
    ZmbvEncoder enc(c.options);
    ZmbvDecoder dec, changing;
    ASSERT_TRUE(enc.Begin({c.width, c.height}));
    ASSERT_TRUE(dec.Begin(enc.OutputFormat()));
    ASSERT_TRUE(changing.Begin(enc.OutputFormat()));
    // kept starts as 0x5A everywhere, so any byte the changed-area decoder fails to write on the
    // first key frame shows up as a mismatch with out.
    std::vector<uint8_t> out(scene.FrameBytes()), kept(scene.FrameBytes(), 0x5A);
    for (int n = 0; n < c.frames; ++n) {
      auto src = scene.Frame(n);
      // Only the first pixel's fourth byte is spoiled; Expected zeroes it again, so the comparison
      // proves the decoder returns 0 there.
      src[3] = 0xAB;  // the unused byte must not reach the stream
      std::vector<uint8_t> chunk;
      bool key = false;
      ASSERT_TRUE(enc.Compress(src.data(), false, &chunk, &key));
      int interval = c.options.key_interval;
      // With an interval of 10 the key frames are 0, 10, 20 and so on; an interval of 0 makes only
      // frame 0 a key frame.
      bool want_key = n == 0 || (interval && n % interval == 0);
      EXPECT_EQ(key, want_key) << n;
      ASSERT_FALSE(chunk.empty());
      EXPECT_EQ(chunk[0], key ? 1 : 0);
      if (key) {
        // Header bytes in order: key flag, a 0 byte, version 1, compression 1, format byte 8,
        // block width and height 16, then 0x78, the first byte of a zlib stream.
        const uint8_t head[] = {1, 0, 1, 1, 8, 16, 16, 0x78};
        ASSERT_GE(chunk.size(), sizeof head);
        EXPECT_EQ(std::memcmp(chunk.data(), head, sizeof head), 0);
      }
      ASSERT_TRUE(dec.Decompress(chunk.data(), chunk.size(), out.data())) << n;
      ASSERT_EQ(out, Expected(src)) << n;
      // Writing only what changed gives the same picture, and nothing
      // outside the reported area changed.
      const std::vector<uint8_t> before = kept;
      // The area is half-open: x0 and y0 are inside it, x1 and y1 are just past it, as the skip
      // test below reads it.
      ChangedArea area;
      ASSERT_TRUE(changing.DecompressChanged(chunk.data(), chunk.size(), kept.data(), &area)) << n;
      ASSERT_EQ(kept, out) << n;
      // A key frame must report the whole frame as changed, because kept held nothing from the
      // stream before it.
      if (key) EXPECT_TRUE(area.x0 == 0 && area.y0 == 0 && area.x1 == c.width && area.y1 == c.height);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
          if (x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1) continue;
          // Top row y = 0 is the last row in memory, so with height 97 it sits at row 96.
          const size_t at = (size_t(c.height - 1 - y) * c.width + x) * 4;  // rows bottom-up
          ASSERT_EQ(std::memcmp(&kept[at], &before[at], 4), 0) << n << " at " << x << "," << y;
        }
    }
  }
}

// A render's frames: every block changes and the XOR data compresses well
// (gradients shifting in colour), the case the render use speeds up.
TEST(Zmbv, RenderUseDeflatesLargeChangesFasterWithTheSamePictures) {
  const int w = 96, h = 64;
  // Each channel is a gradient that shifts with n, so every block differs from the frame before,
  // yet the XOR of two frames stays regular.
  auto frame = [&](int n) {
    std::vector<uint8_t> f(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &f[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(x * 2 + n * 3), p[1] = uint8_t(y * 3 + n), p[2] = uint8_t((x + y) / 4 + n * 5), p[3] = 0;
      }
    return f;
  };
  ZmbvEncoder plain, render;
  // RenderUse is switched on before Begin, like the options given to the constructor.
  render.RenderUse();
  ZmbvDecoder dec_plain, dec_render;
  ASSERT_TRUE(plain.Begin({w, h}) && render.Begin({w, h}));
  ASSERT_TRUE(dec_plain.Begin(plain.OutputFormat()) && dec_render.Begin(render.OutputFormat()));
  std::vector<uint8_t> a(size_t(w) * h * 4), b(a.size());
  int differing = 0;
  for (int n = 0; n < 12; ++n) {
    const auto src = frame(n);
    std::vector<uint8_t> ca, cb;
    bool ka = false, kb = false;
    ASSERT_TRUE(plain.Compress(src.data(), false, &ca, &ka));
    ASSERT_TRUE(render.Compress(src.data(), false, &cb, &kb));
    EXPECT_EQ(ka, kb);
    // Key frames must match byte for byte; differing counts the inter chunks where render use
    // chose other bytes, and at least one must differ.
    if (n == 0) EXPECT_EQ(ca, cb);  // key frames are not affected
    differing += ca != cb;
    ASSERT_TRUE(dec_plain.Decompress(ca.data(), ca.size(), a.data()));
    ASSERT_TRUE(dec_render.Decompress(cb.data(), cb.size(), b.data()));
    // The source already has 0 in every fourth byte, so it is compared without Expected.
    ASSERT_EQ(a, src) << n;
    ASSERT_EQ(b, src) << n;
  }
  EXPECT_GT(differing, 0);
}

// A render prepares frame n + 1 (the search) on one thread while frame n
// is deflated on another: the chunks are byte for byte those of Compress,
// key frames asked for, made at the interval and repeated included.
TEST(Zmbv, TwoStepsOnTwoThreadsGiveTheChunksOfOne) {
  struct Case {
    Scene scene;
    int width, height, frames;
    ZmbvOptions options;
  } cases[] = {
      {Scene::kMovingWindow, 161, 97, 40, {6, 0, 8, 0, 0, true}},
      {Scene::kScrollingText, 200, 120, 30, {6, 9, 2, 0}},
      {Scene::kNoise, 33, 17, 12, {6, 5, 6, 0, 3, true}},  // stored and Huffman-only frames
      {Scene::kStaticDesktop, 64, 48, 30, {1, 10, 1, 0}},   // unchanged key frames
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::SceneName(c.scene));
    SceneRenderer scene(c.scene, c.width, c.height);
    ZmbvEncoder one(c.options), two(c.options);
    ASSERT_TRUE(two.TwoStep());
    ASSERT_TRUE(one.Begin({c.width, c.height}) && two.Begin({c.width, c.height}));
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < c.frames; ++n) frames.push_back(scene.Frame(n));
    // Frames 7 and 8 ask for key frames through the second argument of Compress and Prepare.
    auto asked = [](int n) { return n == 7 || n == 8; };
    std::vector<std::vector<uint8_t>> want(c.frames), got(c.frames);
    std::vector<char> want_key(c.frames), got_key(c.frames);
    for (int n = 0; n < c.frames; ++n) {
      bool k = false;
      ASSERT_TRUE(one.Compress(frames[n].data(), asked(n), &want[n], &k));
      want_key[n] = k;
    }
    bool k0 = false;
    // Frame 0 is prepared before the loop, so each step below finishes frame n while frame n + 1
    // is prepared.
    ASSERT_TRUE(two.Prepare(frames[0].data(), asked(0), &k0));
    got_key[0] = k0;
    for (int n = 0; n < c.frames; ++n) {
      bool prepared = true, k = false;
      std::thread next;
      if (n + 1 < c.frames)
        next = std::thread([&, n] { prepared = two.Prepare(frames[n + 1].data(), asked(n + 1), &k); });
      // Finish runs on this thread at the same time as the Prepare of the next frame on the other
      // thread.
      const bool finished = two.Finish(&got[n]);
      // The join must come before the assertion reads prepared and k, and before the next Prepare
      // starts.
      if (next.joinable()) next.join();
      ASSERT_TRUE(finished && prepared) << n;
      if (n + 1 < c.frames) got_key[n + 1] = k;
    }
    for (int n = 0; n < c.frames; ++n) {
      EXPECT_EQ(got_key[n], want_key[n]) << n;
      ASSERT_EQ(got[n], want[n]) << n;
    }
  }
  // The search near the best vector asks how the frame before compressed.
  EXPECT_FALSE(ZmbvEncoder(ZmbvOptions::Small(10)).TwoStep());
}

TEST(Zmbv, FindsScrollsAndMovedWindowsInsteadOfResendingThem) {
  for (Scene s : {Scene::kScrollingText, Scene::kMovingWindow}) {
    SCOPED_TRACE(testing::SceneName(s));
    SceneRenderer scene(s, 320, 240);
    ZmbvEncoder enc;
    ASSERT_TRUE(enc.Begin({320, 240}));
    std::vector<uint8_t> key, inter;
    bool k;
    ASSERT_TRUE(enc.Compress(scene.Frame(0).data(), false, &key, &k));
    for (int n = 1; n < 5; ++n) {
      inter.clear();
      ASSERT_TRUE(enc.Compress(scene.Frame(n).data(), false, &inter, &k));
      // Each inter frame must be under a quarter of the key frame's size, for example under 1000
      // bytes if the key chunk is 4000.
      EXPECT_LT(inter.size() * 4, key.size()) << n;
    }
  }
}

TEST(Zmbv, RepeatsTheBytesOfAnUnchangedKeyFrame) {
  SceneRenderer still(Scene::kStaticDesktop, 64, 40), moving(Scene::kMovingWindow, 64, 40);
  // With 13 frames the assertions below expect five key frames, at 0, 3, 6, 9 and 12.
  ZmbvEncoder enc(ZmbvOptions{6, 3});
  ASSERT_TRUE(enc.Begin({64, 40}));
  ZmbvDecoder dec;
  ASSERT_TRUE(dec.Begin(FrameSize{64, 40}));
  std::vector<uint8_t> out(64 * 40 * 4);
  std::vector<std::vector<uint8_t>> keys;
  for (int n = 0; n < 13; ++n) {
    // Frames 6 to 8 change; the key frame at 6 differs, the one at 9 is the
    // still picture again.
    auto frame = n >= 6 && n < 9 ? moving.Frame(n) : still.Frame(0);
    std::vector<uint8_t> chunk;
    bool key;
    ASSERT_TRUE(enc.Compress(frame.data(), false, &chunk, &key));
    if (key) keys.push_back(chunk);
    ASSERT_TRUE(dec.Decompress(chunk.data(), chunk.size(), out.data())) << n;
    ASSERT_EQ(out, Expected(frame)) << n;
  }
  // keys[2] is frame 6 from the moving scene; keys[1], keys[3] and keys[4] show the still picture,
  // and each must be the same bytes as keys[0].
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[1], keys[0]);
  EXPECT_NE(keys[2], keys[0]);
  EXPECT_EQ(keys[3], keys[0]);
  EXPECT_EQ(keys[4], keys[0]);
}

TEST(Zmbv, ForcedKeyFramesRestartTheZlibStream) {
  SceneRenderer scene(Scene::kMovingWindow, 48, 32);
  ZmbvEncoder enc;
  ASSERT_TRUE(enc.Begin({48, 32}));
  std::vector<std::vector<uint8_t>> chunks;
  for (int n = 0; n < 6; ++n) {
    std::vector<uint8_t> c;
    bool key;
    // Frame 3 asks for a key frame, so key frames come at 0 and 3 only.
    ASSERT_TRUE(enc.Compress(scene.Frame(n).data(), n == 3, &c, &key));
    EXPECT_EQ(key, n == 0 || n == 3);
    chunks.push_back(c);
  }
  // A decoder that starts at the forced key frame needs nothing before it.
  ZmbvDecoder dec;
  ASSERT_TRUE(dec.Begin(FrameSize{48, 32}));
  std::vector<uint8_t> out(48 * 32 * 4);
  // Starting at chunk 3 without 0 to 2 works only if the forced key frame starts a fresh deflate
  // stream.
  for (int n = 3; n < 6; ++n) {
    ASSERT_TRUE(dec.Decompress(chunks[n].data(), chunks[n].size(), out.data()));
    EXPECT_EQ(out, Expected(scene.Frame(n)));
  }
}

// Hand-made chunks with the payload stored raw (compression 0).
std::vector<uint8_t> RawKey(uint8_t format, uint8_t bw, uint8_t bh, const std::vector<uint8_t>& payload) {
  // Key flag 1, a 0 byte, version 1 and compression 0 (stored), then format and block size; the
  // payload follows with no zlib wrapper.
  std::vector<uint8_t> c = {1, 0, 1, 0, format, bw, bh};
  c.insert(c.end(), payload.begin(), payload.end());
  return c;
}

TEST(ZmbvDecoder, DisplacesBlocksWithZerosOutsideTheFrameAndAppliesXor) {
  // 4 × 2 pixels, 32-bit, 2 × 2 blocks: two blocks side by side.
  ZmbvDecoder dec;
  ASSERT_TRUE(dec.Begin(FrameSize{4, 2}));
  std::vector<uint8_t> pixels(4 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i + 1);
  auto key = RawKey(zmbv::kFormat32, 2, 2, pixels);
  std::vector<uint8_t> out(4 * 2 * 4);
  ASSERT_TRUE(dec.Decompress(key.data(), key.size(), out.data()));
  // Block 0 takes (dx, dy) = (2, 0): the right block. Block 1 takes
  // (1, -1) with XOR data: its top row comes from outside the frame.
  std::vector<uint8_t> inter = {0, uint8_t(2 << 1), 0, uint8_t((1 << 1) | 1), uint8_t(-1 * 2)};
  // Two blocks make a 4-byte table: no padding.
  std::vector<uint8_t> x(2 * 2 * 4, 0);
  x[0] = 0xFF;  // XOR into the block's first byte
  inter.insert(inter.end(), x.begin(), x.end());
  ASSERT_TRUE(dec.Decompress(inter.data(), inter.size(), out.data()));
  const auto& f = dec.NativeFrame();
  // Takes the 4 bytes of pixel (x0, y0) from a 4-pixel-wide frame stored top row first, as
  // NativeFrame and pixels are.
  auto px = [&](const std::vector<uint8_t>& v, int x0, int y0) { return std::vector<uint8_t>(v.begin() + (y0 * 4 + x0) * 4, v.begin() + (y0 * 4 + x0) * 4 + 4); };
  EXPECT_EQ(px(f, 0, 0), px(pixels, 2, 0));
  EXPECT_EQ(px(f, 1, 1), px(pixels, 3, 1));
  // Block 1 covers x 2 to 3. Pixel (2, 0) reads (3, -1), above the frame, so it gets 0 and then
  // the XOR of 0xFF in its first byte.
  EXPECT_EQ(px(f, 2, 0), (std::vector<uint8_t>{0xFF, 0, 0, 0}));  // outside, then XOR
  EXPECT_EQ(px(f, 3, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  // (2, 1) reads (3, 0), inside the frame; (3, 1) reads (4, 0), past the right edge, so it gets 0.
  EXPECT_EQ(px(f, 2, 1), px(pixels, 3, 0));
  EXPECT_EQ(px(f, 3, 1), (std::vector<uint8_t>{0, 0, 0, 0}));  // right of the frame
  // The DIB is bottom-up: its first row is the frame's bottom row.
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), px(pixels, 2, 1));
}

TEST(ZmbvDecoder, ShowsPalettedFramesAndPaletteChanges) {
  ZmbvDecoder dec;
  ASSERT_TRUE(dec.Begin(FrameSize{2, 1}));
  // 768 bytes are 256 palette entries of three bytes each; the two bytes pushed after them are the
  // indices of the two pixels.
  std::vector<uint8_t> payload(768, 0);
  payload[3] = 10, payload[4] = 20, payload[5] = 30;  // entry 1: R, G, B
  payload.push_back(1);
  payload.push_back(0);
  auto key = RawKey(zmbv::kFormat8, 16, 16, payload);
  std::vector<uint8_t> out(8);
  ASSERT_TRUE(dec.Decompress(key.data(), key.size(), out.data()));
  // Pixel 0 uses entry 1 and comes out in the order B, G, R, then 0. Pixel 1 uses entry 0, which
  // is all zero.
  EXPECT_EQ(out, (std::vector<uint8_t>{30, 20, 10, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> inter = {zmbv::kFlagDeltaPalette};
  std::vector<uint8_t> delta(768, 0);
  delta[0] = 0xFF;  // entry 0 red
  inter.insert(inter.end(), delta.begin(), delta.end());
  // The one block's zero vector, followed by the bytes that pad the table to four.
  inter.insert(inter.end(), {0, 0, 0, 0});  // one block, unchanged
  ASSERT_TRUE(dec.Decompress(inter.data(), inter.size(), out.data()));
  // The block keeps its indices, so only pixel 1, which uses entry 0, changes; its red shows as
  // the third byte.
  EXPECT_EQ(out, (std::vector<uint8_t>{30, 20, 10, 0, 0, 0, 0xFF, 0}));
}

TEST(ZmbvDecoder, RefusesBrokenChunksAndRecoversAtTheNextKeyFrame) {
  SceneRenderer scene(Scene::kMovingWindow, 40, 24);
  ZmbvEncoder enc;
  ASSERT_TRUE(enc.Begin({40, 24}));
  std::vector<uint8_t> key, inter;
  bool k;
  ASSERT_TRUE(enc.Compress(scene.Frame(0).data(), false, &key, &k));
  ASSERT_TRUE(enc.Compress(scene.Frame(1).data(), false, &inter, &k));
  // Takes a copy of the chunk and replaces one byte, so the good key chunk stays whole for the
  // recovery step.
  auto with = [](std::vector<uint8_t> c, size_t at, uint8_t v) {
    c[at] = v;
    return c;
  };
  struct Broken {
    const char* name;
    std::vector<std::vector<uint8_t>> chunks;  // the last one must fail
  };
  // The stored payload is one byte short of the 40 × 24 × 4 bytes that a 32-bit frame needs.
  std::vector<uint8_t> raw_short = RawKey(zmbv::kFormat32, 16, 16, std::vector<uint8_t>(40 * 24 * 4 - 1));
  // Index 2 is the version, 3 the compression, 4 the format, and 5 and 6 the block width and
  // height.
  const Broken cases[] = {
      {"inter frame before any key frame", {inter}},
      {"key header cut short", {{1, 0, 1, 1}}},
      {"unknown format", {with(key, 4, 9)}},
      {"format 0", {with(key, 4, 0)}},
      {"zero block width", {with(key, 5, 0)}},
      {"zero block height", {with(key, 6, 0)}},
      {"unknown version", {with(key, 2, 2)}},
      {"unknown compression", {with(key, 3, 2)}},
      {"stored payload shorter than the frame", {raw_short}},
      {"zlib data cut short", {std::vector<uint8_t>(key.begin(), key.begin() + key.size() / 3)}},
      {"zlib data damaged", {with(key, 7, 0x00)}},
      {"inter frame data cut short", {key, std::vector<uint8_t>(inter.begin(), inter.begin() + 3)}},
  };
  std::vector<uint8_t> out(40 * 24 * 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZmbvDecoder dec;
    ASSERT_TRUE(dec.Begin(FrameSize{40, 24}));
    // Every chunk but the last must decode, so the failure is pinned on the last chunk.
    for (size_t i = 0; i + 1 < c.chunks.size(); ++i)
      ASSERT_TRUE(dec.Decompress(c.chunks[i].data(), c.chunks[i].size(), out.data()));
    EXPECT_FALSE(dec.Decompress(c.chunks.back().data(), c.chunks.back().size(), out.data()));
    // After a refused chunk, the same decoder must still decode a good key frame to the exact
    // picture.
    ASSERT_TRUE(dec.Decompress(key.data(), key.size(), out.data()));
    EXPECT_EQ(out, Expected(scene.Frame(0)));
  }
}

// Zero width, negative height, a width of 40000 and a 16384 × 16384 frame must all be refused.
TEST(ZmbvDecoder, RefusesFrameSizesItCannotHold) {
  ZmbvDecoder dec;
  for (FrameSize s : {FrameSize{0, 10}, FrameSize{10, -1}, FrameSize{40000, 10}, FrameSize{16384, 16384}})
    EXPECT_FALSE(dec.Begin(s)) << s.width << "x" << s.height;
}

}  // namespace
}  // namespace vemtra::codec
