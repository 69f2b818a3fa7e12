/*
 * A modal box shows an optional bitmap file with its full path as a heading, a read-only
 * multi-line message and up to three buttons, then reports which button closed it. PicMB loads the
 * picture into a memory DC, copies the title, button texts and a heap copy of the message into
 * file-scope globals, and runs the "PicMB" window, whose procedure reads them back. InitDialog
 * lays everything out through PicMBLayoutCal from the picture size and the position saved last
 * time. WM_MOVE records each new position, and WM_DESTROY writes it to PicMBPos.txt under the 個人設定
 * folder and releases the GDI objects and the message. Because all state is global, only one box
 * can run at a time.
 */
#include "recorder/picture_message_box.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/core/settings_text.h"
#include "common/win/modal_window.h"
#include "common/win/product_folder.h"
#include "common/win/settings_file.h"
#include "recorder/core/picmb_layout.h"
#include "recorder/range_window.h"
#include "recorder/recorder_globals.h"

namespace {

constexpr int kIdFirst = 1027;   // becomes IDOK (1) so that Enter presses it
// The second and third buttons end the box with 7 and 2.
constexpr int kIdSecond = 1008;
constexpr int kIdThird = 1028;
constexpr int kIdMessage = 1010;
constexpr int kIdHeading = 1001;
// Appended to the product folder to give the position file.
const char kPosFileTail[] = "\\個人設定\\PicMBPos.txt";

int32_t glPicMBType = 0;
int32_t glPicMBResult = 0;
char glPicMBTitle[280];
char glPicMBHeading[264];
// Heap copy made by PicMB with new[] and freed by Release.
char* glPicMBMessage = nullptr;
// Texts for kPicMBOwnTexts; a null argument to PicMB leaves the previous text in place.
char glPicMBButtonText[3][24];
HBITMAP glPicMBBmp = nullptr;
HDC glPicMBMemDC = nullptr;
HGDIOBJ glPicMBPrevBmp = nullptr;
int32_t glPicMBWidth = 0;
int32_t glPicMBHeight = 0;
// Starts at kPicMBFirstMargin and is replaced by the layout's margin, which WM_PAINT uses as the
// picture's x.
int32_t glPicMBLeftMargin = kPicMBFirstMargin;
// Last position from WM_MOVE; the int16_t cast keeps negative coordinates on monitors left of or
// above the primary one.
int16_t glPicMBLastX = 0;
int16_t glPicMBLastY = 0;
HFONT glPicMBFont = nullptr;

void TextCopy(char* dest, std::size_t size, const char* text)
{
    // snprintf truncates to size-1 bytes and always terminates; a null text becomes empty.
    std::snprintf(dest, size, "%s", text != nullptr ? text : "");
}

HWND ButtonCreate(HWND hwnd, const char* text, DWORD style, int x, int y, int w, int h, int id)
{
    HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h, hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), glhInst, nullptr);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[0]), FALSE);
    return b;
}

// Texts of the three buttons for the box's type; nullptr: hidden.
void ButtonTexts(const char* (&texts)[3])
{
    switch (glPicMBType) {
    case kPicMBYesNoCancel:
        texts[0] = "はい", texts[1] = "いいえ", texts[2] = "キャンセル";
        break;
    case kPicMBYesNo:
        texts[0] = "はい", texts[1] = "いいえ", texts[2] = nullptr;
        break;
    case kPicMBNextBack:
        texts[0] = "次に進む", texts[1] = "前に戻る", texts[2] = "キャンセル";
        break;
    case kPicMBOwnTexts:
        texts[0] = glPicMBButtonText[0], texts[1] = glPicMBButtonText[1], texts[2] = glPicMBButtonText[2];
        break;
    default:
        texts[0] = "OK", texts[1] = nullptr, texts[2] = nullptr;
        break;
    }
}

void PosFilePath(char* dest)
{
    ProductPath(dest, kPosFileTail);
}

void InitDialog(HWND hwnd)
{
    // Placeholder texts and places; both are replaced below from the layout and ButtonTexts.
    HWND first = ButtonCreate(hwnd, "前に戻る", BS_DEFPUSHBUTTON, 41, 290, 108, 25, kIdFirst);
    HWND second = ButtonCreate(hwnd, "次に進む", BS_PUSHBUTTON, 189, 284, 132, 31, kIdSecond);
    HWND third = ButtonCreate(hwnd, "キャンセル", BS_PUSHBUTTON, 366, 292, 83, 19, kIdThird);
    HWND message = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                                   278, 130, 93, 48, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdMessage)),
                                   glhInst, nullptr);
    HWND heading = CreateWindowExA(0, "STATIC", "Text1", WS_CHILD | WS_VISIBLE | SS_CENTER, 185, 62, 80, 14, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdHeading)), glhInst, nullptr);
    SendMessageA(heading, WM_SETFONT, reinterpret_cast<WPARAM>(glhFont[0]), FALSE);

    // Kept hidden until the layout is finished.
    ShowWindow(hwnd, SW_HIDE);
    char folder[MAX_PATH];
    ProductPath(folder, "\\個人設定");
    // The folder must exist for Destroyed to write the position file; a failure because it already
    // exists is ignored.
    CreateDirectoryA(folder, nullptr);
    // The default button gets id IDOK so Enter ends the box through the IDOK case.
    SetWindowLongPtrA(first, GWLP_ID, IDOK);
    glPicMBFont = CreateFontA(-14, 0, 0, 0, 500, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
    SendMessageA(message, WM_SETFONT, reinterpret_cast<WPARAM>(glPicMBFont), FALSE);

    char path[MAX_PATH];
    PosFilePath(path);
    // "0" is the default if the file or line cannot be read; it is copied back before the second
    // read for the same reason.
    char line[kFileReadLineBytes] = "0";
    FileReadLine(line, path, 0);
    const int posX = TextToNum(line, 0);
    std::strcpy(line, "0");
    FileReadLine(line, path, 1);
    const int posY = TextToNum(line, 0);
    const PicMBLayout l = PicMBLayoutCal(glPicMBWidth, glPicMBHeight, glPicMBLeftMargin, posX, posY,
                                         GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                                         glBorderX);
    glPicMBLeftMargin = l.leftMargin;
    // SWP_HIDEWINDOW keeps the box hidden until ShowWindow at the end.
    SetWindowPos(hwnd, nullptr, l.x, l.y, l.windowW, l.windowH, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);

    MoveWindow(message, l.message.x, l.message.y, l.message.w, l.message.h, FALSE);
    SetWindowTextA(message, glPicMBMessage != nullptr ? glPicMBMessage : "");

    const char* texts[3];
    ButtonTexts(texts);
    HWND buttons[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        MoveWindow(buttons[i], l.buttons[i].x, l.buttons[i].y, l.buttons[i].w, l.buttons[i].h, FALSE);
        if (texts[i] != nullptr) {
            SetWindowTextA(buttons[i], texts[i]);
        }
        // A null text hides the button: kPicMBYesNo hides the third, and the default type leaves
        // only the first.
        ShowWindow(buttons[i], texts[i] != nullptr ? SW_SHOW : SW_HIDE);
    }
    SetWindowTextA(hwnd, glPicMBTitle);
    SetWindowTextA(heading, glPicMBHeading);
    MoveWindow(heading, l.heading.x, l.heading.y, l.heading.w, l.heading.h, FALSE);
    glPicMBResult = 0;
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(first);
}

void End(HWND hwnd, int32_t result)
{
    // PicMB returns this value after ModalWindowRun, so it is stored before the window ends.
    glPicMBResult = result;
    HanyouDialogEnd(hwnd, result);
}

// The picture, the font and the message copy of the box.
void Release()
{
    if (glPicMBMemDC != nullptr) {
        // The old bitmap is selected back before DeleteDC so the loaded bitmap is no longer
        // selected when it is deleted; every handle is nulled, so a second Release does nothing.
        SelectObject(glPicMBMemDC, glPicMBPrevBmp);
        DeleteDC(glPicMBMemDC);
        glPicMBMemDC = nullptr;
    }
    if (glPicMBBmp != nullptr) {
        DeleteObject(glPicMBBmp);
        glPicMBBmp = nullptr;
    }
    if (glPicMBFont != nullptr) {
        DeleteObject(glPicMBFont);
        glPicMBFont = nullptr;
    }
    delete[] glPicMBMessage;
    glPicMBMessage = nullptr;
}

void Destroyed()
{
    char path[MAX_PATH];
    PosFilePath(path);
    const std::string text = NumToText(glPicMBLastX) + "\r\n" + NumToText(glPicMBLastY) + "\r\n";
    FileWriteMy2(path, text.data(), static_cast<DWORD>(text.size()));
    Release();
}

}  // namespace

LRESULT CALLBACK PicMBWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        InitDialog(hwnd);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The first button means 1 for an OK box and 6 for the other types.
            End(hwnd, glPicMBType == kPicMBOk ? 1 : 6);
            return 0;
        case kIdSecond:
            End(hwnd, 7);
            return 0;
        case kIdThird:
            End(hwnd, 2);
            return 0;
        default:
            break;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (glPicMBMemDC != nullptr) {
            // The picture sits at the layout's left margin, 20 pixels from the top.
            BitBlt(dc, glPicMBLeftMargin, 20, glPicMBWidth, glPicMBHeight, glPicMBMemDC, 0, 0, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOVE:
        glPicMBLastX = static_cast<int16_t>(LOWORD(lParam));
        glPicMBLastY = static_cast<int16_t>(HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        // The close box ends with 0, which is also the result if no button was pressed.
        End(hwnd, 0);
        return 0;
    case WM_DESTROY:
        Destroyed();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

int32_t PicMB(HWND owner, const char* message, const char* title, const char* picturePath, int32_t type,
              const char* button1, const char* button2, const char* button3)
{
    glPicMBType = type;
    HBITMAP bmp = nullptr;
    // A null or empty path, or a failed load, gives a box without picture or memory DC.
    if (picturePath != nullptr && picturePath[0] != '\0') {
        bmp = static_cast<HBITMAP>(
            LoadImageA(nullptr, picturePath, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE));
    }
    if (bmp != nullptr) {
        BITMAP facts = {};
        GetObjectA(bmp, sizeof facts, &facts);
        glPicMBBmp = bmp;
        glPicMBWidth = facts.bmWidth;
        glPicMBHeight = facts.bmHeight;
        char full[MAX_PATH] = {};
        // If the full path cannot be obtained, the path as given is used in the heading.
        if (GetFullPathNameA(picturePath, sizeof full, full, nullptr) == 0) {
            TextCopy(full, sizeof full, picturePath);
        }
        std::snprintf(glPicMBHeading, sizeof glPicMBHeading, "図 ： %s", full);
        glPicMBMemDC = CreateCompatibleDC(nullptr);
        glPicMBPrevBmp = SelectObject(glPicMBMemDC, glPicMBBmp);
    }
    TextCopy(glPicMBTitle, sizeof glPicMBTitle, title);
    const char* given[3] = {button1, button2, button3};
    for (int i = 0; i < 3; ++i) {
        if (given[i] != nullptr) {
            TextCopy(glPicMBButtonText[i], sizeof glPicMBButtonText[i], given[i]);
        }
    }
    // A null message is stored as an empty string; the copy lives until Release.
    const std::size_t length = message != nullptr ? std::strlen(message) : 0;
    glPicMBMessage = new char[length + 1];
    std::memcpy(glPicMBMessage, message != nullptr ? message : "", length);
    glPicMBMessage[length] = '\0';

    ModalWindowProcSet("PicMB", PicMBWndProc);
    glPicMBResult = 0;
    ModalWindowRun(owner, "PicMB");
    Release(); // when the window could not even be made
    return glPicMBResult;
}
