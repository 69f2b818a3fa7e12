// What opening a saved edit or project does to the tables once the read
// image is in them and every element that could be opened again holds its
// file and sound: the segments of the elements that could not be opened
// (missing or changed files) dropped, and the log of sound operations done
// again on the sounds loaded from the files.
#pragma once

#include <cstdint>

#include "editor/core/document.h"
#include "editor/core/picture_length.h"

// Drops every segment of the video elements with videoGone[e] and of the
// audio elements with waveGone[w] (their slots are freed with them), and
// forgets a clipboard that shows one of them. The selections stay within
// the tracks.
void ProjectSegmentsDrop(const bool videoGone[kElMax], const bool waveGone[kElMax]);

// The sound of audio element slot `w` when it was loaded from `path`, or
// null: where a mix finds the sound it mixed.
using MixSoundFind = const int16_t* (*)(const char* path, int32_t* samples);

// glSoundOps done again, in order, on the video elements' sounds as loaded:
// shifts, mixes (the audio found by `find`), new silences (`rebuild`).
// Operations on an element in `skip` are left out. Returns the number of
// mixes whose sound was not found.
int32_t SoundOpsReplay(const bool skip[kElMax], MixSoundFind find, PictureSilenceRebuild rebuild);
