// Moving and resetting the per-segment fields of either track, and tidying
// silent gaps on the audio track. The boundary tables are not touched here:
// the commands shift them themselves.
#pragma once

#include <cstdint>

// Moves the per-segment fields (thumbnail pixels included) of `n` video
// slots from `src` to `dst`, ascending when dst <= src, else descending, so
// overlapping ranges arrive intact. Slots outside 0-49 are neither read nor
// written. Segment 0 is never cross-faded afterwards.
void KukanIdou(int32_t dst, int32_t src, int32_t n);

// Resets the per-segment fields of `n` video slots from `first`: every
// rectangle, range limit, flag, motion, blur and colour value 0, volume 50.
void KukanShokika(int32_t first, int32_t n);

// The audio track's twins: element, element start, strip pixels, volume
// and cross-fade flag; reset gives volume 50 and no cross-fade.
void WaveKukanIdou(int32_t dst, int32_t src, int32_t n);
void WaveKukanShokika(int32_t first, int32_t n);

// After an audio deletion: a lone gap empties the track, [gap, sound] stays,
// otherwise a trailing gap is removed.
void WaveSukimaSeiri();
