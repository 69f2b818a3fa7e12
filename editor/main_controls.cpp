/*
 * Builds the main window's child controls from the kControls table and keeps the parent window so
 * controls can later be found by id. MainControlsCreate must run first, because it stores the
 * parent in glhMainParent, which MainItem and TrackSideControlsMove then read. Fourteen controls
 * are created at (0, 0) and reach their place only when TrackSideControlsMove adds the kTrackSide
 * offsets to the time bar's right end.
 */
#include "editor/main_controls.h"

#include <commctrl.h>

#include "common/win/system_parts.h"
#include "editor/editor_globals.h"

namespace {

// One row of kControls: the id, the window class, the initial text, the position and size in
// client pixels, and the styles. A style without WS_VISIBLE creates the control hidden, as
// kIdSairokuSaikai, kIdIchijiTeishi and kIdSairokuStop are.
struct ControlDef {
    int id;
    const char* className;
    const char* text;
    int x, y, w, h;
    DWORD style;   // besides WS_CHILD
    DWORD exStyle;
};

// Short names for the two flags the table repeats; every EDIT row carries kEdge and no other row
// does.
constexpr DWORD kShown = WS_VISIBLE;
constexpr DWORD kEdge = WS_EX_CLIENTEDGE;

// In creation order. Controls shown beside the time bar are created at
// (0, 0) and moved there by TrackSideControlsMove.
const ControlDef kControls[] = {
    {kIdKugiru, "BUTTON", "区切る", 573, 252, 165, 44, kShown, 0},
    {kIdKomaLabel, "STATIC", "コマ", 0, 0, 22, 17, kShown, 0},
    {kIdUpDown, UPDOWN_CLASSA, "", 0, 0, 40, 40, kShown | UDS_HORZ, 0},
    {kIdGoukeiLabel, "STATIC", "合計時間", 879, 263, 50, 15, kShown, 0},
    {kIdGoukei, "EDIT", "", 936, 260, 67, 20, kShown, kEdge},
    {kIdDougaLabel, "STATIC", "動画", 2, 316, 24, 15, kShown, 0},
    {kIdOtoLabel, "STATIC", "音", 6, 402, 15, 15, kShown, 0},
    {kIdKoma, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdSairokuSaikai, "BUTTON", "保存処理再開", 840, 61, 88, 33, 0, 0},
    {kIdTeishiKukanShitei, "BUTTON", "保存処理を一時停止区間に　指定（モザイクなど）", 858, 28, 156, 31, kShown | BS_MULTILINE, 0},
    {kIdSpeed, TRACKBAR_CLASSA, "", 878, 148, 122, 23, kShown | TBS_BOTH | TBS_NOTICKS, 0},
    {kIdSpeedLabel, "STATIC", "保存処理のスピード", 893, 133, 106, 11, kShown, 0},
    {kIdHayaLabel, "STATIC", "速", 1000, 151, 15, 16, kShown, 0},
    {kIdOsoLabel, "STATIC", "遅", 863, 153, 15, 14, kShown, 0},
    {kIdIchijiTeishi, "BUTTON", "一時停止", 849, 61, 83, 32, 0, 0},
    {kIdJikan, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdJikanLabel, "STATIC", "時間", 0, 0, 24, 17, kShown, 0},
    {kIdKukanGotoTeishi, "BUTTON", "区間ごとに保存処理を一時停止する", 879, 231, 124, 29, kShown | BS_AUTOCHECKBOX | BS_MULTILINE, 0},
    {kIdMotoJikanLabel, "STATIC", "元の動画内の時間", 0, 0, 60, 25, kShown, 0},
    {kIdMotoJikan, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdWaveUpDown, UPDOWN_CLASSA, "", 0, 0, 40, 40, kShown | UDS_HORZ, 0},
    {kIdWaveJikan, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdWaveJikanLabel, "STATIC", "時間", 0, 0, 24, 17, kShown, 0},
    {kIdWaveMotoJikan, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdWaveMotoJikanLabel, "STATIC", "元の音声内の時間", 0, 0, 60, 25, kShown, 0},
    {kIdWaveKomaLabel, "STATIC", "コマ", 0, 0, 22, 17, kShown, 0},
    {kIdWaveKoma, "EDIT", "", 0, 0, 50, 17, kShown, kEdge},
    {kIdDropLayout, "BUTTON", "ファイルをドロップしやすく　ウィンドウを変える", 585, 215, 151, 30, kShown | BS_MULTILINE, 0},
    {kIdNowFileLabel, "STATIC", "現在の動画ファイル", 560, 34, 104, 13, kShown, 0},
    {kIdNowFile, "EDIT", "", 559, 48, 243, 17, kShown, kEdge},
    {kIdNowWaveFileLabel, "STATIC", "現在の音声ファイル", 558, 71, 105, 12, kShown, 0},
    {kIdNowWaveFile, "EDIT", "", 558, 85, 243, 15, kShown, kEdge},
    {kIdTeishiKukanKaijo, "BUTTON", "保存処理を一時停止区間を　解除", 858, 62, 153, 30, kShown | BS_MULTILINE, 0},
    {kIdSairokuGamen, "BUTTON", "保存処理中の画面表示をする", 861, 100, 138, 23, kShown | BS_AUTOCHECKBOX | BS_MULTILINE, 0},
    {kIdSairokuStop, "BUTTON", "保存処理を停止", 940, 62, 92, 28, 0, 0},
    {kIdFileName, "EDIT", "", 864, 199, 162, 21, kShown | ES_MULTILINE | ES_AUTOHSCROLL, kEdge},
    {kIdFileNameLabel, "STATIC", "保存ファイル名(拡張子なし)", 872, 183, 146, 15, kShown, 0},
    {kIdSaisei, "BUTTON", "再生（無効果）", 556, 138, 78, 33, kShown, 0},
    {kIdSaiseiStop, "BUTTON", "停止", 646, 138, 44, 33, kShown, 0},
    {kIdSaiseiMae, "BUTTON", "再生前に戻す", 703, 140, 94, 23, kShown, 0},
    {kIdRyouhouSaisei, "BUTTON", "両方再生（動画＋音）", 598, 180, 163, 16, kShown | BS_AUTOCHECKBOX, 0},
    {kIdGazou, "BUTTON", "画像ファイルにする", 560, 105, 133, 26, kShown, 0},
    {kIdCodecCode, "EDIT", "", 742, 5, 35, 17, kShown | ES_READONLY, kEdge},
    {kIdCodecLabel, "STATIC", "現在指定されている保存コーデック", 560, 8, 178, 11, kShown, 0},
};

// Where one track-side control goes. dx and dy are added to the corner given to
// TrackSideControlsMove, and w and h give its size. Video-row controls sit at dy 0 to 40 and
// wave-row ones at dy 84 to 124.
struct TrackSide {
    int id;
    int dx, dy, w, h;
};

// Lists each of the fourteen controls that kControls creates at (0, 0). For r = 500 and t = 300,
// kIdJikan goes to (522, 320) at 50 x 17, and kIdWaveUpDown goes to (572, 384) at 40 x 40.
const TrackSide kTrackSide[] = {
    {kIdKomaLabel, 0, 0, 22, 17},       {kIdKoma, 22, 0, 50, 17},
    {kIdJikanLabel, 0, 20, 24, 17},     {kIdJikan, 22, 20, 50, 17},
    {kIdMotoJikanLabel, 0, 40, 60, 25}, {kIdMotoJikan, 60, 40, 50, 17},
    {kIdUpDown, 72, 0, 40, 40},         {kIdWaveKomaLabel, 0, 84, 22, 17},
    {kIdWaveKoma, 22, 84, 50, 17},      {kIdWaveJikanLabel, 0, 104, 24, 17},
    {kIdWaveJikan, 22, 104, 50, 17},    {kIdWaveMotoJikanLabel, 0, 124, 60, 25},
    {kIdWaveMotoJikan, 60, 124, 50, 17}, {kIdWaveUpDown, 72, 84, 40, 40},
};

// Set by MainControlsCreate and null until then; MainItem looks every id up under it.
HWND glhMainParent;

}  // namespace

// The 18 is fixed by the header's declaration too, so adding an id means changing both.
const int kDropLayoutHidden[18] = {
    kIdGazou,        kIdNowFileLabel,    kIdNowFile,          kIdNowWaveFileLabel, kIdNowWaveFile, kIdKugiru,
    kIdUpDown,       kIdWaveUpDown,      kIdTeishiKukanKaijo, kIdTeishiKukanShitei, kIdSairokuGamen, kIdSpeedLabel,
    kIdOsoLabel,     kIdSpeed,           kIdHayaLabel,        kIdFileNameLabel,    kIdFileName,    kIdKukanGotoTeishi,
};

void MainControlsCreate(HWND hwnd)
{
    glhMainParent = hwnd;
    // Rows are created in array order, not sorted by id.
    for (const ControlDef& c : kControls) {
        HWND item;
        // Up-down rows are told apart by their class name and need CreateUpDownControl; its last
        // three arguments set upper, lower and position to 0.
        if (lstrcmpA(c.className, UPDOWN_CLASSA) == 0) {
            // No buddy; the range is set when a track gets its length.
            item = CreateUpDownControl(WS_CHILD | c.style, c.x, c.y, c.w, c.h, hwnd, c.id, glhInst, nullptr, 0, 0, 0);
        } else {
            // Every other class goes through PixelControlCreate with the row's extended style.
            item = PixelControlCreate(c.exStyle, c.className, c.text, c.style, c.x, c.y, c.w, c.h, hwnd, c.id);
        }
        // Each control, the up-downs included, gets glFontGothic[0] and is redrawn at once (TRUE).
        SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(glFontGothic[0]), TRUE);
    }
}

void TrackSideControlsMove(int r, int t)
{
    for (const TrackSide& s : kTrackSide) {
        // Position is the corner plus the row's offset. The size comes from kTrackSide, and it
        // agrees with kControls for every row.
        MoveWindow(MainItem(s.id), r + s.dx, t + s.dy, s.w, s.h, TRUE);
    }
}

HWND MainItem(int id)
{
    // Returns null if MainControlsCreate has not run or if no child has that id.
    return GetDlgItem(glhMainParent, id);
}
