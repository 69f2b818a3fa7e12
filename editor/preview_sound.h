// The preview's sounds through the one shared wave-out device: the sound of
// the segment being previewed, the mixed sound of both tracks, and the
// scrub bits played while the audio knob is dragged. One sound at a time:
// every start stops the one before.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

extern HWAVEOUT glWaveOut;
extern WAVEHDR glWaveOutHdr;
extern WAVEFORMATEX glWaveOutFormat;
extern uint8_t glSegSoundFlag, glMixSoundFlag, glScrubFlag;
extern int16_t glScrubLastX;

// Stops and closes whatever preview sound plays and frees its buffer.
void PreviewSoundStop();

// MM_WOM_DONE: the end of the sound written last stops it (messages of a
// device closed since, or of a header written again, are ignored).
void PreviewSoundDone(HWAVEOUT device, const WAVEHDR* hdr);

// The sound of the active track from its slider to the selected segment's
// end (the title message, the menu grayed meanwhile, the boxes of the wave
// calls that fail).
void SegmentSoundStart();

// The mixed sound of the video segment and the audio track. Returns false
// (after its box) when neither track has anything to play; may move the
// video slider to the start of the audio segment under the audio slider.
bool MixSoundStart();

// While the audio knob is dragged (from WaveNowKukanRefresh): a bit of the
// sound at the knob.
void ScrubSound();
// The button was released: the scrub device is reset and closed.
void ScrubEnd();
