// The end of a render and of the quick saves: the working pairs joined into
// one AVI with the exact frame rate, the result's name on the desktop, and
// the small file steps they share. Paths are byte strings in the system code
// page, as everywhere in the programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/avi/compressed_stream_info.h"

// `folder` + the path separator + `name`.
std::string FolderFile(const std::string& folder, const std::string& name);

// "SairokuVideo" + n + ".avi" and "SairokuAudio" + n + ".wav" in `folder`.
std::string SairokuVideoName(const std::string& folder, int32_t n);
std::string SairokuAudioName(const std::string& folder, int32_t n);

// desktop + "\" + name + "e.avi", with name = `boxText` when it is not
// empty, else the file name of `elementPath` without its last four
// characters; while a file of that name exists, its last four characters
// become "0.avi".
std::string SairokuOutputName(const std::string& desktop, const std::string& boxText,
                              const std::string& elementPath);

// The file name part of a path (after the last '\' or '/' that is a
// character of its own, not the second byte of a double-byte one).
std::string FileNamePartOf(const std::string& path);

bool FileExistsA(const std::string& path);
// DeleteFileA; true when no file of that name is left.
bool FileDeleteA(const std::string& path);
// MoveFileExA with MOVEFILE_REPLACE_EXISTING.
bool FileMoveReplace(const std::string& from, const std::string& to);

// A 16-bit mono 44,100 Hz WAV file of `bytes` bytes of samples, replacing
// any file of that name. False when it cannot be written whole (then no
// file of that name is left).
bool SairokuWaveWrite(const std::string& path, const uint8_t* data, int64_t bytes);

// Joins pairs 0 ... last of `folder` (each a video file and a sound file)
// into `outPath`: the video copied as compressed, the sound as it is, the
// video at `rate` (the project's exact rate, whose frames carry the sound).
// `progress(k, n)` is told before each pair is opened; `box(text, title)`
// shows the failure of a step, and joining goes on with the next one.
// Returns the path written: `outPath`, or `fallbackPath` (when given) when
// `outPath` cannot be written; empty when no file was written. `missed`
// (when given) receives the pairs whose video or sound is not in the file
// written (every pair when none was written).
struct SairokuJoinHooks {
  void (*progress)(void* ctx, int32_t k, int32_t n) = nullptr;
  void (*box)(void* ctx, const char* text, const char* title) = nullptr;
  void* ctx = nullptr;
};
std::string SairokuPairsJoin(const std::string& folder, int32_t last, const std::string& outPath,
                             const vemtra::avi::StreamRate& rate, const SairokuJoinHooks& hooks,
                             const std::string& fallbackPath = std::string(), std::vector<int32_t>* missed = nullptr);

// Where a finished result that the desktop would not take stays in `folder`
// ("デスクトップに出せなかった動画e.avi", "…e0.avi" when taken).
std::string SairokuKeptResultName(const std::string& folder);

// Where pair k is kept in `folder` when it could not be joined: the name
// without extension, "まとめられなかった動画" + (k + 1) followed by as many "0"
// as it takes for neither stem + ".avi" nor stem + ".wav" to exist.
std::string SairokuKeptPairStem(const std::string& folder, int32_t k);
