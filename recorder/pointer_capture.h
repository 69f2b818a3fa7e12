// The mouse pointer in the recording: read from the system at each grab and
// drawn into the grabbed picture (see recorder/core/pointer_draw.h). Runs on
// the capture tick's thread only; the options are read from there too.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

// "マウスポインタを録画" (on unless turned off) and "クリックを丸で表示" (off
// unless turned on).
extern std::atomic<uint8_t> glPointerRokugaFlag, glClickMaruFlag;

// Draws the pointer (and the click ring, while a button is held) into the
// picture just grabbed into `pixels`, when the pointer lies in the range.
void PointerIntoGrab(uint8_t* pixels);
