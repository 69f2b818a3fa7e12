// The title-bar message typed letter by letter, and the busy cursor.
#include <cstring>

#include "editor/editor_globals.h"

namespace {

// Between two letters: an empty loop of speed x 30000 rounds, kept by the
// volatile counter so that the compiler does not drop it.
void LetterPause(int speed)
{
    volatile int rounds = 0;
    for (long i = 0; i < static_cast<long>(speed) * 30000; ++i) {
        rounds = rounds + 1;
    }
}

}  // namespace

void TitleMessage(HWND hwnd, const char* text, int speed)
{
    const size_t len = std::strlen(text);
    if (len == 0) {
        return;
    }
    char shown[1024];
    size_t i = 0;
    while (i < len && i < sizeof shown - 2) {
        // A Shift-JIS lead byte takes its trail byte with it; half-width
        // kana (0xA1-0xDF) are letters of one byte.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        i += (lead && i + 1 < len) ? 2 : 1;
        std::memcpy(shown, text, i);
        shown[i] = '\0';
        SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown));
        LetterPause(speed);
    }
}

void BusyCursor()
{
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    SetClassLongPtrA(glhMainWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(wait));
    SetCursor(wait);
}

void ArrowCursor()
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetClassLongPtrA(glhMainWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(arrow));
    SetCursor(arrow);
}
