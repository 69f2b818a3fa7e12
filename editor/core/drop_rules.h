// What a drop of files does before any file is opened: the order, the
// track, the loader for each file and where its segment goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDropFileMax = 50;

extern uint8_t glDropTrack;      // 1 video row, 2 audio row
extern int32_t glDropIndex;      // file of the current drop being loaded
extern int32_t glDropFileSuu;    // files taken from the current drop
extern int32_t glPictureSeconds;        // duration of the next picture, 5 at start
extern uint8_t glPictureSameTimeFlag;   // later pictures skip the duration dialog

// Case-insensitive order of paths as the sorted list box compares them
// (ASCII letters folded, double-byte characters compared as they are).
bool DropPathLess(const std::string& a, const std::string& b);

// The files of a drop in the order they are loaded: sorted, at most 50.
std::vector<std::string> DropOrder(std::vector<std::string> paths);

// glDropTrack from the drop point's y in client coordinates: 2 from the top
// of the audio bar down, else 1.
uint8_t DropTrackFromY(int32_t y);

enum class DropAction {
  kPicture,          // ".bmp": PictureLoad
  kPictureConvert,   // ".jpg", ".gif", ".png": PictureConvertLoad
  kWave,             // ".wav" or ".avi" on the audio row: WaveLoad
  kAvi,              // ".avi" on the video row: AviLoad
  kWaveFromVideoRow, // ".wav" on the video row: glDropTrack = 2, WaveLoad
  kProject,          // ".vep" on either row: the project opened (the rest is skipped)
  kWrong,            // anything else: MachigaiDropBox, the rest is skipped
};
// By the extension (case-insensitive) and the row.
DropAction DropActionChoose(const std::string& path, uint8_t dropTrack);

// Bounding box of a segment's region, right and bottom exclusive (GetRgnBox).
struct RgnBox {
  int32_t left, top, right, bottom;
};

// Where the segment of the current file goes on a track with `count`
// segments whose boxes are `boxes`: for the first file of a drop, before or
// after the first segment whose box holds the point (borders included) by
// the side of its middle, or after the last one; for later files right after
// the segment inserted before (`previous`).
int32_t DropInsertIndex(const RgnBox* boxes, int32_t count, int32_t x, int32_t y, int32_t dropIndex,
                        int32_t previous);

// Puts the track's current segment and slider on insertion index `k`, so
// that the paste inserts there: track 1 video, 2 audio.
// The index is also kept for the load that follows (glDropInsertKukan,
// glDropInsertWaveKukan; -1 none): it inserts exactly there.
void DropInsertPointSet(uint8_t track, int32_t k);
extern int32_t glDropInsertKukan, glDropInsertWaveKukan;
