// What the view shows beside and on the time bar, as data: the colours of
// the window, the bars, the segments and the knobs, and the texts of the
// position edits refreshed after every lookup.
#pragma once

#include <cstdint>
#include <string>

struct Rgb {
  uint8_t r, g, b;
};

// Window background: yellow while the render is paused, red while it runs,
// else green.
Rgb BackgroundColour(bool renderRunning, bool renderPaused);
Rgb EmptyBarColour();   // white
Rgb BarStripColour();   // the dark strips above and below each bar
// Segment i of track 0 (video) or 1 (audio): pink when it is the selected
// segment of the active track, else by parity.
Rgb KukanColour(int track, int32_t i);
// Knob of track 0 or 1: light for the track glWaveTrackFlag names.
Rgb KnobColour(int track);
// Frame of a knob in pixels: 4 while the mouse is over it, else 2.
int32_t KnobFrameSize(int track, uint8_t knobHover);

// The file-name part of a path (after the last '\\', '/' or ':', double-byte
// characters kept whole).
std::string FileNamePart(const char* path);

// Texts of the position edits. Video: 1021 time of the slider in the
// result, 1007 its position, 1029 time of the element frame in its file,
// 1039 file name of the element. Audio: 1036 position, 1031 its time in the
// result, 1033 time in the element, 1041 the element's name (empty over a
// gap).
struct PositionTexts {
  std::string time1021, index1007, elTime1029, name1039;
  std::string waveIndex1036, waveTime1031, waveElTime1033, waveName1041;
};
PositionTexts PositionTextsMake();
