/*
 * Connects the window's undo and redo to the history and keeps the saved edit file in step with
 * it. UndoInstall attaches the history once. EditStepRecord then records a named step after each
 * edit, unless installation has not happened, glSairokuChuu is set, or an EditStepScope is open.
 * Each recorded step and each undo or redo rewrites the project text through TextWriteWhole.
 * UndoKey turns Ctrl key messages into UndoCommand calls, and SavedEditRemove deletes the file and
 * detaches the history. The two file-scope values, installed and depth, are shared by these
 * functions.
 */
#include "editor/undo_commands.h"

#include <string>

#include "common/win/product_folder.h"
#include "editor/core/compose_frame.h"
#include "editor/core/project_file.h"
#include "editor/core/render_handover.h"
#include "editor/core/undo_history.h"
#include "editor/edit_commands.h"
#include "editor/editor_globals.h"
#include "editor/media_load.h"
#include "editor/render_thread.h"

namespace {

// Set once by UndoInstall. Until then EditStepRecord records nothing, and UndoCommand answers as
// if the history were empty.
bool installed = false;
// Count of live EditStepScope objects. Nested handlers raise it above 0, so only the outermost
// handler records a step.
int depth = 0;

void SavedEditPath(char* path, const char* tail) { ProductPath(path, tail); }

}  // namespace

bool TextWriteWhole(const char* path, const std::string& text)
{
    // The text goes first to a sibling file; for example "a.txt" is written as "a.txt.new".
    const std::string fresh = std::string(path) + ".new";
    HANDLE h = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // Flushed before the close so the bytes are on disk before the rename replaces the old file.
    FlushFileBuffers(h);
    CloseHandle(h);
    // A failed or short write removes the temporary file, and `path` is left as it was.
    if (!ok || written != text.size()) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    // REPLACE_EXISTING swaps the old file in a single move; WRITE_THROUGH makes the call return
    // only once the move is on disk.
    return MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// The saved edit: written to a new file, then renamed over the old one, so a
// crash in the middle leaves the last whole one.
void SavedEditWrite()
{
    char path[MAX_PATH];
    SavedEditPath(path, "\\個人設定\\編集中のデータ.txt");
    TextWriteWhole(path, ProjectText(path));
}

void UndoInstall()
{
    // Repeated calls do nothing, so the history is attached only once.
    if (installed) {
        return;
    }
    installed = true;
    UndoAttach(MediaReleaserGet(), PictureSilenceMake);
}

void EditStepRecord(const char* what)
{
    if (!installed || glSairokuChuu || depth > 0) {
        return;
    }
    // The saved edit is rewritten only when UndoRecord returns true.
    if (UndoRecord(what)) {
        SavedEditWrite();
    }
}

EditStepScope::EditStepScope() { ++depth; }
EditStepScope::~EditStepScope() { --depth; }

const char* EditStepName(int id)
{
    switch (id) {
    case kIdKugiru: return "区切る";
    case kRCopy: return "コピー";
    case kRPaste: return "貼り付け";
    case kRDelete: return "削除";
    case kRCut: return "切り取り";
    case kROtoZurashi: return "音ずらし";
    case kRKukanNagasa: return "区間の長さ";
    case kMenuNameraka: return "なめらか";
    case kMenuMozaicSize: return "モザイクの大きさ";
    case kMenuBokashi: return "ぼかし";
    case kMenuIroai: return "色合い";
    case kMenuSaido: return "彩度";
    case kMenuAkarusa: return "明るさ";
    case kMenuContrast: return "コントラスト";
    // Each of these groups of three commands shares a single step name.
    case kMenuMaeRenketsu:
    case kMenuZengoRenketsu:
    case kMenuZenRenketsu: return "半透明連結";
    case kMenuMaeKaijo:
    case kMenuZengoKaijo:
    case kMenuZenKaijo: return "連結の解除";
    case kMenuKasaneByou: return "重ねる秒数";
    case kMenuOnryou: return "音量";
    case kMenuOtoMaze: return "音を混ぜる";
    case kMenuOtozure: return "音ずれ補正";
    case kMenuIchiOokisa: return "位置、大きさ";
    case kMenuGentei: return "範囲限定";
    case kMenuHanten: return "反転";
    case kMenuJidou: return "自動で動かす";
    case kMenuSoroeDouga:
    case kMenuSoroeOto: return "最後をそろえる";
    case kIdTeishiKukanShitei: return "一時停止区間の指定";
    case kIdTeishiKukanKaijo: return "一時停止区間の解除";
    // Any id not listed here gets the generic name.
    default: return "編集";
    }
}

void UndoCommand(bool redo)
{
    if (!SairokuActionAllowed(SairokuAction::kUndo)) {
        return;
    }
    // A missing install is answered like an empty history: a title message typed at speed 3.
    if (!installed || (redo ? !RedoAble() : !UndoAble())) {
        TitleMessage(glhMainWnd,
                     redo ? "（‘ v‘）/　やり直せる操作はありません。" : "（‘ v‘）/　元に戻せる操作はもうありません。", 3);
        return;
    }
    const std::string what = redo ? Redo() : Undo();
    // The document changed under the view, so everything is redrawn; the saved edit then follows
    // the restored state.
    EditViewRefreshAll();
    SavedEditWrite();
    const std::string hint = redo ? "（‘ v‘）/　「" + what + "」をやり直しました。"
                                  : "（‘ v‘）/　「" + what + "」を元に戻しました。Ctrl+Yでやり直せます。";
    TitleMessage(glhMainWnd, hint.c_str(), 3);
}

bool UndoKey(const MSG& msg)
{
    // Bit 0x8000 of GetKeyState means the key was down when this message was made.
    if (msg.message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) == 0) {
        return false;
    }
    // Only keys aimed at the main window or its children are taken.
    if (GetAncestor(msg.hwnd, GA_ROOT) != glhMainWnd) {
        return false;
    }
    // The text boxes keep their own Ctrl+Z.
    char cls[16] = {};
    GetClassNameA(msg.hwnd, cls, sizeof cls);
    // Class names longer than the buffer are cut short and never equal "Edit", so only real edit
    // controls are skipped.
    if (lstrcmpiA(cls, "Edit") == 0) {
        return false;
    }
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // Ctrl+Shift+Z redoes and plain Ctrl+Z undoes.
    if (msg.wParam == 'Z') {
        UndoCommand(shift);
        return true;
    }
    // Ctrl+Shift+Y is not taken and returns false.
    if (msg.wParam == 'Y' && !shift) {
        UndoCommand(true);
        return true;
    }
    return false;
}

void SavedEditRemove()
{
    char path[MAX_PATH];
    SavedEditPath(path, "\\個人設定\\編集中のデータ.txt");
    DeleteFileA(path);
    UndoDetach();
}
