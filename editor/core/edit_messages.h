// Message boxes of the document's rules. A rule that refuses returns the box
// to show; the Win32 side shows it with MessageBoxA owned by the main window
// (MB_TOPMOST when `topmost`). The texts are the program's own, exactly.
#pragma once

#include <string>

struct EditBox {
  std::string text;   // empty: nothing to show, the step went ahead
  std::string title;  // may be empty (a box without title)
  bool topmost = false;

  bool Shown() const { return !text.empty(); }
};

// 50 segments on a track: "これ以上、区間を増やせません。" / "限界です。".
EditBox KukanGenkaiBox();
// 50 video elements (also used for a 51st audio element): "読み込めるのは50個までです。" / "ドロップの限界！".
EditBox ElGenkaiBox();
// A file whose type does not fit the drop row: "まちがいドロップ".
EditBox MachigaiDropBox();
// Split where a boundary already is: "区切る".
EditBox KugiriSumiBox();
// Split with nothing loaded: "区切るモノがありません".
EditBox KugiruMonoNashiBox();
// Audio copy, cut or load while the audio track starts with a silent gap.
EditBox TobiishiBox();
// Video cut of the only segment (a box with an empty title).
EditBox CutHitotsuBox();
