// State of the render ("再録", "保存処理") shared by the user-interface
// thread, which sets the controls' flags, and the render thread, which reads
// them once per frame (every 200 ms while paused). Flags written by one
// thread and read by the other are atomics.
#pragma once

#include <atomic>
#include <cstdint>

#include "editor/core/soroe_mode.h"  // glSoroeMode

// Pairs of working files (video, sound): 0 ... 50.
constexpr int32_t kSairokuPairMax = 51;
// One hour of the render's sound: 60 x 60 x 44100 x 2 bytes.
constexpr int64_t kSairokuWavePBytes = static_cast<int64_t>(60) * 60 * 44100 * 2;

extern uint8_t glSairokuKind;   // 0 save, 1 play with effects
extern uint32_t glSairokuStart; // first position rendered
extern uint32_t glSairokuEnd;   // position at which the render ends
// A play with effects: the output frames it makes (its seconds at the
// result's rate); it also ends where a save would.
extern int64_t glSairokuPlayFrames;

extern std::atomic<uint8_t> glSairokuTeishiFlag;   // paused
extern std::atomic<uint8_t> glSairokuStop;         // stop asked (both confirmations given)
extern std::atomic<int32_t> glSairokuWait;         // (100 - speed) x 100
extern std::atomic<uint8_t> glSairokuGamenFlag;    // show each frame in the main window
extern std::atomic<uint8_t> glKukanGotoTeishiFlag; // pause at every segment change

// Cross-fade lengths in output frames of the render (its rate x the
// seconds), computed at the start of every render.
extern int32_t glRenketsuFrames, glWaveRenketsuFrames;
// Volume of the audio segment being mixed (0 ... 100, 50 unchanged).
extern uint8_t glNowWaveVol;
// "音を混ぜる": the audio track has been mixed into the video's sound.
extern uint8_t glOtoMazeFlag;

extern uint8_t glSairokuFileNum;                          // pair now written
extern int32_t glSairokuFileFrames[kSairokuPairMax];      // frames in each pair
extern int32_t glSairokuFileBytes[kSairokuPairMax];       // sound bytes in each pair
// The sound of the current pair as it is made; the window allocates it
// once (16 MB, checked; kSairokuWavePBytes is only the largest size). The render moves it to the pair's sound file
// every megabyte and whenever the next frame's would not fit, so its use
// stays the same however long the render. The size is a variable so that
// a test can make the buffer small.
extern uint8_t* glSairokuWaveP;
extern int64_t glSairokuWavePSize;

// The settings of the render's start.
void SairokuStateShokika();
