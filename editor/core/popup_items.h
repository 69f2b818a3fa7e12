// The items of the right-click menu, in the order they are shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Right-click command ids (routed by the active track).
enum : int32_t {
  kPopupMozaicSakujo = 0,
  kPopupCopy = 100,
  kPopupPaste = 101,
  kPopupDelete = 102,
  kPopupCut = 103,
  kPopupOtoZurashi = 104,
  kPopupMaeKukan = 105,
  kPopupTsugiKukan = 106,
  kPopupKukanNagasa = 107,
};

struct PopupItem {
  std::string text;  // "セパレータ" or "ｾﾊﾟﾚｰﾀ" makes a separator
  int32_t id;
  bool checked;
  bool grayed;
};

// The editing menu: cut, copy, paste (grayed until the clipboard is valid),
// delete, previous, next; then the audio shift item when the audio track is
// active, or the length item when the video track is active and the
// selected segment's element is a picture.
std::vector<PopupItem> RightClickItems();

// The menu over a mosaic region: its delete item only.
std::vector<PopupItem> MozaicPopupItems();

// A separator entry.
bool PopupIsSeparator(const std::string& text);
