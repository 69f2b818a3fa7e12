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
// reached the sink, minus the time the flash was drawn. The sample's time
// comes from when the recording delivered it: the program notes the
// delivered count every millisecond, and of the notes of the second after
// the sample's delivery, the one that implies the earliest time for it
// (delivered soonest after it was recorded) gives that time.
//
// A flash's time is when the screen shows it (read back from the screen).
//
// Standard input, one command per line: "report" prints "start <ms>" (the
// program's start on timeGetTime's clock), then one line per flash,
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
constexpr int kBufCount = 8;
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

// Standard input and output are read and written with ReadFile and
// WriteFile: under Wine a thread blocked in the C library's reading of
// standard input holds up the start of other threads.
void Say(const char* text)
{
    DWORD done = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &done, nullptr);
}

HWAVEIN g_in;
WAVEHDR g_inHdr;
std::vector<short> g_inData;
DWORD g_inStartMs;

// Delivered samples of the recording, noted every millisecond.
struct Note {
    DWORD ms;
    DWORD samples;
};
std::vector<Note> g_notes;
volatile LONG g_noteCount;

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
    case WM_APP: {  // a flash: its time is when the screen shows it
        g_white = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        GdiFlush();
        // Reading the screen back waits until the display has drawn it (on
        // a busy machine that may take a while).
        HDC screen = GetDC(nullptr);
        const DWORD drawn = timeGetTime();
        while (GetPixel(screen, 110, 110) != RGB(255, 255, 255) && timeGetTime() - drawn < 500) {
        }
        ReleaseDC(nullptr, screen);
        if (g_flashCount < kMaxFlashes) {
            g_flashMs[g_flashCount] = timeGetTime();
            InterlockedIncrement(&g_flashCount);
        }
        SetTimer(hwnd, 2, kFlashMs, nullptr);
        return 0;
    }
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
        Say("error no wave-out device\n");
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
        if (played >= kFirstBeep + flashed * kPeriodSamples) {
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
        Say("error no wave-in device\n");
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

DWORD WINAPI NoteThread(LPVOID)
{
    g_notes.resize(static_cast<size_t>(kRecSeconds) * 1200);
    while (!g_quit && static_cast<size_t>(g_noteCount) < g_notes.size()) {
        const DWORD samples = *reinterpret_cast<volatile DWORD*>(&g_inHdr.dwBytesRecorded) / 2;
        g_notes[static_cast<size_t>(g_noteCount)] = {timeGetTime(), samples};
        InterlockedIncrement(&g_noteCount);
        Sleep(1);
    }
    return 0;
}

// When sample `n` of the recording reached the sink, by the notes; -1 when
// it was not delivered.
double SampleMs(long long n)
{
    const LONG count = g_noteCount;
    double best = -1.0;
    LONG first = -1;
    for (LONG i = 0; i < count; ++i) {
        const Note& note = g_notes[static_cast<size_t>(i)];
        if (note.samples <= n) {
            continue;
        }
        if (first < 0) {
            first = i;
        }
        if (note.ms - g_notes[static_cast<size_t>(first)].ms > 1000) {
            break;
        }
        const double at = note.ms - (static_cast<double>(note.samples) - n) * 1000.0 / kRate;
        if (best < 0 || at < best) {
            best = at;
        }
    }
    return best;
}

// True when a 2 kHz tone starts at sample `n` of `x`: about 20 sign changes
// in the next 5 ms (the recorder's interface sounds are louder than the
// beep now and then, but not of that pitch).
bool BeepAt(const short* x, size_t n, size_t size)
{
    const size_t span = kRate / 200;
    if (n + span >= size) return false;
    int changes = 0;
    for (size_t i = n + 1; i <= n + span; ++i) changes += (x[i] < 0) != (x[i - 1] < 0);
    return changes >= 16 && changes <= 24;
}

// For each flash, where its beep lies in the program's own recording of the
// sink, as a time: the recording's sound started with waveInStart.
void Report()
{
    const DWORD recorded = *reinterpret_cast<volatile DWORD*>(&g_inHdr.dwBytesRecorded) / 2;
    const LONG count = g_flashCount;
    // The program's start on the system's millisecond clock (timeGetTime,
    // which every program of the session shares).
    char startLine[64];
    std::snprintf(startLine, sizeof startLine, "start %lu\n", static_cast<unsigned long>(g_startMs));
    Say(startLine);
    for (LONG k = 0; k < count; ++k) {
        // The beep lies within a second around its flash: search from what
        // had been delivered 300 ms before the flash.
        long long from = 0;
        const LONG notes = g_noteCount;
        for (LONG i = 0; i < notes && static_cast<LONG>(g_notes[static_cast<size_t>(i)].ms - g_flashMs[k]) < -300; ++i) {
            from = g_notes[static_cast<size_t>(i)].samples;
        }
        long long onset = -1;
        for (long long n = from; n < static_cast<long long>(recorded) && n < from + 2 * kRate; ++n) {
            if (std::abs(g_inData[static_cast<size_t>(n)]) > 4000 &&
                BeepAt(g_inData.data(), static_cast<size_t>(n), recorded)) {
                onset = n;
                break;
            }
        }
        const double at = onset < 0 ? -1.0 : SampleMs(onset);
        const double beepMs = at < 0 ? -1.0 : at - g_startMs;
        const double flashMs = static_cast<double>(g_flashMs[k] - g_startMs);
        char line[128];
        std::snprintf(line, sizeof line, "flash %ld %.1f %.1f %.1f\n", k, flashMs, beepMs,
                      beepMs < 0 ? -1.0 : beepMs - flashMs);
        Say(line);
    }
    Say("end\n");
}

DWORD WINAPI InputThread(LPVOID)
{
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind("report", 0) == 0) {
            Report();
        } else if (line.rfind("quit", 0) == 0) {
            break;
        }
        line.clear();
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
    CreateThread(nullptr, 0, NoteThread, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, SoundThread, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, InputThread, nullptr, 0, nullptr);
    Say("ready\n");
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
