#include "recorder/capture_tick.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_ring.h"
#include "recorder/capture_state.h"
#include "recorder/core/aspect_rules.h"
#include "recorder/core/capture_rules.h"
#include "recorder/core/change_measure.h"
#include "recorder/core/sound_clock.h"
#include "recorder/core/wave_position.h"
#include "recorder/petit_rewind.h"
#include "recorder/pointer_capture.h"
#include "recorder/recorder_globals.h"
#include "recorder/slideshow_panel.h"

namespace {

HDC glhTickDisplayDC;
constexpr uint32_t kWavePosObserveSlackMs = 2;
// The sound position of the current run, followed by the tick alone.
WavePosClock glTickWavePos;
uint32_t glTickWaveSerial = 0xFFFFFFFFu;
int32_t glTickWaveTraceMs = 0;

// Notes what the device has delivered now; a new run starts a new clock,
// at the rate the previous run measured for the device.
void WavePosFollow()
{
    const uint32_t serial = WaveRunSerial();
    if (serial != glTickWaveSerial) {
        glTickWaveSerial = serial;
        WavePosRestart(&glTickWavePos, WaveRunStartMs(), glTiming.bytesPerMs, glWaveFormat.nBlockAlign);
        glTickWaveTraceMs = 0;
    }
    if (!WaveRunSilent()) {
        // A count read late for its time would lift the position line above
        // the sound: the time is read on both sides, and an observation
        // that was held up in between is left out.
        const uint32_t before = timeGetTime();
        const uint32_t bytes = WaveRunBytes(before);
        const uint32_t after = timeGetTime();
        if (after - before <= kWavePosObserveSlackMs) {
            WavePosObserve(&glTickWavePos, after, bytes);
        }
        // Once a second: ms of the run, of the delivered sound and of the
        // position line, the line's lead in tenths of a ms, the rate's
        // difference from the nominal one in millionths.
        const WavePosClock& c = glTickWavePos;
        if (c.lastMs - glTickWaveTraceMs >= 1000 || c.lastMs < glTickWaveTraceMs) {
            glTickWaveTraceMs = c.lastMs;
            DebugTrace("●WavePos", c.lastMs, static_cast<long>(bytes / c.nominal),
                       static_cast<long>(WavePosAt(c, after) / c.nominal), static_cast<long>(c.lead / c.nominal * 10),
                       static_cast<long>((c.rate / c.nominal - 1.0) * 1e6));
        }
    }
}

// Where in the current run's sound the instant `ms` lies: on the tick's
// time without a device, otherwise by the run's sound position clock.
uint32_t RunPosAt(uint32_t ms)
{
    return WaveRunSilent() ? WaveRunBytes(ms) : WavePosStamp(&glTickWavePos, ms);
}

constexpr int kTickKillWaitMs = 5000;

// The tick hands everything that changes windows or the device to the main
// thread, which owns them; it never waits for the main thread.
void PostButton(int id)
{
    PostMessageA(glhMainWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(glhMainWnd, id)));
}

void StopPost()
{
    if (!glStopPosted.exchange(1)) {
        PostButton(kIdStop);
    }
}

void SplitPost()
{
    if (!glSplitPosted.exchange(1)) {
        PostMessageA(glhMainWnd, WM_COMMAND, MAKEWPARAM(kMenuSplit, 0), 0);
    }
}

// One press of the Pause key toggles once: a press is the key going down.
void PauseKeyPoll()
{
    // Bit 0 catches a press shorter than the tick period.
    const bool down = (GetAsyncKeyState(VK_PAUSE) & 0x8001) != 0;
    const bool was = glPauseKeyDown.exchange(down ? 1 : 0) != 0;
    // Under the rewind window the key does nothing: its message would wait
    // behind the window and resume the recording as soon as it closed.
    if (down && !was && !glPetitRewindOpen) {
        PostButton(kIdPause);
    }
}

// A held Esc stops once; it must be released before it stops again.
void EscKeyPoll()
{
    const bool down = (GetAsyncKeyState(VK_ESCAPE) & 0x8001) != 0;
    if (glEscState == 27) {
        if (!down) {
            glEscState = 0;
        }
        return;
    }
    if (down) {
        glEscState = 27;
        StopPost();
    }
}

bool Idle()
{
    return glRokuonChuuFlag != 1 || glIchijiTeishiFlag != 0 || glTeishiFlag != 0;
}

void ElapsedUpdate(int file)
{
    if (glTeishiFlag || file == 0) {
        return;
    }
    uint64_t sum = WaveRunBytes(timeGetTime());
    for (int i = 1; i <= file && i < kFileSuu; ++i) {
        sum += glFileWaveBytes[i];
    }
    const int32_t ms = static_cast<int32_t>(static_cast<double>(sum) / glTiming.bytesPerMs);
    glRecMs = ms;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(glhRecTimeEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 200,
                        &result);
}

void Grab(HDC surface)
{
    const int left = glHanniLeft, top = glHanniTop;
    const bool lr = glRecHantenLR != 0, ud = glRecHantenUD != 0;
    if (glRecBaiX == 1.0f && glRecBaiY == 1.0f && !lr && !ud) {
        BitBlt(surface, glOffsetX, glOffsetY, glScaledWidth, glScaledHeight, glhTickDisplayDC, left, top, SRCCOPY);
    } else {
        // A mirror turns the destination around.
        const MirrorRect d = MirrorDest(glOffsetX, glOffsetY, glScaledWidth, glScaledHeight, lr, ud);
        StretchBlt(surface, d.x, d.y, d.w, d.h, glhTickDisplayDC, left, top, glRecWidth, glRecHeight, SRCCOPY);
    }
    GdiFlush();
}

// With the slideshow attached, the panel as it is on screen (its black
// right edge too) fills the strip right of the range. It is copied with
// every grab, before the change is judged: a slide that changes is a change.
void SlideShowCopy(HDC surface)
{
    HDC panel = glhSSWndDC;
    if (glSSTsukeFlag && panel != nullptr && surface != nullptr) {
        BitBlt(surface, glScaledWidth, 0, glSSWidth, glSSHeight, panel, 0, 0, SRCCOPY);
        GdiFlush();
    }
}

// Takes the grabbed picture of the current slot into the ring; it was
// grabbed at `grabMs`.
void Accept(int file, uint32_t tickTime, uint32_t grabMs)
{
    const int cap = glCapSlot, prev = glPrevSlot;
    glSlotWaveBytes[cap] = glFileWaveBytes[file] + RunPosAt(grabMs);
    glSlotMs[prev] = SlotMsCal(glSlotWaveBytes[cap], glSlotWaveBytes[prev], glTiming.bytesPerMs);
    // Every accepted picture: the file, the grab's tick time, its stamp
    // and what the device had delivered then (both in bytes of the file's
    // sound), how much the picture changed.
    DebugTrace("●Grab", file, static_cast<long>(grabMs), static_cast<long>(glSlotWaveBytes[cap]),
               static_cast<long>(glFileWaveBytes[file] + WaveRunBytes(grabMs)), glSlotChange[cap]);

    FSFMBitmapDC& surface = glGamenSUglBufDC[1];
    FSFMBitmapDC& preview = glGamenSUglBufDC[0];
    InvalidateRect(glhMainWnd, &glPreviewRect, FALSE);
    GdiFlush();
    BitBlt(preview.memDC, 0, 0, glScaledWidth, glScaledHeight, surface.memDC, glOffsetX, glOffsetY, SRCCOPY);
    GdiFlush();

    SelectObject(surface.memDC, glCapSurfaceOwnBitmap);
    int next = cap + 1;
    if (next >= glBMPSuu) {
        next = 0;
    }
    glCapSlot = next;
    if (glBufBMP[next].hBmp == nullptr) {
        return;
    }
    SelectObject(surface.memDC, glBufBMP[next].hBmp);

    glFileCapFrames[file] += 1;
    glFilePending[file] += 1;
    glFrameCount += 1;

    if (glSplitRequest != 0) {
        // A file that could not take even its first frame (a full disk)
        // would only be followed by more such files: the recording stops.
        if (glFileWritten[file] == 0 && file > 0) {
            StopPost();
        } else {
            SplitPost();
        }
    }
    const int32_t t = SoundMsCal(glFileWaveBytes[file] + WaveRunBytes(timeGetTime()), glTiming.bytesPerMs);
    if (file > 0 && SoundSplitDue(t)) {
        SplitPost();
    }
    glLastFrameTime = tickTime;
}

// A slot reused under a new layout still holds the margins of the old one
// (another range's columns, a detached slideshow's strip): black first.
void SlotMarginsFresh(int slot)
{
    static uint32_t slotGen[kRingSlotMax];
    const uint32_t gen = glFrameLayoutGen.load(std::memory_order_acquire);
    if (slot >= 0 && slot < kRingSlotMax && slotGen[slot] != gen) {
        FrameMarginClear(SlotPixels(slot), glFrameLayout);
        slotGen[slot] = gen;
    }
}

void GrabLoop(int file, uint32_t tickTime)
{
    FSFMBitmapDC& surface = glGamenSUglBufDC[1];
    for (;;) {
        if (glTimeDivider == 0) {
            ElapsedUpdate(file);
        }
        glTimeDivider = glTimeDivider >= 10 ? 0 : glTimeDivider + 1;
        // While the first pictures of a file wait for a change, the keys
        // must still be able to pause or stop.
        PauseKeyPoll();
        EscKeyPoll();
        if (Idle() || glFileNum != file) {
            return;
        }
        if (surface.memDC == nullptr || glGamenSUglBufDC[0].memDC == nullptr || glJunbiChuuFlag) {
            return;
        }
        SlotMarginsFresh(glCapSlot);
        const uint32_t grabStart = timeGetTime();
        Grab(surface.memDC);
        PointerIntoGrab(SlotPixels(glCapSlot));
        SlideShowCopy(surface.memDC);
        const uint32_t grabMs = grabStart + (timeGetTime() - grabStart) / 2;
        int prev = glCapSlot - 1;
        if (prev == -1) {
            prev = glBufBMPSuuMinus1;
        }
        glPrevSlot = prev;
        const uint8_t* p = SlotPixels(prev);
        const uint8_t* c = SlotPixels(glCapSlot);
        if (p == nullptr || c == nullptr || glJunbiChuuFlag) {
            return;
        }
        const int32_t change =
            ChangeMeasure(p, c, glFrameLayout, glYokogireBoushiFlag != 0, &glJunbiChuuFlag) +
            (glSSTsukeFlag ? StripChangeMeasure(p, c, glFrameLayout, glSSWidth, glSSHeight, &glJunbiChuuFlag) : 0);
        glSlotChange[glCapSlot] = change;
        int32_t noChangeRun = glNoChangeRun, retryCount = glRetryCount;
        const GrabVerdict v =
            GrabJudge(change, glFileCapFrames[file], glDougaTeishiStopFlag != 0, &noChangeRun, &retryCount);
        glNoChangeRun = noChangeRun;
        glRetryCount = retryCount;
        if (v == GrabVerdict::kVideoStopped) {
            StopPost();
            return;
        }
        if (v == GrabVerdict::kRetry) {
            Sleep(kRetryWaitMs);
            continue;
        }
        Accept(file, tickTime, grabMs);
        return;
    }
}

void KeysAndLimits()
{
    if (Idle()) {
        return;
    }
    EscKeyPoll();
    if (glStopTimerFlag == 1 && static_cast<uint32_t>(glRecMs.load()) > static_cast<uint32_t>(glStopTimerMs.load())) {
        StopPost();
    }
    if (glRecMs > glMaxRecMs) {
        StopPost();
    }
}

void CALLBACK CaptureTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    if (glRokuonChuuFlag != 1 || glTickInside.exchange(1)) {
        return;
    }
    const uint32_t tickTime = timeGetTime();
    glTickTime = tickTime;
    PauseKeyPoll();
    if (glIchijiTeishiFlag || glTeishiFlag) {
        glLastFrameTime = tickTime;
        glTickInside = 0;
        return;
    }
    WavePosFollow();
    const int file = glFileNum;
    const bool first = glFileCapFrames[file] == 0;
    if (glCapSleepMs > 0) {
        Sleep(glCapSleepMs);
    }
    if (FrameDue(tickTime, glLastFrameTime, first, glTiming)) {
        GrabLoop(file, tickTime);
    }
    KeysAndLimits();
    glTickInside = 0;
}

}  // namespace

void CaptureTickStart()
{
    if (glhTickDisplayDC == nullptr) {
        glhTickDisplayDC = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    }
    glCaptureTimerId = timeSetEvent(glTiming.tickMs, glTiming.tickMs, CaptureTick, 0, TIME_PERIODIC);
}

void CaptureTickKill()
{
    if (glCaptureTimerId != 0) {
        timeKillEvent(glCaptureTimerId);
        glCaptureTimerId = 0;
    }
    // A pass still running (it may be waiting for a first changed picture)
    // sees the cleared flags and ends soon.
    for (int waited = 0; glTickInside && waited < kTickKillWaitMs; waited += 5) {
        Sleep(5);
    }
}

void CaptureStart()
{
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    glLastFrameTime = timeGetTime();

    for (int n = 0; n < kFileSuu; ++n) {
        glFileCapFrames[n] = 0;
        glFilePending[n] = 0;
        glFileWritten[n] = 0;
        glFileWaveBytes[n] = 0;
        glBatchLeft[n] = 0;
        glFileClosed[n] = 0;
    }
    glFrameCount = 0;
    glFlushState = 0;
    glFileNum = 0;
    glWriteSlot = 0;
    glCapSlot = 0;
    glPrevSlot = 0;
    glLastFrameTime = 0;
    glCancelFlag = 0;
    glSplitRequest = 0;
    glSplitPosted = 0;
    glStopPosted = 0;
    glNoChangeRun = 0;
    glRetryCount = 0;
    glCapSleepMs = 0;
    glFileBytes = 0;
    for (int s = 0; s < kRingSlotMax; ++s) {
        glSlotWaveBytes[s] = 0;
        glSlotMs[s] = 0;
        glSlotChange[s] = 0;
    }
    if (glBMPSuu > 0 && glGamenSUglBufDC[1].memDC != nullptr) {
        SelectObject(glGamenSUglBufDC[1].memDC, glBufBMP[0].hBmp);
    }

    glTiming = CaptureTimingCal(glSampleRate, glChannels);
    glFrameMs = glTiming.frameMs;
    WaveRec(0, glWaveBuf[0].view, glWaveBufBytes);
    if (glhHanniWnd != nullptr) {
        ShowWindow(glhHanniWnd, SW_HIDE);
    }
    for (int waited = 0; !glFileStream[0] && waited < 3000; waited += 30) {
        Sleep(30);
    }
    FrameWriterStart();
    CaptureTickStart();
    glRokuonChuuFlag = 1;
    SetWindowPos(glhMainWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}
