/*
 * Plays the editor's preview sounds through one wave-out device, one header and one format, so
 * only one sound can play at a time. Each start first calls PreviewSoundStop, which closes the
 * device and frees whichever heap buffer its flag marks. Play opens the device with a window
 * callback, and the window hands each done message to PreviewSoundDone, which ignores stale ones.
 * While the audio knob is dragged, ScrubSound keeps the device open and rewrites the same header
 * from a static buffer; ScrubEnd closes it.
 */
#include "editor/preview_sound.h"

#include "editor/core/render_state.h"  // glNowWaveVol

#include <cstring>
#include <vector>

#include "common/core/wave_err_text.h"
#include "editor/core/document.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/preview_rules.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_format.h"
#include "editor/editor_globals.h"
#include "editor/main_window.h"

HWAVEOUT glWaveOut;
WAVEHDR glWaveOutHdr;
WAVEFORMATEX glWaveOutFormat;
// Each flag marks which sound owns the device; the segment and mix flags also mean their heap
// buffer is still allocated and must be freed on stop.
uint8_t glSegSoundFlag, glMixSoundFlag, glScrubFlag;
// Slider x of the last scrub write; a later write happens only once the knob has moved off it.
int16_t glScrubLastX = -1;

namespace {

// Bytes in the first scrub piece: 15000 16-bit samples. glScrubBuf holds exactly this many bytes,
// so later pieces are capped at it.
constexpr uint32_t kScrubLen = 30000;
HGLOBAL glSegSoundBuf;
HGLOBAL glMixSoundBuf;
int16_t glScrubBuf[kScrubLen / 2];

// Mono 16-bit PCM at the element rate: block align is 1 channel × 2 bytes, and the byte rate is
// the sample rate × 2.
WAVEFORMATEX ElFormat()
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kElSampleRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kElSampleRate * 2;
    return f;
}

// With report false a failure stays silent; the mix sound uses this so the video still plays
// without its box.
bool Check(MMRESULT r, const char* call, bool report)
{
    if (r == MMSYSERR_NOERROR) {
        return true;
    }
    if (report) {
        MessageBoxA(glhMainWnd, WaveErrText(r).c_str(), call, MB_TOPMOST);
    }
    return false;
}

// Opens the device for the shared header and format and writes it.
bool Play(void* data, DWORD bytes, bool report)
{
    if (glWaveOutSuu == 0) {
        return false; // told once by the preview; the scrub stays silent
    }
    // Zeroed so flags and links from the previous write do not carry over into this one.
    glWaveOutHdr = {};
    glWaveOutHdr.lpData = static_cast<LPSTR>(data);
    glWaveOutHdr.dwBufferLength = bytes;
    // BEGINLOOP|ENDLOOP with one loop plays the buffer once.
    glWaveOutHdr.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    glWaveOutHdr.dwLoops = 1;
    glWaveOutFormat = ElFormat();
    HWAVEOUT h = nullptr;
    // CALLBACK_WINDOW posts the device's done message to the main window. glWaveOut is set only
    // after the open succeeds.
    if (!Check(waveOutOpen(&h, glWaveOutDevice, &glWaveOutFormat, reinterpret_cast<DWORD_PTR>(glhMainWnd), 0,
                           CALLBACK_WINDOW),
               "waveOutOpen", report)) {
        return false;
    }
    glWaveOut = h;
    if (!Check(waveOutPrepareHeader(h, &glWaveOutHdr, sizeof glWaveOutHdr), "waveOutPrepareHeader", report) ||
        !Check(waveOutWrite(h, &glWaveOutHdr, sizeof glWaveOutHdr), "waveOutWrite", report)) {
        // The handle is cleared after closing, so a later DeviceClose does not touch a closed
        // device; the caller still owns and frees the buffer.
        waveOutUnprepareHeader(h, &glWaveOutHdr, sizeof glWaveOutHdr);
        waveOutClose(h);
        glWaveOut = nullptr;
        return false;
    }
    return true;
}

// waveOutReset hands back a queued header before it is unprepared. A second call does nothing
// because the handle is cleared.
void DeviceClose()
{
    if (glWaveOut != nullptr) {
        waveOutReset(glWaveOut);
        waveOutUnprepareHeader(glWaveOut, &glWaveOutHdr, sizeof glWaveOutHdr);
        waveOutClose(glWaveOut);
        glWaveOut = nullptr;
    }
}

// GMEM_ZEROINIT without GMEM_MOVEABLE gives fixed memory, whose handle is its pointer, which the
// cast relies on. A zero size still allocates 2 bytes, so the handle is never an empty allocation.
HGLOBAL BufferOf(const int16_t* src, size_t bytes)
{
    HGLOBAL g = GlobalAlloc(GMEM_ZEROINIT, bytes > 0 ? bytes : 2);
    if (g != nullptr && bytes > 0 && src != nullptr) {
        std::memcpy(static_cast<void*>(g), src, bytes);
    }
    return g;
}

}  // namespace

// The device is closed before any buffer is freed, so it is no longer reading them. The scrub
// buffer is static, so only its flag is cleared.
void PreviewSoundStop()
{
    if (glScrubFlag || glSegSoundFlag || glMixSoundFlag) {
        DeviceClose();
        glScrubFlag = 0;
    }
    if (glSegSoundFlag) {
        glSegSoundFlag = 0;
        GlobalFree(glSegSoundBuf);
        glSegSoundBuf = nullptr;
    }
    if (glMixSoundFlag) {
        glMixSoundFlag = 0;
        GlobalFree(glMixSoundBuf);
        glMixSoundBuf = nullptr;
    }
}

void PreviewSoundDone(HWAVEOUT device, const WAVEHDR* hdr)
{
    if (device == nullptr || device != glWaveOut || hdr != &glWaveOutHdr) {
        return;
    }
    // Still queued means the scrub rewrote the header after this message was posted; stopping now
    // would cut off the new piece.
    if ((glWaveOutHdr.dwFlags & WHDR_INQUEUE) != 0) {
        return; // written again since
    }
    PreviewSoundStop();
}

void SegmentSoundStart()
{
    PreviewSoundStop();
    TitleMessage(glhMainWnd, "【おと】", 3);
    MenuEnableSet(0);
    const int16_t* data = nullptr;
    SoundRange range = {0, 0};
    if (glWaveTrackFlag == 1) {
        WaveNowLookup();
        const int w = glWaveNowElNum;
        // Checking the segment number against the count keeps the read of glWaveKukanPos[k + 1]
        // inside the segments. Example: a segment ends at frame 500 and the index is 420, so left
        // is 80 frames.
        if (w >= 0 && w < kElMax && glWaveNowKukanNum < glWaveKukanSuu) {
            const uint32_t left = glWaveKukanPos[glWaveNowKukanNum + 1] - glWaveNowIndex;
            range = PreviewWaveSound(w, glWaveNowIndexInNowEl, left);
            data = glWaveElData[w];
        }
    } else {
        NowLookup();
        const int e = glNowElNum;
        if (e >= 0 && e < kElMax && glKukanSuu > 0) {
            const uint32_t left = glKukanPos[glNowKukanNum + 1] - glNowIndex;
            range = PreviewElementSound(e, glNowIndexInNowEl, left);
            data = glElWaveData[e];
        }
    }
    if (data != nullptr && range.size > 0) {
        // range.offset is in bytes and data is int16_t, so it is halved to a sample index.
        glSegSoundBuf = BufferOf(data + range.offset / 2, range.size);
        if (glSegSoundBuf != nullptr) {
            // Also closes a handle left open while no flag was set, which PreviewSoundStop would
            // skip.
            DeviceClose();
            if (Play(static_cast<void*>(glSegSoundBuf), static_cast<DWORD>(range.size), true)) {
                glSegSoundFlag = 1;
            } else {
                // The flag stays 0 on failure, so PreviewSoundStop would never free this buffer;
                // it is freed here.
                GlobalFree(glSegSoundBuf);
                glSegSoundBuf = nullptr;
            }
        }
    }
    MenuEnableSet(1);
}

bool MixSoundStart()
{
    PreviewSoundStop();
    bool waveSound = false;
    // waveSound is true when any audio segment holds an element (number >= 0).
    for (int i = 0; i < glWaveKukanSuu; ++i) {
        waveSound = waveSound || glWaveKukanElNum[i] >= 0;
    }
    if (glKukanSuu == 0 && !waveSound) {
        MessageBoxA(glhMainWnd, "（‘ v‘）/　動画や音がドロップされていないので再生できません", "全ての音を再生",
                    MB_TOPMOST);
        return false;
    }
    // Audio only: no box, and false, just as when nothing is there.
    if (glKukanSuu == 0) {
        return false; // no video segment to play
    }
    TitleMessage(glhMainWnd, "【動画ストリームと音ストリームの音を再生　】", 3);
    const MixStart start = MixStartFind();
    // Clamps the start to the last frame when the mix start lies past the timeline.
    glNowIndex = start.videoIndex < glTotalFrames ? start.videoIndex : glTotalFrames - 1;
    NowLookup();
    const int e = glNowElNum;
    if (e < 0 || e >= kElMax) {
        // From here on, true means play the video even when no sound could be made.
        return true;
    }
    const uint32_t left = glKukanPos[glNowKukanNum + 1] - glNowIndex;
    const SoundRange v = PreviewElementSound(e, glNowIndexInNowEl, left);
    const size_t count = v.size / 2;
    if (count == 0 || glElWaveData[e] == nullptr) {
        return true;
    }
    // Sized by the video range; MixSamples writes count samples into it. Without an audio segment,
    // the audio stays null at volume 50.
    glMixSoundBuf = GlobalAlloc(GMEM_ZEROINIT, v.size);
    if (glMixSoundBuf == nullptr) {
        return true;
    }
    const int16_t* audio = nullptr;
    size_t audioCount = 0;
    uint8_t audioVol = 50;
    if (start.waveEl >= 0 && glWaveElData[start.waveEl] != nullptr) {
        // From where the audio segment starts inside its element.
        const int w = start.waveEl;
        const uint32_t frames = glWaveKukanPos[start.waveKukan + 1] - glWaveKukanPos[start.waveKukan];
        // The range covers the whole audio segment, in frames, from where it starts inside its
        // element.
        const SoundRange a = PreviewWaveSound(w, static_cast<uint32_t>(glWaveKukanElStart[start.waveKukan]), frames);
        audio = glWaveElData[w] + a.offset / 2;
        audioCount = a.size / 2;
        audioVol = WaveEDVol[start.waveKukan];
    }
    MixSamples(glElWaveData[e] + v.offset / 2, count, EDVol[glNowKukanNum], audio, audioCount, audioVol,
               static_cast<int16_t*>(static_cast<void*>(glMixSoundBuf)));
    // report is false, so a device failure only leaves the video playing without sound.
    if (Play(static_cast<void*>(glMixSoundBuf), static_cast<DWORD>(v.size), false)) {
        glMixSoundFlag = 1;
    } else {
        GlobalFree(glMixSoundBuf);
        glMixSoundBuf = nullptr;
    }
    return true;
}

void ScrubSound()
{
    const int w = glWaveNowElNum;
    if (w < 0 || w >= kElMax || glWaveElData[w] == nullptr) {
        if (glScrubFlag) {
            ScrubEnd();
        }
        return;
    }
    // A segment number at or past kKukanMax takes the volume of segment 0.
    glNowWaveVol = WaveEDVol[glWaveNowKukanNum < kKukanMax ? glWaveNowKukanNum : 0];
    // The frame's place in the sound by its time, as the render reads it.
    const SoundRange frame = PreviewWaveSound(w, glWaveNowIndexInNowEl, 1);
    const uint64_t offset = frame.offset;
    // First call: a full 30000-byte piece. Example: with an element of 100000 bytes and an offset
    // of 75000, 105000 >= 100000, so nothing plays.
    if (!glScrubFlag) {
        if (offset + kScrubLen >= static_cast<uint64_t>(glWaveElSize[w])) {
            return; // near the end nothing is played
        }
        PreviewSoundStop();
        std::memcpy(glScrubBuf, glWaveElData[w] + offset / 2, kScrubLen);
        ScrubScale(glScrubBuf, kScrubLen / 2, glNowWaveVol);
        if (Play(glScrubBuf, kScrubLen, true)) {
            glScrubFlag = 1;
        }
        // Recorded even when Play fails; the flag stays 0, so the next call tries a full piece
        // again.
        glScrubLastX = static_cast<int16_t>(glWaveSliderX);
        return;
    }
    if (glScrubLastX == glWaveSliderX) {
        return;
    }
    glScrubLastX = static_cast<int16_t>(glWaveSliderX);
    const uint32_t bytes = static_cast<uint32_t>(frame.size);
    // Later pieces are one frame's bytes, and only when they fit both the buffer and the element.
    if (bytes == 0 || bytes > kScrubLen || offset + bytes > static_cast<uint64_t>(glWaveElSize[w])) {
        return;
    }
    // The header may still be in the device's queue: take it back first.
    waveOutReset(glWaveOut);
    waveOutUnprepareHeader(glWaveOut, &glWaveOutHdr, sizeof glWaveOutHdr);
    std::memcpy(glScrubBuf, glWaveElData[w] + offset / 2, bytes);
    ScrubScale(glScrubBuf, bytes / 2, glNowWaveVol);
    glWaveOutHdr.lpData = reinterpret_cast<LPSTR>(glScrubBuf);
    glWaveOutHdr.dwBufferLength = bytes;
    glWaveOutHdr.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    glWaveOutHdr.dwLoops = 1;
    if (!Check(waveOutPrepareHeader(glWaveOut, &glWaveOutHdr, sizeof glWaveOutHdr), "waveOutPrepareHeader", true) ||
        !Check(waveOutWrite(glWaveOut, &glWaveOutHdr, sizeof glWaveOutHdr), "waveOutWrite", true)) {
        // A failed rewrite closes the device and clears the scrub, after the boxes Check showed.
        ScrubEnd();
    }
}

void ScrubEnd()
{
    if (glScrubFlag) {
        DeviceClose();
        glScrubFlag = 0;
    }
}
