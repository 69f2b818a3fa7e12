// The length of picture segments ("区間の長さを変える"): the dialog's fields
// from the selected segment and the table work after OK.
#pragma once

#include <cstddef>
#include <cstdint>

struct PictureLengthFields {
  int32_t minutes, seconds, hundredths;
};

// The selected video segment's length (glNowKukanLength over its element's
// rate) as minutes, seconds and hundredths of a second, each truncated.
PictureLengthFields PictureLengthNow();

// The new length in seconds: hundredths / 100 + seconds + minutes x 60.
float PictureLengthSeconds(int32_t minutes, int32_t seconds, int32_t hundredths);

// Positions of a picture of `t` seconds at the project rate, at least 1.
uint32_t PictureLengthFrames(float t);

// Samples of the silence of a picture of `t` seconds (44100 x t plus the
// 20000 extra samples every picture's silence has).
size_t PictureLengthSilenceSamples(float t);

// The Win32 side replaces a picture element's silence: it releases the old
// block, creates one of `samples` zeroed samples and records it with
// ElSoundSet. Called once per changed element before its segment moves.
using PictureSilenceRebuild = void (*)(int32_t el, size_t samples);

// Gives picture element `el`, whose sound now holds `oldSamples` samples, a
// new silence of `samples` samples through `rebuild`; a voice-over mixed
// into the old one stays, as much of it as the new length holds. The length
// command, its redo and a restored edit all change a picture's sound through
// this one rule.
void PictureSoundRebuild(int32_t el, size_t oldSamples, size_t samples, PictureSilenceRebuild rebuild);

// Sets the selected segment (allPictures false) or every segment whose
// element is a picture to `t` seconds: the element's rate becomes the
// project rate, its length the new one; its silence is rebuilt; later
// boundaries move by the difference (the sound the element had, a mixed
// voice-over included, is kept as far as the new length reaches); totals
// and used frames follow, then the scale rule and the lookup. Returns the
// number of segments changed.
int32_t PictureLengthApply(float t, bool allPictures, PictureSilenceRebuild rebuild);
