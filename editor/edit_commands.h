// The editing commands of the window: split (button 1000), the right-click
// commands routed by the active track, the picture segment length and
// "最後をそろえる". The table work is in editor/core; here the boxes, the
// title messages, the cursor, the regions, thumbnails and strips and the
// position controls follow it.
#pragma once

#include <cstddef>
#include <cstdint>

// Button 1000 "区切る".
void KugiruCommand();

// A picture's new silence of `samples` zeroed samples in its file-backed
// block (the length command and the undo of it).
void PictureSilenceMake(int32_t el, size_t samples);

// Everything the view shows of the document drawn again: every thumbnail,
// the strips, regions, preview picture, positions and total time.
void EditViewRefreshAll();

// A right-click menu command (ids 100 ... 107), on the track glWaveTrackFlag
// names.
void RightClickCommand(int id);

// Menu 1132 / 1133.
void SoroeCommand(int id);
