// The right-click menu of the main window, built item by item.
#pragma once

#include <windows.h>

// WM_RBUTTONDOWN at client point (x, y): the editing menu at the cursor
// (not while a render runs); the chosen item arrives as WM_COMMAND.
void RightClickMenu(HWND hwnd, int x, int y);
