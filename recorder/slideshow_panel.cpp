/*
 * Runs a window beside the capture range that shows dropped image files as a moving slideshow.
 * Drop stores each path in glSSPath and hands it to the Pixconv process through SlideAdd; the
 * slide's bitmap stays empty until CurrentShown loads it on a 30 ms timer tick. Tick adds deferred
 * drops, advances the automatic show, steps the current slide's pan and zoom, and invalidates;
 * Paint stretches the bitmap selected in glhSSMemDC into glSSBufDC and then onto the window.
 * Everything stands still while Standing() holds, and the exported commands attach, move, pause
 * and resume the panel from the main window.
 */
#include "recorder/slideshow_panel.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "common/win/file_map.h"
#include "common/win/pixconv_client.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "recorder/capture_state.h"
#include "recorder/core/slideshow_rules.h"
#include "recorder/main_controls.h"
#include "recorder/recorder_globals.h"

// Set while the panel is attached to the range; the exported hold, resume and move functions do
// nothing while it is 0.
std::atomic<uint8_t> glSSTsukeFlag{0};
// The window's own DC, kept from WM_CREATE to WM_DESTROY and shared through an atomic.
std::atomic<HDC> glhSSWndDC{nullptr};

namespace {

enum : int { kIdSetsumei = 1001 };
// Private messages posted by SlideShowHold and SlideShowGoOn, so that the timer and visibility
// change on the window's own thread.
enum : UINT { kMsgHold = WM_APP + 31, kMsgGoOn = WM_APP + 32 };
constexpr UINT_PTR kTimerId = 0;
constexpr UINT kTimerMs = 30;
// Columns at the window's right edge that are painted black instead of showing the slide.
constexpr int kEdgeBlack = 10;

const char kSetsumei[] =
    "これはスライドショーウィンドウです。画面が16:9より縦長のときに右側にスライドショーをつけられます。つけたくないときは閉じてください。"
    "画像をドロップすれば自動で始まります。ドラッグで動かしたり、マウスホイールで拡大縮小できます。"
    "フォルダを開いたときの音を消すには、サウンド設定のエクスプローラの「ナビゲーションの開始」を選択してサウンドを（なし）にして、「適用」";

struct Slide {
    HBITMAP picture;
    SlideMotion m;
};

// 1 while the automatic show advances slides; a drag or a drop turns it off.
uint8_t glSSJidouFlag;
// Number of slides in use; slides 0 to glSSMaisuu-1 have paths.
int32_t glSSMaisuu;
// Index of the current slide; it is -1 after the last slide is removed.
int32_t glSSNum;
// The slide the automatic show was on when a drop stopped it; SlideShowAutoCommand resumes there.
int32_t glSSSaveNum;
int32_t glSSTick;
// Set when a drop was deferred: its path already sits in glSSPath[glSSMaisuu], and Tick adds it.
uint8_t glSSMatteFlag;
uint8_t glSSDragFlag;
int32_t glSSPrevX, glSSPrevY;
bool glSSDropped;       // a drop hid the explanation: an empty panel is black from then on
bool glSSMessageUp;     // a load failure is on screen

FSFMBitmapDC glSSBufDC;
// Holds the current slide's bitmap as the StretchBlt source; glhSSMemDCBefore keeps the object the
// DC first held, so Unselect can put it back before bitmaps or the DC are deleted.
HDC glhSSMemDC;
HGDIOBJ glhSSMemDCBefore;
// An array of kSlideMax paths, allocated in Create and freed in Destroy.
char (*glSSPath)[MAX_PATH];
Slide glSlides[kSlideMax];
bool glSlideFailed[kSlideMax];  // could not be loaded: reported once, skipped since
HWND glhPixconv;

void TitleCount(HWND hwnd)
{
    char title[32];
    std::snprintf(title, sizeof title, "%d/%d枚", static_cast<int>(glSSMaisuu), static_cast<int>(kSlideMax));
    SetWindowTextA(hwnd, title);
}

bool CurrentReady()
{
    // Checks both the bounds and the bitmap, so true means the current slide can be drawn or
    // moved.
    return glSSMaisuu > 0 && glSSNum >= 0 && glSSNum < glSSMaisuu && glSlides[glSSNum].picture != nullptr;
}

void Unselect()
{
    if (glhSSMemDC != nullptr && glhSSMemDCBefore != nullptr) {
        SelectObject(glhSSMemDC, glhSSMemDCBefore);
    }
}

void Select(int n)
{
    if (glhSSMemDC == nullptr || glSlides[n].picture == nullptr) {
        return;
    }
    // Only the first selection's previous object is kept: that is the DC's own bitmap, not a
    // slide's.
    HGDIOBJ before = SelectObject(glhSSMemDC, glSlides[n].picture);
    if (glhSSMemDCBefore == nullptr) {
        glhSSMemDCBefore = before;
    }
}

// Loads slide n's BMP, reduced to at most 1000 x 1000, and fits it.
bool SlideLoad(int n, int waitMs)
{
    const char* path = glSSPath[n];
    // Size 0,0 with LR_DEFAULTSIZE loads the file at its own size.
    HBITMAP b = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
    if (b == nullptr) {
        return false;
    }
    Sleep(waitMs);
    BITMAP info = {};
    GetObjectA(b, sizeof info, &info);
    // A negative height, as a top-down bitmap has, is taken as its absolute value.
    int32_t w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (w > kSlideLoadMax || h > kSlideLoadMax) {
        DeleteObject(b);
        SlideLoadSize(w, h, &w, &h);
        // A picture that is too large is loaded again, stretched by LoadImageA to the size
        // SlideLoadSize chose.
        b = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, w, h, LR_LOADFROMFILE));
        if (b == nullptr) {
            return false;
        }
    }
    if (w <= 0 || h <= 0) {
        DeleteObject(b);
        return false;
    }
    glSlides[n].picture = b;
    // SlideFit gives the starting motion that fits the picture into the panel's glSSWidth x
    // glSSHeight.
    glSlides[n].m = SlideFit(w, h, glSSWidth, glSSHeight);
    return true;
}

// A slide that cannot be loaded is reported by one box.
void LoadFailed(int n)
{
    // MessageBoxA runs a modal loop that still delivers timer ticks to this window, so another
    // slide can fail while the box is up; the flag keeps it to one box on screen.
    if (glSSMessageUp) {
        return;
    }
    glSSMessageUp = true;
    char text[MAX_PATH + 64];
    std::snprintf(text, sizeof text, "%s画像ファイルの読み込みに失敗", glSSPath[n]);
    MessageBoxA(nullptr, text, "BmpLoad", MB_OK);
    glSSMessageUp = false;
}

bool Standing()
{
    const int file = glFileNum;
    // glFileNum is range-checked before it indexes glFileClosed; the panel stands still during a
    // flush, a pause, a closed file or joining.
    return glFlushState != 0 || glIchijiTeishiFlag != 0 || (file >= 0 && file < kFileSuu && glFileClosed[file] != 0) ||
           glKetsugouChuuFlag != 0;
}

// Slide n becomes a new slide of the path in glSSPath[n].
void SlideAdd(HWND hwnd, int n)
{
    glSlides[n] = Slide{};
    glSlideFailed[n] = false;
    // The picture stays null here; CurrentShown loads it later, when the slide becomes current.
    PixconvSlideConvert(glhPixconv, hwnd, glSSPath[n], n);
}

// The current slide, loaded when it has no picture yet (whichever way it
// became current: a drop, the automatic show, a removal). A slide that
// cannot be loaded is reported once and skipped: the show goes on with the
// next one. False when no slide can be shown.
bool CurrentShown()
{
    // At most glSSMaisuu tries, so each call tries each slide at most once, even when all of them
    // fail.
    for (int tries = 0; tries < glSSMaisuu; ++tries) {
        if (glSSNum < 0 || glSSNum >= glSSMaisuu) {
            glSSNum = 0;
        }
        if (glSlides[glSSNum].picture != nullptr) {
            return true;
        }
        if (!glSlideFailed[glSSNum]) {
            if (SlideLoad(glSSNum, 0)) {
                glSSTick = 0;
                return true;
            }
            // Marked first: the ticks that come while the box is up skip it.
            glSlideFailed[glSSNum] = true;
            LoadFailed(glSSNum);
        }
        const int32_t next = SlideNextShown(glSSNum, glSSMaisuu, glSlideFailed);
        // A negative index means no remaining slide can be shown.
        if (next < 0) {
            return false;
        }
        glSSNum = next;
        glSSTick = 0;
    }
    return false;
}

void Tick(HWND hwnd)
{
    // Busy level 7 or more, a standing state or an empty list skips the whole tick, so neither the
    // timing nor the motion advances.
    if (glBusyLevel >= 7 || Standing() || glSSMaisuu == 0) {
        return;
    }
    if (glSSMatteFlag) {
        // The deferred path at glSSPath[glSSMaisuu] becomes a slide and the current one.
        SlideAdd(hwnd, glSSMaisuu);
        glSSMatteFlag = 0;
        glSSMaisuu += 1;
        TitleCount(hwnd);
        glSSNum = glSSMaisuu - 1;
        glSSTick = 0;
    } else if (SlideChangeDue(glSSByou, glSSTick)) {
        if (glSSJidouFlag == 1) {
            // Example: with 3 slides the automatic show goes 0, 1, 2 and then back to 0; when the
            // show is not automatic, the tick count restarts but the slide stays.
            glSSNum = glSSNum + 1 >= glSSMaisuu ? 0 : glSSNum + 1;
        }
        glSSTick = 0;
    }
    if (!CurrentShown()) {
        return;
    }
    Slide& s = glSlides[glSSNum];
    Select(glSSNum);
    SlideStep(&s.m, glSSWidth, glSSHeight);
    glSSTick += 1;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const int w = glSSWidth, h = glSSHeight;
    // Before the first drop nothing is drawn, which leaves the explanation text visible; after a
    // drop, an empty panel is painted black.
    if (!Standing() && glSSBufDC.memDC != nullptr && (CurrentReady() || glSSDropped)) {
        HDC buf = glSSBufDC.memDC;
        if (CurrentReady()) {
            const SlideMotion& m = glSlides[glSSNum].m;
            SetStretchBltMode(buf, HALFTONE);
            // HALFTONE needs the brush origin reset after the mode is set.
            SetBrushOrgEx(buf, 0, 0, nullptr);
            // The source rectangle is the panel size divided by scale: with w 400 and scale 2.0,
            // 200 source pixels fill 400, a twofold zoom.
            StretchBlt(buf, 0, 0, w, h, glhSSMemDC, static_cast<int>(m.sourceX), static_cast<int>(m.sourceY),
                       static_cast<int>(static_cast<float>(w) / m.scale), static_cast<int>(static_cast<float>(h) / m.scale),
                       SRCCOPY);
        } else {
            // Every slide was removed: the panel is empty.
            PatBlt(buf, 0, 0, w, h, BLACKNESS);
        }
        // The buffer keeps the full width, but only w - kEdgeBlack of its columns reach the
        // window.
        BitBlt(dc, 0, 0, w - kEdgeBlack, h, buf, 0, 0, SRCCOPY);
        PatBlt(dc, w - kEdgeBlack, 0, kEdgeBlack, h, BLACKNESS);
    }
    EndPaint(hwnd, &ps);
}

void Drop(HWND hwnd, HDROP drop)
{
    if (glSSMatteFlag) {
        // A picture of the last drop still waits for its conversion: this
        // drop would take its place.
        SetWindowTextA(hwnd, "待って★");
        DragFinish(drop);
        return;
    }
    ShowWindow(GetDlgItem(hwnd, kIdSetsumei), SW_HIDE);
    glSSDropped = true;
    // The explanation is hidden and glSSDropped is set even when the drop is refused because every
    // slide is taken.
    if (glSSMaisuu >= kSlideMax) {
        SetWindowTextA(hwnd, "満杯です");
        DragFinish(drop);
        return;
    }
    // Only the automatic show's position is saved, so a second drop in a row keeps the index saved
    // by the first.
    if (glSSJidouFlag) {
        glSSSaveNum = glSSNum;
    }
    glSSJidouFlag = 0;
    SendMessageA(MainItem(kIdSSAuto), BM_SETCHECK, BST_UNCHECKED, 0);

    // 0xFFFFFFFF asks DragQueryFileA for the number of files; SlideDropCal decides how many of
    // them fit.
    const SlideDropCount count = SlideDropCal(glSSMaisuu, static_cast<int32_t>(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0)));
    for (int32_t i = 0; i < count.taken; ++i) {
        char* path = glSSPath[glSSMaisuu];
        // The path goes straight into the next free slot, so a deferred file is already in place
        // for Tick.
        DragQueryFileA(drop, static_cast<UINT>(i), path, MAX_PATH);
        if (glRecState != 0 && glBusyLevel >= 8) {
            // The writer is badly behind: this file waits for the tick.
            glSSMatteFlag = 1;
            SetWindowTextA(hwnd, "待って★");
            // The files after the deferred one in this drop are not taken.
            DragFinish(drop);
            return;
        }
        Sleep(5);
        SlideAdd(hwnd, glSSMaisuu);
        glSSMaisuu += 1;
        // At kSlideMax the title says the panel is full instead of showing the count.
        if (glSSMaisuu >= kSlideMax) {
            SetWindowTextA(hwnd, "満杯です");
            break;
        }
        TitleCount(hwnd);
    }
    DragFinish(drop);
    if (glSSMaisuu > 0) {
        // The last added slide becomes current and is loaded at once.
        glSSNum = glSSMaisuu - 1;
        if (CurrentShown()) {
            Select(glSSNum);
        }
    }
}

void Create(HWND hwnd)
{
    HWND text = CreateWindowExA(0, "STATIC", kSetsumei, WS_CHILD | WS_VISIBLE, 1, 23, 111, 215, hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdSetsumei)), glhInst, nullptr);
    SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[kFontSlideShow]), FALSE);
    glhSSWndDC = GetDC(hwnd);
    // Zero-initialised, so every unused path is an empty string.
    glSSPath = new char[kSlideMax][MAX_PATH]();
    BmpDCCreateByFSFM(&glSSBufDC, "KW_SlideShow1_SSBufDC", 0, glSSWidth, glSSHeight, 32);
    // The window size is the panel size plus its borders.
    MoveWindow(hwnd, 200, 200, glSSWidth + 2 * glBorderX, glSSHeight + glBorderX + glBorderY, FALSE);
    // Compatible with the buffer, so a slide bitmap selected here can be stretched into it.
    glhSSMemDC = CreateCompatibleDC(glSSBufDC.memDC);
    HWND arrows = MainItem(kIdSSUpDown);
    if (arrows != nullptr) {
        // The arrows drive the box kIdSSByou between kSlideByouMin and kSlideByouMax, starting at
        // glSSByou.
        SendMessageA(arrows, UDM_SETRANGE32, kSlideByouMin, kSlideByouMax);
        SendMessageA(arrows, UDM_SETPOS32, 0, glSSByou);
        SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(MainItem(kIdSSByou)), 0);
    }
    SetTimer(hwnd, kTimerId, kTimerMs, nullptr);
}

void Resize(HWND hwnd)
{
    RECT c;
    GetClientRect(hwnd, &c);
    // A minimised window, whose client area is empty, keeps its buffer.
    if (c.right <= 0 || c.bottom <= 0) {
        return;
    }
    if (glSSBufDC.memDC != nullptr) {
        BmpDCDeleteByFSFM(&glSSBufDC);
    }
    // The buffer is rebuilt at glSSWidth x glSSHeight, not at the client size, and the current
    // slide is refitted to it.
    BmpDCCreateByFSFM(&glSSBufDC, "KW_SlideShow1_SSBufDC", 0, glSSWidth, glSSHeight, 32);
    if (CurrentReady()) {
        SlideRefit(&glSlides[glSSNum].m, glSSWidth, glSSHeight);
    }
}

void Destroy(HWND hwnd)
{
    // The timer is killed first so that no tick runs on half-freed state; Pixconv stops before
    // glSSPath is freed, and Unselect runs before the DC and bitmaps are deleted.
    KillTimer(hwnd, kTimerId);
    // The exchange leaves null for any other user of glhSSWndDC before the DC is released.
    HDC dc = glhSSWndDC.exchange(nullptr);
    if (dc != nullptr) {
        ReleaseDC(hwnd, dc);
    }
    PixconvStop(&glhPixconv);
    delete[] glSSPath;
    glSSPath = nullptr;
    Unselect();
    if (glhSSMemDC != nullptr) {
        DeleteDC(glhSSMemDC);
        glhSSMemDC = nullptr;
    }
    for (Slide& s : glSlides) {
        if (s.picture != nullptr) {
            DeleteObject(s.picture);
            s.picture = nullptr;
        }
    }
    PixconvSlideOutputsDelete();
    if (glSSBufDC.memDC != nullptr) {
        BmpDCDeleteByFSFM(&glSSBufDC);
    }
}

void RemoveLast(HWND hwnd)
{
    // Only the last slide can be removed, and only while it is current. Example: with 4 slides and
    // glSSNum 3, 3 slides are left with glSSNum 2; removing the only slide leaves glSSNum at -1
    // and a black panel.
    if (glSSMaisuu <= 0 || glSSNum != glSSMaisuu - 1) {
        return;
    }
    Slide& s = glSlides[glSSNum];
    if (s.picture != nullptr) {
        // Unselect comes first so that the bitmap is no longer selected in glhSSMemDC when it is
        // deleted.
        Unselect();
        DeleteObject(s.picture);
    }
    s = Slide{};
    glSlideFailed[glSSNum] = false;
    glSSMaisuu -= 1;
    glSSNum = glSSMaisuu - 1;
    glSSTick = SlideTickAfterRemove(glSSByou);
    SetWindowTextA(hwnd, "削除");
    if (CurrentReady()) {
        Select(glSSNum);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CursorSet(HWND hwnd, HCURSOR c)
{
    if (c != nullptr) {
        // Also set on the class, so that the class cursor no longer replaces the hand.
        SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(c));
        SetCursor(c);
    }
}

void Detach(HWND hwnd)
{
    // WM_CLOSE only hides the panel; the window stays for a later attach.
    glSSTsukeFlag = 0;
    KillTimer(hwnd, kTimerId);
    ShowWindow(hwnd, SW_HIDE);
    // The capture centres the picture again.
    glOffsetX = static_cast<int32_t>((glWriteWidth - glScaledWidth) * 0.5);
    glFrameLayout.offsetX = glOffsetX;
    FrameLayoutChanged();
}

}  // namespace

LRESULT CALLBACK SlideShowWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        Create(hwnd);
        return 0;
    case WM_DESTROY:
        Destroy(hwnd);
        return 0;
    case WM_SIZE:
        Resize(hwnd);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId) {
            Tick(hwnd);
        }
        return 0;
    case WM_DROPFILES:
        Drop(hwnd, reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        glSSDragFlag = 1;
        glSSJidouFlag = 0;
        SendMessageA(MainItem(kIdSSAuto), BM_SETCHECK, BST_UNCHECKED, 0);
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE: {
        // Cast through int16_t so that, while the mouse is captured, positions left of or above
        // the window come out negative.
        const int32_t x = static_cast<int16_t>(LOWORD(lParam));
        const int32_t y = static_cast<int16_t>(HIWORD(lParam));
        // Dragging pans only while the automatic show is off, which a button press ensures.
        if (!glSSJidouFlag) {
            if (glSSDragFlag) {
                CursorSet(hwnd, glhHandCloseCursor);
                if (CurrentReady()) {
                    glSlides[glSSNum].m.panX += SlideDragPush(x, glSSPrevX);
                    glSlides[glSSNum].m.panY += SlideDragPush(y, glSSPrevY);
                }
            } else {
                CursorSet(hwnd, glhHandOpenCursor);
            }
        }
        // Updated on every move, so a drag's first step is measured from the last known position.
        glSSPrevX = x;
        glSSPrevY = y;
        return 0;
    }
    case WM_LBUTTONUP:
        glSSDragFlag = 0;
        ReleaseCapture();
        CursorSet(hwnd, glhHandOpenCursor);
        return 0;
    case WM_MBUTTONDOWN:
        if (CurrentReady()) {
            SlideMotion& m = glSlides[glSSNum].m;
            // The middle button stops the zooming and panning of the current slide.
            m.zoomSpeed = 0.0f;
            m.panX = 0.0f;
            m.panY = 0.0f;
        }
        return 0;
    case WM_RBUTTONDOWN:
        RemoveLast(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
        if (CurrentReady()) {
            SlideMotion& m = glSlides[glSSNum].m;
            m.zoomSpeed = SlideWheelZoom(m.zoomSpeed, static_cast<int16_t>(HIWORD(wParam)));
        }
        return 0;
    case WM_CLOSE:
        Detach(hwnd);
        return 0;
    case kMsgHold:
        KillTimer(hwnd, kTimerId);
        if (wParam) {
            ShowWindow(hwnd, SW_HIDE);
        }
        return 0;
    case kMsgGoOn:
        SetTimer(hwnd, kTimerId, kTimerMs, nullptr);
        if (wParam) {
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void SlideShowAttachCommand()
{
    HWND panel = glhSlideShowWnd;
    if (panel == nullptr) {
        return;
    }
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // Each attach restarts Pixconv from the parts folder.
    PixconvStop(&glhPixconv);
    char exe[MAX_PATH];
    std::snprintf(exe, sizeof exe, "%s\\Pixconv.exe", glBuhinFolder);
    PixconvStart(&glhPixconv, exe, kPixconvTitle);

    glSSHeight = glWriteHeight;
    // The panel takes the width the scaled picture leaves free: glWriteWidth 1280 and
    // glScaledWidth 960 give 320; under 50 the panel is not attached.
    glSSWidth = glWriteWidth - glScaledWidth;
    if (glSSWidth >= 50) {
        ShowWindow(panel, SW_SHOW);
        for (int id : {kIdSSAuto, kIdSSByouLabel, kIdSSByou, kIdSSUpDown}) {
            ShowWindow(MainItem(id), SW_SHOW);
        }
        glSSTsukeFlag = 1;
        // Offset 0 puts the picture at the left, leaving the right part of the written frame to
        // the panel.
        glOffsetX = 0;
        glFrameLayout.offsetX = 0;
        FrameLayoutChanged();
        // The panel sits 12 pixels right of the range, raised by the border so that its client
        // area lines up with the range's top.
        MoveWindow(panel, glHanniRight + 12, glHanniTop - glBorderY, glSSWidth + 2 * glBorderX,
                   glSSHeight + glBorderY + 2 * glBorderX, TRUE);
        SetTimer(panel, kTimerId, kTimerMs, nullptr);
    } else {
        ShowWindow(panel, SW_HIDE);
        glSSTsukeFlag = 0;
        MessageBoxA(glhMainWnd,
                    "範囲が１６：９より横長なのでスライドショーはつけません。<(_ _)>\r\nどうしてもつけたい場合は縦長にするか、\r\n"
                    "説明書に書いてあるメールアドレスまで「横長でもスライドショーをつけてほしい」とお知らせください。",
                    "まことに勝手ながら・・・", MB_TOPMOST);
    }
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void SlideShowAutoCommand()
{
    // Resumes at the slide saved by the last drop when that slide still exists, else at slide 0.
    glSSNum = glSSSaveNum < glSSMaisuu ? glSSSaveNum : 0;
    glSSJidouFlag = SendMessageA(MainItem(kIdSSAuto), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void SlideShowFollowRange()
{
    HWND panel = glhSlideShowWnd;
    if (panel != nullptr && glSSTsukeFlag) {
        // Only the position follows the range; the size stays as it was at attach.
        SetWindowPos(panel, nullptr, glHanniRight + 12, glHanniTop - glBorderY, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SlideShowHold(bool hide)
{
    if (glhSlideShowWnd != nullptr && glSSTsukeFlag) {
        PostMessageA(glhSlideShowWnd, kMsgHold, hide ? 1 : 0, 0);
    }
}

void SlideShowGoOn(bool show)
{
    if (glhSlideShowWnd != nullptr && glSSTsukeFlag) {
        PostMessageA(glhSlideShowWnd, kMsgGoOn, show ? 1 : 0, 0);
    }
}
