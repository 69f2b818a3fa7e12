// The programs lay out their own windows, controls and fonts in pixels, the
// same at every display scale. What the system draws itself follows the
// scale: the caption, the menu bar (which wraps into more rows when the
// window is narrow) and the boxes of check boxes and option buttons. These
// routines give those parts the room they take, so that every text of ours
// keeps the room it has at 100 %.
#pragma once

#include <windows.h>

// Dots per inch of the screen as the system draws its own parts (96: 100 %).
int ScreenDpi();

// True for a BUTTON style that draws a check or option box beside its text.
bool DrawsCheckBox(DWORD style);

// The place of a check box or option button laid out for 100 %: wider by
// what the system's box grew, and at least as tall as the box, on the same
// centre line.
RECT CheckBoxRoom(int x, int y, int w, int h);

// Creates a child control at a place laid out for 100 %; check boxes and
// option buttons get their room.
HWND PixelControlCreate(DWORD exStyle, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                        HWND parent, int id);

// Moves a control to a place laid out for 100 % (check boxes get their room).
void PixelControlMove(HWND control, int x, int y, int w, int h, BOOL repaint);

// The outer height that gives `hwnd` (with its caption, frame and menu bar
// at its present width) the client height it would have at 100 % with the
// outer height `height100`. At 100 % that is `height100` itself.
int HeightKeepingClient(HWND hwnd, int height100);
