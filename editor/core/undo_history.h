// Undo and redo of every command that changes the document.
//
// The history is a row of document images (document_image.h): the oldest
// kept state, then one per step with the name of the command that made it.
// A step that changed an element's sound also keeps what changed of that
// sound (sound_delta.h): enough to bring back the samples before the change
// exactly; the samples after it are made again by the operation itself.
//
// The Win32 objects behind an element slot (its file, streams, sound block,
// picture) are not in the images. When a command or an undo takes an
// element off the tables while some kept state still shows it, the history
// keeps the objects ("held") and gives them back when a state that shows
// the element returns; the slot is not handed to another load meanwhile.
// Objects no kept state shows any more are freed through the releaser the
// Win32 side gave UndoAttach.
//
// Everything here runs on the user-interface thread, never during a render
// (the window refuses undo and redo while one runs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/core/element_release.h"
#include "editor/core/picture_length.h"

// Steps kept back from the current state.
constexpr int32_t kUndoStepMax = 100;

// Starts the history at the current document. `releaser` frees what the
// Win32 side holds (nullptr: nothing to free); `rebuild` makes a picture
// element's silence block of a given size (as PictureLengthApply's
// callback). Installs the history as the core's releaser and as the
// listener of the sound operations.
void UndoAttach(ElementReleaser* releaser, PictureSilenceRebuild rebuild);
// Uninstalls it (held objects are freed first).
void UndoDetach();

// Forgets every step: the current document is the only state kept (after a
// load of a saved edit or project, and when held slots must be given up).
void UndoClear();

// After a command: a new step named `what` when the document changed (its
// tables, or an element's sound). Steps undone before are dropped. Returns
// whether a step was made.
bool UndoRecord(const char* what);

bool UndoAble();
bool RedoAble();
// Back one step: the name of the step undone ("" when there was none).
std::string Undo();
// Forward one step: the name of the step redone ("" when there was none).
std::string Redo();

// Steps that can be undone now; bytes the history holds.
int32_t UndoSteps();
size_t UndoBytes();
