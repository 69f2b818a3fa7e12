// What every loader does around the table work: where the new segment goes
// (the drop point against the segments' regions), the preview's working
// pictures at the new segment's size, and the refresh of the view.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/core/edit_messages.h"

// Shows a box of the document's rules, owned by the main window.
void EditBoxShow(const EditBox& box);

// Sets the insertion point of the current file of the drop on `track`
// (1 video, 2 audio) from the drop point.
void LoadInsertPointSet(uint8_t track, POINT pt);

// Recreates SairokuMemDC (533 x 300) and the working pictures of element
// glLoadNum at the new segment's size x glPreviewScale.
void PreviewPicturesRecreate();

// After a video load: the up-down's range (halved at 0xFFFF when `halve`)
// and position, the frame edit, regions, window, arrow cursor, total time.
void VideoLoadViewRefresh(int halve);
// After an audio load, the same for the audio track.
void WaveLoadViewRefresh();
