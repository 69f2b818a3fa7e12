/*
 * Defines the render's shared state with its starting values. SairokuStateShokika puts the
 * per-render settings back to zero. It leaves the frame-show flag, glNowWaveVol, and the sound
 * buffer pointer and size as they are, so those keep whatever the window or an earlier render set.
 */
#include "editor/core/render_state.h"

#include <cstring>

uint8_t glSairokuKind = 0;
uint32_t glSairokuStart = 0;
uint32_t glSairokuEnd = 0;
int64_t glSairokuPlayFrames = 0;
std::atomic<uint8_t> glSairokuTeishiFlag{0};
std::atomic<uint8_t> glSairokuStop{0};
std::atomic<int32_t> glSairokuWait{0};
std::atomic<uint8_t> glSairokuGamenFlag{0};
std::atomic<uint8_t> glKukanGotoTeishiFlag{0};
int32_t glRenketsuFrames = 0, glWaveRenketsuFrames = 0;
uint8_t glOtoMazeFlag = 0;
uint8_t glNowWaveVol = 50;
uint8_t glSairokuFileNum = 0;
int32_t glSairokuFileFrames[kSairokuPairMax];
int32_t glSairokuFileBytes[kSairokuPairMax];
uint8_t* glSairokuWaveP = nullptr;
int64_t glSairokuWavePSize = kSairokuWavePBytes;

void SairokuStateShokika() {
  glSairokuKind = 0;
  glSairokuStart = glSairokuEnd = 0;
  glSairokuPlayFrames = 0;
  // The reset also clears glSoroeMode, which soroe_mode.cpp defines, so the stop-at-end choice
  // starts off again.
  glSoroeMode = 0;
  glSairokuTeishiFlag = 0;
  glSairokuStop = 0;
  glSairokuWait = 0;
  glKukanGotoTeishiFlag = 0;
  glRenketsuFrames = glWaveRenketsuFrames = 0;
  glOtoMazeFlag = 0;
  glSairokuFileNum = 0;
  // sizeof on the array itself covers all kSairokuPairMax entries.
  std::memset(glSairokuFileFrames, 0, sizeof glSairokuFileFrames);
  std::memset(glSairokuFileBytes, 0, sizeof glSairokuFileBytes);
}
