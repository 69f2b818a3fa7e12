// The timeline view: the two bars with their segment regions, thumbnails,
// waveform strips and knobs, the preview corner, the position texts, the
// knob drags and the up-down steps. Everything is drawn into the back
// buffer during WM_PAINT and copied to the window in one copy.
//
// Order the other parts follow after changing the document: change the
// tables -> TimeBarRgnSakusei and WaveTimeBarRgnSakusei -> the thumbnail or
// strip of every changed segment -> InvalidateRect of the main window.
#pragma once

#include <windows.h>

// Rebuilds the hit and paint regions of all video / audio segments.
void TimeBarRgnSakusei();
void WaveTimeBarRgnSakusei();

// WM_PAINT: the whole window through the back buffer.
void PaintMain(HDC dc);

// Bars, segments, pictures and knobs into `dc` (the back buffer).
void TimeBarDraw(HDC dc);

// Makes the waveform strip of audio segment `i` from audio element `w`:
// the waveform (editor/core), and for the sound of an AVI its video frame at
// the segment's start as a 38 x 38 picture at the strip's left edge.
void WaveKukanStripMake(int w, int i);

// After the video / audio slider or the selection moved.
void NowKukanRefresh();
void WaveNowKukanRefresh();

// Total time of the longer track into edit 1004.
void TotalTimeShow();

// The position texts of both tracks (edits 1007, 1021, 1029, 1039 and
// 1036, 1031, 1033, 1041), as far as a running render allows.
void PositionTextsShow();

// Range of the video / audio up-down after a change of the track's length:
// 0 .. (length - 1) masked to 16 bits, halved once when that is 0xFFFF
// (`halve` 0 keeps it, as the picture load does).
void UpDownRangeSet(int waveTrack, int halve);

// Mouse and up-down handling of the main window.
void TimeBarMouseDown(HWND hwnd, WPARAM keys, int x, int y);
void TimeBarMouseMove(HWND hwnd, WPARAM keys, int x, int y);
void TimeBarMouseUp(HWND hwnd, WPARAM keys, int x, int y);
void UpDownStep(int id, int delta);

// Sets the document's lookup hook so every lookup refreshes the texts.
void TimelineViewInit();

// Redraws both knobs at their sliders straight onto the window (and into
// the back buffer), for the preview loop that draws without WM_PAINT.
void KnobsShow(HDC windowDc);

// Selection by a click on a segment of the video / audio track.
void KukanSelect(int i);
void WaveKukanSelect(int i);
