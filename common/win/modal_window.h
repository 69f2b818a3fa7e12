// The runner of every modal window of the programs. A window is made from a
// template (name, title, size, styles, window procedure), owned by the
// caller's window, which stays disabled while the nested message loop runs;
// the result is the one given to HanyouDialogEnd.
//
// Templates: "HanyouDialog" (the parameter dialog, built in), "PicMB",
// "KakudaiShukushouWnd" and "Edit" (the recorder's windows: the recorder
// gives their procedures with ModalWindowProcSet before running them).
// Every window is of the class "NORMALDLG", which the program registers at
// start-up (with any procedure: the template's procedure replaces it right
// after creation); when it has not, the runner registers a plain one.
#pragma once

#include <windows.h>

#include <cstdint>

// Creates the template's window with `owner` as its parent, sends it
// WM_INITDIALOG, shows it, disables the owner and runs the modal loop until
// HanyouDialogEnd was called for it; then takes its quit message out of the
// queue at once (anything posted meanwhile stays for the caller's loop) and
// returns the result HanyouDialogEnd gave. A template name not
// in the table (or without a procedure) returns 0 at once. A window that is
// destroyed without HanyouDialogEnd ends the run with 0 (its owner enabled
// again).
int32_t ModalWindowRun(HWND owner, const char* templateName);

// Ends the modal run of `hwnd` with `result`: enables its owner again,
// destroys the window and posts the quit message carrying the result.
void HanyouDialogEnd(HWND hwnd, int32_t result);

// Gives the window procedure of one of the recorder's templates.
void ModalWindowProcSet(const char* templateName, WNDPROC proc);
