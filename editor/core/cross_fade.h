// Cross-fades ("半透明連結"): the flags of the boundaries, the two lengths,
// the check of the lengths at the start of a render and the fades the
// render performs, picture and sound of the video track and sound of the
// audio track. The Win32 side shows the boxes, hints and dialogs and fills
// the render's seams with RenketsuSeamsSet.
#pragma once

#include <cstdint>

#include "editor/core/dib_view.h"
#include "editor/core/edit_messages.h"

class SairokuHost;

// Lengths of a video and of an audio cross-fade in seconds (0.3 and 0.5 at
// start). The lengths in positions (glRenketsuFrames, glWaveRenketsuFrames)
// are in render_state.h.
extern float glRenketsuSec;
extern float glWaveRenketsuSec;

// Start-up state: both lengths and their positions at glMaxFps, no fade.
void RenketsuShokika();
// glRenketsuFrames and glWaveRenketsuFrames from the seconds at glMaxFps.
void RenketsuFramesCal();

// ---- The menu commands' table work -----------------------------------------
// "前の区間と連結(&M)" (zengo = false) and "前後を連結(&Z)" (zengo = true) on
// the active track (glWaveTrackFlag). Returns the box of an empty track.
EditBox RenketsuSet(bool zengo);
// "前の連結を解除(&X)" and "前後を解除(&J)" on the active track.
void RenketsuKaijo(bool zengo);
// The box shown by both "all boundaries" commands when nothing is loaded.
EditBox RenketsuAllNothingBox();
// OK of the "all boundaries" dialogs: flags 1 ... last of the chosen tracks
// become `value`.
void RenketsuAllSet(bool video, bool audio, uint8_t value);
// OK of "重ねる秒数を変える(&B)": the two lengths in milliseconds.
void RenketsuSecSet(float videoMs, float audioMs);
// Whether the audio track holds a sound segment (not only gaps).
bool WaveSoundSegmentAri();

// ---- The render ----------------------------------------------------------------
// The check of the lengths against the segments: the box that stops the
// render, or none. Reads glRenketsuFrames, glWaveRenketsuFrames.
EditBox RenketsuCheck();

// Weight of the current segment at fade frame t (0 = the first) of a fade
// with `frames` positions: 255 - t x single(256 / frames), not below 0.
float RenketsuAlpha(int32_t t, int32_t frames);
// Sound of a video cross-fade: the output sample a and the incoming
// element's sample x at volume `vol`.
int16_t RenketsuSoundSample(int16_t a, int16_t x, uint8_t vol, float alpha);
// Sound of an audio cross-fade: the work sample and the incoming element's
// sample y at volume `vol`.
int16_t WaveRenketsuSample(int16_t work, int16_t y, uint8_t vol, float alpha);

// The render's seams (render_loop.h) filled with the fades.
void RenketsuSeamsSet();
// Forgets a fade left running (the render ended).
void RenketsuRenderEnd();
