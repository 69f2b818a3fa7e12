// The mosaic regions in the main window: the mouse while the mosaic mode is
// on, the region's own right-click menu and its delete item, the outlines
// framed over the picture.
#pragma once

#include <windows.h>

// "モザイクを入れる" during a render.
void MozaicButtonCommand();
// Left button down / move / up. Down returns true when the window's own
// click handling runs as well.
bool MozaicMouseDownWin(HWND hwnd, int x, int y);
void MozaicMouseMoveWin(HWND hwnd, int x, int y);
void MozaicMouseUpWin(HWND hwnd);
// A right click in a region shows its menu ("このモザイクを削除"); false
// when the click lies in none.
bool MozaicRightClick(HWND hwnd, int x, int y);
// "このモザイクを削除".
void MozaicSakujoCommand();
// The outlines of the regions over the picture.
void MozaicOutlinesPaint(HDC dc);
// The window's 10 ms timer: the selected region's outline blinks while a
// render runs.
void MozaicBlinkTick(HWND hwnd);
// WM_SETCURSOR over the client area: true when the mosaic mode's cursor
// was set (the window's own cursor must not replace it).
bool MozaicCursorKeep();
