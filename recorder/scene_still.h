// Scene stills: "静止画(残り?枚)" during a recording keeps a copy of the
// capture range with its recording time; the finalisation saves each as a
// JPEG beside the result, re-encoded by Lumask.exe.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "common/win/file_map.h"
#include "recorder/core/scene_still_rules.h"

extern FSFMBitmapDC glSceneGazouDC[kSceneStillMax];
extern std::atomic<int32_t> glSceneCount;                // stills of this recording, 0 … 10
extern uint32_t glSceneTime[kSceneStillMax];   // glRecMs of each still
extern int32_t glJpgQuality;                   // 70

// Standby preparation: the ten pictures anew at the range's size, count 0,
// the button "静止画(残り10枚)" enabled.
void SceneStillsCreate();
// Button 1027: a still of the range now.
void SceneStillCommand();
// Finalisation: every still as a JPEG named after the recording's first
// AVI (`base`, its path without ".avi"), never over an existing file; one
// box when some could not be saved, saying why.
void SceneStillsSave(const std::string& base);
// At exit: the still pictures.
void SceneStillsRelease();

// The still as a 24-bit BMP; false when the file could not be written whole.
bool SceneBmpSave(const char* path, FSFMBitmapDC& picture);
// Re-encodes the picture through Lumask into the new file `target`; kNone
// when it is there at the end, else why not.
StillFailure SceneJpgSave(const char* target, FSFMBitmapDC& picture, int quality);
// mode 1: until the file can be opened exclusively; 0: until it cannot.
int WaitFileState(const char* path, int mode, int seconds);
