// The picture message box "PicMB": a small modal window that answers like a
// message box but shows a picture of the parts folder with a heading above
// it and a scrollable explanation below. One box at a time.
#pragma once

#include <windows.h>

#include <cstdint>

// Button sets: 0 "OK"; 3 "はい" "いいえ" "キャンセル"; 4 "はい" "いいえ";
// 100 "次に進む" "前に戻る" "キャンセル"; 110 the caller's three texts.
enum : int32_t {
    kPicMBOk = 0,
    kPicMBYesNoCancel = 3,
    kPicMBYesNo = 4,
    kPicMBNextBack = 100,
    kPicMBOwnTexts = 110,
};

// Results: 1 (OK), 6 (first button), 7 (second), 2 (third), 0 (close box).
int32_t PicMB(HWND owner, const char* message, const char* title, const char* picturePath, int32_t type,
              const char* button1 = nullptr, const char* button2 = nullptr, const char* button3 = nullptr);

// Window procedure of the class "NORMALDLG" (the box's own).
LRESULT CALLBACK PicMBWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
