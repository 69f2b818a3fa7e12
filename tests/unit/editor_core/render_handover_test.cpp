// What the window may do while a render runs: the table of refusals. The
// render beside a stand-in for the window's thread is in
// fade_render_test.cpp (RenderConcurrencyTest).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/core/render_handover.h"

namespace {

// ---- The table -------------------------------------------------------------

TEST(RenderHandover, EachActionDuringARenderIsAllowedOrRefusedByTheTable) {
  const SairokuAction all[] = {SairokuAction::kDrop,   SairokuAction::kEdit,  SairokuAction::kPreview,
                               SairokuAction::kDialog, SairokuAction::kCodec, SairokuAction::kRender,
                               SairokuAction::kUndo};
  for (const SairokuAction a : all)
    for (const bool rendering : {false, true})
      for (const bool save : {false, true})
        for (const bool held : {false, true}) {
          // The rules: nothing is refused without a render; during one only
          // an effect's dialog goes ahead, and only while a save waits in
          // its pause.
          const bool allowed = !rendering || (a == SairokuAction::kDialog && save && held);
          const EditBox box = SairokuActionRefusal(a, rendering, save, held);
          EXPECT_EQ(!box.Shown(), allowed) << int(a) << rendering << save << held;
          if (box.Shown()) {
            EXPECT_FALSE(box.title.empty());
            // Each refusal says when the action works again.
            const bool when = box.text.find("終わってから") != std::string::npos ||
                              box.text.find("一時停止") != std::string::npos;
            EXPECT_TRUE(when) << box.text;
          }
        }
}

}  // namespace

namespace {

// The window's paint never sees a frame half copied in: the render thread
// puts frames of one value each while the paint reads.
TEST(RenderHandover, ThePaintReadsOnlyWholeFrames) {
  SairokuShownFrame shown;
  constexpr size_t kBytes = 854 * 480 * 4;
  EXPECT_FALSE(shown.Read([](const uint8_t*, size_t) {}));
  std::atomic<bool> done{false};
  std::thread render([&] {
    std::vector<uint8_t> frame(kBytes);
    for (int v = 0; v < 200; ++v) {
      std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(v));
      shown.Put(frame.data(), frame.size());
    }
    done = true;
  });
  int reads = 0, torn = 0;
  while (!done.load()) {
    shown.Read([&](const uint8_t* bits, size_t bytes) {
      ++reads;
      if (bytes != kBytes || std::count(bits, bits + bytes, bits[0]) != static_cast<std::ptrdiff_t>(bytes)) ++torn;
    });
    // A paint comes every few milliseconds; a reader that takes the lock
    // again at once could keep the writer waiting for as long as it spins.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  render.join();
  EXPECT_EQ(torn, 0) << reads << " reads";
  shown.Forget();
  EXPECT_FALSE(shown.Read([](const uint8_t*, size_t) {}));
}

}  // namespace
