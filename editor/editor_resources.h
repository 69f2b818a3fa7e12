// The file-backed pictures of the timeline and the preview, made at start
// and released at the end, and the hand-over to the media loaders.
#pragma once

#include <windows.h>
#include <shellapi.h>

// The 50 segment thumbnails (38 x 38) and the 50 waveform strips (time-bar
// width x 34), with the document's pixel pointers set onto them.
void EditorPicturesCreate();

// Every picture still in use: the preview pictures, the back buffer, the
// thumbnails and strips, the pictures of picture elements.
void EditorPicturesRelease();

// The elements' files and sound blocks, at the end of the program.
void ElementsRelease();

// WM_DROPFILES.
void EditorDropFiles(HDROP drop);
