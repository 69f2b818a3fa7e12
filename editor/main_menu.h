// The menu bar of the main window and the routines that change its items.
#pragma once

#include <windows.h>

// Builds glhMainMenu, every item inserted at the front of its menu.
void MenuBarCreate();
void MenuBarDestroy();
