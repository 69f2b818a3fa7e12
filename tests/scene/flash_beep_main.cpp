// VemtraFlashBeep.exe: the stimulus of the lip-sync test. A window at
// (100, 100), 480 x 300 client pixels, dark with a moving square (so a
// capture of it always has changes), turns white for 200 ms at every beep
// it plays: one continuous sound stream into the default wave-out device
// (the test's sink), silent but for a 150 ms beep of 2 kHz every 3 s. The
// window flashes when the device reports the beep's first sample as played,
// so the flashes follow the sound's own clock.
//
// The delay between a flash and its beep reaching the sink is this program's
// own; it measures it by recording the sink itself (wave-in, started before
// the first beep): for each flash, the time the beep's first loud sample
// lies at in its recording, minus the flash's time.
//
// Standard input, one command per line: "report" prints one line per flash,
// "flash <k> <flash ms> <beep ms> <delay ms>" (times from the program's
// start), then "end"; "quit" (or the end of input) ends the program.
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int kRate = 44100;
constexpr int kPeriodSamples = 3 * kRate;   // a beep every 3 s ...
constexpr int kFirstBeep = 2 * kRate;       // ... the first after 2 s
constexpr int kBeepSamples = kRate * 150 / 1000;
constexpr int kBufSamples = kRate / 20;     // 50 ms per wave-out buffer
constexpr int kBufCount = 4;
constexpr int kFlashMs = 200;
constexpr int kRecSeconds = 600;
constexpr int kMaxFlashes = 256;

HWND g_hwnd;
int g_tick;
volatile LONG g_white;
DWORD g_startMs;
volatile LONG g_flashCount;
DWORD g_flashMs[kMaxFlashes];
volatile LONG g_quit;

HWAVEIN g_in;
WAVEHDR g_inHdr;
std::vector<short> g_inData;
DWORD g_inStartMs;

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all = {0, 0, kWidth, kHeight};
    const bool white = g_white != 0;
    HBRUSH back = CreateSolidBrush(white ? RGB(255, 255, 255) : RGB(20, 40, 90));
    FillRect(dc, &all, back);
    DeleteObject(back);
    if (!white) {
        const int x = (g_tick * 7) % (kWidth - 60);
        RECT square = {x, 200, x + 60, 260};
        HBRUSH colour = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(dc, &square, colour);
        DeleteObject(colour);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_APP:  // a flash
        g_white = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        SetTimer(hwnd, 2, kFlashMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam == 2) {
            KillTimer(hwnd, 2);
            g_white = 0;
        }
        ++g_tick;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

short SampleAt(long long n)
{
    if (n < kFirstBeep) return 0;
    const long long in = (n - kFirstBeep) % kPeriodSamples;
    if (in >= kBeepSamples) return 0;
    return static_cast<short>(12000.0 * std::sin(2.0 * 3.14159265358979 * 2000.0 * static_cast<double>(in) / kRate));
}

// Plays the stream and flashes the window at each beep's first sample.
DWORD WINAPI SoundThread(LPVOID)
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kRate * 2;
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        std::printf("error no wave-out device\n");
        std::fflush(stdout);
        return 0;
    }
    static short data[kBufCount][kBufSamples];
    WAVEHDR hdr[kBufCount] = {};
    long long written = 0;
    auto fill = [&](int i) {
        for (int s = 0; s < kBufSamples; ++s) data[i][s] = SampleAt(written + s);
        written += kBufSamples;
        hdr[i].lpData = reinterpret_cast<LPSTR>(data[i]);
        hdr[i].dwBufferLength = sizeof data[i];
        hdr[i].dwFlags = 0;
        waveOutPrepareHeader(out, &hdr[i], sizeof hdr[i]);
        waveOutWrite(out, &hdr[i], sizeof hdr[i]);
    };
    for (int i = 0; i < kBufCount; ++i) fill(i);
    long long flashed = 0;  // beeps flashed so far
    while (!g_quit) {
        WaitForSingleObject(done, 2);
        Sleep(1);
        for (int i = 0; i < kBufCount; ++i) {
            if (hdr[i].dwFlags & WHDR_DONE) {
                waveOutUnprepareHeader(out, &hdr[i], sizeof hdr[i]);
                fill(i);
            }
        }
        MMTIME pos = {};
        pos.wType = TIME_SAMPLES;
        waveOutGetPosition(out, &pos, sizeof pos);
        const long long played = pos.wType == TIME_BYTES ? pos.u.cb / 2 : pos.u.sample;
        if (played >= kFirstBeep + flashed * kPeriodSamples && g_flashCount < kMaxFlashes) {
            g_flashMs[g_flashCount] = timeGetTime();
            InterlockedIncrement(&g_flashCount);
            ++flashed;
            PostMessageA(g_hwnd, WM_APP, 0, 0);
        }
    }
    waveOutReset(out);
    waveOutClose(out);
    return 0;
}

void RecordStart()
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kRate * 2;
    g_inData.assign(static_cast<size_t>(kRate) * kRecSeconds, 0);
    if (waveInOpen(&g_in, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::printf("error no wave-in device\n");
        std::fflush(stdout);
        g_in = nullptr;
        return;
    }
    g_inHdr.lpData = reinterpret_cast<LPSTR>(g_inData.data());
    g_inHdr.dwBufferLength = static_cast<DWORD>(g_inData.size() * 2);
    waveInPrepareHeader(g_in, &g_inHdr, sizeof g_inHdr);
    waveInAddBuffer(g_in, &g_inHdr, sizeof g_inHdr);
    g_inStartMs = timeGetTime();
    waveInStart(g_in);
}

// For each flash, where its beep lies in the program's own recording of the
// sink, as a time: the recording's sound started with waveInStart.
void Report()
{
    const DWORD recorded = *reinterpret_cast<volatile DWORD*>(&g_inHdr.dwBytesRecorded) / 2;
    const LONG count = g_flashCount;
    for (LONG k = 0; k < count; ++k) {
        const long long from = (static_cast<long long>(g_flashMs[k]) - g_inStartMs - 300) * kRate / 1000;
        long long onset = -1;
        for (long long n = from < 0 ? 0 : from; n < static_cast<long long>(recorded) && n < from + kRate; ++n) {
            if (std::abs(g_inData[static_cast<size_t>(n)]) > 4000) {
                onset = n;
                break;
            }
        }
        const double beepMs = onset < 0 ? -1.0 : (g_inStartMs - g_startMs) + onset * 1000.0 / kRate;
        const double flashMs = static_cast<double>(g_flashMs[k] - g_startMs);
        std::printf("flash %ld %.1f %.1f %.1f\n", k, flashMs, beepMs, onset < 0 ? -1.0 : beepMs - flashMs);
    }
    std::printf("end\n");
    std::fflush(stdout);
}

DWORD WINAPI InputThread(LPVOID)
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "report", 6) == 0) {
            Report();
        } else if (std::strncmp(line, "quit", 4) == 0) {
            break;
        }
    }
    g_quit = 1;
    PostMessageA(g_hwnd, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int main()
{
    timeBeginPeriod(1);
    g_startMs = timeGetTime();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VemtraFlashBeep";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    g_hwnd = CreateWindowExA(WS_EX_TOPMOST, "VemtraFlashBeep", "VemtraFlashBeep", WS_POPUP | WS_VISIBLE, 100, 100,
                             kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(g_hwnd, 1, 33, nullptr);
    RecordStart();
    CreateThread(nullptr, 0, SoundThread, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, InputThread, nullptr, 0, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    g_quit = 1;
    if (g_in != nullptr) {
        waveInReset(g_in);
        waveInClose(g_in);
    }
    return 0;
}
