// How the media loaders speak to the user. The editor shows a message box
// owned by its main window; a console program that runs the loaders for
// the tests defines its own and prints the texts instead.
#pragma once

#include <windows.h>

// MessageBoxA with the editor's main window as owner, or with no owner
// when `owned` is false. Returns the box's answer.
int MediaMessage(const char* text, const char* title, UINT style, bool owned = true);
