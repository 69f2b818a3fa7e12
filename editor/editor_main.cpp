// Entry routine of the editor: global resources, the folder check, the
// document's start values, the main window, the message loop.
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstdio>

#include "codec/vfw/screen_codec_driver.h"
#include "common/win/file_map.h"
#include "common/win/product_folder.h"
#include "editor/core/document.h"
#include "editor/core/cross_fade.h"
#include "editor/core/timebar_geometry.h"
#include "editor/editor_globals.h"
#include "editor/editor_resources.h"
#include "editor/main_menu.h"
#include "editor/main_window.h"
#include "editor/project_open.h"
#include "editor/undo_commands.h"
#include "editor/timeline_view.h"

namespace {

constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;

HFONT GothicCreate()
{
    return CreateFontA(-12, 0, 0, 0, 400, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 3, 2, 1, 0x20, "ＭＳ Ｐゴシック");
}

void ClassRegister(const char* name, WNDPROC proc, HBRUSH background, HICON smallIcon)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = kClassStyle;
    wc.lpfnWndProc = proc;
    wc.hInstance = glhInst;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

HCURSOR PartsCursorLoad(const char* tail)
{
    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", glBuhinFolder, tail);
    return LoadCursorFromFileA(path);
}

// The devices are counted and asked for their capabilities; nothing is
// shown here. Editing and saving need no sound device; the preview tells
// the user when it finds no output device.
void WaveDevicesCount()
{
    glWaveInSuu = waveInGetNumDevs();
    for (UINT dev = 0; dev < glWaveInSuu; ++dev) {
        WAVEINCAPSA caps = {};
        waveInGetDevCapsA(dev, &caps, sizeof caps);
    }
    glWaveOutSuu = waveOutGetNumDevs();
    glWaveOutDevice = WAVE_MAPPER;
    for (UINT dev = 0; dev < glWaveOutSuu; ++dev) {
        WAVEOUTCAPSA caps = {};
        if (waveOutGetDevCapsA(dev, &caps, sizeof caps) == MMSYSERR_NOERROR && glWaveOutDevice == WAVE_MAPPER) {
            glWaveOutDevice = dev;
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInst, HINSTANCE, LPSTR, int)
{
    glhInst = hInst;

    INITCOMMONCONTROLSEX icc = {8, 0xFF};
    InitCommonControlsEx(&icc);

    for (HFONT& font : glFontGothic) {
        font = GothicCreate();
    }
    glhFaceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    glMainBrush = CreateSolidBrush(RGB(107, 222, 107));
    MenuBarCreate();
    ClassRegister("NORMALDLG", DefWindowProcA, glhFaceBrush, LoadIconA(nullptr, IDI_WINLOGO));

    glMainWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN) - 100;
    ProductFolderCheck();

    // The built-in screen codec, for this process only, before any codec call.
    ScreenCodecInstall();
    DocumentShokika(TimeBarWidthCal(GetSystemMetrics(SM_CXVIRTUALSCREEN)));
    RenketsuShokika();
    RenketsuSeamsSet();
    TimelineViewInit();
    glhHandOpenCursor = PartsCursorLoad("\\HandOpen.cur");
    glhHandCloseCursor = PartsCursorLoad("\\HandClose.cur");
    glhMozaicCursor = PartsCursorLoad("\\mozaic.cur");

    // The file-map folder must exist before the first file-backed picture.
    SHGetSpecialFolderPathA(nullptr, glDesktopFolder, CSIDL_DESKTOP, FALSE);
    SettingsFolderCreate();
    FileMapFolderCreate();
    EditorPicturesCreate();

    WaveDevicesCount();

    ClassRegister("NORMAL0", MainWndProc, glMainBrush, LoadIconA(nullptr, IDI_APPLICATION));
    HWND main = CreateWindowExA(WS_EX_ACCEPTFILES, "NORMAL0", "Vemtra_Editor",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1161,
                                548, nullptr, nullptr, hInst, nullptr);
    if (main == nullptr) {
        return 0;
    }
    // An edit the last run left behind (it did not end normally).
    SavedEditRestoreAsk();

    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        if (UndoKey(msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
