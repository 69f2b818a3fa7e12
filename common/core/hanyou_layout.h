// Layout and value rules of the general-purpose parameter dialog: which
// controls each row shows, where every control of the dialog goes, how big
// the window is, and how the text of a number row is read and held to the
// row's bounds. The Win32 side measures the texts and moves the controls.
#pragma once

#include <cstdint>
#include <string>

// The dialog has room for this many rows (numbered 1..13 by its callers).
constexpr int kHanyouRowMax = 13;

// Row kinds.
constexpr int32_t kHanyouKindCheck = 3;  // caption, check box; value "1" / "0"
constexpr int32_t kHanyouKindRadio = 4;  // caption, radio button; value "1" / "0"
constexpr int32_t kHanyouKindNumber = 7; // caption, trackbar, number field with arrows; the number as text

// Fixed sizes of the layout, in pixels.
constexpr int32_t kHanyouMargin = 10;
constexpr int32_t kHanyouTop = 10;
constexpr int32_t kHanyouRowPitch = 25;
constexpr int32_t kHanyouControlHeight = 26;
constexpr int32_t kHanyouNumberWidth = 100;
constexpr int32_t kHanyouBoxWidth = 50;   // check box and radio button
constexpr int32_t kHanyouArrowWidth = 20;
constexpr int32_t kHanyouTrackbarWidth = 200;
constexpr int32_t kHanyouButtonRowHeight = 40;
constexpr int32_t kHanyouMinWidth = 120;

struct HanyouRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// What the layout needs to know of one row.
struct HanyouLayoutRow {
    int32_t kind;
    int32_t captionWidth; // the caption's measured width in pixels
    int32_t captionBytes; // the caption's length in bytes (Shift-JIS)
};

struct HanyouLayoutInput {
    int32_t titleWidth; // the title's measured width in pixels
    int32_t rowSuu;     // rows in use, 1..13 (others are ignored)
    HanyouLayoutRow rows[kHanyouRowMax];
    int32_t pictureWidth; // 0 when the dialog shows no picture
    int32_t pictureHeight;
};

// Places of one row's controls (client coordinates) and which are shown.
// A caption is 8 pixels a byte wide, or its measured width when wider.
// Every row gets every place; only the controls of its kind are shown.
struct HanyouRowPlace {
    HanyouRect caption;
    HanyouRect check;
    HanyouRect radio;
    HanyouRect trackbar;
    HanyouRect number;
    HanyouRect arrows;
    bool showCheck;
    bool showRadio;
    bool showNumber; // trackbar, number field and arrows
};

struct HanyouLayout {
    int32_t width;  // window size
    int32_t height;
    int32_t buttonWidth;
    HanyouRect ok;
    HanyouRect cancel;
    HanyouRowPlace rows[kHanyouRowMax]; // rows[0] is row 1
    bool showPicture;
    HanyouRect note;    // the note text above the picture
    HanyouRect picture; // where the picture is drawn
};

// Lays the dialog out for `in`. Row counts outside 1..13 are held to it.
HanyouLayout HanyouLayoutCal(const HanyouLayoutInput& in);

// The runtime's decimal reading of a typed text: leading blanks, optional
// sign, digits, optional fraction. `value` is 0 when no digit is there;
// `plain` tells whether the text is nothing but such a number (blanks around
// it allowed), so that any other reader sees the same value.
struct HanyouNumber {
    double value;
    bool plain;
};
HanyouNumber HanyouNumberRead(const char* text);

// The value text a number row hands back for the typed `text`: the text as
// typed when it is a plain number within the row's bounds; otherwise the
// number it reads as, held to [lower, upper], written as decimal text. So a
// caller that stores the value in a byte never sees a number that wraps.
std::string HanyouValueClamp(const char* text, float lower, float upper);

// A bound or value as the trackbar and the arrows take it: truncated toward
// zero, limited to -32768..32767.
int32_t HanyouWhole(double value);

// Where a dialog of w x h stored at (left, top) opens: there when it lies
// wholly inside the work area (the monitor nearest to it, without the task
// bar); otherwise moved in as little as it takes, its top left corner first
// when it is larger than the area. A place on a monitor removed since
// would open it where nobody sees it while the main window waits for it.
struct HanyouPoint {
    int32_t x, y;
};
HanyouPoint HanyouPlaceOnScreen(int32_t left, int32_t top, int32_t w, int32_t h, const HanyouRect& work);

// A check box or radio button starts checked only for the value text "1".
bool HanyouValueChecked(const char* valueText);
