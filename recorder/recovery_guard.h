// One recovery at a time per product folder: a start that finds another
// start recovering waits until it is done (then finds nothing left to
// recover, or what that one kept), saying so in a small window; the start
// that recovers shows the window while it works.
#pragma once

#include <windows.h>

class RecoveryGuard {
public:
    // Takes the product folder's recovery lock ("復元中.txt", opened by one
    // process alone and gone with it, even when the process is killed),
    // waiting while another start holds it.
    RecoveryGuard();
    ~RecoveryGuard();
    RecoveryGuard(const RecoveryGuard&) = delete;
    RecoveryGuard& operator=(const RecoveryGuard&) = delete;

    // Shows the window that says a recovery is running.
    void Show();

private:
    void Window(const char* text);
    HANDLE lock_ = INVALID_HANDLE_VALUE;
    HWND window_ = nullptr;
};
