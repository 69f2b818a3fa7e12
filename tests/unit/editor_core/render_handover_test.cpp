// What the window may do while a render runs: the table of refusals. The
// render beside a stand-in for the window's thread is in
// fade_render_test.cpp (RenderConcurrencyTest).
#include <gtest/gtest.h>

#include <string>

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
