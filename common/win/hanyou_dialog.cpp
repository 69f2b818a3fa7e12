/*
 * Runs the general-purpose parameter dialog from global state: HanyouDialogBegin resets the title
 * and row count, HanyouRowAdd fills rows 1..13, and HanyouDialog runs it modally. On WM_INITDIALOG
 * the dialog creates every control of all thirteen rows, and Layout measures the texts, places and
 * shows the controls of the rows in use, and loads their values. OK copies each row's current text
 * back into glHanyouRows before the dialog ends. WM_DESTROY saves the window position and frees
 * any picture that was handed over. glQuiet and glLaidOut keep previews from firing while the
 * dialog sets values itself or is not yet laid out.
 */
#include "common/win/hanyou_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/settings_text.h"
#include "common/win/modal_window.h"
#include "common/win/product_folder.h"
#include "common/win/settings_file.h"
#include "common/win/system_parts.h"

char glHanyouTitle[kHanyouTextBytes];
int32_t glHanyouRowSuu = 0;
// glHanyouNextRow is the row number HanyouRowAdd fills next, and glHanyouRowSuu is the last row it
// filled.
int32_t glHanyouNextRow = 1;
// Ok raises this to 1 only while it is still 0, so a nonzero value set earlier is kept.
int32_t glHanyouButtonMode = 0;
// Indexed by row number 1..13; HanyouRowAdd never writes element 0.
HanyouRow glHanyouRows[kHanyouRowMax + 1];
FSFMBitmapDC* glHanyouPicture = nullptr;
char glHanyouPictureNote[kHanyouTextBytes];
int32_t glHanyouPictureLeft = 0;
int32_t glHanyouPictureTop = 0;
// Set on WM_INITDIALOG and cleared in Closed; HanyouRowNowText and HanyouRowNowSet do nothing
// while it is null.
std::atomic<HWND> glhHanyouWnd{nullptr};
void (*glHanyouPreviewProc)(int32_t row) = nullptr;
void (*glHanyouClickProc)(HWND dlg, int32_t x, int32_t y) = nullptr;
void (*glHanyouOkProc)() = nullptr;

namespace {

// Control ids: row r (1..13) has its caption at kIdCaption + r, and so on.
constexpr int kIdCaption = 100;
// Each base plus the row number gives the id, so RowOf recovers the row by subtraction: row 3's
// number field is 203.
constexpr int kIdNumber = 200;
constexpr int kIdArrows = 300;
constexpr int kIdCheck = 400;
constexpr int kIdRadio = 500;
constexpr int kIdTrackbar = 600;
constexpr int kIdCancel = 700;
// 114 is kIdCaption + 14, the first id after the thirteen captions (101..113).
constexpr int kIdNote = 114;

// The file holds two lines, left then top, written by Closed and read by Layout.
const char kPosFileTail[] = "\\個人設定\\　汎用ダイアログ個人設定ファイル.txt";
constexpr int kDefaultLeft = 13;
constexpr int kDefaultTop = 50;

// Rows whose arrows also move the trackbar.
constexpr int kArrowsMoveTrackbarRows = 6;

// Every row gets the full set; Layout shows only the controls that belong to the row's kind.
struct RowControls {
    HWND caption;
    HWND number;
    HWND arrows;
    HWND check;
    HWND radio;
    HWND trackbar;
};

// Element 0 is unused; Closed resets every entry to null.
RowControls glRowCtl[kHanyouRowMax + 1];
HWND glhOk = nullptr;
HWND glhCancel = nullptr;
HWND glhNote = nullptr;
HWND glhFocus = nullptr;   // the control that gets the focus when the dialog is activated
bool glLaidOut = false;
bool glQuiet = false;      // the dialog itself is setting values: no preview

// Created on the first call and kept for the rest of the process.
HFONT DialogFont()
{
    static HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "ＭＳ Ｐゴシック");
    return font;
}

// Layout gives this font to the captions and number fields of the rows in use, and measures texts
// with it, so measured widths match the drawn text.
HFONT RowFont()
{
    static HFONT font = CreateFontA(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "System");
    return font;
}

void PosFilePath(char* dest)
{
    ProductPath(dest, kPosFileTail);
}

HWND Control(HWND dlg, DWORD exStyle, const char* cls, const char* text, DWORD style, int id)
{
    // Created without WS_VISIBLE at a placeholder size; Layout moves and shows the controls it
    // needs.
    HWND h = CreateWindowExA(exStyle, cls, text, WS_CHILD | style, 0, 0, 10, 10, dlg,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return h;
}

void Place(HWND h, const HanyouRect& r)
{
    PixelControlMove(h, r.x, r.y, r.w, r.h, FALSE);
}

void ControlsCreate(HWND dlg)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    for (int r = 1; r <= kHanyouRowMax; ++r) {
        RowControls& c = glRowCtl[r];
        char text[32];
        std::snprintf(text, sizeof text, "Text%d", r);
        c.caption = Control(dlg, 0, "STATIC", text, SS_LEFT, kIdCaption + r);
        c.number = Control(dlg, WS_EX_CLIENTEDGE, "EDIT", "", ES_RIGHT | ES_AUTOHSCROLL, kIdNumber + r);
        // The limit leaves room for the terminator, so the field's text always fits a row's value
        // buffer when Ok copies it.
        SendMessageA(c.number, EM_SETLIMITTEXT, kHanyouTextBytes - 1, 0);
        // UDS_AUTOBUDDY makes the number field, created just before, the buddy. UDS_NOTHOUSANDS
        // keeps separators out of the text, since HanyouNumberRead would stop at "1,000" after the
        // 1.
        c.arrows = CreateUpDownControl(WS_CHILD | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_NOTHOUSANDS, 0, 0, 10, 10, dlg,
                                       kIdArrows + r, GetModuleHandleA(nullptr), nullptr, 0, 0, 0);
        SendMessageA(c.arrows, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        std::snprintf(text, sizeof text, "Check%d", r);
        c.check = Control(dlg, 0, "BUTTON", text, BS_AUTOCHECKBOX, kIdCheck + r);
        std::snprintf(text, sizeof text, "radio%d", r);
        c.radio = Control(dlg, 0, "BUTTON", text, BS_AUTORADIOBUTTON, kIdRadio + r);
        c.trackbar = Control(dlg, 0, TRACKBAR_CLASSA, "", TBS_HORZ, kIdTrackbar + r);
    }
    // The OK button starts as id 699; Layout changes it to IDOK.
    glhOk = Control(dlg, 0, "BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, kIdCancel - 1);
    glhCancel = Control(dlg, 0, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, kIdCancel);
    glhNote = Control(dlg, 0, "STATIC", "Text14", SS_LEFT, kIdNote);
}

int32_t TextWidth(HDC dc, const char* text)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

std::string WindowText(HWND h)
{
    // Texts longer than the buffer come back cut to kHanyouTextBytes - 1 bytes.
    char text[kHanyouTextBytes];
    text[0] = '\0';
    GetWindowTextA(h, text, sizeof text);
    return text;
}

void TextCopy(char* dest, const char* text)
{
    // A null text becomes empty, and a longer one is cut to fit.
    std::snprintf(dest, kHanyouTextBytes, "%s", text != nullptr ? text : "");
}

// Every radio row but `keep` is cleared: one group, whatever lies between.
void RadiosClear(int keep)
{
    for (int r = 1; r <= kHanyouRowMax; ++r) {
        if (r != keep && glRowCtl[r].radio != nullptr) {
            SendMessageA(glRowCtl[r].radio, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// A number row shows `text` with its trackbar and arrows at that value.
void NumberShow(int r, const char* text)
{
    // The trackbar and arrows take whole numbers: "12.9" gives 12, "-3.5" gives -3, and text
    // without digits gives 0.
    const int32_t pos = HanyouWhole(HanyouNumberRead(text).value);
    SendMessageA(glRowCtl[r].trackbar, TBM_SETPOS, TRUE, pos);
    // The arrows write their position into the field: the text comes after.
    SendMessageA(glRowCtl[r].arrows, UDM_SETPOS32, 0, pos);
    SetWindowTextA(glRowCtl[r].number, text);
}

// Runs once per WM_INITDIALOG, after ControlsCreate. The numbered steps read the stored position,
// measure the texts, compute the layout, fill and show the rows, and then place and size the
// window.
void Layout(HWND dlg)
{
    // 1. The OK button answers Enter.
    SetWindowLongPtrA(glhOk, GWLP_ID, IDOK);

    // 2. Where the dialog was last closed.
    char path[MAX_PATH];
    PosFilePath(path);
    char line[kFileReadLineBytes];
    // Each line is preset to its default (13 for left, 50 for top) before the read.
    std::snprintf(line, sizeof line, "%d", kDefaultLeft);
    FileReadLine(line, path, 0);
    const int32_t left = TextToNum(line, 0);
    std::snprintf(line, sizeof line, "%d", kDefaultTop);
    FileReadLine(line, path, 1);
    const int32_t top = TextToNum(line, 0);

    // 3., 4.
    SetWindowTextA(dlg, glHanyouTitle);
    // A dialog begun with no rows still lays out row 1.
    const int32_t rowSuu = std::clamp(glHanyouRowSuu, 1, kHanyouRowMax);
    for (int r = 1; r <= kHanyouRowMax; ++r) {
        SendMessageA(glRowCtl[r].trackbar, TBM_SETPAGESIZE, 0, 1);
    }
    for (int r = 1; r <= rowSuu; ++r) {
        SendMessageA(glRowCtl[r].caption, WM_SETFONT, reinterpret_cast<WPARAM>(RowFont()), FALSE);
        SendMessageA(glRowCtl[r].number, WM_SETFONT, reinterpret_cast<WPARAM>(RowFont()), FALSE);
    }

    // 5. Text widths in the captions' font.
    HanyouLayoutInput in = {};
    // The texts are measured in RowFont on the first caption's DC; the old font is put back before
    // the DC is released.
    HDC dc = GetDC(glRowCtl[1].caption);
    HGDIOBJ oldFont = SelectObject(dc, RowFont());
    in.titleWidth = TextWidth(dc, glHanyouTitle);
    in.rowSuu = rowSuu;
    for (int r = 1; r <= rowSuu; ++r) {
        in.rows[r - 1].kind = glHanyouRows[r].kind;
        in.rows[r - 1].captionWidth = TextWidth(dc, glHanyouRows[r].caption);
        // A byte count, not a character count: each double-byte character counts 2, and the layout
        // allows 8 pixels a byte.
        in.rows[r - 1].captionBytes = static_cast<int32_t>(std::strlen(glHanyouRows[r].caption));
    }
    SelectObject(dc, oldFont);
    ReleaseDC(glRowCtl[1].caption, dc);
    // A picture takes part only while its memory DC exists.
    const bool picture = glHanyouPicture != nullptr && glHanyouPicture->memDC != nullptr;
    if (picture) {
        in.pictureWidth = glHanyouPicture->width;
        in.pictureHeight = glHanyouPicture->height;
    }
    const HanyouLayout lay = HanyouLayoutCal(in);

    // 10. - 12. Places, visibility and values, without previews.
    glQuiet = true;
    for (int r = 1; r <= rowSuu; ++r) {
        const HanyouRow& row = glHanyouRows[r];
        const HanyouRowPlace& p = lay.rows[r - 1];
        const RowControls& c = glRowCtl[r];
        Place(c.caption, p.caption);
        Place(c.check, p.check);
        Place(c.radio, p.radio);
        Place(c.trackbar, p.trackbar);
        Place(c.number, p.number);
        Place(c.arrows, p.arrows);

        SetWindowTextA(c.caption, row.caption);
        SetWindowTextA(c.number, row.value);
        SetWindowTextA(c.check, "");
        SetWindowTextA(c.radio, "");
        // Only the exact text "1" checks a box or radio button.
        const WPARAM checked = HanyouValueChecked(row.value) ? BST_CHECKED : BST_UNCHECKED;
        if (row.kind == kHanyouKindCheck) {
            SendMessageA(c.check, BM_SETCHECK, checked, 0);
        } else if (row.kind == kHanyouKindRadio) {
            SendMessageA(c.radio, BM_SETCHECK, checked, 0);
        } else if (row.kind == kHanyouKindNumber) {
            // Bounds are truncated: lower 0.5 and upper 10.9 give a range of 0..10.
            const int32_t lower = HanyouWhole(row.lower);
            const int32_t upper = HanyouWhole(row.upper);
            SendMessageA(c.arrows, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
            // The number field is made the buddy explicitly as well, so the arrows write into this
            // row's field.
            SendMessageA(c.arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(c.number), 0);
            SendMessageA(c.trackbar, TBM_SETRANGEMIN, FALSE, lower);
            SendMessageA(c.trackbar, TBM_SETRANGEMAX, TRUE, upper);
            // A new range sets the page size anew (range / 5), and the thumb
            // is placed again only when the position changes: through both
            // ends, so that it is drawn and grabbed where the value is.
            SendMessageA(c.trackbar, TBM_SETPAGESIZE, 0, 1);
            SendMessageA(c.trackbar, TBM_SETPOS, TRUE, lower);
            SendMessageA(c.trackbar, TBM_SETPOS, TRUE, upper);
            // The value is shown after the ranges are set, so the trackbar and arrows place it
            // within the new range.
            NumberShow(r, row.value);
        }

        ShowWindow(c.caption, SW_SHOW);
        ShowWindow(c.check, p.showCheck ? SW_SHOW : SW_HIDE);
        ShowWindow(c.radio, p.showRadio ? SW_SHOW : SW_HIDE);
        ShowWindow(c.trackbar, p.showNumber ? SW_SHOW : SW_HIDE);
        ShowWindow(c.number, p.showNumber ? SW_SHOW : SW_HIDE);
        ShowWindow(c.arrows, p.showNumber ? SW_SHOW : SW_HIDE);
    }
    glQuiet = false;

    // 13. The buttons.
    Place(glhOk, lay.ok);
    Place(glhCancel, lay.cancel);
    ShowWindow(glhOk, SW_SHOW);
    ShowWindow(glhCancel, SW_SHOW);

    // 14. The picture with its note.
    if (picture) {
        Place(glhNote, lay.note);
        SetWindowTextA(glhNote, glHanyouPictureNote);
        ShowWindow(glhNote, SW_SHOW);
        // Kept for WM_PAINT, which copies the picture to this spot.
        glHanyouPictureLeft = lay.picture.x;
        glHanyouPictureTop = lay.picture.y;
    }

    // 15. Place (on a screen there is now) and size, focus, tab stops.
    const RECT stored = {left, top, left + lay.width, top + lay.height};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    HanyouPoint at = {left, top};
    // If GetMonitorInfoA fails, the stored place is used unchanged.
    if (GetMonitorInfoA(MonitorFromRect(&stored, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& w = monitor.rcWork;
        at = HanyouPlaceOnScreen(left, top, lay.width, lay.height,
                                 HanyouRect{w.left, w.top, w.right - w.left, w.bottom - w.top});
    }
    SetWindowPos(dlg, nullptr, at.x, at.y, lay.width, lay.height, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int r = 1; r <= kHanyouRowMax; ++r) {
        for (HWND h : {glRowCtl[r].check, glRowCtl[r].radio}) {
            // Every row's check box and radio button joins the tab order, including those of
            // unused rows.
            SetWindowLongPtrA(h, GWL_STYLE, GetWindowLongPtrA(h, GWL_STYLE) | WS_TABSTOP);
        }
    }
    // Row 1's number field; a dialog whose first row is a check box or radio
    // button starts on that control (a hidden field would swallow the keys).
    const int32_t firstKind = glHanyouRows[1].kind;
    glhFocus = firstKind == kHanyouKindCheck   ? glRowCtl[1].check
               : firstKind == kHanyouKindRadio ? glRowCtl[1].radio
                                               : glRowCtl[1].number;
    if (glhFocus == glRowCtl[1].number) {
        // The whole text is selected so that typing replaces it.
        SendMessageA(glhFocus, EM_SETSEL, 0, -1);
    }
    SetFocus(glhFocus);
    // Set last: from here on previews fire and HanyouRowNowText and HanyouRowNowSet work.
    glLaidOut = true;
}

int RowOf(HWND h, int base)
{
    // Any id outside base+1..base+13 gives 0, which callers treat as no row; with base kIdCaption,
    // id 114 gives 14 and so 0.
    const int id = GetDlgCtrlID(h);
    const int r = id - base;
    return r >= 1 && r <= kHanyouRowMax ? r : 0;
}

void Preview(int r)
{
    // Previews only rows in use, and only after layout when the user, not the dialog, changed a
    // value.
    if (!glQuiet && glLaidOut && r >= 1 && r <= glHanyouRowSuu && glHanyouPreviewProc != nullptr) {
        glHanyouPreviewProc(r);
    }
}

void Ok(HWND dlg)
{
    if (glHanyouButtonMode == 0) {
        glHanyouButtonMode = 1;
    }
    // Each row's value is replaced by its live text, with number rows held to their bounds, before
    // the dialog ends.
    for (int r = 1; r <= std::min(glHanyouRowSuu, kHanyouRowMax); ++r) {
        HanyouRowNowText(r, glHanyouRows[r].value, kHanyouTextBytes);
    }
    // The OK handler is called after the values are stored, so it reads the dialog's results.
    HanyouDialogEnd(dlg, 1);
    if (glHanyouOkProc != nullptr) {
        glHanyouOkProc();
    }
}

void Closed(HWND dlg)
{
    RECT rc;
    if (GetWindowRect(dlg, &rc)) {
        // Two CRLF-terminated lines in the format Layout reads back.
        const std::string text = NumToText(rc.left) + "\r\n" + NumToText(rc.top) + "\r\n";
        char path[MAX_PATH];
        // The settings folder is created first so that the file can be written into it.
        SettingsFolderCreate();
        PosFilePath(path);
        FileWriteMy2(path, text.data(), static_cast<DWORD>(text.size()));
    }
    glLaidOut = false;
    glhFocus = nullptr;
    glhHanyouWnd = nullptr;
    // The dialog frees the picture's memory DC and backing file, then drops the pointer so the
    // next dialog starts without a picture.
    if (glHanyouPicture != nullptr) {
        if (glHanyouPicture->memDC != nullptr) {
            BmpDCDeleteByFSFM(glHanyouPicture);
        }
        glHanyouPicture = nullptr;
    }
    for (RowControls& c : glRowCtl) {
        c = RowControls{};
    }
    glhOk = glhCancel = glhNote = nullptr;
}

}  // namespace

void HanyouDialogBegin(const char* title)
{
    // Only the counts are reset; old rows keep their texts until HanyouRowAdd overwrites them from
    // row 1.
    TextCopy(glHanyouTitle, title);
    glHanyouRowSuu = 0;
    glHanyouNextRow = 1;
    glHanyouButtonMode = 0;
    glHanyouPicture = nullptr;
    glHanyouPictureNote[0] = '\0';
}

// Note that upper comes before lower. The call returns the next row number; once 13 rows are
// filled it stores nothing and keeps returning 14.
int32_t HanyouRowAdd(int32_t kind, const char* caption, const char* value, float upper, float lower)
{
    const int32_t r = glHanyouNextRow;
    if (r < 1 || r > kHanyouRowMax) {
        return glHanyouNextRow;
    }
    HanyouRow& row = glHanyouRows[r];
    row.kind = kind;
    TextCopy(row.caption, caption);
    TextCopy(row.value, value);
    row.upper = upper;
    row.lower = lower;
    glHanyouNextRow = r + 1;
    glHanyouRowSuu = r;
    return glHanyouNextRow;
}

int32_t HanyouDialog(HWND owner)
{
    // The dialog ends through HanyouDialogEnd with 1 for OK, -1 for Cancel or Esc, and 0 for the
    // close box.
    return ModalWindowRun(owner, "HanyouDialog");
}

double HanyouRowValue(int32_t row)
{
    if (row < 1 || row > kHanyouRowMax) {
        return 0.0;
    }
    // Reads the stored value text, not the live control; after OK this is the text Ok wrote back.
    return HanyouNumberRead(glHanyouRows[row].value).value;
}

bool HanyouRowNowText(int32_t row, char* dest, int32_t bytes)
{
    if (glhHanyouWnd == nullptr || !glLaidOut || row < 1 || row > glHanyouRowSuu || row > kHanyouRowMax ||
        bytes <= 0) {
        return false;
    }
    const HanyouRow& r = glHanyouRows[row];
    std::string text;
    // Check boxes and radio buttons report "1" or "0"; number rows are held to their bounds; any
    // other kind returns the field's text as it stands.
    if (r.kind == kHanyouKindCheck || r.kind == kHanyouKindRadio) {
        HWND box = r.kind == kHanyouKindCheck ? glRowCtl[row].check : glRowCtl[row].radio;
        text = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
    } else if (r.kind == kHanyouKindNumber) {
        // With bounds 0..100, "250" gives "100", " 50 " is returned as typed, and "abc" reads as 0
        // and gives "0".
        text = HanyouValueClamp(WindowText(glRowCtl[row].number).c_str(), r.lower, r.upper);
    } else {
        text = WindowText(glRowCtl[row].number);
    }
    // The result is cut to bytes - 1 characters.
    std::snprintf(dest, static_cast<std::size_t>(bytes), "%s", text.c_str());
    return true;
}

void HanyouRowNowSet(int32_t row, const char* text)
{
    if (glhHanyouWnd == nullptr || !glLaidOut || row < 1 || row > glHanyouRowSuu || row > kHanyouRowMax ||
        text == nullptr) {
        return;
    }
    // glQuiet keeps the notifications caused by these changes from triggering a preview.
    glQuiet = true;
    const int32_t kind = glHanyouRows[row].kind;
    if (kind == kHanyouKindCheck || kind == kHanyouKindRadio) {
        const bool on = HanyouValueChecked(text);
        if (kind == kHanyouKindRadio && on) {
            // Checking a radio button clears every other row's radio first, as a click does.
            RadiosClear(row);
        }
        HWND box = kind == kHanyouKindCheck ? glRowCtl[row].check : glRowCtl[row].radio;
        SendMessageA(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    } else {
        // Any kind other than check box or radio button is shown as a number.
        NumberShow(row, text);
    }
    glQuiet = false;
}

LRESULT CALLBACK HanyouDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Set before ControlsCreate and Layout so that the row functions find the dialog.
        glhHanyouWnd = hwnd;
        glLaidOut = false;
        ControlsCreate(hwnd);
        Layout(hwnd);
        return TRUE;
    case WM_ACTIVATE:
        // As a dialog does: the focus goes back to the control that had it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(hwnd, focus)) {
                glhFocus = focus;
            }
        } else if (glhFocus != nullptr && IsWindow(glhFocus)) {
            SetFocus(glhFocus);
        }
        return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        HWND from = reinterpret_cast<HWND>(lParam);
        // Reached from the OK button, whose id Layout set to IDOK, and from Enter.
        if (id == IDOK) {
            Ok(hwnd);
            return 0;
        }
        if (id == kIdCancel || id == IDCANCEL) {
            // The button, or Esc through the dialog keys.
            HanyouDialogEnd(hwnd, -1);
            return 0;
        }
        // Notifications without a control window, such as menu or accelerator commands, are
        // ignored.
        if (from == nullptr) {
            return 0;
        }
        if (code == EN_CHANGE) {
            // Edits outside the number fields give row 0, which Preview ignores.
            Preview(RowOf(from, kIdNumber));
        } else if (code == BN_CLICKED) {
            if (int r = RowOf(from, kIdRadio); r != 0 && id == kIdRadio + r) {
                // All other radios are cleared whatever their grouping, so exactly one radio row
                // stays checked.
                RadiosClear(r);
                SendMessageA(from, BM_SETCHECK, BST_CHECKED, 0);
                Preview(r);
            } else if (int c = RowOf(from, kIdCheck); c != 0 && id == kIdCheck + c) {
                Preview(c);
            }
        }
        return 0;
    }
    case WM_HSCROLL: {
        // A trackbar writes its position into its row's number field.
        const int r = RowOf(reinterpret_cast<HWND>(lParam), kIdTrackbar);
        if (r != 0) {
            const LRESULT pos = SendMessageA(glRowCtl[r].trackbar, TBM_GETPOS, 0, 0);
            // Setting the text raises EN_CHANGE on the field, which previews the row.
            SetWindowTextA(glRowCtl[r].number, NumToText(static_cast<int32_t>(pos)).c_str());
            SetFocus(glRowCtl[r].number);
        }
        return 0;
    }
    case WM_VSCROLL: {
        // The arrows of the first rows take the trackbar along.
        const int r = RowOf(reinterpret_cast<HWND>(lParam), kIdArrows);
        // Only the arrows of rows 1..6 move the trackbar. The arrows have already written their
        // position into the field, so the field's text is read back from there.
        if (r != 0 && r <= kArrowsMoveTrackbarRows) {
            const std::string text = WindowText(glRowCtl[r].number);
            SendMessageA(glRowCtl[r].trackbar, TBM_SETPOS, TRUE, HanyouWhole(HanyouNumberRead(text.c_str()).value));
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (glHanyouClickProc != nullptr) {
            // The coordinates are passed as signed 16-bit values.
            glHanyouClickProc(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Painting happens only after layout and while the picture's memory DC exists.
        if (glLaidOut && glHanyouPicture != nullptr && glHanyouPicture->memDC != nullptr) {
            BitBlt(dc, glHanyouPictureLeft, glHanyouPictureTop, glHanyouPicture->width, glHanyouPicture->height,
                   glHanyouPicture->memDC, 0, 0, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // The close box ends the dialog with 0.
        HanyouDialogEnd(hwnd, 0);
        return 0;
    case WM_DESTROY:
        // Saves the position and releases the dialog's state as the window goes away.
        Closed(hwnd);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
