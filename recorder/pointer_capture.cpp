#include "recorder/pointer_capture.h"

#include <vector>

#include "common/win/trace.h"
#include "recorder/capture_state.h"
#include "recorder/core/pointer_draw.h"
#include "recorder/range_window.h"
#include "recorder/recorder_globals.h"

std::atomic<uint8_t> glPointerRokugaFlag{1};
std::atomic<uint8_t> glClickMaruFlag{0};

namespace {

// The pointer's shape, read from its handle when the handle changes.
HCURSOR glPointerShapeHandle;
PointerPicture glPointerShape;
bool glPointerShapeOk;

// The cost of the pointer step, traced once a second: the whole step and
// the drawing alone (the rest is asking the system).
struct PointerCost {
    LARGE_INTEGER frequency{};
    long long sum = 0, most = 0, drawSum = 0;
    long calls = 0, shapes = 0;
    DWORD since = 0;
} glPointerCost;

long long Ticks()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

// A bitmap's pixels as 32-bit values, rows from the top.
bool BitmapPixels(HBITMAP bitmap, int32_t width, int32_t height, std::vector<uint32_t>* out)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out->assign(static_cast<size_t>(width) * height, 0);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, out->data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return rows == height;
}

// A pointer's picture from its handle: a monochrome pointer has one mask
// twice as high (AND over XOR), a colour pointer a mask and a colour bitmap,
// whose alpha, when it has any, says how it is blended.
bool ShapeRead(HCURSOR handle, PointerPicture* shape)
{
    ICONINFO info = {};
    if (!GetIconInfo(handle, &info)) {
        return false;
    }
    bool ok = false;
    BITMAP mask = {};
    if (info.hbmMask != nullptr && GetObjectA(info.hbmMask, sizeof mask, &mask) == sizeof mask) {
        PointerPicture p;
        p.width = mask.bmWidth;
        p.height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
        p.hotX = static_cast<int32_t>(info.xHotspot);
        p.hotY = static_cast<int32_t>(info.yHotspot);
        std::vector<uint32_t> maskPixels;
        ok = p.width > 0 && p.height > 0 && BitmapPixels(info.hbmMask, p.width, mask.bmHeight, &maskPixels);
        if (ok) {
            const size_t n = static_cast<size_t>(p.width) * p.height;
            p.andMask.assign(maskPixels.begin(), maskPixels.begin() + n);
            for (uint32_t& m : p.andMask) m &= 0x00FFFFFFu;
            if (info.hbmColor != nullptr) {
                ok = BitmapPixels(info.hbmColor, p.width, p.height, &p.colour);
                for (uint32_t c : p.colour) p.alpha = p.alpha || (c >> 24) != 0;
                if (!p.alpha) {
                    for (uint32_t& c : p.colour) c &= 0x00FFFFFFu;
                }
            } else {
                p.colour.assign(maskPixels.begin() + n, maskPixels.begin() + 2 * n);
                for (uint32_t& c : p.colour) c &= 0x00FFFFFFu;
            }
        }
        if (ok) {
            *shape = std::move(p);
        }
    }
    DeleteObject(info.hbmMask);
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    return ok;
}

// An animated pointer's frames: user32's GetCursorFrameInfo (there since
// Windows XP, also in Wine, not in the headers) gives the handle of frame
// `step`, the frame count and the frames' length in 1/60 s.
using CursorFrameInfoFn = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);

CursorFrameInfoFn CursorFrameInfo()
{
    static const CursorFrameInfoFn fn = reinterpret_cast<CursorFrameInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetCursorFrameInfo")));
    return fn;
}

// The frame of an animated pointer that shows now, as the frames run at
// their own pace; any other pointer as it is.
HCURSOR FrameNow(HCURSOR handle)
{
    const CursorFrameInfoFn info = CursorFrameInfo();
    DWORD jiffies = 0, steps = 0;
    if (info == nullptr || info(handle, 0, 0, &jiffies, &steps) == nullptr || steps < 2 || jiffies == 0) {
        return handle;
    }
    const DWORD step = static_cast<DWORD>(static_cast<unsigned long long>(GetTickCount()) * 60 / 1000 / jiffies % steps);
    const HCURSOR frame = info(handle, 0, step, &jiffies, &steps);
    return frame != nullptr ? frame : handle;
}

// The shape the screen shows now. A pointer the system shows without
// telling its shape (over no window; under Wine, another program's pointer,
// whose handle is of no use here) is drawn as the arrow.
const PointerPicture* ShapeNow(HCURSOR handle)
{
    // The system's shared arrow: its handle stays the same for the process.
    static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    handle = handle != nullptr ? FrameNow(handle) : arrow;
    if (handle != glPointerShapeHandle) {
        glPointerShapeHandle = handle;
        glPointerShapeOk = ShapeRead(handle, &glPointerShape) || ShapeRead(arrow, &glPointerShape);
        glPointerCost.shapes += 1;
    }
    return glPointerShapeOk ? &glPointerShape : nullptr;
}

PointerPlace PlaceNow()
{
    PointerPlace place;
    place.layout = glFrameLayout;
    place.rangeWidth = glRecWidth;
    place.rangeHeight = glRecHeight;
    place.mirrorLR = glRecHantenLR != 0;
    place.mirrorUD = glRecHantenUD != 0;
    return place;
}

void PointerDrawNow(uint8_t* pixels)
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING)) {
        return;
    }
    const int32_t x = info.ptScreenPos.x - glHanniLeft, y = info.ptScreenPos.y - glHanniTop;
    const PointerPlace place = PlaceNow();
    const long long drawStart = Ticks();
    if (glClickMaruFlag) {
        // The buttons as the user presses them, whichever is the primary one.
        const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
        const bool left = GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) & 0x8000;
        const bool right = GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) & 0x8000;
        if (left || right) {
            ClickRingDraw(pixels, place, x, y, left ? kClickRingLeft : kClickRingRight);
        }
    }
    if (glPointerRokugaFlag) {
        const PointerPicture* shape = ShapeNow(info.hCursor);
        if (shape != nullptr) {
            PointerDraw(pixels, place, *shape, x, y);
        }
    }
    glPointerCost.drawSum += Ticks() - drawStart;
}

void CostCount(long long start)
{
    PointerCost& c = glPointerCost;
    const long long ticks = Ticks() - start;
    c.sum += ticks;
    c.most = ticks > c.most ? ticks : c.most;
    c.calls += 1;
    const DWORD now = GetTickCount();
    if (now - c.since >= 1000 && c.frequency.QuadPart > 0) {
        // Grabs in the last second; the pointer step's mean and longest
        // time, and the mean time of its drawing (a pointer shape read from
        // the system included), in microseconds; shapes read.
        const long long perMicro = c.frequency.QuadPart;
        DebugTrace("●Pointer", c.calls, static_cast<long>(c.sum * 1000000 / perMicro / c.calls),
                   static_cast<long>(c.most * 1000000 / perMicro), static_cast<long>(c.drawSum * 1000000 / perMicro / c.calls),
                   c.shapes);
        c.sum = c.most = c.drawSum = 0;
        c.calls = c.shapes = 0;
        c.since = now;
    }
}

}  // namespace

void PointerIntoGrab(uint8_t* pixels)
{
    if (pixels == nullptr || (!glPointerRokugaFlag && !glClickMaruFlag)) {
        return;
    }
    if (glPointerCost.frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&glPointerCost.frequency);
    }
    const long long start = Ticks();
    PointerDrawNow(pixels);
    CostCount(start);
}
