/*
 * Prepares a recording and its standby: it fixes the frame geometry, checks the compression
 * settings, makes the two screen pictures (preview 0, capture surface 1) and the ring of
 * file-backed slot pictures at the written frame size, and for standby opens file 0's compressed
 * video stream. CapturePrepare and StandbyPrepare raise glJunbiChuuFlag while they work, and each
 * return after that leaves it at 0. Before pictures are deleted or remade, the capture surface
 * gets its own bitmap back so that no ring slot stays selected into it; RingSet later selects slot
 * 0. Both return 1 on success and 0 on failure, most failures with a message box.
 */
#include "recorder/capture_ring.h"

#include <mmsystem.h>
#include <vfw.h>

#include <cstdio>

#include "common/win/comp_data.h"
#include "common/win/compressed_stream_create.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_state.h"
#include "recorder/capture_tick.h"
#include "recorder/recorder_globals.h"
#include "recorder/scene_still.h"

namespace {

const char kCompDataPath[] = "個人設定\\CompData.txt";

// Puts the capture surface's own bitmap back so that no ring slot stays
// selected while the ring is rebuilt.
void CapSurfaceOwnSelect(DWORD retryMs)
{
    FSFMBitmapDC& surface = glGamenSUglBufDC[1];
    if (surface.memDC == nullptr || glCapSurfaceOwnBitmap == nullptr) {
        return;
    }
    // At most 50 tries, retryMs apart, so with 200 ms this gives up after about 10 s; on giving up
    // it returns silently and the caller goes on.
    for (int tries = 0; tries < 50; ++tries) {
        if (SelectObject(surface.memDC, glCapSurfaceOwnBitmap) != nullptr) {
            return;
        }
        Sleep(retryMs);
    }
}

// A picture whose size differs from the written frame size is deleted and made anew; one of the
// right size is kept. Deleting is retried every 200 ms until it succeeds, so this can block.
// Returns false when a picture cannot be made.
bool CapturePicturesCreate()
{
    for (int i = 0; i < 2; ++i) {
        FSFMBitmapDC& p = glGamenSUglBufDC[i];
        if (p.memDC != nullptr && (p.width != glWriteWidth || p.height != glWriteHeight)) {
            if (i == 1) {
                CapSurfaceOwnSelect(200);
            }
            while (!BmpDCDeleteByFSFM(&p)) {
                Sleep(200);
            }
        }
        if (p.memDC == nullptr) {
            if (!BmpDCCreateByFSFM(&p, "GamenSUglBufDC", i, glWriteWidth, glWriteHeight, 32) || p.memDC == nullptr) {
                return false;
            }
            SetStretchBltMode(p.memDC, COLORONCOLOR);
        }
    }
    // Recorded only after the surface exists, so that a later CapSurfaceOwnSelect selects this
    // bitmap back in place of a slot.
    glCapSurfaceOwnBitmap = glGamenSUglBufDC[1].hBmp;
    return true;
}

void MemShortShow()
{
    MessageBoxA(glhMainWnd, glMemShortText, "<(_ _)>", 0);
}

// Builds slots 0 ... want - 1 of the frame size. When one cannot be made,
// the 50 slots made last are given back so that the disk keeps room for the
// rest of the program, and the ring goes on with what is left. Returns the
// ring size, 0 when no slot remains.
int RingBuild(int want)
{
    int made = 0;
    for (int i = 0; i < want; ++i) {
        FSFMBitmap& s = glBufBMP[i];
        // A slot left over from a ring of another frame size is deleted so that it is remade at
        // the current size; a slot of the right size is reused as it is.
        if (s.hBmp != nullptr && (s.width != glWriteWidth || s.height != glWriteHeight)) {
            BmpDeleteByFSFM(&s);
        }
        if (s.hBmp == nullptr && !BmpCreateByFSFM(&s, "Vemtra_glBufBMP", i, glWriteWidth, glWriteHeight, 32)) {
            DebugTrace("●　メモリ不足 III", i);
            // Example: want 300 and slot 120 fails, so keep is 70, slots 70 to 119 are deleted,
            // glMemShortReturnSuu is 50 and the ring has 70 slots. If slot 30 fails instead, keep
            // is 0, all 30 slots go and the caller reports the shortage.
            int keep = i - 50;
            if (keep < 0) {
                keep = 0;
            }
            for (int k = keep; k < i; ++k) {
                BmpDeleteByFSFM(&glBufBMP[k]);
            }
            glMemShortReturnSuu = i - keep;
            made = keep;
            break;
        }
        made = i + 1;
    }
    // Slots beyond the ring are not needed any more.
    for (int i = made; i < kRingSlotMax; ++i) {
        if (glBufBMP[i].hBmp != nullptr) {
            BmpDeleteByFSFM(&glBufBMP[i]);
        }
    }
    return made;
}

// glBufBMPSuuMinus1 always follows glBMPSuu as n − 1. Slot 0 takes the place of the surface's own
// bitmap in the capture surface.
void RingSet(int n)
{
    glBMPSuu = n;
    glBufBMPSuuMinus1 = n - 1;
    DebugTrace("glBMPSuu,glBufBMPSuuMinus1 ", n, n - 1);
    if (n > 0 && glGamenSUglBufDC[1].memDC != nullptr) {
        SelectObject(glGamenSUglBufDC[1].memDC, glBufBMP[0].hBmp);
    }
}

// Reads glWriteWidth and glWriteHeight, so it runs after FrameGeometryApply has set the geometry.
void StreamFormatFill()
{
    glCompFrameWidth = glWriteWidth;
    glCompFrameHeight = glWriteHeight;
    CompInputFormatSet(glWriteWidth, glWriteHeight);
}

// Fits the scaled range into 100 x 70 and keeps its aspect. For example, 800 x 600 gives 70/600 ≈
// 0.1167 against 100/800 = 0.125; the smaller factor wins, giving 93 x 70. A size of 0 or less
// counts as 1.
void PreviewSizeFit()
{
    const float h = static_cast<float>(glScaledHeight > 0 ? glScaledHeight : 1);
    const float w = static_cast<float>(glScaledWidth > 0 ? glScaledWidth : 1);
    float f = 70.0f / h;
    if (100.0f / w < f) {
        f = 100.0f / w;
    }
    glPreviewWidth = static_cast<int32_t>(w * f);
    glPreviewHeight = static_cast<int32_t>(h * f);
}

// Builds the ring (as many of `want` slots as memory allows) and makes it
// the capture's; false, with the shortage shown, when not even one slot
// could be made. The preparation is over either way.
bool RingReady(int want)
{
    const int n = RingBuild(want);
    if (n == 0) {
        MemShortShow();
        glJunbiChuuFlag = 0;
        return false;
    }
    RingSet(n);
    glJunbiChuuFlag = 0;
    return true;
}

}  // namespace

void VideoPath(char* dest, int n)
{
    char tail[32];
    std::snprintf(tail, sizeof tail, "\\Video%d.avi", n);
    ProductPath(dest, tail);
}

void AudioPath(char* dest, int n)
{
    char tail[32];
    std::snprintf(tail, sizeof tail, "\\Audio%d.wav", n);
    ProductPath(dest, tail);
}

// Returns null for any slot outside the current ring, and for every slot while the ring is empty.
uint8_t* SlotPixels(int slot)
{
    if (slot < 0 || slot >= glBMPSuu) {
        return nullptr;
    }
    return glBufBMP[slot].pixels;
}

// glImageBytes copies the layout's byte count. FrameLayoutChanged runs last, after the layout has
// been written, so that the tick sees the new generation only together with the new layout.
void FrameGeometryApply()
{
    HanniGeometryFix(0);
    glFrameLayout = FrameLayoutMake(glWriteWidth, glWriteHeight, glScaledWidth, glScaledHeight, glOffsetX, glOffsetY);
    glImageBytes = glFrameLayout.imageBytes;
    FrameLayoutChanged();
}

int CapturePrepare()
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    glJunbiChuuFlag = 1;
    FrameGeometryApply();
    FrameWindowsShow();

    if (!CompDataLoad(kCompDataPath)) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        MessageBoxA(glhMainWnd,
                    "「圧縮設定」をしてください。わからないときはメニューの「説明」にある「圧縮設定の説明」を見てください。",
                    "", MB_TOPMOST);
        glJunbiChuuFlag = 0;
        return 0;
    }
    CapSurfaceOwnSelect(200);
    if (!CapturePicturesCreate()) {
        MemShortShow();
        glJunbiChuuFlag = 0;
        return 0;
    }
    // The wanted ring size follows from the written frame size; RingBuild may make fewer slots.
    const int want = BmpSuuCal(glWriteWidth, glWriteHeight);
    DebugTrace(kBmpSuuCalTrace, glWriteWidth * glWriteHeight);
    if (!RingReady(want)) {
        return 0;
    }

    // Sound byte counts start again from zero for the new preparation.
    for (auto& b : glFileWaveBytes) {
        b = 0;
    }
    StreamFormatFill();
    // The device is tried now, so that a missing one is known before the
    // standby capture.
    WaveRec(0, glWaveBuf[0].view, glWaveBufBytes);
    PreviewSizeFit();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return 1;
}

int StandbyPrepare()
{
    FrameGeometryApply();
    SetWindowPos(glhMainWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (glhHanniWnd != nullptr) {
        SetWindowPos(glhHanniWnd, glhMainWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    glJunbiChuuFlag = 1;
    CapSurfaceOwnSelect(10);
    if (!CapturePicturesCreate()) {
        MemShortShow();
        glJunbiChuuFlag = 0;
        return 0;
    }
    for (auto& b : glFileWaveBytes) {
        b = 0;
    }
    // A ring that already exists keeps its size; otherwise the size is computed from the frame
    // size as in CapturePrepare.
    if (!RingReady(glBMPSuu > 0 ? glBMPSuu.load() : BmpSuuCal(glWriteWidth, glWriteHeight))) {
        return 0;
    }

    // The stills of a recording start anew with the file 0 of its standby.
    SceneStillsCreate();

    StreamFormatFill();
    if (!CompDataLoad(kCompDataPath)) {
        MessageBoxA(glhMainWnd, "圧縮方式を選択してください。", "", 0);
        CompDataChoose(kCompDataPath);
    }
    // Only warns: preparation goes on with the uncompressed setting.
    if (glCompVars.fccHandler == vemtra::avi::kHandlerUncompressed) {
        MessageBoxA(glhMainWnd, "すみません。無圧縮はできません。", "<(;_ _)>", MB_TOPMOST);
    }
    // The codec is opened in query mode only to check that it can be opened; it is closed again at
    // once.
    HIC hic = ICOpen(ICTYPE_VIDEO, glCompVars.fccHandler, ICMODE_QUERY);
    if (hic != nullptr) {
        ICClose(hic);
    } else {
        MessageBoxA(glhMainWnd, "圧縮方式を選択しなおしてください。", "<(;_ _)>", MB_TOPMOST);
        return 0;
    }

    // Any earlier stream and writer of file 0 are released before the file 0 sound and video files
    // are deleted.
    glFileStream[0].reset();
    glFileAvi[0].reset();
    char path[MAX_PATH];
    AudioPath(path, 0);
    DeleteFileA(path);
    // path keeps the Video0 name, which the stream is then created on. Timing with no frame rate
    // falls back to 30 frames per second.
    VideoPath(path, 0);
    DeleteFileA(path);
    glKeyCount = 0;
    if (!CreateCompressedStream(path, glTiming.framesPerSec > 0 ? glTiming.framesPerSec : 30.0, &glFileAvi[0],
                                &glFileStream[0])) {
        glFileStream[0].reset();
        glFileAvi[0].reset();
        DeleteFileA(path);
        if (glhHanniWnd != nullptr) {
            RECT r;
            GetWindowRect(glhHanniWnd, &r);
            SetWindowPos(glhHanniWnd, nullptr, 0, 0, r.right - r.left + 2, r.bottom - r.top + 2,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        }
        return 0;
    }
    SetWindowTextA(glhRecTimeEdit, "00:00:00");
    return 1;
}
