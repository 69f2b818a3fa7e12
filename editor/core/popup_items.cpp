/*
 * Builds the right-click menus as item lists. The editing menu has six fixed entries, then at most
 * one entry that depends on the active track, and the mosaic menu has a single entry. Separator
 * entries are recognised by their text alone.
 */
#include "editor/core/popup_items.h"

#include "editor/core/document.h"

std::vector<PopupItem> RightClickItems() {
  std::vector<PopupItem> items = {
      {"選択区間（ピンク色）の 切り取り(&T)", kPopupCut, false, false},
      {"選択区間（ピンク色）の コピー(&C)", kPopupCopy, false, false},
      {"貼り付け(&P)", kPopupPaste, false, !CopyKukanPastable()},
      {"選択区間（ピンク色）の 削除(&D)", kPopupDelete, false, false},
      {"前の区間に選択を移動(&V)", kPopupMaeKukan, false, false},
      {"次の区間に選択を移動(&N)", kPopupTsugiKukan, false, false},
  };
  // The audio track is checked first, so while it is active the length item is never offered,
  // whatever segment is selected on the video track.
  if (glWaveTrackFlag == 1) {
    items.push_back({"音のスライダの位置が動画のスライダの位置と合うようにずらす(&S)", kPopupOtoZurashi, false, false});
  } else if (glKukanSuu > 0 && glNowKukanNum >= 0 && glNowKukanNum < glKukanSuu) {
    const int32_t el = glKukanElNum[glNowKukanNum];
    if (el >= 0 && el < kElMax && glElAviFile[el] == kElPictureMark)
      items.push_back({"区間の長さを変える(&L)", kPopupKukanNagasa, false, false});
  }
  return items;
}

std::vector<PopupItem> MozaicPopupItems() { return {{"このモザイクを削除", kPopupMozaicSakujo, false, false}}; }

bool PopupIsSeparator(const std::string& text) { return text == "セパレータ" || text == "ｾﾊﾟﾚｰﾀ"; }
