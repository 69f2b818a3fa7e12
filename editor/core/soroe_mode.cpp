/*
 * Toggles the single stop-at-end mode: choosing the mode already on turns it off, and choosing
 * either mode otherwise switches glSoroeMode to it.
 */
#include "editor/core/soroe_mode.h"

uint8_t glSoroeMode = 0;

namespace {

const char* const kKaijoText = "----　（‘ v‘）/　最後をそろえるを解除しました　----";

SoroeChange Toggle(uint8_t mode, const char* onText) {
  if (glSoroeMode == mode) {
    glSoroeMode = 0;
    return {false, false, kKaijoText, 11};
  }
  // Switching replaces the other mode, so at most one check mark is ever set.
  glSoroeMode = mode;
  return {mode == 1, mode == 2, onText, 18};
}

}  // namespace

SoroeChange SoroeDouga() {
  return Toggle(1, "●●●●●　（‘ v‘）/　保存処理のときに動画の最後で止まります　●●●●●");
}

SoroeChange SoroeOto() {
  return Toggle(2, "●●●●●　（‘ v‘）/　保存処理のときに音の最後で止まります　●●●●●");
}
