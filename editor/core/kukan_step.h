// Moving the selection to the previous or next segment of the active track
// (right-click items "前の区間に選択を移動" / "次の区間に選択を移動").
#pragma once

#include <cstdint>

// `direction` -1 or +1. Video track: glNowKukanNum moves by one within the
// track, the slider goes to that segment's start, lookup, glElLastIndex.
// Audio track: glWaveSentakuKukan moves by one (next counts from the segment
// under the audio slider), the audio slider goes to its start, audio lookup.
// Both sliders' x follow. Nothing happens on an empty track.
void KukanStep(int32_t direction);
