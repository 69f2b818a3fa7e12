/*
 * A modal window, opened only while the recording is paused, lets the user pick with a slider a
 * picture still held in the capture ring and cut away every picture after it together with its
 * sound. PetitRewindCommand checks the recording state, registers RewindWndProc and runs the
 * window with glPetitRewindOpen at 1. Init waits for the writer's open batch and sets the slider's
 * top to the newest pending picture. Each slider move maps the position to a ring slot, plays a
 * short sound preview through waveOut and repaints that picture. Cut passes all choices to
 * RewindCutCal and, when a cut applies, moves the capture slot back, redraws the main preview,
 * lowers the file's counts and sets glPetitMakimodoshiFlag.
 */
#include "recorder/petit_rewind.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cstring>

#include "common/core/wave_err_text.h"
#include "common/win/modal_window.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_ring.h"
#include "recorder/capture_state.h"
#include "recorder/core/main_window_rules.h"
#include "recorder/core/rewind_cut.h"
#include "recorder/main_menu.h"
#include "recorder/recorder_globals.h"

// Set to 1 by Cut once a cut has been applied to the current file.
std::atomic<uint8_t> glPetitMakimodoshiFlag{0};
std::atomic<uint8_t> glPetitRewindOpen{0};

namespace {

// Child control ids; WM_HSCROLL and WM_COMMAND are matched against them.
enum : int {
    kIdSlider = 1047, kIdKettei = 1027, kIdHint = 1001, kIdMakimodoshi = 1042, kIdAfter = 1044, kIdVaries = 1004,
    kIdWarning = 1009, kIdCancel = 1008,
};

// Bytes of sound per preview, copied into glPreviewSound and handed to waveOut as one block.
constexpr uint32_t kPreviewSoundBytes = 40000;
// Height in pixels Paint stretches the picture to; the width comes from RewindPreviewWidth.
constexpr int kPreviewHeight = 200;

// Slider's top: pending pictures minus one, so -1 when none are pending; Init clamps the range to
// 0 for the control.
int32_t glEditTrackBarMax;
int32_t glEditTrackPos;
// Ring slot shown now and passed to Cut; glEditPrevSlot stays fixed while the window is open.
int32_t glEditSlot;
int32_t glEditPrevSlot;  // the slot shown at the slider's maximum
// First and last picture numbers of the applied cut, taken from RewindCutCal.
int32_t glCutStartBMPNum, glCutEndBMPNum;
int32_t glEditPreviewWidth;

// waveOut plays straight from this buffer and header until MM_WOM_DONE, so they live at file scope
// rather than on SoundPreview's stack.
char glPreviewSound[kPreviewSoundBytes];
WAVEHDR glPreviewHdr;
HWAVEOUT glPreviewOut;
// True from a successful waveOutWrite until PreviewDone; while true, slider moves play no new
// preview.
bool glPreviewPlaying;

// The id is passed as the menu handle so GetDlgItem finds the control; every control gets the main
// font.
HWND Control(HWND parent, int id, const char* cls, const char* text, DWORD style, int x, int y, int w, int h)
{
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), glhInst, nullptr);
    SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[kFontMain]), FALSE);
    return c;
}

// Shows the waveOut error text with the failing call's name as caption, and returns false so the
// caller can undo its earlier steps.
bool WaveOutCheck(MMRESULT r, const char* call)
{
    if (r == MMSYSERR_NOERROR) {
        return true;
    }
    MessageBoxA(glhMainWnd, WaveErrText(r).c_str(), call, 0);
    return false;
}

// A little of the sound from the frame's time on, unless one still plays.
void SoundPreview(HWND hwnd)
{
    const int file = glFileNum;
    // The file number must index glWaveBuf (1 to kWaveBufSuu-1) and its view must be mapped, or
    // there is nothing to play.
    if (glPreviewPlaying || file < 1 || file >= kWaveBufSuu || glWaveBuf[file].view == nullptr) {
        return;
    }
    // Byte offset in the file's wave view of the sound at the slider's picture, derived from the
    // bytes written, the frame length and the format; kPreviewSoundBytes are read from there.
    const uint32_t o = RewindPreviewOffset(glFileWritten[file], glEditTrackPos, glFrameMs, glSampleRate, glChannels,
                                           glWaveBufBytes, kPreviewSoundBytes);
    std::memcpy(glPreviewSound, glWaveBuf[file].view + o, kPreviewSoundBytes);
    // CALLBACK_WINDOW makes waveOut post MM_WOM_DONE to this window when the block has played,
    // which runs PreviewDone.
    if (!WaveOutCheck(waveOutOpen(&glPreviewOut, glWaveOutDevice, &glWaveFormat, reinterpret_cast<DWORD_PTR>(hwnd), 0,
                                  CALLBACK_WINDOW),
                      "waveOutOpen")) {
        glPreviewOut = nullptr;
        return;
    }
    // The header is cleared first because it is reused for every preview; BEGINLOOP and ENDLOOP
    // with dwLoops 1 play the block once.
    glPreviewHdr = {};
    glPreviewHdr.lpData = glPreviewSound;
    glPreviewHdr.dwBufferLength = kPreviewSoundBytes;
    glPreviewHdr.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    glPreviewHdr.dwLoops = 1;
    // Each failure undoes the steps already taken in reverse order and leaves glPreviewOut null
    // with glPreviewPlaying false, so the next slider move can try again.
    if (!WaveOutCheck(waveOutPrepareHeader(glPreviewOut, &glPreviewHdr, sizeof glPreviewHdr), "waveOutPrepareHeader")) {
        waveOutClose(glPreviewOut);
        glPreviewOut = nullptr;
        return;
    }
    if (!WaveOutCheck(waveOutWrite(glPreviewOut, &glPreviewHdr, sizeof glPreviewHdr), "waveOutWrite")) {
        waveOutUnprepareHeader(glPreviewOut, &glPreviewHdr, sizeof glPreviewHdr);
        waveOutClose(glPreviewOut);
        glPreviewOut = nullptr;
        return;
    }
    glPreviewPlaying = true;
}

void PreviewDone()
{
    // The null check lets this run after a failed open; unprepare must come before close.
    if (glPreviewOut != nullptr) {
        waveOutUnprepareHeader(glPreviewOut, &glPreviewHdr, sizeof glPreviewHdr);
        waveOutClose(glPreviewOut);
        glPreviewOut = nullptr;
    }
    glPreviewPlaying = false;
}

void Init(HWND hwnd)
{
    Control(hwnd, kIdSlider, TRACKBAR_CLASSA, "", TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 20, 219, 944, 32);
    Control(hwnd, kIdKettei, "BUTTON", "決定", BS_PUSHBUTTON | WS_TABSTOP, 862, 121, 110, 45);
    Control(hwnd, kIdHint, "STATIC", "（‘ v‘）/指定したコマの次からカットされます。", 0, 698, 9, 259, 14);
    Control(hwnd, kIdMakimodoshi, "STATIC", "まきもどし <<", 0, 774, 190, 85, 14);
    Control(hwnd, kIdAfter, "STATIC", "決定を押した後、一時停止を解除すれば、その次のコマから録画できます。", 0, 609, 33, 383, 16);
    Control(hwnd, kIdVaries, "STATIC", "巻き戻せる長さは場合によって違います。", 0, 736, 57, 226, 15);
    Control(hwnd, kIdWarning, "STATIC", "★注意！！巻き戻すと複数ファイルにまたがって録画できなくなります。", 0, 738, 84, 240, 28);
    Control(hwnd, kIdCancel, "BUTTON", "キャンセル", BS_PUSHBUTTON | WS_TABSTOP, 732, 133, 116, 27);

    // Preview width from the written picture size, paired with kPreviewHeight in Paint.
    glEditPreviewWidth = RewindPreviewWidth(glWriteWidth, glWriteHeight);
    // A batch the writer had begun before the pause is finished first: what
    // is pending must not change under the slider.
    const int file = glFileNum;
    // Waits at most 3000 ms in 10 ms steps, then goes on even if the batch is still open.
    for (int waited = 0; glBatchLeft[file] != 0 && waited < 3000; waited += 10) {
        Sleep(10);
    }
    // E.g. 25 pending pictures give positions 0 to 24, where 24 shows glPrevSlot, the newest
    // picture.
    glEditTrackBarMax = glFilePending[file] - 1;
    DebugTrace("glEditTrackBarMax", glEditTrackBarMax);
    glEditPrevSlot = glPrevSlot;
    glEditSlot = glEditPrevSlot;
    glEditTrackPos = glEditTrackBarMax;
    HWND slider = GetDlgItem(hwnd, kIdSlider);
    const int32_t top = glEditTrackBarMax > 0 ? glEditTrackBarMax : 0;
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, top));
    SendMessageA(slider, TBM_SETPOS, TRUE, top);

    RECT m;
    GetWindowRect(glhMainWnd, &m);
    RECT r;
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = m.left, y = m.top;
    // If the window, placed at the main window's top left, would leave the virtual screen, it goes
    // to 0,0 instead.
    if (KeepOnScreenNeeded(WndRect{x, y, x + w, y + h}, glVirtualWidth, glVirtualHeight)) {
        x = 0;
        y = 0;
    }
    MoveWindow(hwnd, x, y, w, h, TRUE);
}

void SliderMoved(HWND hwnd)
{
    glEditTrackPos = static_cast<int32_t>(SendMessageA(GetDlgItem(hwnd, kIdSlider), TBM_GETPOS, 0, 0));
    // Maps the position to a ring slot from the newest slot, the slider's top and the ring size
    // glBMPSuu.
    glEditSlot = RewindSlotFor(glEditPrevSlot, glEditTrackBarMax, glEditTrackPos, glBMPSuu);
    SoundPreview(hwnd);
    // Repaints without erasing the background.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const uint8_t* pixels = SlotPixels(glEditSlot);
    // A slot without pixels, or no picture size yet, only begins and ends the paint.
    if (pixels != nullptr && glWriteWidth > 0 && glWriteHeight > 0) {
        // The slot's pixels as they lie in the ring: its scaled-range part
        // at the preview size.
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = glWriteWidth;
        bi.bmiHeader.biHeight = glWriteHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, COLORONCOLOR);
        // StretchDIBits counts source rows from the bottom.
        const int ySrc = glWriteHeight - glOffsetY - glScaledHeight;
        StretchDIBits(dc, 0, 0, glEditPreviewWidth, kPreviewHeight, glOffsetX, ySrc, glScaledWidth, glScaledHeight,
                      pixels, &bi, DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
}

void Cut(HWND hwnd)
{
    const int file = glFileNum;
    RewindCutInput in = {};
    in.capSlot = glCapSlot;
    in.editSlot = glEditSlot;
    in.prevSlot = glEditPrevSlot;
    in.trackMax = glEditTrackBarMax;
    in.trackPos = glEditTrackPos;
    in.pending = glFilePending[file];
    in.bmpSuu = glBMPSuu;
    in.frameMs = glFrameMs;
    in.sampleRate = glSampleRate;
    in.channels = glChannels;
    // The slot times are copied into a local array, and RewindCutCal gets that array's pointer.
    uint32_t slotMs[kRingSlotMax];
    for (int s = 0; s < kRingSlotMax; ++s) {
        slotMs[s] = glSlotMs[s];
    }
    in.slotMs = slotMs;
    const RewindCut c = RewindCutCal(in);
    // The cut takes pictures and sound out of a paused recording only.
    if (!c.cut || !glIchijiTeishiFlag) {
        // With no cut, or no pause, nothing changes and the window just closes.
        HanyouDialogEnd(hwnd, 0);
        return;
    }
    DebugTrace("glEditTrackPos", glEditTrackPos);
    DebugTrace("CutBMPSuu", c.count);
    glCutStartBMPNum = c.cutStart;
    glCutEndBMPNum = c.cutEnd;
    DebugTrace("glCutStartBMPNum,glCutEndBMPNum", glCutStartBMPNum, glCutEndBMPNum);
    if (c.timeTooLong) {
        DebugTrace("★★　時間が長すぎる ★改DT★", static_cast<int32_t>(c.cutMs));
    }

    // The next grab overwrites the first cut slot.
    FSFMBitmapDC& surface = glGamenSUglBufDC[1];
    // The capture and newest slots move back to the values RewindCutCal gives.
    glCapSlot = c.capSlot;
    glPrevSlot = c.prevSlot;
    if (surface.memDC != nullptr && glBufBMP[c.capSlot].hBmp != nullptr) {
        // A bitmap can be selected into one DC at a time, so the surface's own bitmap is selected
        // first to release the slot it held.
        SelectObject(surface.memDC, glCapSurfaceOwnBitmap);
        SelectObject(surface.memDC, glBufBMP[c.capSlot].hBmp);
    }
    // The main window's preview shows the capture surface: the chosen picture.
    FSFMBitmapDC& preview = glGamenSUglBufDC[0];
    if (surface.memDC != nullptr && preview.memDC != nullptr) {
        BitBlt(preview.memDC, 0, 0, glScaledWidth, glScaledHeight, surface.memDC, glOffsetX, glOffsetY, SRCCOPY);
        // GdiFlush finishes the batched BitBlt before the main window is asked to repaint.
        GdiFlush();
        InvalidateRect(glhMainWnd, &glPreviewRect, FALSE);
    }

    // Both counts drop by the number of cut pictures.
    glFileCapFrames[file] -= c.count;
    glFilePending[file] -= c.count;
    // Resuming writes the new sound over the cut part.
    const uint32_t bytes = glFileWaveBytes[file];
    // Clamped at 0 against unsigned wrap: 1000 bytes with 1500 cut leaves 0.
    glFileWaveBytes[file] = bytes > c.waveBytes ? bytes - c.waveBytes : 0;
    glSlotMs[c.prevSlot] = c.lastSlotMs;

    glPetitMakimodoshiFlag = 1;
    // Sets the split menu entry's state to 0 after the cut.
    MenuStateSet("", glhMainMenu, kMenuSplit, 0);
    HanyouDialogEnd(hwnd, 0);
}

LRESULT CALLBACK RewindWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        Init(hwnd);
        return 0;
    case WM_HSCROLL:
        // lParam names the scrolling control; only the slider is handled.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, kIdSlider)) {
            SliderMoved(hwnd);
        }
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case MM_WOM_DONE:
        PreviewDone();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdKettei) {
            Cut(hwnd);
        } else if (LOWORD(wParam) == kIdCancel) {
            HanyouDialogEnd(hwnd, 0);
        }
        return 0;
    case WM_CLOSE:
        HanyouDialogEnd(hwnd, 0);
        return 0;
    case WM_DESTROY:
        if (glPreviewOut != nullptr) {
            // waveOutReset stops playback and returns the block, so PreviewDone can unprepare and
            // close it.
            waveOutReset(glPreviewOut);
            PreviewDone();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void PetitRewindCommand()
{
    // Opens only while paused, with a file number of at least 1, without glKetsugouChuuFlag, and
    // with at least one ring slot.
    if (!glIchijiTeishiFlag || glFileNum < 1 || glKetsugouChuuFlag || glBMPSuu <= 0) {
        return;
    }
    ModalWindowProcSet("Edit", RewindWndProc);
    // ModalWindowRun returns when the window has closed, so the flag is 1 exactly while it is
    // open.
    glPetitRewindOpen = 1;
    ModalWindowRun(glhMainWnd, "Edit");
    glPetitRewindOpen = 0;
}
