// Undo and redo in the window, and the saved edit in the settings folder
// (docs/editor-project.md). The history itself is portable
// (editor/core/undo_history.h).
#pragma once

#include <windows.h>

#include <string>

// Before the first load: the history becomes the core's releaser (with the
// Win32 release behind it) and starts at the current document.
void UndoInstall();

// After every command, drop and mouse action that may have changed the
// document: a step named `what` when it did, and the saved edit written
// again. Nothing while a render runs (its end records).
// Messages handled inside another one (a control's notification sent while
// a command redraws, a drop's boxes) make no step of their own: the handler
// holds an EditStepScope while it works, and only the outermost records.
void EditStepRecord(const char* what);
struct EditStepScope {
    EditStepScope();
    ~EditStepScope();
    EditStepScope(const EditStepScope&) = delete;
    EditStepScope& operator=(const EditStepScope&) = delete;
};

// The name of the step a menu or button command makes.
const char* EditStepName(int id);

// "元に戻す(&U)" and "やり直す(&R)", Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z: refused
// with a box during a render; the view is drawn again and the hint names
// the step.
void UndoCommand(bool redo);

// Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z of a key message for the main window: true
// when it was one of them (and was carried out).
bool UndoKey(const MSG& msg);

// The saved edit written now (after an open or restore).
void SavedEditWrite();
// `text` into `path` through a new file renamed over it: false when it
// could not be written (the old file then stays whole).
bool TextWriteWhole(const char* path, const std::string& text);

// A normal end: the saved edit is removed.
void SavedEditRemove();
