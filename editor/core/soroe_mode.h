// "最後をそろえる": where the render stops. 0 off, 1 at the end of the video
// track, 2 at the end of the audio track. Starts at 0 and lasts for the run.
#pragma once

#include <cstdint>

extern uint8_t glSoroeMode;

// What a choice of the menu changes: the check marks of items 1132 (video)
// and 1133 (audio) and the title message with its typing speed.
struct SoroeChange {
  bool videoChecked;
  bool audioChecked;
  const char* text;
  int speed;
};

// "動画区間の最後にそろえる" (menu 1132): off when it was on, else on.
SoroeChange SoroeDouga();
// "音区間の最後にそろえる" (menu 1133): the same for the audio track.
SoroeChange SoroeOto();
