// Console program for the end-to-end tests of the parameter dialog and the
// modal-window runner. It owns a plain window "HanyouCheck" (the owner of
// every dialog) and reads one command per line from standard input (fields
// separated by tabs, UTF-8), answering one line per command:
//   cd <folder>               makes <folder> the current (product) folder
//   title <text>              HanyouDialogBegin
//   row <kind> <caption> <value> <upper> <lower>
//                             HanyouRowAdd; "ok <next row>"
//   picture <w> <h> <note>    a file-backed picture for the dialog: a white
//                             frame around blue, red in the top-left quarter
//   show                      HanyouDialog over the owner, answered when it
//                             ends: "ok <result>\t<button mode>\t<value 1>..."
//   run <template>            ModalWindowRun over the owner; "ok <result>"
//   events                    what the hooks saw during the last show:
//                             "ok <row>=<value now> ... click:<x>,<y> ..."
//   owner                     "ok <owner window handle in decimal>"
//   okbox <0|1>               1: OK's hook posts a command to the owner that
//                             opens a Yes/No box "HanyouCheck", as the
//                             editor's commands do after a parameter dialog;
//                             "show" then answers once the box was answered,
//                             and "events" lists "box:<answer>"
//   quit
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/win/file_map.h"
#include "common/win/hanyou_dialog.h"
#include "common/win/modal_window.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "tests/console_lines.h"

namespace {

const char* const kNames[] = {""};

}  // namespace

const ProgramProfile glProgram = {"HanyouCheck", kNames, 1, "", "", true};
HWND glhMainWnd = nullptr;

namespace {

using console_lines::Fields;
using console_lines::Reply;
using console_lines::ToAnsi;
using console_lines::ToUtf8;

std::vector<std::string> glEvents;
FSFMBitmapDC glPicture = {};

constexpr WPARAM kAskCommand = 4242;
bool glOkBox = false;   // OK's hook posts kAskCommand
bool glAsking = false;  // kAskCommand posted, its box not yet answered

void PreviewHook(int32_t row)
{
    char now[kHanyouTextBytes] = "";
    HanyouRowNowText(row, now, sizeof now);
    glEvents.push_back(std::to_string(row) + "=" + ToUtf8(now));
}

void ClickHook(HWND, int32_t x, int32_t y)
{
    glEvents.push_back("click:" + std::to_string(x) + "," + std::to_string(y));
}

void OkHook()
{
    glAsking = true;
    PostMessageA(glhMainWnd, WM_COMMAND, kAskCommand, 0);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && wParam == kAskCommand) {
        const int answer = MessageBoxA(hwnd, "Yes or no?", "HanyouCheck", MB_YESNO | MB_ICONQUESTION);
        glEvents.push_back("box:" + std::to_string(answer));
        glAsking = false;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND OwnerCreate()
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "HanyouCheckOwner";
    RegisterClassExA(&wc);
    HWND h = CreateWindowExA(0, "HanyouCheckOwner", "HanyouCheck", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 500, 300, 200,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return h;
}

void PictureMake(int w, int h, const std::string& note)
{
    if (glPicture.memDC != nullptr) {
        BmpDCDeleteByFSFM(&glPicture);
    }
    if (BmpDCCreateByFSFM(&glPicture, "HanyouCheckPic", 0, w, h, 32) != 1) {
        Reply("err picture");
        return;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = glPicture.pixels + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool quarter = x < w / 2 && y < h / 2;
            p[0] = edge ? 255 : quarter ? 0 : 255;
            p[1] = edge ? 255 : 0;
            p[2] = edge ? 255 : quarter ? 255 : 0;
        }
    }
    glHanyouPicture = &glPicture;
    std::snprintf(glHanyouPictureNote, sizeof glHanyouPictureNote, "%s", ToAnsi(note).c_str());
    Reply("ok");
}

void Show(HWND owner)
{
    glEvents.clear();
    glHanyouOkProc = glOkBox ? OkHook : nullptr;
    const int32_t result = HanyouDialog(owner);
    // The hook's command waits in the queue: run it as the program's own
    // loop would.
    MSG msg;
    while (glAsking && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    std::string line = "ok " + std::to_string(result) + "\t" + std::to_string(glHanyouButtonMode);
    for (int r = 1; r <= glHanyouRowSuu; ++r) {
        line += "\t" + ToUtf8(glHanyouRows[r].value);
    }
    Reply(line);
}

}  // namespace

int main()
{
    GetCurrentDirectoryA(MAX_PATH, glProductFolder);
    FileMapFolderCreate();
    HWND owner = OwnerCreate();
    glhMainWnd = owner;
    glHanyouPreviewProc = PreviewHook;
    glHanyouClickProc = ClickHook;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::vector<std::string> f = Fields(line);
        if (f.empty()) {
            Reply("err empty");
        } else if (f[0] == "quit") {
            Reply("ok");
            break;
        } else if (f[0] == "cd" && f.size() == 2) {
            SetCurrentDirectoryA(ToAnsi(f[1]).c_str());
            GetCurrentDirectoryA(MAX_PATH, glProductFolder);
            FileMapFolderCreate();
            Reply("ok");
        } else if (f[0] == "title" && f.size() <= 2) {
            HanyouDialogBegin(f.size() == 2 ? ToAnsi(f[1]).c_str() : "");
            Reply("ok");
        } else if (f[0] == "row" && f.size() == 6) {
            const int32_t next = HanyouRowAdd(std::atoi(f[1].c_str()), ToAnsi(f[2]).c_str(), ToAnsi(f[3]).c_str(),
                                              std::strtof(f[4].c_str(), nullptr), std::strtof(f[5].c_str(), nullptr));
            Reply("ok " + std::to_string(next));
        } else if (f[0] == "picture" && f.size() == 4) {
            PictureMake(std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), f[3]);
        } else if (f[0] == "show") {
            Show(owner);
        } else if (f[0] == "run" && f.size() == 2) {
            Reply("ok " + std::to_string(ModalWindowRun(owner, f[1].c_str())));
        } else if (f[0] == "okbox" && f.size() == 2) {
            glOkBox = f[1] == "1";
            Reply("ok");
        } else if (f[0] == "events") {
            std::string text = "ok";
            for (const std::string& e : glEvents) {
                text += " " + e;
            }
            Reply(text);
        } else if (f[0] == "owner") {
            Reply("ok " + std::to_string(reinterpret_cast<uintptr_t>(owner)));
        } else {
            Reply("err unknown command");
        }
    }
    if (glPicture.memDC != nullptr) {
        BmpDCDeleteByFSFM(&glPicture);
    }
    DestroyWindow(owner);
    FileMapFolderClear(glFileMapFolder, 0);
    return 0;
}
