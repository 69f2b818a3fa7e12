// The editor's main window: creation, message and command dispatch, shutdown.
#pragma once

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Wave devices counted at start: the preview needs an output device.
extern UINT glWaveInSuu;
extern UINT glWaveOutSuu;
extern UINT glWaveOutDevice; // first output device that answers

// The title-bar message shown when a drop is finished.
extern const char* const kDropDoneText;
