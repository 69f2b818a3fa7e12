// Portable rules of the scene stills: the still's file name with its time
// text, the bytes of the quality file for Lumask and the file-state wait.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

constexpr int kSceneStillMax = 10;

// Elapsed milliseconds as hours, minutes and seconds of at least two digits
// each, separated by the full-width colon: 3723500 gives "01：02：03".
std::string SceneTimeText(uint32_t ms);

// base + "シーン画像" + k + "(" + time text + ").jpg".
std::string SceneStillName(const std::string& base, int k, uint32_t ms);

// Why stills could not be saved, the first reason of a finalisation.
enum class StillFailure {
    kNone,
    kNoLumask,     // Lumask.exe is not in the product folder
    kCannotWrite,  // a file could not be written (a full drive, a name too long)
    kLumaskSilent, // Lumask made no JPEG within the wait
};
// The one box's text after `failed` of `count` stills could not be saved.
std::string StillsFailedText(int failed, int count, StillFailure reason);

// The three bytes written to "ForLumask.txt": the quality's decimal text in
// a zeroed buffer, so 70 gives "7", "0", NUL and 100 gives "100".
std::array<char, 3> LumaskQualityBytes(int quality);

// Tests `ready` until it gives `wantReady`; the first test is made at once,
// `pause(100)` comes between tests, and the wait gives up (false) after
// seconds × 10 failed tests.
bool WaitForFileState(const std::function<bool()>& ready, bool wantReady, int seconds,
                      const std::function<void(int ms)>& pause);
