// Small documents for the editor core's tests: a fresh document and AVI
// elements loaded the way the loader does it, without files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/core/element_release.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/load_tables.h"
#include "editor/core/project_rate.h"

constexpr int32_t kTestBarWidth = 1650;

inline void FreshDocument() {
  DocumentShokika(kTestBarWidth);
  ValueTablesAttach(nullptr);
  ElementReleaserSet(nullptr);
  glLookupTextsHook = nullptr;
  glPictureSeconds = 5;
  glPictureSameTimeFlag = 0;
  glDropIndex = 0;
}

// Loads an AVI element of `frames` frames as a new segment at insertion
// index `at` (-1: the end); returns its slot, -1 when refused.
inline int32_t LoadAvi(const std::string& path, uint32_t frames, double fps = 30.0, int32_t at = -1,
                       int32_t width = 1296, int32_t height = 728) {
  bool reused = false;
  if (AviSlotTake(path.c_str(), &reused).Shown()) return -1;
  if (!reused) AviElementRegister(glLoadNum, 0x1000 + glLoadNum, width, height, fps, frames);
  MaxFpsSaikeisan();
  DropInsertPointSet(1, at < 0 ? glKukanSuu : at);
  if (VideoLoadPlace().Shown()) return -1;
  return glLoadNum;
}

// A video track of one element per length, in order.
inline void VideoTrack(std::initializer_list<uint32_t> lengths) {
  int n = 0;
  for (uint32_t len : lengths) LoadAvi("C:\\v\\" + std::to_string(n++) + ".avi", len);
}

// An audio element of `frames` frames of sound (WAV at glMaxFps), appended;
// `sound` must hold the samples.
inline int32_t LoadWave(const std::string& name, int16_t* sound, size_t samples, int32_t at = -1) {
  if (WaveSlotTake(name.c_str()).Shown()) return -1;
  ElSoundSet(1, glWaveLoadNum, sound, samples);
  WaveElementRegister(glWaveLoadNum, 0x2000 + glWaveLoadNum, 0.0, 0);
  DropInsertPointSet(2, at < 0 ? glWaveKukanSuu : at);
  if (WaveLoadPlace().Shown()) return -1;
  return glWaveLoadNum;
}

inline uint32_t KukanLength(int32_t i) { return glKukanPos[i + 1] - glKukanPos[i]; }
inline uint32_t WaveKukanLength(int32_t i) { return glWaveKukanPos[i + 1] - glWaveKukanPos[i]; }
