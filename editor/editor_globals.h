// Program-wide Win32 state of the editor: window, controls, menus, fonts,
// brushes, cursors, the back buffer and the file-backed pictures of the
// timeline and the preview. The document itself (tracks, elements,
// positions, geometry) is portable and lives in editor/core.
//
// Values the render thread reads are atomics (bytes and 32-bit words).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "common/win/file_map.h"
#include "common/win/program.h"
#include "editor/core/compose_frame.h"
#include "editor/core/render_state.h"

// Ids of the main window's controls.
enum : int {
    kIdKugiru = 1000,            // "区切る"
    kIdKomaLabel = 1001,         // "コマ"
    kIdUpDown = 1002,            // video slider up-down
    kIdGoukeiLabel = 1003,       // "合計時間"
    kIdGoukei = 1004,            // total time
    kIdDougaLabel = 1005,        // "動画"
    kIdOtoLabel = 1006,          // "音"
    kIdKoma = 1007,              // video slider position in frames
    kIdSairokuSaikai = 1014,     // "保存処理再開"
    kIdTeishiKukanShitei = 1015, // render pause point
    kIdSpeed = 1016,             // render speed trackbar
    kIdSpeedLabel = 1017,
    kIdHayaLabel = 1018,         // "速"
    kIdOsoLabel = 1019,          // "遅"
    kIdIchijiTeishi = 1020,      // "一時停止"
    kIdJikan = 1021,             // video slider time
    kIdJikanLabel = 1022,
    kIdKukanGotoTeishi = 1027,   // check box
    kIdMotoJikanLabel = 1028,
    kIdMotoJikan = 1029,         // time inside the video element
    kIdWaveUpDown = 1030,        // audio slider up-down
    kIdWaveJikan = 1031,         // audio slider time
    kIdWaveJikanLabel = 1032,
    kIdWaveMotoJikan = 1033,     // time inside the audio element
    kIdWaveMotoJikanLabel = 1034,
    kIdWaveKomaLabel = 1035,
    kIdWaveKoma = 1036,          // audio slider position in frames
    kIdDropLayout = 1037,        // compact drop layout toggle
    kIdNowFileLabel = 1038,
    kIdNowFile = 1039,           // name of the current video element
    kIdNowWaveFileLabel = 1040,
    kIdNowWaveFile = 1041,       // name of the current audio element
    kIdTeishiKukanKaijo = 1043,  // clear a render pause point
    kIdSairokuGamen = 1044,      // check box "保存処理中の画面表示をする"
    kIdSairokuStop = 1045,       // "保存処理を停止"
    kIdFileName = 1046,          // output name without extension
    kIdFileNameLabel = 1047,
    kIdSaisei = 1048,            // "再生（無効果）"
    kIdSaiseiStop = 1049,        // "停止" (polled by the preview)
    kIdSaiseiMae = 1050,         // "再生前に戻す"
    kIdRyouhouSaisei = 1051,     // check box "両方再生（動画＋音）"
    kIdGazou = 1052,             // "画像ファイルにする"
    kIdCodecCode = 1053,         // four-character code of the render codec
    kIdCodecLabel = 1054,
};

// Menu bar commands.
enum : int {
    kMenuNameraka = 1109, kMenuMozaicSize = 1110, kMenuBokashi = 1111, kMenuIroai = 1112, kMenuSaido = 1113,
    kMenuAkarusa = 1114, kMenuContrast = 1115, kMenuMaeRenketsu = 1116, kMenuZengoRenketsu = 1117,
    kMenuZenRenketsu = 1118, kMenuMaeKaijo = 1119, kMenuZengoKaijo = 1120, kMenuZenKaijo = 1121,
    kMenuKasaneByou = 1122, kMenuOnryou = 1123, kMenuOtoMaze = 1124, kMenuOtozure = 1125, kMenuIchiOokisa = 1126,
    kMenuGentei = 1127, kMenuHanten = 1128, kMenuJidou = 1129, kMenuKoukaSaisei = 1130, kMenuSaiseiNagasa = 1131,
    kMenuSoroeDouga = 1132, kMenuSoroeOto = 1133, kMenuCompress = 1134, kMenuHozon = 1135, kMenuUndo = 1136, kMenuRedo = 1137, kMenuProjectSave = 1138,
};

// Right-click menu commands (routed by glWaveTrackFlag).
enum : int {
    kRMozaicSakujo = 0, kRCopy = 100, kRPaste = 101, kRDelete = 102, kRCut = 103, kROtoZurashi = 104,
    kRMaeKukan = 105, kRTsugiKukan = 106, kRKukanNagasa = 107,
};

constexpr int kMainHeight = 550;   // main window and back buffer height
constexpr int kPreviewWidth = 533; // preview picture in the window's corner
constexpr int kPreviewHeight = 300;
constexpr int kSlotSuu = 50;

extern HINSTANCE glhInst;
extern HMENU glhMainMenu;         // menu bar of the main window
extern int32_t glMainWidth;       // virtual screen width - 100

extern HFONT glFontGothic[3];     // the first is set into every control
extern HFONT glFontSystemBig;     // large texts on the timeline
extern HBRUSH glhFaceBrush;       // COLOR_BTNFACE, the dialog class background
extern HBRUSH glMainBrush;        // RGB(107, 222, 107), the main window background
extern HBRUSH glhRgnPatBrush[2];  // hatching of segment regions

extern HCURSOR glhHandOpenCursor, glhHandCloseCursor, glhMozaicCursor;

extern FSFMBitmapDC MainWndMemDC; // back buffer, glMainWidth x 550

// Preview pictures: the composed frame (533 x 300) and the working pictures
// of the current element at the preview scale.
extern FSFMBitmapDC SairokuMemDC;
extern FSFMBitmapDC LoadEDMotoDC;
extern FSFMBitmapDC LoadEDSakiDC;

// Per-slot pictures: segment thumbnails (38 x 38), waveform strips of the
// audio segments (time-bar width x 34), pictures of picture elements.
extern FSFMBitmapDC glhKukanBmpDC[kSlotSuu];
extern FSFMBitmapDC glhWaveKukanBmpDC[kSlotSuu];
extern FSFMBitmapDC LoadBmpDC[kSlotSuu];

extern char glDesktopFolder[MAX_PATH];
extern HWND glhPixconvWnd;        // the conversion service, null when not found
extern char glCopyDataBuf[1000];  // last reply of the conversion service

// Main window state.
extern uint8_t glDropLayoutFlag;    // compact drop layout shown
extern RECT glNormalWindowRect;     // window rectangle before the compact layout
extern uint8_t glRyouhouSaiseiFlag; // "両方再生（動画＋音）"
// The render's flags (glSairokuGamenFlag, glSairokuTeishiFlag, ...) are in
// editor/core/render_state.h, glSairokuChuu in editor/core/compose_frame.h.

// Timeline view state.
extern HRGN KukanRgn[kSlotSuu];
extern HRGN WaveKukanRgn[kSlotSuu];
extern HRGN glKnobRgn[2];
extern uint8_t glSliderDragFlag, glWaveSliderDragFlag;
extern uint8_t glKnobHover;       // 0 none, 1 video knob, 2 audio knob
extern int32_t glPrevX, glPrevY, glPrevW, glPrevH;
extern uint8_t glTimeBarDrawing;
extern int32_t glKnobTop;         // 354; the audio knob is 84 lower

// Routines every editor part uses.

// Types `text` into the main window's title one character at a time (a
// Shift-JIS lead byte and its trail byte count as one), waiting speed x
// 30000 empty iterations between characters. The text stays as the title.
void TitleMessage(HWND hwnd, const char* text, int speed);

// The wait cursor and the arrow, as the class cursor and the current one.
void BusyCursor();
void ArrowCursor();

// Grays (0) or enables (1) the effect and save items of the menu bar.
void MenuEnableSet(int flag);

// Sets an item's text (when not empty) and its check mark: state 2 checked,
// else unchecked; state 0 also grays it, state 1 enables it.
void MenuItemSet(const char* text, HMENU menu, UINT id, int state);

// A control of the main window.
HWND MainItem(int id);
