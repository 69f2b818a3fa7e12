// What the shared code needs to know about the editor.
#include "common/win/program.h"

namespace {

const char* const kFolderNames[] = {"Vemtra", "Vemtra_Free", "Vemtra_Editor", "Vemtra_Editor_Free"};

}  // namespace

const ProgramProfile glProgram = {
    "Vemtra_Editor",
    kFolderNames,
    4,
    "Vemtra_EditorはVemtraのフォルダの中に入れてお使いください。\r\nフォルダの名前も変えないでください。フォルダ名はVemtraかVemtra_Freeにしてください。一旦終了します。",
    "（‘ v‘）このソフトでは使えないコーデックもあります。",
    true,
};

HWND glhMainWnd = nullptr;
