// The table work of split, copy, paste, cut and delete on both tracks. The
// Win32 side adds the cursor, the title messages, the regions, thumbnails
// and strips of the changed segments and the up-down controls; each routine
// returns the box to show when it refused (the tables then are unchanged).
#pragma once

#include <cstdint>

#include "editor/core/edit_messages.h"

// Split at the slider of the track glWaveTrackFlag names. On success the new
// segment is glNowKukanNum (video) or glWaveNowKukanNum (audio).
EditBox KukanSplit();
// The split of one track, whichever track is active.
EditBox VideoKukanSplit();
EditBox WaveKukanSplit();

// Copy the selected segment into the clipboard.
void KukanCopy();
EditBox WaveKukanCopy();

// Insert the clipboard at the slider (before a segment start within 4
// positions, appended at the end, or into a split). On success `*pasted`
// (when given) is the new segment, the video slider stands one position
// into it and the scale rule has run; the audio slider is not moved.
EditBox KukanPaste(int32_t* pasted = nullptr);
EditBox WaveKukanPaste(int32_t* pasted = nullptr);

// Insert the clipboard as segment `k` (0 ... the number of segments), as a
// drop does where its hint showed it: no split, wherever the slider stands.
EditBox KukanPasteAt(int32_t k, int32_t* pasted = nullptr);
EditBox WaveKukanPasteAt(int32_t k, int32_t* pasted = nullptr);

// Delete the selected segment; its element is released when nothing of it
// is left on the track and no cut is in progress. Ends any cut.
void KukanDelete();
void WaveKukanDelete();

// Copy, mark the cut, delete: the element outlives the deletion.
EditBox KukanCut();
EditBox WaveKukanCut();
