// The petit rewind's arithmetic: which ring slot the slider shows, where
// in the sound its preview starts, and what "決定" cuts: the pictures the
// writer has not taken yet from the chosen one on, and as much sound.
#pragma once

#include <cstdint>

// Slot `from` + `delta` in a ring of `bmpSuu` slots.
int32_t RewindRingAdd(int32_t from, int32_t delta, int32_t bmpSuu);

// The slot shown at slider position `pos` (0 ... trackMax), counted back
// from `prevSlot`, the slot shown at the slider's maximum.
int32_t RewindSlotFor(int32_t prevSlot, int32_t trackMax, int32_t pos, int32_t bmpSuu);

// Byte offset of the sound preview for frame `written` + `pos` of the
// file: the frame's time in bytes, raised to a multiple of 32 and kept so
// that `previewBytes` fit into a buffer of `bufBytes`.
uint32_t RewindPreviewOffset(int32_t written, int32_t pos, float frameMs, int32_t sampleRate, int32_t channels,
                             uint32_t bufBytes, uint32_t previewBytes);

// Height 200 and the written frame's shape.
int32_t RewindPreviewWidth(int32_t writeWidth, int32_t writeHeight);

struct RewindCutInput {
    int32_t capSlot;      // glCapSlot: the slot the next grab fills
    int32_t editSlot;     // the slot the slider shows
    int32_t prevSlot;     // the slot shown at the slider's maximum (window opening)
    int32_t trackMax;     // glEditTrackBarMax
    int32_t trackPos;     // glEditTrackPos
    int32_t pending;      // glFilePending[file]: pictures the writer has not taken
    int32_t bmpSuu;
    float frameMs;
    int32_t sampleRate;
    int32_t channels;
    const uint32_t* slotMs; // glSlotMs, bmpSuu entries
};

struct RewindCut {
    bool cut;             // false: the newest picture was chosen, nothing changes
    int32_t count;        // pictures cut (glFileCapFrames and glFilePending lose them)
    int32_t cutStart;     // glCutStartBMPNum: the first slot cut, filled by the next grab
    int32_t cutEnd;       // glCutEndBMPNum: the newest slot
    int32_t capSlot;      // the new glCapSlot
    int32_t prevSlot;     // the new glPrevSlot (the last picture kept)
    uint32_t cutMs;       // the time the cut pictures were on screen
    uint32_t waveBytes;   // sound bytes cut (a multiple of 32)
    uint32_t lastSlotMs;  // glSlotMs of the last picture kept
    bool timeTooLong;     // the measured time was replaced by count frame periods
};

// The cut of "決定": the pictures from the chosen slot to the newest
// ((trackMax - trackPos) + 2 of them), never more than the pictures still
// pending (those the writer has taken are in the file already), and the
// sound of the time they stood on screen.
RewindCut RewindCutCal(const RewindCutInput& in);
