// Opening a saved edit (at the start after an abnormal end) into the
// window: every element loaded again from its file, the sound operations
// done again, missing or changed files named in a box and their segments
// dropped (docs/editor-project.md).
#pragma once

#include "editor/core/project_file.h"

// Puts a read document into the (empty) window.
void ProjectOpen(const ProjectRead& read);

// A project file dropped: asks first when the timeline is not empty; a
// file that cannot be read gives its box and an empty timeline.
void ProjectFileOpen(const char* path);

// "プロジェクトとして保存(&J)": the timeline as a project file on the desktop,
// named by "保存ファイル名(拡張子なし)" ("編集データ" when empty) + ".vep".
void ProjectSaveCommand();

// At the start: when the saved edit of the last run is still there (the
// editor did not end normally), asks whether to restore it.
void SavedEditRestoreAsk();
