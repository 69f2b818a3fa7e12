// Loading dropped media: recordings and other AVI files, still pictures and
// sound. Every loader opens its file, records the element, turns it into a
// segment at the drop point (through the clipboard and the paste of its
// track) and refreshes the view.
#pragma once

#include <windows.h>
#include <shellapi.h>

// WM_DROPFILES: at most 50 files, in sorted order, the drop height choosing
// the track.
void DropFiles(HDROP drop);

// An AVI onto the video track. 1 when added (or already loaded: one more
// segment of the same element), 0 when refused.
int AviLoad(const char* path, POINT pt);

// A BMP picture onto the video track; `namePath` is the file the user
// dropped (for a converted picture not the BMP that is read).
void PictureLoad(const char* bmpPath, POINT pt, const char* namePath);

// A JPEG, GIF or PNG: converted to BMP by the conversion service, then
// PictureLoad.
void PictureConvertLoad(const char* path, POINT pt);

// A WAV file, or the sound of an AVI file, onto the audio track.
void WaveLoad(const char* path, POINT pt);

// The openers of the loaders alone: the file into slot `e` (its Win32
// objects, its element record and its sound), no segment. False (a box
// shown for some failures) when it cannot be opened. A picture is read
// from a BMP file.
bool AviOpenInto(const char* path, int e);
bool WaveOpenInto(const char* path, int w);
bool PictureReadInto(const char* bmpPath, int e);

// The 38 x 38 thumbnail of video segment `i` from element `e`: the whole
// picture, or the element's frame at the segment's first source frame,
// stretched without keeping the aspect ratio. An AVI frame that cannot be
// read leaves the old pixels.
void KukanThumbnail(int e, int i);

// At the end of the program: every element's file, streams, sound block
// and picture.
void MediaElementsRelease();

// Installs the release of the Win32 side of elements whose last segment
// is deleted; called once at start-up.
void MediaReleaserInstall();
// That release itself (the undo history frees through it).
class ElementReleaser;
ElementReleaser* MediaReleaserGet();
