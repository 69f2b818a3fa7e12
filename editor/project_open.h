// Opening a saved edit (at the start after an abnormal end) into the
// window: every element loaded again from its file, the sound operations
// done again, missing or changed files named in a box and their segments
// dropped (docs/editor-project.md).
#pragma once

#include "editor/core/project_file.h"

// Puts a read document into the (empty) window.
void ProjectOpen(const ProjectRead& read);

// At the start: when the saved edit of the last run is still there (the
// editor did not end normally), asks whether to restore it.
void SavedEditRestoreAsk();
