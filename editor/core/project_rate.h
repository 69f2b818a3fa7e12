// The project frame rate: the highest rate among the video elements, and the
// audio elements' lengths measured in frames of it.
#pragma once

// After every AVI load into the video track (also a repeated drop):
// glMaxFps = the highest non-zero glElFps (starting from slot 0, so the 60.0
// of an empty project does not survive), then every audio element with
// sound gets glWaveElMs and glWaveElLength anew. The audio track is
// measured anew with them: each segment's length and element start scale
// with its element's length (a gap's with the rate), so every sound keeps
// its real duration (a song dropped into the empty 60 fps project and a
// 30 fps recording after it kept 60 positions a second, and so lasted twice
// as long on the time bar and in the render).
void MaxFpsSaikeisan();
