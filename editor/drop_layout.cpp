/*
 * Switches the main window between its normal layout and a compact 200-pixel strip. Entering hides
 * the listed controls, saves the window rectangle, shrinks the window to its bottom 200 pixels and
 * keeps it topmost. It also moves the time bar top to 0 and shifts the segment regions up to
 * match. Leaving restores the saved rectangle and reverses each step. Both directions end by
 * redrawing the time bar into the back buffer and repainting the window.
 */
#include "editor/drop_layout.h"

#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/main_controls.h"
#include "editor/timeline_view.h"

namespace {

// This is the time bar's top in the normal layout and also the distance the regions move on each
// switch.
constexpr int kNormalTop = 300;

void ControlsShow(int show)
{
    for (int id : kDropLayoutHidden) {
        ShowWindow(MainItem(id), show);
    }
}

// The segment regions follow the bars instead of being rebuilt.
void RegionsOffset(int dy)
{
    // The loops are bounded by both the count and the array size.
    for (int i = 0; i < glKukanSuu && i < kKukanMax; ++i) {
        if (KukanRgn[i] != nullptr) {
            OffsetRgn(KukanRgn[i], 0, dy);
        }
    }
    for (int i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i) {
        if (WaveKukanRgn[i] != nullptr) {
            OffsetRgn(WaveKukanRgn[i], 0, dy);
        }
    }
}

}  // namespace

void DropLayoutToggle()
{
    HWND hwnd = glhMainWnd;
    HWND button = MainItem(kIdDropLayout);
    if (glDropLayoutFlag == 0) {
        glDropLayoutFlag = 1;
        glTimeBarTop = 0;
        ControlsShow(SW_HIDE);
        // The rectangle must be saved before the resize, because leaving the layout restores it
        // exactly.
        GetWindowRect(hwnd, &glNormalWindowRect);
        const RECT& r = glNormalWindowRect;
        SetWindowPos(hwnd, nullptr, r.left, r.bottom - 200, r.right - r.left, 200, SWP_NOZORDER);
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowTextA(button, "ウィンドウを元に戻す");
        MoveWindow(button, 177, 54, 851, 31, TRUE);
        MoveWindow(MainItem(kIdDougaLabel), 2, 25, 24, 15, TRUE);
        MoveWindow(MainItem(kIdOtoLabel), 6, 109, 15, 15, TRUE);
        // The regions move by the same amount as the time bar top, so clicks keep hitting them
        // without a rebuild.
        RegionsOffset(-kNormalTop);
        TitleMessage(hwnd, "(*ﾟーﾟ)　●●●　動画をつなげたい位置に動画をドロップしやすくしています　●●●　", 9);
    } else {
        glDropLayoutFlag = 0;
        glTimeBarTop = kNormalTop;
        ControlsShow(SW_SHOW);
        const RECT& r = glNormalWindowRect;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowTextA(button, "ファイルをドロップしやすく　ウィンドウを変える");
        MoveWindow(button, 585, 215, 151, 31, TRUE);
        MoveWindow(MainItem(kIdDougaLabel), 2, 316, 24, 15, TRUE);
        MoveWindow(MainItem(kIdOtoLabel), 6, 402, 15, 15, TRUE);
        RegionsOffset(kNormalTop);
        TitleMessage(hwnd, "（‘ v‘）/　★　★　右クリックすると削除などができます。　★　★", 3);
    }
    // The back buffer may not exist yet; the invalidate below still repaints the window.
    if (MainWndMemDC.memDC != nullptr) {
        TimeBarDraw(MainWndMemDC.memDC);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}
