/*
 * Runs the editor's main window. WM_CREATE sets up the menu, the controls, the drawing buffers,
 * the value tables, the Pixconv helper and the codec record, and WM_DESTROY takes them down again
 * before posting quit. MainWndProc first copies scroll and copy-data input into globals, then
 * dispatches mouse, drop, timer, notify and command messages. Most button and menu commands are
 * checked with SairokuActionAllowed, so a running render can refuse them. Commands, drops and
 * time-bar releases run inside an EditStepScope and are then passed to EditStepRecord under a
 * name.
 */
#include "editor/main_window.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/core/comp_data_record.h"
#include "common/win/bmp_save.h"
#include "common/win/comp_data.h"
#include "common/win/file_map.h"
#include "common/win/pixconv_client.h"
#include "common/win/product_folder.h"
#include "editor/core/document.h"
#include "editor/drop_layout.h"
#include "editor/edit_commands.h"
#include "editor/editor_globals.h"
#include "editor/editor_resources.h"
#include "editor/effect_commands.h"
#include "editor/main_controls.h"
#include "editor/fade_commands.h"
#include "editor/main_menu.h"
#include "editor/mozaic_window.h"
#include "editor/picture_command.h"
#include "editor/render_thread.h"
#include "editor/save_command.h"
#include "editor/preview_play.h"
#include "editor/preview_sound.h"
#include "editor/right_click_menu.h"
#include "editor/timeline_view.h"
#include "editor/project_open.h"
#include "editor/undo_commands.h"

UINT glWaveInSuu;
UINT glWaveOutSuu;
UINT glWaveOutDevice;
const char* const kWaveInNoneText =
    "音声入力デバイスがありません。\r\nどこかのサイトから「ステレオミキサー」をダウンロード＆インストールしてください。<(;_ _)>";
const char* const kWaveOutNoneText = "音声出力デバイスがありません。<(;_ _)>";
const char* const kWaveOutNoneTitle = "出力デバイスがありません";

const char* const kDropDoneText =
    "（‘ v‘）/　------ 削除したい部分や効果を付けたい部分があったら、その部分を区切ってください（元のファイルは変化しません）★追加したいファイルをドロップできます。------";

namespace {

// Id of the 10 ms timer, which is set at creation and killed at destroy; WM_TIMER goes to
// MozaicBlinkTick whatever its id.
constexpr UINT_PTR kBlinkTimer = 0;

// Shown in the title bar once creation is done.
const char* const kStartText =
    "■　同種のAVI（fps,コーデック,画面サイズなどが同じ）を効果、半透明連結なしの結合か、１つの動画ファイル(avi)の後ろをカットするだけならすぐに終わります。　■";

// One file-backed buffer per value table, kept here so ValueTablesRelease deletes the same blocks.
FSFMBuffer glValueTableBuf[kValueTableCount];

// Joins tail to the product folder path and deletes that file; a missing file is not reported.
void ProductFileDelete(const char* tail)
{
    char path[MAX_PATH];
    ProductPath(path, tail);
    DeleteFileA(path);
}

// True only for BST_CHECKED; an indeterminate state reads as unchecked.
bool Checked(int id)
{
    return SendMessageA(MainItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The eight per-segment value tables in named file-backed blocks.
void ValueTablesCreate()
{
    // Zero-filled so every slot starts null before its block is created.
    uint8_t* blocks[kValueTableCount] = {};
    for (int t = 0; t < kValueTableCount; ++t) {
        blocks[t] = BufCreateByFSFM(&glValueTableBuf[t], kValueTableNames[t], 0, kKukanMax, 0);
    }
    // The tables are attached together, only after every block has been created.
    ValueTablesAttach(blocks);
}

void ValueTablesRelease()
{
    uint8_t* none[kValueTableCount] = {};
    ValueTablesAttach(none); // back to the portable storage before the blocks go
    // Deleted only after the detach above, so no table still points into a freed block.
    for (FSFMBuffer& b : glValueTableBuf) {
        BufDeleteByFSFM(&b);
    }
}

// The render's codec record, when the editor's compression file exists.
void RenderCodecLoad()
{
    // Frame size and input format are set to the screen size first, so they hold even when no
    // compression file loads.
    glCompFrameWidth = kGamenWidth;
    glCompFrameHeight = kGamenHeight;
    CompInputFormatSet(kGamenWidth, kGamenHeight);
    char path[MAX_PATH];
    ProductPath(path, "\\個人設定\\CompDataSairoku.txt");
    // On a failed load the codec box keeps the text it had, which is empty right after creation.
    if (CompDataLoad(path)) {
        SetWindowTextA(MainItem(kIdCodecCode), CompDataCodeText(glCompVars).c_str());
    }
}

void MainWndCreate(HWND hwnd)
{
    // Set before anything that may use it. SetMenu attaches glhMainMenu as it stands, so
    // MenuBarCreate must already have run.
    glhMainWnd = hwnd;
    SetMenu(hwnd, glhMainMenu);
    // The controls must exist before every MainItem call below.
    MainControlsCreate(hwnd);

    SairokuSoundBufferReady();
    // Placed at (40, 100) at glMainWidth x kMainHeight; the memory DC below is made the same size.
    SetWindowPos(hwnd, nullptr, 40, 100, glMainWidth, kMainHeight, SWP_NOZORDER);

    // The background mode is set only when the 32-bit memory DC was created.
    if (BmpDCCreateByFSFM(&MainWndMemDC, "MainWndMemDC Vemtra_Editor", 0, glMainWidth, kMainHeight, 32)) {
        SetBkMode(MainWndMemDC.memDC, OPAQUE);
    }
    RgnCheckPatBmpCreate();
    char path[MAX_PATH];
    ProductPath(path, "\\RgnCheckPatBmp0.bmp");
    // The two brushes come from bitmap files in the product folder; MainWndDestroy deletes both
    // the files and the brushes.
    PatternBrushByFile(&glhRgnPatBrush[0], path);
    ProductPath(path, "\\RgnCheckPatBmp1.bmp");
    PatternBrushByFile(&glhRgnPatBrush[1], path);

    LOGFONTA lf = {};
    // A negative height asks for a character height of 25 pixels, and weight 700 is bold.
    lf.lfHeight = -25;
    lf.lfWeight = 700;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Ｓｙｓｔｅｍ");
    glFontSystemBig = CreateFontIndirectA(&lf);

    ValueTablesCreate();

    char exe[MAX_PATH];
    // The helper is started from glBuhinFolder; PixconvStop in MainWndDestroy ends it.
    std::snprintf(exe, sizeof exe, "%s\\Pixconv.exe", glBuhinFolder);
    PixconvStart(&glhPixconvWnd, exe, kPixconvTitle);

    // The time bar's right end is its left edge plus its width.
    TrackSideControlsMove(glTimeBarLeft + glTimeBarWidth, glTimeBarTop);
    // Range 0 to 100; WM_HSCROLL turns the position into glSairokuWait.
    SendMessageA(MainItem(kIdSpeed), TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));

    RenderCodecLoad();

    // The check box and glSairokuGamenFlag start in step, and ButtonCommand keeps them in step on
    // every click.
    SendMessageA(MainItem(kIdSairokuGamen), BM_SETCHECK, BST_CHECKED, 0);
    glSairokuGamenFlag = 1;

    SetTimer(hwnd, kBlinkTimer, 10, nullptr);
    TitleMessage(hwnd, kStartText, 3);
}

// Undoes MainWndCreate and then posts the quit message that ends the message loop.
void MainWndDestroy(HWND hwnd)
{
    // A normal end: nothing to restore at the next start.
    SavedEditRemove();
    // The sound stops before the buffers and elements it may play from are released.
    PreviewSoundStop();
    ProductFileDelete("\\PXが変換保存.bmp");
    // The render's wave buffer comes from the process heap; it is freed once and its pointer
    // nulled.
    if (glSairokuWaveP != nullptr) {
        HeapFree(GetProcessHeap(), 0, glSairokuWaveP);
        glSairokuWaveP = nullptr;
    }
    PixconvStop(&glhPixconvWnd);
    KillTimer(hwnd, kBlinkTimer);
    DeleteObject(glFontSystemBig);
    glFontSystemBig = nullptr;

    EditorPicturesRelease();
    ValueTablesRelease();

    ProductFileDelete("\\RgnCheckPatBmp0.bmp");
    ProductFileDelete("\\RgnCheckPatBmp1.bmp");

    ElementsRelease();
    FileMapFolderClear(glFileMapFolder, 0);

    // The menu is detached first, so MenuBarDestroy deletes a bar that no window still uses.
    SetMenu(hwnd, nullptr);
    MenuBarDestroy();
    // Each brush handle is freed and nulled; null handles are skipped, so a brush that never
    // loaded is passed over.
    for (HBRUSH* b : {&glhRgnPatBrush[0], &glhRgnPatBrush[1], &glhFaceBrush, &glMainBrush}) {
        if (*b != nullptr) {
            DeleteObject(*b);
            *b = nullptr;
        }
    }
    PostQuitMessage(0);
}

// A command that runs only when a render allows it (the box otherwise).
void Gated(SairokuAction action, void (*command)())
{
    // When SairokuActionAllowed refuses, the command does not run at all.
    if (SairokuActionAllowed(action)) {
        command();
    }
}

void ButtonCommand(HWND hwnd, int id)
{
    // Only a BN_CLICKED reaches here. Resume, pause, stop, TeishiKukanShitei and SaiseiStop are
    // not gated, so they also run during a render.
    switch (id) {
    case kIdSairokuSaikai: SairokuResumeCommand(); break;
    case kIdIchijiTeishi: SairokuPauseCommand(); break;
    case kIdSairokuStop: SairokuStopCommand(); break;
    case kIdTeishiKukanShitei: TeishiKukanShiteiCommand(); break;
    case kIdTeishiKukanKaijo: Gated(SairokuAction::kEdit, TeishiKukanKaijoCommand); break;
    // For the auto check boxes the state has already flipped when BN_CLICKED arrives, so the flag
    // takes the new state.
    case kIdKukanGotoTeishi: glKukanGotoTeishiFlag = Checked(kIdKukanGotoTeishi) ? 1 : 0; break;
    case kIdDropLayout: Gated(SairokuAction::kPreview, DropLayoutToggle); break;
    case kIdSairokuGamen: glSairokuGamenFlag = Checked(kIdSairokuGamen) ? 1 : 0; break;
    case kIdRyouhouSaisei: glRyouhouSaiseiFlag = Checked(kIdRyouhouSaisei) ? 1 : 0; break;
    case kIdGazou: Gated(SairokuAction::kEdit, GazouFileCommand); break;
    case kIdKugiru: Gated(SairokuAction::kEdit, KugiruCommand); break;
    case kIdSaisei: Gated(SairokuAction::kPreview, PreviewPlay); break;
    case kIdSaiseiStop: PreviewSoundStop(); break;
    case kIdSaiseiMae: Gated(SairokuAction::kPreview, PreviewReturn); break;
    // Pause points and the render stop: their parts come later.
    default: break;
    }
}

void MenuCommand(int id)
{
    // Undo and redo return while the rest break; both end the function, since nothing follows the
    // switch.
    switch (id) {
    case kMenuCompress: Gated(SairokuAction::kCodec, SairokuCodecChoose); break;
    case kMenuUndo: UndoCommand(false); return;
    case kMenuRedo: UndoCommand(true); return;
    case kMenuProjectSave: ProjectSaveCommand(); break;
    case kMenuHozon: Gated(SairokuAction::kRender, HozonCommand); break;
    case kMenuKoukaSaisei: Gated(SairokuAction::kRender, KoukaSaiseiCommand); break;
    case kMenuSaiseiNagasa: SaiseiNagasaCommand(); break;
    // Both ids go to SoroeCommand, which tells them apart by the id.
    case kMenuSoroeDouga:
    case kMenuSoroeOto:
        if (SairokuActionAllowed(SairokuAction::kEdit)) {
            SoroeCommand(id);
        }
        break;
    // The right-click menu's commands share one gate and one handler, which receives the id.
    case kRCopy:
    case kRPaste:
    case kRDelete:
    case kRCut:
    case kROtoZurashi:
    case kRMaeKukan:
    case kRTsugiKukan:
    case kRKukanNagasa:
        if (SairokuActionAllowed(SairokuAction::kEdit)) {
            RightClickCommand(id);
        }
        break;
    case kRMozaicSakujo: MozaicSakujoCommand(); break;
    default:
        // Ids not listed are tried first as fade ids and then as effect ids; an id that matches
        // neither does nothing.
        if (FadeCommandId(id)) {
            if (SairokuActionAllowed(SairokuAction::kEdit)) {
                FadeCommand(id);
            }
        } else if (EffectCommandId(id)) {
            // The turn object lives to the end of this block, so it spans the whole EffectCommand
            // call.
            const SairokuWindowTurn turn(SairokuAction::kDialog);
            if (turn.Allowed()) {
                EffectCommand(id);
            }
        }
        break;
    }
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // This first switch only copies input into globals. Both of its cases then reach the second
    // switch, which leaves them to DefWindowProcA.
    switch (msg) {
    case WM_HSCROLL:
        // Only the speed trackbar counts; a window scroll bar sends a null lParam.
        if (reinterpret_cast<HWND>(lParam) != nullptr && reinterpret_cast<HWND>(lParam) == MainItem(kIdSpeed)) {
            const int pos = static_cast<int>(SendMessageA(MainItem(kIdSpeed), TBM_GETPOS, 0, 0));
            // Position 100 gives a wait of 0, position 30 gives 7000 and position 0 gives 10000.
            glSairokuWait = (100 - pos) * 100;
        }
        break;
    case WM_COPYDATA: {
        const COPYDATASTRUCT* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Only dwData 1 is taken. The buffer is cleared, then at most its own size is copied, so
        // 10 bytes in leaves the rest of the buffer zero.
        if (cds != nullptr && cds->dwData == 1) {
            std::memset(glCopyDataBuf, 0, sizeof glCopyDataBuf);
            const DWORD n = cds->cbData < sizeof glCopyDataBuf ? cds->cbData : sizeof glCopyDataBuf;
            if (cds->lpData != nullptr) {
                std::memcpy(glCopyDataBuf, cds->lpData, n);
            }
        }
        break;
    }
    default: break;
    }

    switch (msg) {
    case WM_CREATE:
        MainWndCreate(hwnd);
        return 0;
    case WM_DESTROY:
        MainWndDestroy(hwnd);
        return 0;
    case WM_CLOSE:
        // While a render runs, closing is put off, and kWmSairokuEnded finishes it.
        if (glSairokuChuu) {
            SairokuCloseLater(); // the render thread still writes its files
            return 0;
        }
        DestroyWindow(hwnd);
        return 0;
    case kWmSairokuEnded:
        // A close asked for during the render is carried out now; otherwise the rest runs only
        // once the render has stopped.
        if (SairokuCloseDue()) {
            DestroyWindow(hwnd);
        } else if (!glSairokuChuu) {
            // What was changed in the render's pause becomes one step.
            EditStepRecord("保存処理中の変更");
            SairokuButtonsIdle();
            // The position numbers stood still while the render ran; they
            // show where the editor is now (0 after a save).
            PositionTextsShow();
            // The render loaded each segment's settings in turn: the
            // selected segment's are the current ones again.
            NowKukanRefresh();
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintMain(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click stops any preview sound first. When MozaicMouseDownWin returns false, the click ends
    // there and the time bar never sees it.
    case WM_LBUTTONDOWN:
        PreviewSoundStop();
        if (!MozaicMouseDownWin(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) {
            return 0;
        }
        TimeBarMouseDown(hwnd, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        // Both the mosaic and the time bar see every move.
        MozaicMouseMoveWin(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        TimeBarMouseMove(hwnd, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDOWN:
        // A right click that the mosaic takes does not open the context menu.
        if (MozaicRightClick(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))) {
            return 0;
        }
        RightClickMenu(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case MM_WOM_DONE:
        // wParam holds the output device and lParam the finished header.
        PreviewSoundDone(reinterpret_cast<HWAVEOUT>(wParam), reinterpret_cast<const WAVEHDR*>(lParam));
        return 0;
    case WM_LBUTTONUP:
        MozaicMouseUpWin(hwnd);
        ScrubEnd();
        {
            // The release runs inside the scope and is recorded after the scope closes, under the
            // same name whatever the release did.
            const EditStepScope scope;
            TimeBarMouseUp(hwnd, wParam, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        }
        EditStepRecord("区間の移動");
        return 0;
    case WM_DROPFILES:
        if (!SairokuActionAllowed(SairokuAction::kDrop)) {
            // A refused drop still has its handle finished, so the shell's drop data is freed.
            DragFinish(reinterpret_cast<HDROP>(wParam));
            return 0;
        }
        {
            const EditStepScope scope;
            EditorDropFiles(reinterpret_cast<HDROP>(wParam));
        }
        EditStepRecord("読み込み");
        return 0;
    case WM_TIMER:
        MozaicBlinkTick(hwnd);
        return 0;
    case WM_SETCURSOR:
        // Returning TRUE keeps the mosaic's cursor; otherwise DefWindowProcA sets the class
        // cursor.
        if (LOWORD(lParam) == HTCLIENT && MozaicCursorKeep()) {
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Only the two up-downs qualify, and only when editing is allowed.
        if (hdr->code == static_cast<UINT>(UDN_DELTAPOS) &&
            (hdr->idFrom == static_cast<UINT_PTR>(kIdUpDown) || hdr->idFrom == static_cast<UINT_PTR>(kIdWaveUpDown)) &&
            SairokuActionAllowed(SairokuAction::kEdit)) {
            // The positions are the render's while it runs.
            UpDownStep(static_cast<int>(hdr->idFrom), reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
        }
        return 0;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // lParam is 0 for menus and accelerators. From a control, only BN_CLICKED counts as a
        // command, so other notifications are not recorded.
        const bool command = lParam == 0 || HIWORD(wParam) == BN_CLICKED;
        {
            const EditStepScope scope;
            if (lParam != 0) {
                if (HIWORD(wParam) == BN_CLICKED) {
                    ButtonCommand(hwnd, id);
                }
            } else {
                MenuCommand(id);
            }
        }
        // The one place a document-changing command becomes a step.
        if (command && id != kMenuUndo && id != kMenuRedo) {
            // Undo and redo are never recorded as steps.
            EditStepRecord(EditStepName(id));
        }
        return 0;
    }
    default: break;
    }
    // Every message that breaks out of the second switch gets the default handling.
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
