#include "editor/save_command.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <string>

#include "common/win/product_folder.h"
#include "editor/core/document.h"
#include "editor/core/quick_save.h"
#include "editor/core/render_join.h"
#include "editor/core/render_state.h"
#include "editor/core/save_name.h"
#include "editor/editor_globals.h"
#include "editor/preview_sound.h"
#include "editor/render_thread.h"

namespace {

const char* const kKeepFilesHint =
    "（‘ v‘）/　★★　ドロップした元のファイルを編集中に捨てたり、移動したりしないでください。★★";

std::string OutputPath()
{
    char text[MAX_PATH] = {};
    GetWindowTextA(MainItem(kIdFileName), text, sizeof text);
    const int32_t e0 = glKukanSuu > 0 ? glKukanElNum[0] : -1;
    return SairokuOutputName(glDesktopFolder, text, e0 >= 0 ? glElName[e0] : "");
}

// The quick path's end: on the desktop, or kept in the product folder when
// the desktop would not take it (the save is done either way).
void QuickDone(const std::string& kept)
{
    if (kept.empty()) {
        MessageBoxA(glhMainWnd, "（‘ v‘）/処理が終わりました。ファイルはデスクトップに出ます。", "保存", MB_OK);
        return;
    }
    const std::string text =
        "（；‘ v‘）/　デスクトップにファイルを出せなかったので、保存した動画は次の場所に残しました。\r\n\r\n" + kept;
    MessageBoxA(glhMainWnd, text.c_str(), "保存", MB_OK | MB_ICONEXCLAMATION);
}

// Whole AVIs of one kind: 1 when saved.
int DoushuKetsugou()
{
    if (!DoushuKetsugouAccepts()) {
        return 0;
    }
    TitleMessage(glhMainWnd,
                 glKukanSuu > 1 ? "■　同種のAVI（fps,コーデック,画面サイズなどが同じ）を効果、半透明連結なしの結合中です。　■"
                                : "■　動画ファイル１つの処理です。　■",
                 1);
    BusyCursor();
    char temp[MAX_PATH];
    ProductPath(temp, "\\com.avi");
    std::string kept;
    const bool ok = DoushuKetsugouWrite(temp, OutputPath(), &kept);
    ArrowCursor();
    if (!ok) {
        return 0;
    }
    QuickDone(kept);
    return 1;
}

// One segment from the first frame of its AVI: 1 when saved.
int CutSave()
{
    TitleMessage(glhMainWnd, kKeepFilesHint, 1);
    const int32_t e = glKukanElNum[0];
    std::string temp = glElName[e];
    const std::string name = FileNamePartOf(temp);
    std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    char path[MAX_PATH];
    ProductPath(path, ("\\" + stem + "cut.avi").c_str());
    BusyCursor();
    std::string kept;
    const bool ok = CutSaveWrite(path, OutputPath(), &kept);
    ArrowCursor();
    if (!ok) {
        return 0;
    }
    char sound[MAX_PATH];
    std::snprintf(sound, sizeof sound, "%s\\お.wav", glBuhinFolder);
    PlaySoundA(sound, nullptr, SND_ASYNC | SND_FILENAME);
    QuickDone(kept);
    return 1;
}

// The name in "保存ファイル名(拡張子なし)" holds only characters a file
// name can hold; else the box names the others (false).
bool OutputNameAccepted()
{
    char text[MAX_PATH] = {};
    GetWindowTextA(MainItem(kIdFileName), text, sizeof text);
    const std::string refused = SaveNameForbidden(text);
    if (refused.empty()) {
        return true;
    }
    MessageBoxA(glhMainWnd, SaveNameForbiddenText(refused).c_str(), "<(;_ _)>保存ファイル名", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

void HozonCommand()
{
    if (glSairokuChuu) {
        return;
    }
    TitleMessage(glhMainWnd, kKeepFilesHint, 1);
    PreviewSoundStop();
    if (glWaveKukanSuu >= 2 && glWaveKukanElNum[0] < 0) {
        MessageBoxA(glhMainWnd, "すらした音は動画に混ぜてからさ駆除してください。<(_ _)>", "", MB_TOPMOST);
        return;
    }
    if (glKukanSuu == 0) {
        bool sound = false;
        for (int32_t k = 0; k < glWaveKukanSuu; ++k) {
            sound = sound || glWaveKukanElNum[k] >= 0;
        }
        if (!sound) {
            MessageBoxA(glhMainWnd, "（；‘ v‘）/　動画や画像がドロップされていないので保存するモノがありません", "保存する",
                        MB_OK);
        } else {
            MessageBoxA(glhMainWnd, "<(_ _)>　音だけでは保存できません。", "保存", MB_OK);
        }
        return;
    }
    if (!OutputNameAccepted()) {
        return;
    }
    if (MessageBoxA(glhMainWnd,
                    "ほんとうに保存しますか？\r\n保存処理は、いったん始まったら、ちょっとだけ後戻りしてやりなおしはできません。",
                    "(ﾟﾟ)!編集した動画をファイル保存", MB_YESNO) != IDYES) {
        return;
    }
    if (MessageBoxA(glhMainWnd, "ホントーーーーに保存しますか？？？", "（‘ v‘）/編集した動画をファイル保存", MB_YESNO) !=
        IDYES) {
        return;
    }
    if (QuickPathAllowed()) {
        if (DoushuKetsugou()) {
            return;
        }
        // A quick path that cannot copy the streams leaves no file and hands
        // the save to the render.
        if (glKukanSuu == 1 && CutSave()) {
            return;
        }
    }
    glSairokuKind = 0;
    glSairokuStart = 0;
    SairokuStart();
}
