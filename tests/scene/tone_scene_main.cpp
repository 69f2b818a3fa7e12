// VemtraToneScene.exe: the stimulus of the petit-rewind test. A window at
// (100, 100), 480 x 300 client pixels, with a moving square (so a capture
// of it always has changes) on a background that is green while a 1 kHz
// tone plays into the default wave-out device (the test's sink) and dark
// while it is silent. The sound is one continuous stream of 20 ms buffers,
// tone or silence as the switch stands when a buffer is filled; the
// background follows the switch at once. The delay between the two is the
// same at every switch, so a test compares distances between switches.
//
// Standard input, one command per line, each answered "ok": "on", "off",
// "quit" (or the end of input) ends the program.
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int kRate = 44100;
constexpr int kBufFrames = kRate / 50;  // 20 ms
constexpr int kBufCount = 8;  // 160 ms ahead: no gap when the machine is busy

HWND g_hwnd;
int g_tick;
volatile LONG g_on;
volatile LONG g_quit;

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH back = CreateSolidBrush(g_on ? RGB(0, 200, 0) : RGB(20, 40, 90));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // The square stays above the bottom rows, which show only the background.
    const int x = (g_tick * 7) % (kWidth - 60);
    const int y = 40 + (g_tick * 3) % (kHeight - 120);
    RECT square = {x, y, x + 60, y + 60};
    HBRUSH colour = CreateSolidBrush(RGB((g_tick * 5) % 256, 60, 255 - (g_tick * 5) % 256));
    FillRect(dc, &square, colour);
    DeleteObject(colour);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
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

DWORD WINAPI SoundThread(LPVOID)
{
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = kRate * 4;
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "waveOutOpen failed\n");
        return 1;
    }
    static short data[kBufCount][kBufFrames * 2];
    WAVEHDR hdr[kBufCount] = {};
    double phase = 0;
    auto fill = [&](int b) {
        for (int i = 0; i < kBufFrames; ++i) {
            const short s = g_on ? static_cast<short>(16000 * std::sin(phase)) : 0;
            phase += 2 * 3.14159265358979 * 1000 / kRate;
            data[b][2 * i] = s;
            data[b][2 * i + 1] = s;
        }
        hdr[b].dwFlags &= ~WHDR_DONE;
        waveOutWrite(out, &hdr[b], sizeof hdr[b]);
    };
    for (int b = 0; b < kBufCount; ++b) {
        hdr[b].lpData = reinterpret_cast<char*>(data[b]);
        hdr[b].dwBufferLength = sizeof data[b];
        waveOutPrepareHeader(out, &hdr[b], sizeof hdr[b]);
        fill(b);
    }
    while (!g_quit) {
        for (int b = 0; b < kBufCount; ++b) {
            if (hdr[b].dwFlags & WHDR_DONE) {
                fill(b);
            }
        }
        Sleep(2);
    }
    waveOutReset(out);
    for (int b = 0; b < kBufCount; ++b) {
        waveOutUnprepareHeader(out, &hdr[b], sizeof hdr[b]);
    }
    waveOutClose(out);
    return 0;
}

DWORD WINAPI InputThread(LPVOID)
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (std::strcmp(line, "on") == 0 || std::strcmp(line, "off") == 0) {
            InterlockedExchange(&g_on, line[1] == 'n' ? 1 : 0);
            InvalidateRect(g_hwnd, nullptr, FALSE);
            std::printf("ok\n");
        } else if (std::strcmp(line, "quit") == 0) {
            break;
        } else {
            std::printf("err unknown command\n");
        }
        std::fflush(stdout);
    }
    g_quit = 1;
    PostMessageA(g_hwnd, WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int main()
{
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SceneProc;
    wc.hInstance = inst;
    wc.lpszClassName = "VemtraToneScene";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    g_hwnd = CreateWindowExA(0, "VemtraToneScene", "VemtraToneScene", WS_POPUP | WS_VISIBLE, 100, 100, kWidth, kHeight,
                             nullptr, nullptr, inst, nullptr);
    SetTimer(g_hwnd, 1, 33, nullptr);
    HANDLE sound = CreateThread(nullptr, 0, SoundThread, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, InputThread, nullptr, 0, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    g_quit = 1;
    WaitForSingleObject(sound, 2000);
    return 0;
}
