// "再生（無効果）" and "再生前に戻す": the quick preview of the selected
// segment without effects, drawn straight onto the window, with its sound.
#pragma once

#include <cstdint>

extern uint32_t glPlayStartIndex; // slider position when the last preview started

// Button 1048: plays the active track's segment from its slider (with
// "両方再生（動画＋音）" the video segment with the mixed sound) until the
// segment ends or the left mouse button is pressed.
void PreviewPlay();

// Button 1050: the played slider back to where the last preview started.
void PreviewReturn();
