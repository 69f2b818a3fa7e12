/*
 * Paints the main window's back buffer and handles mouse and up-down input on the video and sound
 * time bars. Each segment of either track is a GDI region in KukanRgn or WaveKukanRgn. The Sakusei
 * functions rebuild these regions, and they are used both to fill segments and to hit-test clicks.
 * PaintMain composes the background, the bars, the drop hints, the preview and the time bar in
 * MainWndMemDC, then copies it to the window. KnobsShow redraws only the knob bands. Clicks, drags
 * and steps change the now-index globals, then the Refresh functions update the edit boxes and
 * up-down controls and invalidate the window. While glSairokuChuu is set, the bars, most texts and
 * mouse selection are skipped.
 */
#include "editor/timeline_view.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include <string>

#include "common/core/sjis_path.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/waveform_strip.h"
#include "editor/drop_layout.h"
#include "editor/editor_globals.h"
#include "editor/mozaic_window.h"
#include "editor/render_thread.h"
#include "editor/media_elements.h"
#include "editor/preview_frame.h"
#include "editor/preview_sound.h"

namespace {

// The background is green when idle, red while rendering and yellow while paused. Segments
// alternate between the even and odd blues, and the selected segment is pink.
constexpr COLORREF kBackNormal = RGB(107, 222, 107);
constexpr COLORREF kBackRender = RGB(255, 100, 100);
constexpr COLORREF kBackPaused = RGB(255, 255, 0);
constexpr COLORREF kBarWhite = RGB(255, 255, 255);
constexpr COLORREF kStripDark = RGB(30, 0, 0);
constexpr COLORREF kKukanEven = RGB(0, 100, 255);
constexpr COLORREF kKukanOdd = RGB(0, 200, 255);
constexpr COLORREF kKukanPink = RGB(250, 50, 250);
constexpr COLORREF kKnobActive = RGB(244, 244, 244);
constexpr COLORREF kKnobOther = RGB(144, 144, 144);
// Each track's white bar runs from top+5 to top+49. The dark strips are kStripHigh tall, above it
// (top..top+5) and below it (top+49..top+54).
constexpr int kBarTopInset = 5;
constexpr int kBarBottomInset = 49;
constexpr int kStripHigh = 5;

// Each fill creates and deletes its own brush, so no brush outlives the call.
void FillColour(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void FillRgnColour(HDC dc, HRGN rgn, COLORREF colour)
{
    HBRUSH b = CreateSolidBrush(colour);
    FillRgn(dc, rgn, b);
    DeleteObject(b);
}

// A straight segment becomes a rectangle from its shape's box, and a slanted one becomes a
// four-point polygon.
HRGN ShapeRgn(const KukanShape& shape)
{
    if (!shape.slanted) {
        const RgnBox box = KukanShapeBox(shape);
        return CreateRectRgn(box.left, box.top, box.right, box.bottom);
    }
    POINT pts[4];
    for (int k = 0; k < 4; ++k) {
        pts[k] = POINT{shape.pt[k].x, shape.pt[k].y};
    }
    return CreatePolygonRgn(pts, 4, WINDING);
}

// All kKukanMax slots are freed first, so regions left over from a longer list are not hit-tested
// later. Then one region is made per segment, up to suu and never past kKukanMax.
void RgnRebuild(HRGN* rgns, int track, int suu)
{
    for (int i = 0; i < kKukanMax; ++i) {
        if (rgns[i] != nullptr) {
            DeleteObject(rgns[i]);
            rgns[i] = nullptr;
        }
    }
    for (int i = 0; i < suu && i < kKukanMax; ++i) {
        rgns[i] = ShapeRgn(KukanRgnShape(track, i));
    }
}

// The knobs are made once and moved to their slider each time.
void KnobsDraw(HDC dc)
{
    const int32_t sliderX[2] = {glSliderX, glWaveSliderX};
    const int32_t top[2] = {glKnobTop, glKnobTop + kWaveBarOffset};
    for (int k = 0; k < 2; ++k) {
        // The region is built from KnobShapeAt only the first time. Later draws just move it.
        if (glKnobRgn[k] == nullptr) {
            const KnobShape shape = KnobShapeAt(sliderX[k], top[k]);
            POINT pts[5];
            for (int p = 0; p < 5; ++p) {
                pts[p] = POINT{shape.pt[p].x, shape.pt[p].y};
            }
            glKnobRgn[k] = CreatePolygonRgn(pts, 5, WINDING);
        }
        RECT box;
        GetRgnBox(glKnobRgn[k], &box);
        // OffsetRgn moves by a delta, so the region's current left edge is subtracted. For
        // example, with box.left 90 and the slider at 150, the move is 150-10-90 = 50, which
        // leaves the left edge 10 px left of the slider.
        OffsetRgn(glKnobRgn[k], sliderX[k] - 10 - box.left, top[k] - box.top);
        // Knob 0 is lit unless the sound track is active (glWaveTrackFlag 1), and knob 1 is lit
        // only when it is.
        const bool active = (glWaveTrackFlag == 1) == (k == 1);
        FillRgnColour(dc, glKnobRgn[k], active ? kKnobActive : kKnobOther);
        // glKnobHover 1 or 2 marks knob 0 or 1 as hovered, which thickens its border from 2 to 4
        // px.
        const int frame = glKnobHover == k + 1 ? 4 : 2;
        FrameRgn(dc, glKnobRgn[k], static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), frame, frame);
    }
}

void DropHintDraw(HDC dc, const RgnBox& box, const char* text)
{
    RECT r = {box.left, box.top, box.right, box.bottom};
    HGDIOBJ old = SelectObject(dc, glFontSystemBig);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kBarWhite);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_VCENTER);
    SelectObject(dc, old);
}

// The text is set only when it differs, so unchanged boxes are not rewritten.
void EditSet(int id, const char* text)
{
    char now[64];
    GetWindowTextA(MainItem(id), now, sizeof now);
    if (std::strcmp(now, text) != 0) {
        SetWindowTextA(MainItem(id), text);
    }
}

void EditNumSet(int id, uint32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", n);
    EditSet(id, text);
}

void EditTimeSet(int id, uint32_t ms)
{
    char text[16];
    JikanText(text, ms);
    EditSet(id, text);
}

// Points into path just past the last separator, or at the whole path when there is none.
const char* FileNamePart(const char* path)
{
    const std::size_t k = PathLastSeparator(path);
    return k == std::string::npos ? path : path + k + 1;
}

void VideoTextsShow()
{
    EditTimeSet(kIdJikan, PositionMs(glNowIndex));
    // During a render only the output time is updated.
    if (glSairokuChuu) {
        return;
    }
    EditNumSet(kIdKoma, glNowIndex);
    EditTimeSet(kIdMotoJikan, ElementFrameMs(glNowElNum, glNowIndexInNowEl));
    if (glLoadSuu > 0 && glNowElNum >= 0 && glNowElNum < kElMax) {
        EditSet(kIdNowFile, FileNamePart(glElName[glNowElNum]));
    }
}

void WaveTextsShow()
{
    if (glSairokuChuu) {
        return;
    }
    EditNumSet(kIdWaveKoma, glWaveNowIndex);
    EditTimeSet(kIdWaveJikan, WavePositionMs(glWaveNowIndex));
    EditTimeSet(kIdWaveMotoJikan, WaveElementMs(glWaveNowElNum, glWaveNowIndexInNowEl));
    if (glWaveNowElNum >= 0 && glWaveNowElNum < kElMax) {
        EditSet(kIdNowWaveFile, glWaveElName[glWaveNowElNum]);
    }
}

// Installed as glLookupTextsHook by TimelineViewInit. Track 0 refreshes the video texts and any
// other track refreshes the sound texts.
void LookupTextsHook(int track)
{
    if (track == 0) {
        VideoTextsShow();
    } else {
        WaveTextsShow();
    }
}

// A negative element marks a silent gap, so the track has sound only if some segment has an
// element.
bool WaveHasSound()
{
    for (int i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i) {
        if (glWaveKukanElNum[i] >= 0) {
            return true;
        }
    }
    return false;
}

void UpDownPosSet(int id, uint32_t pos)
{
    SendMessageA(MainItem(id), UDM_SETPOS32, 0, static_cast<LPARAM>(pos));
}

}  // namespace

void TimelineViewInit()
{
    glLookupTextsHook = LookupTextsHook;
}

void TimeBarRgnSakusei()
{
    RgnRebuild(KukanRgn, 0, glKukanSuu);
}

void WaveTimeBarRgnSakusei()
{
    RgnRebuild(WaveKukanRgn, 1, glWaveKukanSuu);
}

void WaveKukanStripMake(int w, int i)
{
    // An out-of-range segment or element returns before anything is drawn.
    if (i < 0 || i >= glWaveKukanSuu || i >= kKukanMax || w < 0 || w >= kElMax) {
        return;
    }
    FSFMBitmapDC& strip = glhWaveKukanBmpDC[i];
    GdiFlush(); // GDI is done with the strip before its bits are written
    WaveKukanStrip(w, i);
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* frame =
        strip.memDC != nullptr ? WaveElFrameGet(w, static_cast<uint32_t>(glWaveKukanElStart[i]), &width, &height) : nullptr;
    // Without a memory DC or a frame, only WaveKukanStrip's own work remains.
    if (frame == nullptr || width <= 0 || height <= 0) {
        return;
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A positive height describes a bottom-up DIB.
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(strip.memDC, HALFTONE);
    // HALFTONE stretching needs the brush origin reset after the mode is set.
    SetBrushOrgEx(strip.memDC, 0, 0, nullptr);
    // The whole frame is squeezed into a kThumbSize square.
    StretchDIBits(strip.memDC, 0, 0, kThumbSize, kThumbSize, 0, 0, width, height, frame, &bi, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
}

void PaintMain(HDC dc)
{
    HDC mem = MainWndMemDC.memDC;
    if (mem == nullptr) {
        return;
    }
    const int top = glTimeBarTop;
    RECT all = {0, 0, MainWndMemDC.width, MainWndMemDC.height};
    // The pause flag is tested first, so a paused render shows yellow rather than red.
    FillColour(mem, all, glSairokuTeishiFlag ? kBackPaused : glSairokuChuu ? kBackRender : kBackNormal);
    if (!glSairokuChuu) {
        const RECT video = {glTimeBarLeft, top + kBarTopInset, glTimeBarLeft + glTimeBarWidth, top + kBarBottomInset};
        const RECT audio = {glTimeBarLeft, top + kWaveBarOffset + kBarTopInset, glTimeBarLeft + glTimeBarWidth,
                            top + kWaveBarOffset + kBarBottomInset};
        FillColour(mem, video, kBarWhite);
        FillColour(mem, audio, kBarWhite);
        if (glLoadSuu == 0) {
            DropHintDraw(mem, VideoDropHintRect(), VideoDropHintText());
        }
        if (glWaveLoadSuu == 0) {
            DropHintDraw(mem, WaveDropHintRect(), WaveDropHintText());
        }
    }
    // The preview corner: only the 533 x 300 picture is copied; the rest of
    // the canvas rectangle keeps the window's background.
    if (glSairokuChuu) {
        // The render decodes the frames; its canvas is the picture.
        SairokuFramePaint(mem);
        MozaicOutlinesPaint(mem);
    } else if (!glDropLayoutFlag && glLoadSuu > 0) {
        // The preview is composed only when files are loaded and the drop layout is off.
        PreviewCompose();
        if (SairokuMemDC.memDC != nullptr) {
            BitBlt(mem, 0, 0, SairokuMemDC.width, SairokuMemDC.height, SairokuMemDC.memDC, 0, 0, SRCCOPY);
        }
    }
    if (!glSairokuChuu) {
        TimeBarDraw(mem);
    }
    // The buffer lands one pixel down in the window. KnobsShow uses the same offset.
    BitBlt(dc, 0, 1, MainWndMemDC.width, MainWndMemDC.height, mem, 0, 0, SRCCOPY);
}

void TimeBarDraw(HDC dc)
{
    // This guards against re-entry. KnobsShow also skips its work while this flag is set.
    if (glTimeBarDrawing) {
        return;
    }
    glTimeBarDrawing = 1;
    KnobsDraw(dc);

    const int top = glTimeBarTop;
    for (int bar = 0; bar < 2; ++bar) {
        const int y = top + bar * kWaveBarOffset;
        const RECT above = {glTimeBarLeft, y, glTimeBarLeft + glTimeBarWidth, y + kStripHigh};
        const RECT below = {glTimeBarLeft, y + kBarBottomInset, glTimeBarLeft + glTimeBarWidth,
                            y + kBarBottomInset + kStripHigh};
        FillColour(dc, above, kStripDark);
        FillColour(dc, below, kStripDark);
    }

    for (int i = 0; i < glKukanSuu && i < kKukanMax; ++i) {
        if (KukanRgn[i] == nullptr) {
            continue;
        }
        RECT box;
        GetRgnBox(KukanRgn[i], &box);
        // A pause point is drawn as a white line at the segment's left edge, from the bar top to
        // the end of the lower strip.
        if (glKukanTeishi[i] == 1) {
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, box.left, top, nullptr);
            LineTo(dc, box.left, top + kBarBottomInset + kStripHigh);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        // The video segment is pink only while the video track is the active one.
        const bool pink = glWaveTrackFlag == 0 && i == glNowKukanNum;
        FillRgnColour(dc, KukanRgn[i], pink ? kKukanPink : (i % 2 == 0 ? kKukanEven : kKukanOdd));
        if (glhKukanBmpDC[i].memDC != nullptr) {
            // Clipping to the region trims the thumbnail to slanted segment edges.
            SelectClipRgn(dc, KukanRgn[i]);
            BitBlt(dc, box.left + 6, box.top + 3, kThumbSize, kThumbSize, glhKukanBmpDC[i].memDC, 0, 0, SRCCOPY);
            SelectClipRgn(dc, nullptr);
        }
    }

    for (int i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i) {
        if (WaveKukanRgn[i] == nullptr || glWaveKukanElNum[i] < 0) {
            continue; // a silent gap stays white
        }
        RECT box;
        GetRgnBox(WaveKukanRgn[i], &box);
        const bool pink = glWaveTrackFlag == 1 && i == glWaveSentakuKukan;
        FillRgnColour(dc, WaveKukanRgn[i], pink ? kKukanPink : (i % 2 == 0 ? kKukanEven : kKukanOdd));
        if (glhWaveKukanBmpDC[i].memDC != nullptr) {
            SelectClipRgn(dc, WaveKukanRgn[i]);
            BitBlt(dc, box.left + 6, box.top + 5, glhWaveKukanBmpDC[i].width, glhWaveKukanBmpDC[i].height,
                   glhWaveKukanBmpDC[i].memDC, 0, 0, SRCCOPY);
            SelectClipRgn(dc, nullptr);
        }
    }
    glTimeBarDrawing = 0;
}

void KnobsShow(HDC windowDc)
{
    HDC mem = MainWndMemDC.memDC;
    if (mem == nullptr || glTimeBarDrawing) {
        return;
    }
    for (int k = 0; k < 2; ++k) {
        const RECT band = {0, glKnobTop + k * kWaveBarOffset, MainWndMemDC.width, glKnobTop + k * kWaveBarOffset + 30};
        // Only the two 30-px knob bands are refilled with the current background and redrawn, then
        // copied out.
        FillColour(mem, band, glSairokuTeishiFlag ? kBackPaused : glSairokuChuu ? kBackRender : kBackNormal);
    }
    KnobsDraw(mem);
    for (int k = 0; k < 2; ++k) {
        const int y = glKnobTop + k * kWaveBarOffset;
        BitBlt(windowDc, 0, y + 1, MainWndMemDC.width, 30, mem, 0, y, SRCCOPY);
    }
}

void NowKukanRefresh()
{
    // Preview pictures are rebuilt only when the size changed. The now values are stored as the
    // previous ones for the next comparison.
    if (glNowW != glPrevW || glNowH != glPrevH) {
        PreviewPicturesCreate();
    }
    if (glLoadSuu > 0) {
        NowValuesLoad(glNowKukanNum);
    }
    EditNumSet(kIdKoma, glNowIndex);
    UpDownPosSet(kIdUpDown, glNowIndex);
    glPrevX = glNowX;
    glPrevY = glNowY;
    glPrevW = glNowW;
    glPrevH = glNowH;
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}

void WaveNowKukanRefresh()
{
    EditNumSet(kIdWaveKoma, glWaveNowIndex);
    UpDownPosSet(kIdWaveUpDown, glWaveNowIndex);
    ScrubSound(); // a bit of the sound at the knob, or the scrub stopped over a gap
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}

void TotalTimeShow()
{
    char text[16];
    JikanText(text, TotalTimeMs());
    SetWindowTextA(MainItem(kIdGoukei), text);
}

void PositionTextsShow()
{
    VideoTextsShow();
    WaveTextsShow();
}

void UpDownRangeSet(int waveTrack, int halve)
{
    const uint32_t length = waveTrack ? glWaveTotalFrames : glTotalFrames;
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, so the
    // range runs from upper down to 0.
    const int32_t upper = UpDownUpper(length, halve != 0);
    SendMessageA(MainItem(waveTrack ? kIdWaveUpDown : kIdUpDown), UDM_SETRANGE, 0, MAKELPARAM(upper, 0));
}

void KukanSelect(int i)
{
    glWaveTrackFlag = 0;
    glNowKukanNum = i;
    glNowIndex = glKukanPos[i];
    glSliderX = PosToX(glNowIndex);
    NowLookup();
    // Remembers the position inside the element that the segment starts in.
    glElLastIndex[glNowElNum] = glNowIndexInNowEl;
    NowKukanRefresh();
}

void WaveKukanSelect(int i)
{
    glWaveTrackFlag = 1;
    glWaveSentakuKukan = static_cast<uint16_t>(i);
    glWaveNowIndex = glWaveKukanPos[i];
    glWaveSliderX = PosToX(glWaveNowIndex);
    WaveNowLookup();
    EditNumSet(kIdWaveKoma, glWaveNowIndex);
    UpDownPosSet(kIdWaveUpDown, glWaveNowIndex);
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}

void TimeBarMouseDown(HWND hwnd, WPARAM, int x, int y)
{
    // Capture is taken even during a render, so TimeBarMouseUp always has something to release.
    SetCapture(hwnd);
    if (glSairokuChuu) {
        return;
    }
    const POINT pt = {x, y};
    // Hit tests run in this order: the video knob, the sound knob (only if there is sound), video
    // segments, then sound segments. The first hit wins.
    if (glKukanSuu > 0 && glKnobRgn[0] != nullptr && PtInRegion(glKnobRgn[0], x, y)) {
        glSliderDragFlag = 1;
        glWaveTrackFlag = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    if (WaveHasSound() && glKnobRgn[1] != nullptr && PtInRegion(glKnobRgn[1], x, y)) {
        glWaveSliderDragFlag = 1;
        glWaveTrackFlag = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    for (int i = 0; i < glKukanSuu && i < kKukanMax; ++i) {
        if (KukanRgn[i] != nullptr && PtInRegion(KukanRgn[i], pt.x, pt.y)) {
            KukanSelect(i);
            return;
        }
    }
    for (int i = 0; i < glWaveKukanSuu && i < kKukanMax; ++i) {
        if (WaveKukanRgn[i] != nullptr && PtInRegion(WaveKukanRgn[i], pt.x, pt.y)) {
            WaveKukanSelect(i);
            return;
        }
    }
}

void TimeBarMouseMove(HWND hwnd, WPARAM, int x, int y)
{
    if (glSliderDragFlag) {
        SliderDragTo(x);
        // Dragging the video knob leaves the drop layout.
        if (glDropLayoutFlag) {
            DropLayoutToggle();
        }
        NowKukanRefresh();
        return;
    }
    if (glWaveSliderDragFlag) {
        WaveSliderDragTo(x);
        WaveNowKukanRefresh();
        return;
    }
    // Hover becomes 1 for the video knob and 2 for the sound knob, and the window repaints only
    // when it changes.
    uint8_t hover = 0;
    if (glKnobRgn[0] != nullptr && PtInRegion(glKnobRgn[0], x, y)) {
        hover = 1;
    } else if (glKnobRgn[1] != nullptr && PtInRegion(glKnobRgn[1], x, y)) {
        hover = 2;
    }
    if (hover != glKnobHover) {
        glKnobHover = hover;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void TimeBarMouseUp(HWND, WPARAM, int, int)
{
    ReleaseCapture();
    glSliderDragFlag = 0;
    glWaveSliderDragFlag = 0;
}

void UpDownStep(int id, int delta)
{
    if (id == kIdUpDown) {
        // Steps do nothing on a track with nothing loaded.
        if (glLoadSuu == 0) {
            return;
        }
        UpDownVideoStep(delta);
        NowKukanRefresh();
    } else if (id == kIdWaveUpDown) {
        if (glWaveLoadSuu == 0) {
            return;
        }
        UpDownWaveStep();
        WaveNowKukanRefresh();
    }
}
