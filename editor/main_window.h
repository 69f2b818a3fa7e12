// The editor's main window: creation, message and command dispatch, shutdown.
#pragma once

#include <windows.h>

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Wave devices counted at start. Nothing is shown then: editing and saving
// need no sound device, and nothing in the editor records. The preview,
// which plays sound, tells the user with kWaveOutNoneText when there is no
// output device.
extern UINT glWaveInSuu;
extern UINT glWaveOutSuu;
extern UINT glWaveOutDevice; // first output device that answers, WAVE_MAPPER when none
extern const char* const kWaveInNoneText;
extern const char* const kWaveOutNoneText;
extern const char* const kWaveOutNoneTitle;

// The title-bar message shown when a drop is finished.
extern const char* const kDropDoneText;
