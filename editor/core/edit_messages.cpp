/*
 * Builds the refusal message boxes as text, title and topmost flag. Each function returns a new
 * EditBox; only ElGenkaiBox composes its text from kElMax, and it alone is not topmost.
 */
#include "editor/core/edit_messages.h"

#include "editor/core/document.h"

EditBox KukanGenkaiBox() { return {"<(_ _)> これ以上、区間を増やせません。", "限界です。", true}; }

EditBox ElGenkaiBox() {
  // The limit in the text follows kElMax.
  return {std::string("読み込めるのは") + std::to_string(kElMax) + "個までです。", "ドロップの限界！", false};
}

EditBox MachigaiDropBox() {
  return {"（‘ v‘）/　ファイル形式とドロップする位置が違います。", "まちがいドロップ", true};
}

EditBox KugiriSumiBox() { return {"(;ﾟーﾟ)＜そこはすでに区切られています。", "区切る", true}; }

EditBox KugiruMonoNashiBox() {
  return {"（‘ v‘）/　まずは、動画や画像をドロップしてください。", "区切るモノがありません", true};
}

EditBox TobiishiBox() {
  return {"音の飛び石になっている区間を選択動画区間に混ぜてから行ってください。", "<(_ _)>", true};
}

EditBox CutHitotsuBox() {
  return {"動画では区間がひとつの状態で、切り取りはできません。削除ならできますけど。(；ﾟーﾟ)", "", true};
}
