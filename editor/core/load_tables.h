// The table work of the loaders: the Win32 side opens the file, reads its
// frames and sound and calls these in order; they take the element slot,
// record the element and turn it into a segment through the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/core/edit_messages.h"
#include "editor/core/sound_convert.h"

// Video element slot for an AVI dropped with full path `path`: an occupied
// slot of the same path (case-sensitive) is reused (`*reused` = true, the
// file is not opened again), else the first free slot. Refused with
// KukanGenkaiBox at 50 segments and ElGenkaiBox when a new slot is needed
// and 50 are occupied. On success glLoadNum = the slot and glNowElNum, the
// track flag and (for a new slot) glElName are set.
EditBox AviSlotTake(const char* path, bool* reused);

// The same for a picture; `name` is the file-name part shown for it.
EditBox PictureSlotTake(const char* name);

// Audio element slot: refused while the track starts with a silent gap,
// at 50 audio segments, and when no slot is free (ElGenkaiBox). On success
// glWaveLoadNum = the slot, LoadWavefps 60.0, track flag 1, name set.
EditBox WaveSlotTake(const char* name);

// The most frames per second an element may have; a file claiming more (or
// 0) is taken as broken.
constexpr double kElFpsMax = 1000.0;

// A load that would make nothing is refused before its element is kept, with
// the box that says why: an AVI without frames or with a rate of 0 or above
// kElFpsMax; a picture shorter than one second (its length is counted in
// whole seconds).
EditBox AviLoadRefusal(double fps, uint32_t length);
EditBox PictureLoadRefusal(int32_t seconds);
// A recorded audio element that lasts less than one frame: taken back (its
// slot free again, what the Win32 side holds freed through the releaser)
// and the box returned.
EditBox WaveLoadRefusal(int32_t w);

// Records an opened AVI: `file` (the Win32 side's open file, not 0 or 1),
// size, rate (rate / scale), length in frames. glLoadSuu grows by one.
void AviElementRegister(int32_t el, uintptr_t file, int32_t width, int32_t height, double fps, uint32_t length);

// Records a loaded picture of width x height: picture mark, rate
// glMaxFps, length glMaxFps x glPictureSeconds. glLoadSuu grows by one.
// Its silence (PictureSilenceSamples) is set with ElSoundSet.
void PictureElementRegister(int32_t el, int32_t width, int32_t height);

// Samples of a picture's silence: 44100 x seconds + 20000 (the 40000 extra
// bytes of 16-bit samples).
size_t PictureSilenceSamples(int32_t seconds);

// Duration typed into the picture dialog, in whole seconds.
int32_t PictureSecondsFromDialog(int32_t minutes, int32_t seconds, int32_t hundredths);

// The element's sound, already converted (sound_convert.h) into a block the
// Win32 side owns: `samples` 44.1 kHz mono samples at `data` (nullptr with 0
// samples for an element without sound). Sets format, data, size and bytes
// per frame. kind 0 video element, 1 audio element.
void ElSoundSet(int kind, int32_t el, int16_t* data, size_t samples);

// Records an audio element whose sound was set: `file` (the Win32 side's
// open file, not 0), duration, and length in frames (the video stream's
// length for an AVI, `videoLength` > 0; else the duration in frames of
// glMaxFps); LoadWavefps = `fps` for an AVI (0 keeps 60.0). glWaveLoadSuu
// grows by one.
void WaveElementRegister(int32_t el, uintptr_t file, double fps, uint32_t videoLength);

// Turns the recorded video element glLoadNum into a segment: canvas fit
// into the clipboard, paste at the insertion point set before
// (DropInsertPointSet), reset of the slots above the last segment, slider to
// the new segment's start, glElLastIndex 0. The box is the paste's refusal.
EditBox VideoLoadPlace();

// The same for audio element glWaveLoadNum on the audio track.
EditBox WaveLoadPlace();
