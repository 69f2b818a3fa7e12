#include "common/win/modal_window.h"

#include <cstring>

#include "common/win/hanyou_dialog.h"

namespace {

struct ModalTemplate {
    const char* name;
    const char* title;
    int width;
    int height;
    DWORD exStyle;
    DWORD style;
    WNDPROC proc;
};

ModalTemplate glModalTemplates[] = {
    {"HanyouDialog", "HanyouDialog", 618, 421, WS_EX_CONTROLPARENT | WS_EX_TOPMOST, WS_CAPTION, HanyouDialogProc},
    {"PicMB", "Vemtraの説明", 480, 360, WS_EX_TOPMOST, WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, nullptr},
    {"KakudaiShukushouWnd", "Vemtra　アス比変換、拡大縮小", 999, 592, WS_EX_TOPMOST,
     WS_CLIPCHILDREN | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, nullptr},
    {"Edit", "Vemtra_Free プチ巻き戻し", 999, 290, 0, WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, nullptr},
};

const char kClassName[] = "NORMALDLG";

// The runs in progress, innermost last: a modal window may open another.
struct ModalRun {
    HWND hwnd;
    bool ended;     // HanyouDialogEnd was called: its quit message is posted
    int32_t result; // the value HanyouDialogEnd gave
};
constexpr int kRunMax = 16;
ModalRun glRuns[kRunMax];
int glRunSuu = 0;

ModalTemplate* TemplateFind(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (ModalTemplate& t : glModalTemplates) {
        if (std::strcmp(t.name, name) == 0) {
            return &t;
        }
    }
    return nullptr;
}

ModalRun* RunFind(HWND hwnd)
{
    for (int i = glRunSuu - 1; i >= 0; --i) {
        if (glRuns[i].hwnd == hwnd) {
            return &glRuns[i];
        }
    }
    return nullptr;
}

// The program registers "NORMALDLG" at start-up; a program that has not
// (a test program) gets a plain dialog-coloured class.
void ClassEnsure()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExA(GetModuleHandleA(nullptr), kClassName, &wc)) {
        return;
    }
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
}

}  // namespace

void ModalWindowProcSet(const char* templateName, WNDPROC proc)
{
    ModalTemplate* t = TemplateFind(templateName);
    if (t != nullptr && t->proc != HanyouDialogProc) {
        t->proc = proc;
    }
}

int32_t ModalWindowRun(HWND owner, const char* templateName)
{
    const ModalTemplate* t = TemplateFind(templateName);
    if (t == nullptr || t->proc == nullptr || glRunSuu == kRunMax) {
        return 0;
    }
    if (t->proc == HanyouDialogProc && glhHanyouWnd != nullptr) {
        return 0; // one parameter dialog at a time: its controls are program-wide
    }
    ClassEnsure();
    HWND hwnd = CreateWindowExA(t->exStyle, kClassName, t->title, t->style, CW_USEDEFAULT, CW_USEDEFAULT, t->width,
                                t->height, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (hwnd == nullptr) {
        return 0;
    }
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(t->proc));
    const int run = glRunSuu++;
    glRuns[run] = {hwnd, false, 0};

    SendMessageA(hwnd, WM_INITDIALOG, 0, 0);
    if (!glRuns[run].ended && IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_SHOW);
    }
    if (owner != nullptr && !glRuns[run].ended) {
        EnableWindow(owner, FALSE);
    }

    int32_t result = 0;
    MSG msg;
    for (;;) {
        if (glRuns[run].ended) {
            // The run is over: take its own quit message now. Wine hands out
            // WM_QUIT only once no posted message waits, so waiting for it in
            // this loop would run commands posted meanwhile (the OK hook's, a
            // click on the owner's menu) inside the finished run, where any
            // message box they open meets the pending quit and closes with no
            // answer. Whatever else was posted stays for the caller's loop.
            PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
            result = glRuns[run].result;
            break;
        }
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            result = static_cast<int32_t>(msg.wParam);
            break;
        }
        if (got == -1) {
            break;
        }
        if (!IsWindow(hwnd) || !IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!glRuns[run].ended && !IsWindow(hwnd)) {
            // Destroyed by other means: no quit message will come.
            if (owner != nullptr) {
                EnableWindow(owner, TRUE);
            }
            break;
        }
    }
    glRunSuu = run;
    return result;
}

void HanyouDialogEnd(HWND hwnd, int32_t result)
{
    ModalRun* run = RunFind(hwnd);
    if (run != nullptr) {
        if (run->ended) {
            return; // one end per run
        }
        run->ended = true;
        run->result = result;
    }
    HWND owner = GetWindow(hwnd, GW_OWNER);
    if (owner != nullptr) {
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(hwnd);
    PostQuitMessage(result);
}
