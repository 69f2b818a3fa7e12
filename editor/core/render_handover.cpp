/*
 * Holds the flag and the lock that hand the tables between the render thread and the window, and
 * picks the box that refuses a window action while a render runs.
 */
#include "editor/core/render_handover.h"

std::atomic<uint8_t> glSairokuPauseHeld{0};

std::mutex& SairokuHandover() {
  // A function-local static: every caller gets the same mutex.
  static std::mutex lock;
  return lock;
}

namespace {

EditBox Refusal(const char* text, const char* title) {
  EditBox box;
  box.text = text;
  box.title = title;
  box.topmost = true;
  return box;
}

}  // namespace

EditBox SairokuActionRefusal(SairokuAction action, bool rendering, bool save, bool pauseHeld) {
  // No render: an empty box lets every action go ahead.
  if (!rendering) return EditBox{};
  const char* const title = save ? "保存処理中です" : "効果をつけて再生中です";
  switch (action) {
    case SairokuAction::kDialog:
      // During a save, a dialog is allowed while its thread waits in the pause, because the tables
      // are handed over then; during a play with effects it is always refused.
      if (save && pauseHeld) return EditBox{};
      return save ? Refusal("（；‘ v‘）/　保存処理が進んでいる間は効果を変えられません。"
                            "「一時停止」を押して止まってから行ってください。（保存処理が終わってからでもできます）",
                            title)
                  : Refusal("（；‘ v‘）/　効果をつけての再生中は効果を変えられません。再生が終わってから行ってください。",
                            title);
    case SairokuAction::kDrop:
      return save ? Refusal("（；‘ v‘）/　保存処理中はファイルをドロップできません。保存処理が終わってから、もう一度ドロップしてください。",
                            title)
                  : Refusal("（；‘ v‘）/　効果をつけての再生中はファイルをドロップできません。再生が終わってから、もう一度ドロップしてください。",
                            title);
    case SairokuAction::kEdit:
    case SairokuAction::kPreview:
      return save ? Refusal("（；‘ v‘）/　保存処理中は区間の編集やプレビューはできません。保存処理が終わってから行ってください。",
                            title)
                  : Refusal("（；‘ v‘）/　効果をつけての再生中は区間の編集やプレビューはできません。再生が終わってから行ってください。",
                            title);
    // The codec and a new render are refused whether paused or not.
    case SairokuAction::kCodec:
      return Refusal("（；‘ v‘）/　圧縮方式は保存処理や効果をつけての再生の間は変えられません。終わってから行ってください。", title);
    case SairokuAction::kUndo:
      return save ? Refusal("（；‘ v‘）/　保存処理中は元に戻したり、やり直したりできません。保存処理が終わってから行ってください。",
                            title)
                  : Refusal("（；‘ v‘）/　効果をつけての再生中は元に戻したり、やり直したりできません。再生が終わってから行ってください。",
                            title);
    case SairokuAction::kRender:
      return Refusal("（；‘ v‘）/　いまの保存処理（または効果をつけての再生）が終わってから行ってください。", title);
  }
  return EditBox{};
}
