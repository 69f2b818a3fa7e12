/*
 * Drives one wave-in device through the single shared WAVEHDR or, when the user declines a missing
 * device, runs a silent recording whose byte count grows with elapsed time up to the buffer's
 * remaining capacity. WaveRec starts a file's first run, WaveTeishi and WaveSaikai pause and
 * resume it, and WaveStop ends it. Every run that starts gets a new serial and start tick.
 * WaveRunBytes reports the current run's bytes from either source. WaveRunBytesTake moves them
 * into glFileWaveBytes[n] and restarts the count at zero, so a resume writes right after what the
 * file already holds.
 */
#include "recorder/wave_rec.h"

#include <cstdio>

#include "common/core/wave_err_text.h"
#include "common/win/file_map.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/core/wave_silent_bytes.h"
#include "recorder/recorder_globals.h"

std::atomic<uint32_t> glFileWaveBytes[51];
std::atomic<uint8_t> glWaveNashiFlag{0};

namespace {

// A run without a device: its start and how much the buffer can still take.
std::atomic<uint8_t> glWaveNashiRunFlag{0};
// Every run, with or without a device: when it started (the start time is
// stored before the serial changes).
std::atomic<uint32_t> glWaveRunSerial{0};
std::atomic<uint32_t> glWaveRunStartMs{0};

void RunStartNote()
{
    glWaveRunStartMs = timeGetTime();
    glWaveRunSerial += 1;
}
std::atomic<uint32_t> glWaveNashiStartMs{0};
std::atomic<uint32_t> glWaveNashiCapacity{0};

constexpr UINT kHdrBytes = sizeof(WAVEHDR);

// The device writes dwBytesRecorded while other threads read it.
uint32_t HdrBytesRead()
{
    // dwBytesRecorded is a plain header field, so the GCC atomic builtins give it relaxed
    // word-sized access.
    return __atomic_load_n(&glWaveHdr.dwBytesRecorded, __ATOMIC_RELAXED);
}

void HdrBytesWrite(uint32_t bytes)
{
    __atomic_store_n(&glWaveHdr.dwBytesRecorded, bytes, __ATOMIC_RELAXED);
}

void HdrFill(uint8_t* buffer, uint32_t length)
{
    // Zeroing clears the dwFlags and dwBytesRecorded left by the previous run, so the header can
    // be prepared again and the new run counts from 0.
    ZeroMemory(&glWaveHdr, sizeof glWaveHdr);
    glWaveHdr.lpData = reinterpret_cast<LPSTR>(buffer);
    glWaveHdr.dwBufferLength = length;
    glWaveHdr.dwLoops = 1;
}

void NashiRunStart(uint32_t capacity)
{
    glWaveNashiStartMs = timeGetTime();
    glWaveNashiCapacity = capacity;
    // The flag is set after the start and the capacity, so a reader that sees it set also sees
    // this run's values.
    glWaveNashiRunFlag = 1;
    RunStartNote();
}

// The run's bytes are frozen in the header, as a closed device leaves them.
void NashiRunEnd()
{
    if (glWaveNashiRunFlag) {
        // The header is written before the flag clears, so a reader switching from the time-based
        // count to HdrBytesRead sees the frozen value.
        HdrBytesWrite(WaveRunBytes(timeGetTime()));
        glWaveNashiRunFlag = 0;
    }
}

bool StopOrFinalisationPending()
{
    return glTeishiFlag == 1 || glKetsugouChuuFlag == 1;
}

// The device is missing or disabled: record without sound, or end here.
void WaveOpenFailed(uint32_t length)
{
    MessageBoxA(glhMainWnd, "録音を開始できません。録音デバイスが無いか、無効になっている可能性があります。", "録音の失敗",
                MB_TOPMOST);
    if (MessageBoxA(glhMainWnd, "録音せずに録画しますか？", "waveInOpen", MB_TOPMOST | MB_YESNO) == IDYES) {
        // With both flags set, later WaveRec and WaveSaikai calls go silent without asking, and
        // the whole length becomes the silent run's capacity.
        glOtoNashiFlag = 1;
        glWaveNashiFlag = 1;
        NashiRunStart(length);
        glRokuonChuuFlag = 1;
        return;
    }
    MessageBoxA(glhMainWnd,
                "録音デバイスがある場合は有効に、無い場合はステレオミキサーをインストールしてください。（‘ v‘）/　Vemtraは一旦閉じます。",
                "録音の失敗", MB_TOPMOST);
    // The main window's WM_DESTROY saves the settings and releases everything.
    SendMessageA(glhMainWnd, WM_DESTROY, 0, 0);
    // WaveRec never returns on this path.
    ExitProcess(0);
}

// Opens the device into glWaveHdr as it stands; false when it did not open.
bool DeviceOpen()
{
    HWAVEIN in = nullptr;
    // CALLBACK_WINDOW sends the device's notifications to the main window; glWaveIn is set only on
    // success.
    const MMRESULT r = waveInOpen(&in, glWaveInDevice, &glWaveFormat, reinterpret_cast<DWORD_PTR>(glhMainWnd), 0,
                                  CALLBACK_WINDOW);
    if (r != MMSYSERR_NOERROR) {
        return false;
    }
    glWaveIn = in;
    return true;
}

}  // namespace

void WaveInErrShow(MMRESULT result, const char* call)
{
    if (result != MMSYSERR_NOERROR) {
        MessageBoxA(glhMainWnd, WaveErrText(result).c_str(), call, MB_TOPMOST);
    }
}

void WaveRec(int n, uint8_t* buffer, uint32_t length)
{
    DebugTrace("●●●　WaveRec dwLength", static_cast<long>(length), n);
    // A run already started, with or without a device, is left as it is.
    if (glRokuonChuuFlag == 1) {
        DebugTrace("　WaveRec ●glRokuonChuuFlag", glRokuonChuuFlag);
        return;
    }
    // Here nothing starts and glRokuonChuuFlag keeps its value.
    if (buffer == nullptr || StopOrFinalisationPending()) {
        return;
    }
    HdrFill(buffer, length);

    // Once the user chose to record without sound, the device is not asked
    // again (at every split or standby) until "音を入れない" is turned off.
    if (glWaveNashiFlag == 1 && glOtoNashiFlag == 1) {
        NashiRunStart(length);
        glRokuonChuuFlag = 1;
        return;
    }
    // Sound is wanted again, so the device is tried, and a failure asks the user anew.
    glWaveNashiFlag = 0;

    if (!DeviceOpen()) {
        WaveOpenFailed(length);
        return;
    }
    WaveInErrShow(waveInPrepareHeader(glWaveIn, &glWaveHdr, kHdrBytes), "waveInPrepareHeader");
    // This is checked again after the prepare. When a stop or finalisation came in meanwhile, the
    // buffer is not queued, no run is noted and glRokuonChuuFlag stays 0.
    if (!StopOrFinalisationPending()) {
        WaveInErrShow(waveInAddBuffer(glWaveIn, &glWaveHdr, kHdrBytes), "waveInAddBuffer");
        // The run is noted before waveInStart, so the device never runs under the previous run's
        // serial.
        RunStartNote();
        WaveInErrShow(waveInStart(glWaveIn), "waveInStart");
        glRokuonChuuFlag = 1;
    }
}

void WaveStop()
{
    // Any silent run is frozen first, whether or not a device is open.
    NashiRunEnd();
    if (glWaveIn == nullptr) {
        return;
    }
    // waveInReset returns the queued buffer with its final dwBytesRecorded before the header is
    // unprepared and the device closed.
    WaveInErrShow(waveInReset(glWaveIn), "waveInReset");
    WaveInErrShow(waveInUnprepareHeader(glWaveIn, &glWaveHdr, kHdrBytes), "waveInUnprepareHeader");
    WaveInErrShow(waveInStop(glWaveIn), "waveInStop");
    WaveInErrShow(waveInClose(glWaveIn), "waveInClose");
    glWaveIn = nullptr;
}

void WaveTeishi(int n)
{
    // n may equal kWaveBufSuu here because only glFileWaveBytes is indexed; WaveSaikai needs n
    // below it.
    if (n < 0 || n > kWaveBufSuu) {
        return;
    }
    if (glWaveIn == nullptr) {
        NashiRunEnd();
        WaveRunBytesTake(n);
        return;
    }
    // The reset comes before the take, so the bytes added are the device's final count.
    waveInReset(glWaveIn);
    WaveRunBytesTake(n);
    WaveInErrShow(waveInUnprepareHeader(glWaveIn, &glWaveHdr, kHdrBytes), "waveInUnprepareHeader");
    WaveInErrShow(waveInStop(glWaveIn), "waveInStop");
    WaveInErrShow(waveInClose(glWaveIn), "waveInClose");
    glWaveIn = nullptr;
}

void WaveSaikai(int n)
{
    if (n < 0 || n >= kWaveBufSuu || glWaveBuf[n].view == nullptr || glWaveIn != nullptr) {
        return;
    }
    // done is capped at the buffer size. With glWaveBufBytes at 1,000,000 and 400,000 bytes
    // recorded, the header starts at view + 400,000 with 600,000 bytes; at or beyond the size, the
    // length is 0.
    const uint32_t done = glFileWaveBytes[n] < glWaveBufBytes ? glFileWaveBytes[n].load() : glWaveBufBytes;
    HdrFill(glWaveBuf[n].view + done, glWaveBufBytes - done);
    if (glWaveNashiFlag == 1 && glOtoNashiFlag == 1) {
        // Unlike in WaveRec, a silent resume leaves glRokuonChuuFlag untouched.
        NashiRunStart(glWaveBufBytes - done);
        return;
    }
    HWAVEIN in = nullptr;
    const MMRESULT r = waveInOpen(&in, glWaveInDevice, &glWaveFormat, reinterpret_cast<DWORD_PTR>(glhMainWnd), 0,
                                  CALLBACK_WINDOW);
    // Unlike in WaveRec, a failed open here only shows the error; the user is not asked to go
    // silent.
    WaveInErrShow(r, "waveInOpen");
    if (r != MMSYSERR_NOERROR) {
        // Nothing is open, so the other calls would only fail as well.
        return;
    }
    glWaveIn = in;
    WaveInErrShow(waveInPrepareHeader(glWaveIn, &glWaveHdr, kHdrBytes), "waveInPrepareHeader");
    WaveInErrShow(waveInAddBuffer(glWaveIn, &glWaveHdr, kHdrBytes), "waveInAddBuffer");
    RunStartNote();
    WaveInErrShow(waveInStart(glWaveIn), "waveInStart");
}

uint32_t WaveRunBytes(uint32_t nowMs)
{
    if (glWaveNashiRunFlag) {
        // The elapsed time uses unsigned 32-bit subtraction, so it stays right when timeGetTime
        // wraps.
        return WaveSilentRunBytes(nowMs - glWaveNashiStartMs, glSampleRate, glWaveFormat.nBlockAlign,
                                  glWaveNashiCapacity);
    }
    return HdrBytesRead();
}

uint32_t WaveRunSerial()
{
    return glWaveRunSerial;
}

uint32_t WaveRunStartMs()
{
    return glWaveRunStartMs;
}

bool WaveRunSilent()
{
    return glWaveNashiRunFlag != 0;
}

void WaveRunBytesTake(int n)
{
    if (n < 0 || n > kWaveBufSuu) {
        return;
    }
    const uint32_t now = timeGetTime();
    glFileWaveBytes[n] += WaveRunBytes(now);
    HdrBytesWrite(0);
    if (glWaveNashiRunFlag) {
        // A silent run still going loses the bytes just taken from its capacity, and its clock
        // restarts at the same now. With 600,000 left and 176,400 taken, it continues from 0 with
        // 423,600.
        glWaveNashiCapacity -= WaveSilentRunBytes(now - glWaveNashiStartMs, glSampleRate, glWaveFormat.nBlockAlign,
                                                  glWaveNashiCapacity);
        glWaveNashiStartMs = now;
    }
}

void WaveStandbyRestart()
{
    HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (glRokuonChuuFlag == 1) {
        WaveStop();
    }
    // Buffer 0's mapping is released and created again on a fresh backing file of glWaveBufBytes
    // bytes.
    BufDeleteByFSFM(&glWaveBuf[0]);
    BufCreateByFSFM(&glWaveBuf[0], "Vemtra_Free_glWaveP", 0, glWaveBufBytes, 0);
    glRokuonChuuFlag = 0;
    Sleep(100);
    if (glhMainWnd != nullptr) {
        InvalidateRect(glhMainWnd, nullptr, FALSE);
    }
    SetCursor(before);
}

uint8_t* WaveBufMap(int n)
{
    if (n < 0 || n >= kWaveBufSuu) {
        return nullptr;
    }
    FSFMBuffer& buf = glWaveBuf[n];
    if (buf.view != nullptr) {
        return buf.view;
    }
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s\\Vemtra_Free_glWaveP%d.txt", glFileMapFolder, n);
    // OPEN_EXISTING maps only a backing file already on disk; share mode 0 lets no other handle
    // open it meanwhile.
    buf.hFile = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (buf.hFile == INVALID_HANDLE_VALUE) {
        buf.hFile = nullptr;
        return nullptr;
    }
    char mapName[MAX_PATH];
    // The process's own name, as every mapping's (common/win/file_map.cpp).
    std::snprintf(mapName, sizeof mapName, "Vemtra_Free_glWaveP%d_%lu", n,
                  static_cast<unsigned long>(GetCurrentProcessId()));
    buf.byteSize = glWaveBufBytes;
    // The read-write mapping is sized to glWaveBufBytes, so a smaller file grows to that size.
    buf.hMap = CreateFileMappingA(buf.hFile, nullptr, PAGE_READWRITE, 0, glWaveBufBytes, mapName);
    buf.view = buf.hMap ? static_cast<uint8_t*>(MapViewOfFile(buf.hMap, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (buf.view == nullptr) {
        // On any failure, the file and mapping opened so far are released and null is returned.
        BufDeleteByFSFM(&buf);
    }
    return buf.view;
}

void WaveBufUnmap(int n)
{
    if (n >= 0 && n < kWaveBufSuu) {
        BufDeleteByFSFM(&glWaveBuf[n]);
    }
}
