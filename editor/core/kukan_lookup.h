// From a position to segment, element and source frame: the only way the
// editor maps a position of either track to what it shows or plays.
#pragma once

#include <cstdint>

// Video track. Every caller passes glNowIndex and the glNow... variables of
// document.h in this order; the render passes its own. Besides the segment,
// element and frame, it gives the display rectangle at the position
// (straight movement between the segment's two rectangles, or its
// automatic motion) and the range limit scaled to that rectangle.
void NowIndexToKukanNumAndElNum(uint32_t& index, int32_t& kukanNum, int32_t& elNum, uint32_t& indexInEl,
                                int32_t& indexInKukan, int32_t& kukanLength, int32_t& x, int32_t& y,
                                int32_t& w, int32_t& h, int32_t& genteiLeft, int32_t& genteiTop,
                                int32_t& genteiRight, int32_t& genteiBottom);

// Audio track: no special case at 0 and no clamp of the segment, so the
// track's very end gives glWaveKukanSuu; the element is -1 over a gap or an
// empty track (frame 0 then).
void WaveNowIndexToKukanNumAndElNum(uint32_t& index, int32_t& kukanNum, int32_t& elNum, uint32_t& indexInEl,
                                    int32_t& indexInKukan, int32_t& kukanLength);

// Shorthands for the interactive callers (the glNow / glWaveNow variables).
void NowLookup();
void WaveNowLookup();

// Called at the end of every lookup, when set, with 0 (video) or 1 (audio):
// the Win32 side refreshes its position texts there (Part of the view).
extern void (*glLookupTextsHook)(int track);
