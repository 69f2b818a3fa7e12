/*
 * Keeps recoveries to one at a time by holding a lock file in the product folder that is opened
 * exclusively and deleted on close. The constructor retries the lock every 200 ms while another
 * process holds it, and shows a waiting window whose messages it pumps. Show replaces that window
 * with one saying this process is recovering. The destructor closes the window and then the
 * handle, which deletes the file.
 */
#include "recorder/recovery_guard.h"

#include "common/win/product_folder.h"

namespace {

const char kClass[] = "Vemtra_Recovery";
const char kTitle[] = "（‘ v‘）/録画を復元しています";
constexpr int kWidth = 420, kHeight = 110;

HANDLE LockTake(bool* busy)
{
    char path[MAX_PATH];
    ProductPath(path, "\\復元中.txt");
    // Share mode 0 makes any second open fail with a sharing violation while this handle lives;
    // OPEN_ALWAYS creates the file when it is absent.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    *busy = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    return h;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

RecoveryGuard::RecoveryGuard()
{
    bool busy = false;
    lock_ = LockTake(&busy);
    // Only a sharing violation means waiting; any other failure ends the loop with lock_ invalid,
    // and the destructor then closes nothing.
    while (lock_ == INVALID_HANDLE_VALUE && busy) {
        // The waiting window is made once, on the first failed try, not on every retry.
        if (window_ == nullptr) {
            Window("別のVemtraが前回の録画を復元しています。\r\n終わるまでお待ちください。");
        }
        Pump();
        Sleep(200);
        lock_ = LockTake(&busy);
    }
}

RecoveryGuard::~RecoveryGuard()
{
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    if (lock_ != INVALID_HANDLE_VALUE) {
        CloseHandle(lock_);
    }
}

void RecoveryGuard::Show()
{
    Window("前回、録画の途中でVemtraが終了してしまったので、\r\n録画した分を保存しています。しばらくお待ちください。");
}

void RecoveryGuard::Window(const char* text)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kClass;
        registered = RegisterClassExA(&wc) != 0;
    }
    // Each call replaces the earlier window, so Show after a wait swaps the waiting text for the
    // recovering one.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    // Centred on the primary screen: on 1920 x 1080, x = (1920 - 420) / 2 = 750 and y = (1080 -
    // 110) / 2 = 485.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    window_ = CreateWindowExA(WS_EX_TOPMOST, kClass, kTitle, WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, kWidth,
                              kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(window_, &client);
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 16, client.right - 20,
                    client.bottom - 24, window_, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window_);
    // Pumping here lets the window paint before the caller goes on without a message loop.
    Pump();
}
