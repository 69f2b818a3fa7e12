/*
 * Plays the preview in the main window. PreviewPlay chooses a mode: mixed when both tracks play,
 * audio when the wave track is selected, otherwise video. It returns early when no segment lies
 * under the slider, then starts the sound. PreviewRun drives the frames and the timing through a
 * WindowPreview host, which draws into SairokuMemDC and the window's DC, keeps paint messages
 * flowing and watches the left button to stop. glPlayStartIndex keeps the slider position at the
 * start so that PreviewReturn can put it back.
 */
#include "editor/preview_play.h"

#include <windows.h>
#include <commctrl.h>

#include "common/win/trace.h"
#include "editor/core/document.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/preview_rules.h"
#include "editor/core/timebar_geometry.h"
#include "editor/editor_globals.h"
#include "editor/main_window.h"
#include "editor/media_elements.h"
#include "editor/preview_frame.h"
#include "editor/preview_sound.h"
#include "editor/timeline_view.h"

// Set by PreviewPlay before the run and read by PreviewReturn.
uint32_t glPlayStartIndex;

namespace {

// The same display-to-preview scale as the preview frame, so a repaint and the playback place the
// frame alike.
constexpr float kPreviewScale = 0.625f;

// A 32-bit BI_RGB header; a positive height makes the rows bottom-up, as the element frames are
// read.
BITMAPINFO DibInfo(int32_t w, int32_t h)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The window keeps painting while the preview runs; clicks and keys stay in
// the queue for after it (a press of the left button ends it).
void PaintPending()
{
    MSG msg;
    // Only WM_PAINT is taken from the queue, by the message filter, so every other message waits
    // until the preview ends.
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
}

class WindowPreview : public PreviewHost {
 public:
    explicit WindowPreview(HDC dc) : dc_(dc) {}

    uint32_t TickMs() override { return GetTickCount(); }

    void VideoFrameShow() override
    {
        // glPrevW and glPrevH remember the size of the last frame; a segment with another display
        // size rebuilds the working pictures.
        if (glNowW != glPrevW || glNowH != glPrevH) {
            PreviewPicturesCreate();
            glPrevW = glNowW;
            glPrevH = glNowH;
        }
        const int e = glNowElNum;
        if (SairokuMemDC.memDC == nullptr || e < 0 || e >= kElMax) {
            return;
        }
        // Display coordinates scaled to the canvas: a glNowX of 160 gives 100.
        const int x = static_cast<int>(static_cast<float>(glNowX) * kPreviewScale);
        const int y = static_cast<int>(static_cast<float>(glNowY) * kPreviewScale);
        const int w = static_cast<int>(static_cast<float>(glNowW) * kPreviewScale);
        const int h = static_cast<int>(static_cast<float>(glNowH) * kPreviewScale);
        HDC mem = SairokuMemDC.memDC;
        if (glElAviFile[e] == kElPictureMark) {
            if (LoadBmpDC[e].memDC != nullptr) {
                StretchBlt(mem, x, y, w, h, LoadBmpDC[e].memDC, 0, 0, LoadBmpDC[e].width, LoadBmpDC[e].height, SRCCOPY);
            }
        } else {
            const uint8_t* frame = ElFrameGet(e, glNowIndexInNowEl);
            if (frame == nullptr) {
                // A frame that cannot be read leaves the canvas and glElLastIndex unchanged.
                return;
            }
            const BITMAPINFO bi = DibInfo(glElWidth[e], glElHeight[e]);
            StretchDIBits(mem, x, y, w, h, 0, 0, glElWidth[e], glElHeight[e], frame, &bi, DIB_RGB_COLORS, SRCCOPY);
        }
        glElLastIndex[e] = glNowIndexInNowEl; // what a repaint meanwhile shows
        // Only the frame's rectangle goes to the window, one pixel lower than on the canvas.
        BitBlt(dc_, x, y + 1, w, h, mem, x, y, SRCCOPY);
    }

    void WaveFrameShow() override
    {
        const int wEl = glWaveNowElNum;
        if (wEl < 0 || wEl >= kElMax) {
            return;
        }
        int32_t w = 0;
        int32_t h = 0;
        // The audio track's frame is drawn straight onto the window at the preview scale, without
        // going through the canvas.
        const uint8_t* frame = WaveElFrameGet(wEl, glWaveNowIndexInNowEl, &w, &h);
        if (frame == nullptr || w <= 0 || h <= 0) {
            return;
        }
        const BITMAPINFO bi = DibInfo(w, h);
        StretchDIBits(dc_, 0, 1, static_cast<int>(w * kPreviewScale), static_cast<int>(h * kPreviewScale), 0, 0, w, h,
                      frame, &bi, DIB_RGB_COLORS, SRCCOPY);
    }

    void PositionShown() override
    {
        KnobsShow(dc_);
        PaintPending();
    }

    bool StopPressed() override
    {
        // pressed_ keeps a click that Wait has already seen, even after the button is released;
        // the sound is stopped before the run is told to end.
        if (pressed_ || (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) {
            PreviewSoundStop();
            return true;
        }
        return false;
    }

    void Wait(int32_t ms) override
    {
        // Sleep in short steps so that a press stops the preview at once.
        const DWORD end = GetTickCount() + static_cast<DWORD>(ms > 0 ? ms : 0);
        for (;;) {
            PaintPending();
            const DWORD now = GetTickCount();
            if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0) {
                pressed_ = true; // a short click is over before the next frame
                break;
            }
            // Comparing the signed difference survives a tick-count wrap: with end = 3 and now =
            // 0xFFFFFFFE, end - now is 5 and the wait goes on.
            if (static_cast<int32_t>(end - now) <= 0) {
                break;
            }
            const DWORD left = end - now;
            // Steps of at most 5 ms: a 12 ms wait sleeps 5, 5 and then 2.
            Sleep(left < 5 ? left : 5);
        }
    }

 private:
    HDC dc_;
    bool pressed_ = false;
};

}  // namespace

void PreviewPlay()
{
    PreviewMode mode = PreviewMode::kVideo;
    // Mixed play wins over the wave-track selection.
    if (glRyouhouSaiseiFlag) {
        mode = PreviewMode::kMixed;
    } else if (glWaveTrackFlag == 1) {
        mode = PreviewMode::kAudio;
    }
    // A track without a segment under its slider has nothing to play.
    if (mode == PreviewMode::kAudio) {
        WaveNowLookup();
        // The lookup refreshes the current audio element before it is checked.
        if (glWaveKukanSuu <= 0 || glWaveNowElNum < 0 || glWaveNowIndex >= glWaveTotalFrames) {
            return;
        }
    } else if (mode == PreviewMode::kVideo) {
        if (glKukanSuu <= 0 || glNowIndex >= glTotalFrames) {
            return;
        }
    }

    // With no sound output device the user is told, and playback goes on.
    if (glWaveOutSuu == 0) {
        // The picture still plays, without sound.
        MessageBoxA(glhMainWnd, kWaveOutNoneText, kWaveOutNoneTitle, MB_TOPMOST);
    }
    HDC dc = GetDC(glhMainWnd);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    if (mode == PreviewMode::kMixed) {
        // Mixed play also needs a video segment; on failure the DC is released before returning.
        if (!MixSoundStart() || glKukanSuu <= 0) {
            ReleaseDC(glhMainWnd, dc);
            return;
        }
    } else {
        SegmentSoundStart();
    }
    double fps = 0;
    if (mode == PreviewMode::kAudio) {
        glPlayStartIndex = glWaveNowIndex;
        fps = PreviewWaveFps(glWaveNowElNum);
    } else {
        // The lookup brings glNowElNum up to date before the start index and the frame rate are
        // taken from it.
        NowLookup();
        glPlayStartIndex = glNowIndex;
        fps = PreviewVideoFps(glNowElNum);
    }
    // Only the video modes draw on the canvas, so only they clear it.
    if (SairokuMemDC.memDC != nullptr && mode != PreviewMode::kAudio) {
        // The frames are drawn over the plain background of the corner.
        RECT all = {0, 0, SairokuMemDC.width, SairokuMemDC.height};
        FillRect(SairokuMemDC.memDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    WindowPreview host(dc);
    const uint32_t shown = PreviewRun(mode, fps, host);
    ReleaseDC(glhMainWnd, dc);
    DebugTrace("PreviewPlay mode glPlayStartIndex frames glNowIndex glWaveNowIndex", static_cast<long>(mode),
               static_cast<long>(glPlayStartIndex), static_cast<long>(shown), static_cast<long>(glNowIndex),
               static_cast<long>(glWaveNowIndex));
    // After audio play only the up-down and a repaint are updated; the video modes refresh the
    // current segment.
    if (mode == PreviewMode::kAudio) {
        // No scrub here: the segment's sound is still playing.
        SendMessageA(MainItem(kIdWaveUpDown), UDM_SETPOS32, 0, static_cast<LPARAM>(glWaveNowIndex));
        InvalidateRect(glhMainWnd, nullptr, FALSE);
    } else {
        NowKukanRefresh();
    }
}

// Chooses the track the same way PreviewPlay does, mixed counting as video. It restores the start
// index, recomputes the lookup and slider x, and sets glElLastIndex so that the repaint shows the
// start frame.
void PreviewReturn()
{
    if (!glRyouhouSaiseiFlag && glWaveTrackFlag == 1) {
        glWaveNowIndex = glPlayStartIndex;
        WaveNowLookup();
        glWaveSliderX = PosToX(glWaveNowIndex);
        SendMessageA(MainItem(kIdWaveUpDown), UDM_SETPOS32, 0, static_cast<LPARAM>(glWaveNowIndex));
    } else {
        glNowIndex = glPlayStartIndex;
        NowLookup();
        glSliderX = PosToX(glNowIndex);
        if (glNowElNum >= 0 && glNowElNum < kElMax) {
            glElLastIndex[glNowElNum] = glNowIndexInNowEl;
        }
        NowKukanRefresh();
    }
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}
