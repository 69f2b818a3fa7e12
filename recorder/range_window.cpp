/*
 * Lets the user pick the capture range by dragging a diagonal over a frozen picture of the screen.
 * HanniShiteiStart stops any capture, grabs the screen into glHanniMemDC, draws the instruction
 * over it and keeps a clean copy in glHanniMemBeforeDC. The window is sized so its client area
 * covers the screen, and it shows that picture. Mouse messages track the drag. Each repaint
 * restores the clean copy and draws a dashed band whose two colours the one-second timer swaps.
 * DragEnd either rejects a too-small rectangle and keeps the selection open, or stores it in the
 * range globals and prepares recording; HanniGeometryFix later derives the frame sizes from that
 * range.
 */
#include "recorder/range_window.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstring>

#include "common/core/random_lcg.h"
#include "common/core/settings_text.h"
#include "common/win/comp_data.h"
#include "common/win/file_map.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/settings_file.h"
#include "recorder/core/frame_geometry.h"
#include "recorder/core/hanni_rules.h"
#include "recorder/main_controls.h"
#include "recorder/main_window.h"
#include "recorder/recorder_globals.h"
#include "recorder/recorder_settings.h"
#include "recorder/recording_control.h"
#include "recorder/scale_window.h"
#include "recorder/slideshow_panel.h"

// Capture range in screen coordinates. It starts as 720 by 480 at the origin and is replaced only
// by HanniFileRead and by an accepted drag.
std::atomic<int32_t> glHanniLeft{0}, glHanniTop{0}, glHanniRight{720}, glHanniBottom{480};
// Set together with the range in every writer here: width is right minus left, height is bottom
// minus top.
std::atomic<int32_t> glRecWidth{720}, glRecHeight{480};
// These three pairs are written only by HanniGeometryFix, from the result of FrameGeometryCal.
int32_t glScaledWidth, glScaledHeight;
int32_t glWriteWidth, glWriteHeight;
int32_t glOffsetX, glOffsetY;
// Frame thickness of this window, its outer size minus its client size, measured once at creation
// and used to place the window so its client area covers the screen.
int32_t glBorderX, glBorderY;

namespace {

// Ids of the three buttons, shared by their creation, by ButtonsMove and by the WM_COMMAND switch.
enum : int { kIdGamenKoushin = 1037, kIdJama = 1038, kIdHanniCancel = 1039 };
// One timer, firing every 1000 ms, both blinks the band and counts down the recording timer.
constexpr UINT_PTR kBlinkTimer = 0;

// Drag corners in client coordinates. The 16-bit casts of the lParam halves keep them negative
// when the pointer is left of or above the client area.
int32_t glDragStartX, glDragStartY, glDragEndX, glDragEndY;
// Nonzero from a press in this window until DragEnd or a cancel clears it; it decides whether a
// repaint draws the band.
int32_t glDragFlag;
// Set while a selection is open; mouse moves then give this window class the cross cursor.
int32_t glSelectMode;
// BlinkTimer swaps the two entries each second, and RubberBandDraw picks a pen for each dash by
// index, so the dash colours alternate.
COLORREF glFrameColour[2] = {RGB(1, 0, 0), RGB(255, 255, 255)};

// The frozen screen with the instruction, and a clean copy to erase the band.
FSFMBitmapDC glHanniMemDC;
FSFMBitmapDC glHanniMemBeforeDC;
// Created in HanniWndCreate and deleted at WM_DESTROY.
HFONT glhHanniTextFont;

const char kInstruction[] = "録画したい範囲の対角線をななめにドラッグしてください。";

// Joins glBuhinFolder and the tail into one path, which snprintf cuts short if it is too long. The
// sound plays asynchronously, so the message loop does not wait for it.
void PartsSoundPlay(const char* tail)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", glBuhinFolder, tail);
    PlaySoundA(path, nullptr, SND_FILENAME | SND_ASYNC);
}

// Every path that draws into or copies the bitmaps checks this first, so a failed creation leaves
// the window unpainted.
bool BitmapsReady()
{
    return glHanniMemDC.memDC != nullptr && glHanniMemBeforeDC.memDC != nullptr;
}

void ButtonsMove(HWND hwnd, int32_t x, int32_t y)
{
    HanniPoint p[3];
    // HanniButtonPlace turns one anchor point into three button positions, in the same order as
    // the ids below.
    HanniButtonPlace(x, y, p);
    const int ids[3] = {kIdGamenKoushin, kIdJama, kIdHanniCancel};
    for (int i = 0; i < 3; ++i) {
        SetWindowPos(GetDlgItem(hwnd, ids[i]), nullptr, p[i].x, p[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void ButtonsCreate(HWND hwnd)
{
    struct Def {
        int id;
        const char* text;
        int x, y, w, h;
    };
    const Def defs[] = {
        {kIdGamenKoushin, "画面の更新", 306, 60, 88, 21},
        {kIdJama, "←じゃま！！", 406, 68, 85, 19},
        {kIdHanniCancel, "キャンセル", 308, 85, 86, 19},
    };
    for (const Def& d : defs) {
        HWND b = CreateWindowExA(0, "BUTTON", d.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, d.x, d.y, d.w, d.h, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.id)), glhInst, nullptr);
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[kFontHanni]), FALSE);
    }
    ButtonsMove(hwnd, SettingNum("HanniBTPt.txt", 0), SettingNum("HanniBTPt.txt", 1));
}

// Lines 2 and 3 of "Hanni.txt" give a provisional range from the origin.
void HanniFileRead()
{
    char path[MAX_PATH];
    SettingsPath(path, "Hanni.txt");
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const int32_t right = SettingNum("Hanni.txt", 2);
    const int32_t bottom = SettingNum("Hanni.txt", 3);
    glHanniLeft = 0;
    glHanniTop = 0;
    glHanniRight = right;
    glHanniBottom = bottom;
    glRecWidth = right;
    glRecHeight = bottom;
}

void HanniWndCreate(HWND hwnd)
{
    // The buttons come first; then the frame is measured and the window moved, because the border
    // size is needed to place it.
    ButtonsCreate(hwnd);

    RECT w;
    RECT c;
    GetWindowRect(hwnd, &w);
    GetClientRect(hwnd, &c);
    HanniBorderCal(w.right - w.left, w.bottom - w.top, c.right, c.bottom, &glBorderX, &glBorderY);
    const HanniRect place = HanniWindowRect(glVirtualWidth, glVirtualHeight, glBorderX, glBorderY);
    // HanniWindowRect takes the screen size and the borders and gives the outer rectangle whose
    // client area covers the screen.
    MoveWindow(hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);

    glhHanniTextFont = CreateFontA(30, 0, 0, 0, 800, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, "MS ゴシック");
    // Both bitmaps are 200 pixels wider and taller than the screen; only the screen-sized part
    // receives the grab.
    const int bw = glVirtualWidth + 200;
    const int bh = glVirtualHeight + 200;
    BmpDCCreateByFSFM(&glHanniMemDC, "glHanniMemDC", 0, bw, bh, 32);
    BmpDCCreateByFSFM(&glHanniMemBeforeDC, "glHanniMemBeforeDC", 0, bw, bh, 32);
    // The saved range, the window width and the blink timer are set up only when both bitmaps
    // exist.
    if (BitmapsReady()) {
        HanniFileRead();
        KantanWidthApply();
        SetTimer(hwnd, kBlinkTimer, 1000, nullptr);
    }
}

// Writes the instruction once, centred on the whole bitmap over an opaque white background, then
// gives the DC back its earlier font.
void InstructionDraw()
{
    HDC dc = glHanniMemDC.memDC;
    HGDIOBJ before = SelectObject(dc, glhHanniTextFont);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, OPAQUE);
    RECT all = {0, 0, glHanniMemDC.width, glHanniMemDC.height};
    DrawTextA(dc, kInstruction, -1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, before);
}

// Copies the destination's full size from the source's origin; both bitmaps are created the same
// size, so this moves the whole picture.
void MemCopy(FSFMBitmapDC* to, const FSFMBitmapDC* from)
{
    BitBlt(to->memDC, 0, 0, to->width, to->height, from->memDC, 0, 0, SRCCOPY);
}

void RubberBandDraw(HDC dc)
{
    // HanniFromDrag turns the two corners, in whichever order the drag made them, into the band's
    // rectangle.
    const HanniRect r = HanniFromDrag(glDragStartX, glDragStartY, glDragEndX, glDragEndY);
    // The pens are made and deleted on every paint. The earlier pen is selected back before they
    // are deleted, so neither is still selected in the DC.
    HPEN pens[2] = {CreatePen(PS_SOLID, 1, glFrameColour[0]), CreatePen(PS_SOLID, 1, glFrameColour[1])};
    HGDIOBJ before = SelectObject(dc, pens[0]);
    for (const DashLine& d : RubberBandDashes(r)) {
        SelectObject(dc, pens[d.colour]);
        MoveToEx(dc, d.x0, d.y0, nullptr);
        LineTo(dc, d.x1, d.y1);
    }
    SelectObject(dc, before);
    DeleteObject(pens[0]);
    DeleteObject(pens[1]);
}

void HanniWndPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (BitmapsReady()) {
        // During a drag the clean copy is restored first, which erases the band of the previous
        // paint before the new one is drawn.
        if (glDragFlag) {
            MemCopy(&glHanniMemDC, &glHanniMemBeforeDC);
        }
        InstructionDraw();
        if (glDragFlag) {
            RubberBandDraw(glHanniMemDC.memDC);
        }
        BitBlt(dc, 0, 0, glHanniMemDC.width, glHanniMemDC.height, glHanniMemDC.memDC, 0, 0, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
}

// A new selection or range ends what is being captured.
void CaptureStopForSelection()
{
    // Only an active capture is stopped. glShuuryouFlag is set before RecStop, and the loop then
    // polls every 100 ms, blocking this thread, until glKetsugouChuuFlag clears.
    if (glRokuonChuuFlag == 1) {
        glShuuryouFlag = 1;
        RecStop();
        while (glKetsugouChuuFlag) {
            Sleep(100);
        }
    }
}

// Leaves the selection. The drag and the cross-cursor mode end, the frozen screen hides, and the
// main window comes back with SaizenmenApply run on it.
void HanniCancel(HWND hwnd)
{
    // The stop forced by the selection is over (the finalisation ended
    // before the screen was frozen); later stops are ordinary again.
    glShuuryouFlag = 0;
    glSelectMode = 0;
    glDragFlag = 0;
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(glhMainWnd, SW_SHOW);
    SaizenmenApply();
}

void JamaCommand(HWND hwnd)
{
    PartsSoundPlay("\\ひょい.wav");
    // The generator is seeded with the tick count, and its two uniform draws give JamaPosCal a new
    // anchor for all three buttons on each click.
    RandSeed(GetTickCount());
    const float r1 = RandUniform();
    const float r2 = RandUniform();
    const HanniPoint p = JamaPosCal(r1, r2, glVirtualWidth, glVirtualHeight);
    ButtonsMove(hwnd, p.x, p.y);
}

void DragEnd(HWND hwnd, int32_t x, int32_t y)
{
    glDragEndX = x;
    glDragEndY = y;
    // The rectangle is fixed from the release point before any capture is stopped or the window is
    // hidden.
    const HanniRect r = HanniFromDrag(glDragStartX, glDragStartY, glDragEndX, glDragEndY);
    CaptureStopForSelection();
    ShowWindow(hwnd, SW_HIDE);

    // A rejected range changes nothing that is stored; the band is erased and the frozen screen is
    // shown again for another drag.
    if (HanniTooSmall(r)) {
        MessageBoxA(hwnd, "（;‘ o‘）/範囲が小さすぎます。\r\nやり直してください。", "Vemtra_Free", MB_TOPMOST);
        glDragFlag = 0;
        MemCopy(&glHanniMemDC, &glHanniMemBeforeDC);
        ShowWindow(glhMainWnd, SW_SHOW);
        // The selection stays open: the frozen screen comes back for the next drag.
        ShowWindow(hwnd, SW_SHOW);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }

    // Only an accepted range replaces the capture range and offers "録画！".
    glHanniLeft = r.left;
    glHanniTop = r.top;
    glHanniRight = r.right;
    glHanniBottom = r.bottom;
    // For a band from 100,50 to 740,530, the recorded size is 640 by 480.
    glRecWidth = r.right - r.left;
    glRecHeight = r.bottom - r.top;
    ShowWindow(MainItem(kIdRokuga), SW_SHOW);
    ShowWindow(MainItem(kIdNewest), SW_HIDE);

    // The selection is closed before the dialog, so no drag or selection state remains while the
    // dialog and the scale window run.
    glDragFlag = 0;
    glSelectMode = 0;
    glShuuryouFlag = 0;
    ShowWindow(glhMainWnd, SW_HIDE);
    // "No" keeps the scale and mirroring chosen before.
    if (MessageBoxA(glhMainWnd, "アス比（縦横比）を変えたり拡大縮小したりしますか？", "変更の保存", MB_TOPMOST | MB_YESNO) ==
        IDYES) {
        Sleep(300);
        ScaleWindowRun();
    }
    if (!RecPrepare()) {
        // The preparation told why; the main window must not stay hidden.
        ShowWindow(glhMainWnd, SW_SHOW);
    }
}

void BlinkTimer(HWND hwnd)
{
    // While recording, the band stops blinking and the countdown pauses.
    if (glRokuonChuuFlag == 1) {
        return;
    }
    const COLORREF first = glFrameColour[0];
    glFrameColour[0] = glFrameColour[1];
    glFrameColour[1] = first;
    InvalidateRect(hwnd, nullptr, FALSE);
    // The countdown uses the same tick. With 3 seconds left, it shows "2" and calls
    // RecTimerSecond; at 0 nothing is counted.
    if (glRecTimerSec > 0) {
        glRecTimerSec -= 1;
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(glRecTimerSec));
        SetWindowTextA(MainItem(kIdRecTimerSec), text);
        RecTimerSecond();
    }
}

}  // namespace

void HanniShiteiStart()
{
    // Shows the wait cursor until the selection is up, and sends the main window to the bottom of
    // the z-order as well as hiding it.
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    glSelectMode = 1;
    ShowWindow(glhMainWnd, SW_HIDE);
    SetWindowPos(glhMainWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FrameWindowsHide();
    // The pauses give the hidden windows time to leave the screen before the grab; a second 100 ms
    // is waited when the main window still reports itself visible.
    Sleep(100);
    if (IsWindowVisible(glhMainWnd)) {
        Sleep(100);
    }
    // Any capture is stopped before the screen is grabbed.
    CaptureStopForSelection();

    if (BitmapsReady()) {
        // Only the screen itself: a source beyond it makes the whole copy fail
        // on some displays, and the margin stays blank anyway.
        HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        BitBlt(glHanniMemDC.memDC, 0, 0, glVirtualWidth, glVirtualHeight, screen, 0, 0, SRCCOPY);
        DeleteDC(screen);
        InstructionDraw();
        // The clean copy already holds the instruction, so erasing the band during a drag keeps
        // the text.
        MemCopy(&glHanniMemBeforeDC, &glHanniMemDC);
    }

    ShowWindow(glhHanniWnd, SW_SHOW);
    InvalidateRect(glhHanniWnd, nullptr, FALSE);
    // The main window's same-range control hides and its recording timer controls show while the
    // selection is open.
    ShowWindow(MainItem(kIdSameHanni), SW_HIDE);
    ShowWindow(MainItem(kIdRecTimerSec), SW_SHOW);
    ShowWindow(MainItem(kIdRecTimerLabel), SW_SHOW);
    ShowWindow(MainItem(kIdRecTimerSecLabel), SW_SHOW);
    PartsSoundPlay("\\ワープ？.wav");
    SetCursor(glhArrowCursor);
}

void HanniFileWrite()
{
    if (glhHanniWnd == nullptr) {
        return;
    }
    RECT r;
    GetWindowRect(glhHanniWnd, &r);
    char text[80];
    const int len = std::snprintf(text, sizeof text, "%ld\r\n%ld\r\n%ld\r\n%ld\r\n", r.left, r.top, r.right, r.bottom);
    char path[MAX_PATH];
    SettingsPath(path, "Hanni.txt");
    FileWriteMy2(path, text, static_cast<DWORD>(len));
}

void HanniGeometryFix(int slideShowAttached)
{
    // Derives every frame size from the recorded size, the scale factors and whether the slide
    // show is attached. The written size also becomes the compressor's frame size and input
    // format. The attach control shows only when SlideShowRoomEnough accepts the result.
    const FrameGeometry g = FrameGeometryCal(glRecWidth, glRecHeight, glRecBaiX, glRecBaiY, slideShowAttached != 0);
    glScaledWidth = g.scaledWidth;
    glScaledHeight = g.scaledHeight;
    glWriteWidth = g.writeWidth;
    glWriteHeight = g.writeHeight;
    glOffsetX = g.offsetX;
    glOffsetY = g.offsetY;
    glCompFrameWidth = g.writeWidth;
    glCompFrameHeight = g.writeHeight;
    CompInputFormatSet(g.writeWidth, g.writeHeight);
    ShowWindow(MainItem(kIdSSAttach), SlideShowRoomEnough(g) ? SW_SHOW : SW_HIDE);
}

LRESULT CALLBACK HanniWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        HanniWndCreate(hwnd);
        return 0;
    case WM_GETMINMAXINFO: {
        // The window is larger than the screen on purpose: its client area
        // must cover the whole screen, which the default limit would cut.
        MINMAXINFO* mm = reinterpret_cast<MINMAXINFO*>(lParam);
        const HanniRect place = HanniWindowRect(glVirtualWidth, glVirtualHeight, glBorderX, glBorderY);
        mm->ptMaxSize.x = mm->ptMaxTrackSize.x = place.right - place.left;
        mm->ptMaxSize.y = mm->ptMaxTrackSize.y = place.bottom - place.top;
        return 0;
    }
    case WM_PAINT:
        HanniWndPaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // The frozen picture covers everything.
        return 1;
    // Any change of size or place repaints the whole picture; a move also makes the slide show
    // window follow.
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_MOVE:
        InvalidateRect(hwnd, nullptr, FALSE);
        SlideShowFollowRange();
        return 0;
    case WM_TIMER:
        // Only the blink timer is handled; other ids are ignored.
        if (wParam == kBlinkTimer) {
            BlinkTimer(hwnd);
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A second press during a drag is ignored. The current picture becomes the clean copy
        // before any band is drawn, and the end starts equal to the start, so the first band is
        // empty.
        if (!glDragFlag) {
            glDragFlag = 1;
            if (BitmapsReady()) {
                MemCopy(&glHanniMemBeforeDC, &glHanniMemDC);
            }
            glDragStartX = static_cast<int16_t>(LOWORD(lParam));
            glDragStartY = static_cast<int16_t>(HIWORD(lParam));
            glDragEndX = glDragStartX;
            glDragEndY = glDragStartY;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (glSelectMode) {
            // The cursor is set on the class, so it holds for every window of this class; it is
            // set again on each move while a selection is open.
            SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(glhCrossCursor));
        }
        if (glDragFlag) {
            glDragEndX = static_cast<int16_t>(LOWORD(lParam));
            glDragEndY = static_cast<int16_t>(HIWORD(lParam));
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        // A release with no press in this window, as after a cancel, does nothing.
        if (glDragFlag) {
            DragEnd(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        }
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdGamenKoushin:
            // The window is hidden and 200 ms waited, so the new grab does not contain it.
            ShowWindow(hwnd, SW_HIDE);
            Sleep(200);
            HanniShiteiStart();
            break;
        case kIdJama: JamaCommand(hwnd); break;
        case kIdHanniCancel: HanniCancel(hwnd); break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        // The window lives for the whole run: closing it cancels the selection.
        HanniCancel(hwnd);
        return 0;
    case WM_DESTROY:
        // Frees what WM_CREATE made: the timer, both bitmaps and the font, whose handle is then
        // cleared.
        KillTimer(hwnd, kBlinkTimer);
        BmpDCDeleteByFSFM(&glHanniMemDC);
        BmpDCDeleteByFSFM(&glHanniMemBeforeDC);
        DeleteObject(glhHanniTextFont);
        glhHanniTextFont = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
