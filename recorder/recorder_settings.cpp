/*
 * Reads and writes the recorder's settings, one small text file per option in the settings folder,
 * with paths built by SettingsPath. SettingLine and SettingNum read one line of a file, and
 * missing files or lines read as empty or 0. SettingsLoad runs each raw value through a rule
 * function into the globals, then sets the main window, its controls and its menu checks to match.
 * SettingsSave writes each file back, and PointerSettingsSave is also called alone when a pointer
 * option changes.
 */
#include "recorder/recorder_settings.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/settings_text.h"
#include "common/win/comp_data.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/settings_file.h"
#include "recorder/core/main_window_rules.h"
#include "recorder/core/settings_rules.h"
#include "recorder/main_controls.h"
#include "recorder/main_menu.h"
#include "recorder/main_window.h"
#include "recorder/pointer_capture.h"
#include "recorder/recorder_globals.h"
#include "recorder/save_folder.h"

// One line of a settings file; a missing file or line reads as empty.
std::string SettingLine(const char* name, int line)
{
    char path[MAX_PATH];
    SettingsPath(path, name);
    char buf[kFileReadLineBytes];
    // The buffer starts empty, so the result is empty whenever FileReadLine puts nothing into it.
    buf[0] = '\0';
    FileReadLine(buf, path, line);
    return buf;
}

int32_t SettingNum(const char* name, int line)
{
    return TextToNum(SettingLine(name, line).c_str(), 0);
}

namespace {

constexpr char kPointerRokugaFile[] = "マウスポインタ.txt";
constexpr char kClickMaruFile[] = "クリック表示.txt";

bool SettingExists(const char* name)
{
    char path[MAX_PATH];
    SettingsPath(path, name);
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void SettingWrite(const char* name, const std::string& text)
{
    char path[MAX_PATH];
    SettingsPath(path, name);
    FileWriteMy2(path, text.data(), static_cast<DWORD>(text.size()));
}

void CheckSet(int id, int checked)
{
    SendMessageA(MainItem(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWndRectLoad()
{
    WndRect r;
    r.left = SettingNum("MainWnd.txt", 0);
    r.top = SettingNum("MainWnd.txt", 1);
    r.right = SettingNum("MainWnd.txt", 2);
    r.bottom = SettingNum("MainWnd.txt", 3);
    r = MainWndRectFix(r);
    MoveWindow(glhMainWnd, r.left, r.top, r.right - r.left, glMainWndHeight, TRUE);
    KeepWindowOnScreen(glhMainWnd);
}

}  // namespace

void SettingsPath(char* dest, const char* name)
{
    char tail[MAX_PATH];
    std::snprintf(tail, sizeof tail, "\\個人設定\\%s", name);
    ProductPath(dest, tail);
}

void WaveFormatFill()
{
    glWaveFormat = {};
    // Always 44,100 Hz, 16-bit PCM; only the channel count varies. Stereo gives a 4-byte block and
    // 176,400 bytes a second, mono gives 2 and 88,200.
    glWaveFormat.wFormatTag = WAVE_FORMAT_PCM;
    glWaveFormat.nChannels = static_cast<WORD>(glChannels.load());
    glWaveFormat.nSamplesPerSec = 44100;
    glWaveFormat.nBlockAlign = static_cast<WORD>(glWaveFormat.nChannels * 16 / 8);
    glWaveFormat.nAvgBytesPerSec = 44100 * glWaveFormat.nBlockAlign;
    glWaveFormat.wBitsPerSample = 16;
    glWaveFormat.cbSize = 0;
}

void CompDataLoadAndShow()
{
    char path[MAX_PATH];
    SettingsPath(path, "CompData.txt");
    if (CompDataLoad(path)) {
        SetWindowTextA(MainItem(kIdCodecCode), CompDataCodeText(glCompVars).c_str());
    }
}

void SettingsLoad()
{
    // The window rectangle comes first. KantanWidthApply runs only after the mode it depends on is
    // read, and the menu checks come after every value is set.
    MainWndRectLoad();

    glSmoothingFlag = SmoothingFromText(SettingLine("Smoothing.txt", 0).c_str());

    glSaizenmenFlag = FlagOrZero(SettingNum("Saizenmen.txt", 0));
    CheckSet(kIdSaizenmen, glSaizenmenFlag);
    // A topmost main window is applied right away, not only shown as checked.
    if (glSaizenmenFlag == 1) {
        SetWindowPos(glhMainWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }

    // Whether fps.txt exists is passed separately, so a missing file and a 0 in it can be told
    // apart.
    glFrameMs = FrameMsFromFps(SettingExists("fps.txt"), SettingNum("fps.txt", 0));

    glRecTimerSec = RecTimerFromValue(SettingNum("ＲＥＣタイマー.txt", 1));

    char saveFolderPath[MAX_PATH];
    SettingsPath(saveFolderPath, "保存先指定.txt");
    SaveFolderLoad(saveFolderPath);

    glOnseiFileIranaiFlag = FlagOrZero(SettingNum("音声ファイルいらない.txt", 0));

    glSSByou = SSByouFromValue(SettingNum("ＳＳ秒数.txt", 0));
    // The up-down control gets the value after SSByouFromValue has checked it, not the raw line.
    SendMessageA(MainItem(kIdSSUpDown), UDM_SETPOS32, 0, glSSByou);

    glYokogireBoushiFlag = FlagOrZero(SettingNum("横切れ防止.txt", 0));

    // The pointer option parses its own text, while the click ring goes through FlagOrZero like
    // the other on/off files.
    glPointerRokugaFlag = PointerRokugaFromText(SettingLine(kPointerRokugaFile, 0).c_str());
    glClickMaruFlag = FlagOrZero(SettingNum(kClickMaruFile, 0));

    glChannels = ChannelsFromValue(SettingNum("MonoStereo.txt", 0));

    glKantanSousaMode = KantanSousaModeFromText(SettingLine("簡単操作モード.txt", 0).c_str());
    CheckSet(kIdKantan, glKantanSousaMode);
    KantanWidthApply();

    glRecDoujiDougaClickFlag = RecDoujiClickFromText(SettingLine("glRecDoujiDougaClickFlag.txt", 0).c_str());

    // Controls and menu items follow the values.
    MenuToggleShow(kMenuSmoothing, glSmoothingFlag);
    MenuToggleShow(kMenuOtozureSmooth, glOtozureSmoothFlag);
    MenuToggleShow(kMenuYokogire, glYokogireBoushiFlag);
    MenuToggleShow(kMenuPointerRokuga, glPointerRokugaFlag);
    MenuToggleShow(kMenuClickMaru, glClickMaruFlag);
    MenuToggleShow(kMenuDougaTeishiStop, glDougaTeishiStopFlag);
    MenuToggleShow(kMenuOtoNashi, glOtoNashiFlag);
    MenuToggleShow(kMenuOnseiIranai, glOnseiFileIranaiFlag);
    MenuToggleShow(kMenuRecDoujiClick, glRecDoujiDougaClickFlag);
    MenuToggleShow(kMenuMono, glChannels == 1);
    MenuToggleShow(kMenuStereo, glChannels == 2);
    MenuStateSet("", glhMainMenu, kMenuSplit, 0);
    // The pause, stop and still controls start disabled and hidden. The range button ends up
    // enabled, and the timer controls stay hidden until a selection opens.
    EnableWindow(MainItem(kIdHanniShitei), FALSE);
    EnableWindow(MainItem(kIdPause), FALSE);
    EnableWindow(MainItem(kIdStop), FALSE);
    EnableWindow(MainItem(kIdSceneStill), FALSE);
    ShowWindow(MainItem(kIdPause), SW_HIDE);
    ShowWindow(MainItem(kIdStop), SW_HIDE);
    EnableWindow(MainItem(kIdHanniShitei), TRUE);
    ShowWindow(MainItem(kIdRecTimerSec), SW_HIDE);
    ShowWindow(MainItem(kIdRecTimerLabel), SW_HIDE);
    ShowWindow(MainItem(kIdRecTimerSecLabel), SW_HIDE);
    // The recording time shows the text for 0.
    SetWindowTextA(glhRecTimeEdit, TimeText(0).c_str());
}

void SettingsSave()
{
    RECT wr;
    GetWindowRect(glhMainWnd, &wr);
    // Each file SettingsLoad reads is written back. The frame rate is stored as frames a second,
    // converted back from glFrameMs.
    SettingWrite("MainWnd.txt", RectFileText(WndRect{wr.left, wr.top, wr.right, wr.bottom}));
    SettingWrite("Smoothing.txt", SettingValueText(glSmoothingFlag, false));
    SettingWrite("fps.txt", SettingValueText(FpsFromFrameMs(glFrameMs), true));
    SettingWrite("ＲＥＣタイマー.txt", SettingValueText(glRecTimerSec, true));
    SettingWrite("保存先指定.txt", SaveFolderFileTextNow());
    SettingWrite("音声ファイルいらない.txt", SettingValueText(glOnseiFileIranaiFlag, false));
    SettingWrite("ＳＳ秒数.txt", SettingValueText(glSSByou, false));
    SettingWrite("横切れ防止.txt", SettingValueText(glYokogireBoushiFlag, false));
    SettingWrite("MonoStereo.txt", SettingValueText(glChannels, false));
    SettingWrite("簡単操作モード.txt", SettingValueText(glKantanSousaMode, false));
    SettingWrite("Saizenmen.txt", SettingValueText(glSaizenmenFlag, false));
    SettingWrite("glRecDoujiDougaClickFlag.txt", SettingValueText(glRecDoujiDougaClickFlag, false));
    PointerSettingsSave();
}

void PointerSettingsSave()
{
    // Writes both pointer files; SettingsSave calls this last.
    SettingWrite(kPointerRokugaFile, SettingValueText(glPointerRokugaFlag, false));
    SettingWrite(kClickMaruFile, SettingValueText(glClickMaruFlag, false));
}
