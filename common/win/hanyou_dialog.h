// The general-purpose parameter dialog "HanyouDialog". A command describes
// rows (a caption and a control each), shows the dialog modally and reads
// the values back as text:
//
//     HanyouDialogBegin("明るさ");
//     HanyouRowAdd(kHanyouKindNumber, "±127", NumToText(glNowAkarusa).c_str(), 127, -128);
//     HanyouRowAdd(kHanyouKindRadio, "今の区間にかける", "1", 0, 0);
//     if (HanyouDialog(glhMainWnd) == -1) return;       // キャンセル
//     int v = static_cast<int>(HanyouRowValue(1));
//
// Results: 1 after OK (every row's value text updated; a number row's text
// is held to its bounds), -1 after "キャンセル", 0 when the window was
// closed otherwise (values unchanged in both).
//
// The dialog opens where it was last closed: the settings file
// "個人設定\　汎用ダイアログ個人設定ファイル.txt" (left, top; 13, 50 without it).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "common/core/hanyou_layout.h"
#include "common/win/file_map.h"

constexpr int kHanyouTextBytes = 256;

struct HanyouRow {
    int32_t kind;                  // kHanyouKindCheck, kHanyouKindRadio or kHanyouKindNumber
    char caption[kHanyouTextBytes];
    char value[kHanyouTextBytes];  // "1"/"0", or the number as text
    float upper;                   // bounds of a number row
    float lower;
};

// The description, program-wide, filled by the caller before every showing.
extern char glHanyouTitle[kHanyouTextBytes];
extern int32_t glHanyouRowSuu;      // rows in use, 1..13
extern int32_t glHanyouNextRow;     // where HanyouRowAdd writes next (1 first)
extern int32_t glHanyouButtonMode;  // 0 before showing, 1 once OK was pressed
extern HanyouRow glHanyouRows[kHanyouRowMax + 1]; // rows 1..13; [0] unused

// Optional picture shown at the right of the rows with a note above it
// (the position-and-size command's thumbnail). The dialog releases it
// (BmpDCDeleteByFSFM) and clears the pointer when it closes.
extern FSFMBitmapDC* glHanyouPicture;
extern char glHanyouPictureNote[kHanyouTextBytes];
// Where the layout drew the picture, in the dialog's client coordinates.
extern int32_t glHanyouPictureLeft;
extern int32_t glHanyouPictureTop;

// The open dialog, 0 when none; the render thread disables it while it runs.
extern std::atomic<HWND> glhHanyouWnd;

// Hooks of the program, 0 when not wanted:
// - called with the row number (1..13) whenever the user changes a row: the
//   text of its number field (typing, trackbar, arrows), or a click on its
//   check box or radio button; read the values with HanyouRowNowText;
extern void (*glHanyouPreviewProc)(int32_t row);
// - called for a left click inside the dialog (client coordinates);
extern void (*glHanyouClickProc)(HWND dlg, int32_t x, int32_t y);
// - called after OK has ended the dialog (the editor updates its menus).
extern void (*glHanyouOkProc)();

// Starts a description: title, next row 1, no rows, button mode 0, no
// picture.
void HanyouDialogBegin(const char* title);

// Stores a row at the next-row index and increments it; the row count
// follows (next row - 1). Texts longer than the row's room are cut. Returns
// the new next-row index; a 14th row is refused (the index stays).
int32_t HanyouRowAdd(int32_t kind, const char* caption, const char* value, float upper, float lower);

// Shows the described dialog modally over `owner`; returns 1, -1 or 0.
int32_t HanyouDialog(HWND owner);

// The window procedure of the template "HanyouDialog".
LRESULT CALLBACK HanyouDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A row's value read the way callers convert it (a number row's text, "1" or
// "0" for the others); 0 for a row number outside 1..13.
double HanyouRowValue(int32_t row);

// While the dialog is open: the value text row `row` would hand back on OK
// now (a number row's text held to its bounds). False when no dialog is open
// or the row is not in use.
bool HanyouRowNowText(int32_t row, char* dest, int32_t bytes);

// While the dialog is open: shows `text` in a number row's field and moves
// its trackbar (and arrows) there, or checks a check box or radio button by
// "1"/"0"; the preview hook is not called for it.
void HanyouRowNowSet(int32_t row, const char* text);
