/*
 * Gives the parts the system draws at the display scale the room they need, for controls and
 * windows laid out in 100 % pixels. ScreenDpi reads the screen's vertical dpi once per process and
 * caches it. BoxGrowth and CheckBoxRoom turn that dpi into extra width and height for check and
 * option boxes. PixelControlCreate and PixelControlMove apply that room only to BUTTON controls
 * whose style draws such a box. HeightKeepingClient measures the window's non-client height at its
 * present width and returns an outer height that keeps the 100 % client height.
 */
#include "common/win/system_parts.h"

namespace {

// The box of a check box or option button at 100 %.
constexpr int kBox100 = 13;

int BoxGrowth()
{
    // At 120 dpi, MulDiv(13, 120, 96) is 16, so the box grows by 3 pixels.
    return MulDiv(kBox100, ScreenDpi(), 96) - kBox100;
}

bool IsButtonClass(const char* cls)
{
    return lstrcmpiA(cls, "BUTTON") == 0;
}

}  // namespace

int ScreenDpi()
{
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int d = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        // A missing screen DC or a reading below 96 counts as 96, so BoxGrowth is never negative.
        return d >= 96 ? d : 96;
    }();
    return dpi;
}

bool DrawsCheckBox(DWORD style)
{
    // A push-like button draws no box, whatever its type bits say.
    if (style & BS_PUSHLIKE) return false;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

RECT CheckBoxRoom(int x, int y, int w, int h)
{
    const int growth = BoxGrowth();
    const int box = kBox100 + growth;
    RECT r = {x, y, x + w + growth, y + h};
    // At 120 dpi the box is 16; a height of 12 becomes 16 with the top moved up by 2, keeping the
    // centre line.
    if (h < box) {
        r.top = y - (box - h) / 2;
        r.bottom = r.top + box;
    }
    return r;
}

HWND PixelControlCreate(DWORD exStyle, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                        HWND parent, int id)
{
    if (IsButtonClass(cls) && DrawsCheckBox(style)) {
        const RECT r = CheckBoxRoom(x, y, w, h);
        x = r.left;
        y = r.top;
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    return CreateWindowExA(exStyle, cls, text, WS_CHILD | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

void PixelControlMove(HWND control, int x, int y, int w, int h, BOOL repaint)
{
    char cls[16] = "";
    GetClassNameA(control, cls, sizeof cls);
    if (IsButtonClass(cls) && DrawsCheckBox(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)))) {
        const RECT r = CheckBoxRoom(x, y, w, h);
        MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
    } else {
        MoveWindow(control, x, y, w, h, repaint);
    }
}

int HeightKeepingClient(HWND hwnd, int height100)
{
    const int dpi = ScreenDpi();
    if (dpi == 96) return height100;
    // Measured with room to spare: a window shorter than its caption and
    // menu bar has no client area to measure.
    RECT w;
    GetWindowRect(hwnd, &w);
    constexpr int kTall = 600;
    // The height is changed only for the measurement; the original size is put back right after
    // it.
    SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, kTall, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT c;
    GetClientRect(hwnd, &c);
    RECT now;
    GetWindowRect(hwnd, &now);
    SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int nonClient = (now.bottom - now.top) - (c.bottom - c.top);
    // At 100 % the menu bar fits in one row; the rest of the parts were
    // smaller by the scale.
    int oneRow = nonClient;
    MENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    if (GetMenu(hwnd) != nullptr && GetMenuBarInfo(hwnd, OBJID_MENU, 0, &bar)) {
        // When the bar has wrapped, it is taller than SM_CYMENU; the difference is subtracted so
        // that oneRow counts one menu row only.
        oneRow += GetSystemMetrics(SM_CYMENU) - (bar.rcBar.bottom - bar.rcBar.top);
    }
    // With height100 400, nonClient 80, oneRow 60 and 120 dpi, MulDiv(60, 96, 120) is 48, so the
    // result is 432: a client height of 352, as at 100 %.
    return height100 + nonClient - MulDiv(oneRow, 96, dpi);
}
