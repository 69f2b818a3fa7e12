// "KakudaiShukushouWnd": the scale and aspect window that follows a new
// capture range. Its results are glRecBaiX, glRecBaiY, glRecHantenLR and
// glRecHantenUD.
#pragma once

#include <windows.h>

// Runs the window modally over the main window; returns when it is closed.
void ScaleWindowRun();
// At exit: the window's preview still.
void ScaleWindowRelease();
