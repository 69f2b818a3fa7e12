/*
 * Runs the modal dialog where the user sets the recording's horizontal and vertical scale and its
 * mirroring, writing them straight into glRecBaiX, glRecBaiY, glRecHantenLR and glRecHantenUD.
 * Init builds the controls, seeds the arrows from the current factors and copies a half-size still
 * of the screen range into a bitmap DC that is kept across runs. Paint draws that still once as it
 * is, then again through AspectPreviewDest with the current factors and flips. Arrow clicks, list
 * choices and buttons change the globals and invalidate the window so it repaints;
 * ScaleWindowRelease frees the still.
 */
#include "recorder/scale_window.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/win/file_map.h"
#include "common/win/modal_window.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/system_parts.h"
#include "recorder/core/aspect_rules.h"
#include "recorder/range_window.h"
#include "recorder/recorder_globals.h"

namespace {

// IDs tie each control to GetDlgItem lookups and to the WM_COMMAND and WM_NOTIFY cases below, so
// each must stay unique.
enum : int {
    kIdHeading = 1009, kIdJidouHeading = 1006, kIdChoice = 1030, kIdPushHint = 1004, kIdShudouHeading = 1045,
    kIdYokoLabel = 1042, kIdYokoArrows = 1041, kIdTateLabel = 1044, kIdTateArrows = 1043, kIdBothHeading = 1001,
    kIdBothArrows = 1040, kIdGensun = 1027, kIdHantenLR = 1007, kIdHantenUD = 1046, kIdKoushin = 1028, kIdKettei = 1008,
};

constexpr float kPreviewScale = 0.5f;
constexpr int kPictureTop = 100;
// At kPreviewScale 0.5 the still holds the whole of a range up to 1000 x 600.
constexpr int kStillW = 500, kStillH = 300;

// Created by Init on the first run and kept until ScaleWindowRelease, so later runs reuse it.
FSFMBitmapDC glAsuHiDC;

// The list's texts in list order (AspectChoice).
const char* const kChoiceTexts[kAspectChoiceSuu] = {
    "アス比(横：縦の比)そのまま",
    "とにかく 4:3 （アナログTVの形）に変える",
    "とにかく 16:9 (デジタルTVの形）に変える",
    "4:3 (640×480)に変える",
    "16:9 (854×480)に変える",
    "16:9 (1280×720)に変える",
};

// Path is glBuhinFolder followed by tail; SND_ASYNC returns at once.
void PartsSound(const char* tail)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", glBuhinFolder, tail);
    PlaySoundA(path, nullptr, SND_FILENAME | SND_ASYNC);
}

HWND Control(HWND parent, int id, const char* cls, const char* text, DWORD style, int x, int y, int w, int h)
{
    HWND c = PixelControlCreate(0, cls, text, WS_VISIBLE | style, x, y, w, h, parent, id);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[kFontMain]), FALSE);
    return c;
}

// UDM_SETRANGE32 takes the lower end in wParam and the upper in lParam, so passing the ends
// swapped reverses the arrows.
void ArrowsSet(HWND hwnd, int id, int32_t lowest, int32_t highest, int32_t pos)
{
    SendMessageA(GetDlgItem(hwnd, id), UDM_SETRANGE32, static_cast<WPARAM>(lowest), static_cast<LPARAM>(highest));
    SendMessageA(GetDlgItem(hwnd, id), UDM_SETPOS32, 0, pos);
}

void ControlsCreate(HWND hwnd)
{
    Control(hwnd, kIdHeading, "STATIC", "━━━━━━━━━━━━━　アス比（横：縦）　━━━━━━━━━━━━━", 0, 14, 7, 409, 13);
    Control(hwnd, kIdJidouHeading, "STATIC", "━━━━━　自動　━━━━━", 0, 19, 22, 165, 17);
    Control(hwnd, kIdChoice, "COMBOBOX", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 6, 43, 212, 216);
    Control(hwnd, kIdPushHint, "STATIC", "ここを押す↑", 0, 149, 70, 70, 14);
    Control(hwnd, kIdShudouHeading, "STATIC", "━━━━━　手動　━━━━━　", 0, 233, 23, 173, 14);
    Control(hwnd, kIdYokoLabel, "STATIC", "横幅", 0, 234, 51, 31, 15);
    Control(hwnd, kIdYokoArrows, UPDOWN_CLASSA, "", UDS_HORZ, 269, 42, 40, 34);
    Control(hwnd, kIdTateLabel, "STATIC", "縦幅", 0, 317, 51, 32, 17);
    Control(hwnd, kIdTateArrows, UPDOWN_CLASSA, "", 0, 353, 42, 38, 37);
    Control(hwnd, kIdBothHeading, "STATIC", "━━━━　拡大縮小　━━━", 0, 434, 7, 165, 19);
    Control(hwnd, kIdBothArrows, UPDOWN_CLASSA, "", UDS_HORZ, 456, 35, 95, 24);
    Control(hwnd, kIdGensun, "BUTTON", "原寸に戻す", BS_PUSHBUTTON, 607, 22, 93, 38);
    Control(hwnd, kIdHantenLR, "BUTTON", "左右反転", BS_AUTOCHECKBOX, 334, 524, 71, 21);
    Control(hwnd, kIdHantenUD, "BUTTON", "上下反転", BS_AUTOCHECKBOX, 418, 524, 74, 18);
    Control(hwnd, kIdKoushin, "BUTTON", "画面の更新", BS_PUSHBUTTON, 564, 513, 91, 32);
    Control(hwnd, kIdKettei, "BUTTON", "決定", BS_PUSHBUTTON, 714, 512, 99, 34);
}

// The still of the range at half size; only what fits into 500 x 300.
void StillTake()
{
    // Without the bitmap DC there is nowhere to draw, so no still is taken.
    if (glAsuHiDC.memDC == nullptr) {
        return;
    }
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int w = glRecWidth, h = glRecHeight;
    // Copies the range from its top-left screen corner at half size: a 1280 x 720 range becomes
    // 640 x 360, and only the top-left 500 x 300 lands in the bitmap.
    StretchBlt(glAsuHiDC.memDC, 0, 0, static_cast<int>(kPreviewScale * w), static_cast<int>(kPreviewScale * h), display,
               glHanniLeft, glHanniTop, w, h, SRCCOPY);
    // GdiFlush finishes the batched copy before the display DC is deleted.
    GdiFlush();
    Sleep(100);
    DeleteDC(display);
}

void Init(HWND hwnd)
{
    ControlsCreate(hwnd);
    HWND list = GetDlgItem(hwnd, kIdChoice);
    for (const char* text : kChoiceTexts) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // Shows the first text without selecting it, so CB_GETCURSEL finds no selection until the user
    // picks one.
    SetWindowTextA(list, kChoiceTexts[0]);
    ArrowsSet(hwnd, kIdYokoArrows, kArrowPosMin, kArrowPosMax, ArrowPos(glRecBaiX));
    // Reversed: the upper arrow makes the picture lower.
    ArrowsSet(hwnd, kIdTateArrows, kArrowPosMax, kArrowPosMin, ArrowPos(glRecBaiY));
    // The combined arrows always start at 20, the same position 原寸に戻す sets for all three.
    ArrowsSet(hwnd, kIdBothArrows, kArrowPosMin, kArrowPosMax, 20);
    CheckDlgButton(hwnd, kIdHantenLR, glRecHantenLR ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd, kIdHantenUD, glRecHantenUD ? BST_CHECKED : BST_UNCHECKED);

    if (glAsuHiDC.memDC == nullptr) {
        // The bitmap is named and created only on the first run; if this fails, StillTake and
        // Paint skip the picture.
        BmpDCCreateByFSFM(&glAsuHiDC, "Vemtra_AsuHiDC", 0, kStillW, kStillH, 32);
    }
    if (glAsuHiDC.memDC != nullptr) {
        SetStretchBltMode(glAsuHiDC.memDC, COLORONCOLOR);
    }
    StillTake();
    // The window gets its final place and size only after the controls and the still are ready.
    MoveWindow(hwnd, 10, 10, 1000, 600, TRUE);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Clearing the 800 x 600 picture area each time removes what an earlier, larger preview left
    // behind.
    RECT area = {0, kPictureTop, 800, kPictureTop + 600};
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    SetStretchBltMode(dc, COLORONCOLOR);
    if (glAsuHiDC.memDC != nullptr) {
        // A range larger than the still shows its upper left part.
        int w = static_cast<int>(kPreviewScale * glRecWidth);
        int h = static_cast<int>(kPreviewScale * glRecHeight);
        // Example: a 1200 x 500 range gives 600 x 250, clamped to 500 x 250.
        w = w < kStillW ? w : kStillW;
        h = h < kStillH ? h : kStillH;
        // The first copy shows the still unscaled; the second draws it into the rectangle
        // AspectPreviewDest derives from the factors and flips.
        BitBlt(dc, 0, kPictureTop, w, h, glAsuHiDC.memDC, 0, 0, SRCCOPY);
        const MirrorRect r =
            AspectPreviewDest(w, h, kPictureTop, glRecBaiX, glRecBaiY, glRecHantenLR != 0, glRecHantenUD != 0);
        StretchBlt(dc, r.x, r.y, r.w, r.h, glAsuHiDC.memDC, 0, 0, w, h, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
    // Re-asserts topmost after every paint.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Arrows(HWND hwnd, const NMUPDOWN* ud)
{
    // The new position is the current one moved by the delta; ArrowFactor turns it into a factor.
    const int32_t p = ArrowPosAfter(ud->iPos, ud->iDelta);
    switch (ud->hdr.idFrom) {
    case kIdYokoArrows:
        glRecBaiX = ArrowFactor(p);
        PartsSound("\\プオ.wav");
        break;
    case kIdTateArrows:
        glRecBaiY = ArrowFactor(p);
        PartsSound("\\重い.wav");
        break;
    case kIdBothArrows:
        // Both factors get the same value, so any difference set with the single arrows is lost,
        // while those arrows keep their old positions.
        glRecBaiX = ArrowFactor(p);
        glRecBaiY = ArrowFactor(p);
        PartsSound("\\ぶくぶく.wav");
        break;
    default:
        // Other up-down controls change nothing and cause no repaint.
        return;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ChoiceMade(HWND hwnd)
{
    HWND list = GetDlgItem(hwnd, kIdChoice);
    const LRESULT sel = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // No selection, or a text too long for the 256-byte buffer, returns without repainting.
    if (sel == CB_ERR || SendMessageA(list, CB_GETLBTEXTLEN, sel, 0) >= 256) {
        return;
    }
    char text[256] = {};
    SendMessageA(list, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text));
    const int order[kAspectChoiceSuu] = {kAspectSonomama, kAspect640x480, kAspect854x480, kAspect1280x720,
                                         kAspectTonikaku43, kAspectTonikaku169};
    // The list entry is identified by its text, not by its index.
    for (int choice : order) {
        if (std::strcmp(text, kChoiceTexts[choice]) == 0) {
            float x = glRecBaiX, y = glRecBaiY;
            // The factors change only when AspectChoiceFactors reports success; otherwise they
            // stay as they were.
            if (AspectChoiceFactors(choice, glRecWidth, glRecHeight, &x, &y)) {
                glRecBaiX = x;
                glRecBaiY = y;
            }
            break;
        }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // The sound is decided from the resulting factors, even when no text matched.
    if (AspectChoiceSoundDue(glRecBaiX, glRecBaiY)) {
        PartsSound("\\ワヨーン 高さランダム＋コーラス.wav");
    }
}

void Koushin(HWND hwnd)
{
    ShowWindow(hwnd, SW_HIDE);
    // Waits at most 50 steps of 100 ms for the window to disappear before the extra 300 ms.
    for (int waited = 0; IsWindowVisible(hwnd) && waited < 5000; waited += 100) {
        Sleep(100);
    }
    Sleep(200);
    Sleep(100);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Command(HWND hwnd, int id, int code)
{
    switch (id) {
    case kIdChoice:
        if (code == CBN_SELCHANGE) {
            ChoiceMade(hwnd);
        }
        break;
    case kIdGensun:
        // Resets both factors and all three arrows, with no sound.
        glRecBaiX = 1.0f;
        glRecBaiY = 1.0f;
        for (int arrows : {kIdYokoArrows, kIdTateArrows, kIdBothArrows}) {
            SendMessageA(GetDlgItem(hwnd, arrows), UDM_SETPOS32, 0, 20);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case kIdHantenLR:
        // The flips are stored as 0 or 1; the auto checkbox toggles its own check mark.
        glRecHantenLR = glRecHantenLR ? 0 : 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case kIdHantenUD:
        glRecHantenUD = glRecHantenUD ? 0 : 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case kIdKoushin:
        Koushin(hwnd);
        break;
    case kIdKettei:
        PartsSound("\\みみ.wav");
        // Ends the modal run, then brings the main window back.
        HanyouDialogEnd(hwnd, 0);
        ShowWindow(glhMainWnd, SW_SHOWNORMAL);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK ScaleWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        Init(hwnd);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_NOTIFY: {
        const NMHDR* h = reinterpret_cast<const NMHDR*>(lParam);
        if (h->code == UDN_DELTAPOS) {
            Arrows(hwnd, reinterpret_cast<const NMUPDOWN*>(lParam));
        }
        return 0;  // the control moves
    }
    case WM_COMMAND:
        Command(hwnd, LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_CLOSE:
        // No close box, but the system may still ask: the run ends as with
        // "決定", without its sound.
        HanyouDialogEnd(hwnd, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void ScaleWindowRun()
{
    // The proc is registered under the same name that ModalWindowRun is given next, so the two
    // names must match.
    ModalWindowProcSet("KakudaiShukushouWnd", ScaleWndProc);
    ModalWindowRun(glhMainWnd, "KakudaiShukushouWnd");
}

void ScaleWindowRelease()
{
    // Freeing only an existing DC lets this be called whether or not the dialog ever ran; a later
    // Init creates it again.
    if (glAsuHiDC.memDC != nullptr) {
        BmpDCDeleteByFSFM(&glAsuHiDC);
    }
}
