// The project frame rate: the highest rate among the video elements, and the
// audio elements' lengths measured in frames of it.
#pragma once

// After every AVI load into the video track (also a repeated drop):
// glMaxFps = the highest non-zero glElFps (starting from slot 0, so the 60.0
// of an empty project does not survive), then every audio element with
// sound gets glWaveElMs and glWaveElLength anew. The audio boundaries stay.
void MaxFpsSaikeisan();
