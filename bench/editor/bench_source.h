// The source both editor benchmarks work on: a 1296 x 728 30 fps screen
// recording, placed on the video track as the loader places a dropped AVI,
// and the moving picture of their motion cases.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"

constexpr int32_t kSrcW = 1296, kSrcH = 728;

// One more segment of the recording `path` of `frames` frames at the end
// of the video track; the element is registered (with `sound` when given)
// only the first time the path is placed.
inline void SourceSegmentAdd(const char* path, uint32_t frames, int16_t* sound = nullptr, size_t samples = 0) {
  bool reused = false;
  AviSlotTake(path, &reused);
  if (!reused) {
    AviElementRegister(glLoadNum, 0x1000, kSrcW, kSrcH, 30.0, frames);
    if (sound != nullptr) ElSoundSet(0, glLoadNum, sound, samples);
  }
  MaxFpsSaikeisan();
  DropInsertPointSet(1, glKukanSuu);
  VideoLoadPlace();
}

// Segment `s` moves from the whole canvas to its lower right quarter.
inline void MovingRectangle(int32_t s) {
  glKukanX[s] = 0, glKukanY[s] = 0, glKukanW[s] = 854, glKukanH[s] = 480;
  glKukanX2[s] = 427, glKukanY2[s] = 240, glKukanW2[s] = 427, glKukanH2[s] = 240;
}
