// The child controls of the main window.
#pragma once

#include <windows.h>

// Creates every control in id order, each with glFontGothic[0].
void MainControlsCreate(HWND hwnd);

// Moves the position controls beside the right end of the time bar: x = R,
// y = T (R = time bar left + width, T = time bar top).
void TrackSideControlsMove(int r, int t);

// The controls the compact drop layout hides while it is shown.
extern const int kDropLayoutHidden[18];
