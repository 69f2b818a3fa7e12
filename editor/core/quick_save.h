// The save command's quick paths: whole AVIs of one kind joined, or one AVI
// cut after a frame, by copying their compressed streams unchanged.
#pragma once

#include <cstdint>
#include <string>

// Whether the timeline only strings together or cuts AVIs without any
// setting: segment 0 shows an AVI from its first frame, every element has
// its frame rate, the audio track holds no sound, the sound was not mixed,
// smoothing is off, and no segment carries a setting of any kind.
bool QuickPathAllowed();

// Whether every segment is a whole element (from frame 0, its full length).
bool DoushuKetsugouAccepts();

// Joins the segments' elements into `tempPath` and moves it to `outPath`.
// Declines (false, no file left) unless every file opens, their video and
// sound formats are the same (codec, frame size, rate, sound format) and
// every paste succeeds. A file made that cannot be moved to `outPath` is
// kept in `tempPath`'s folder as the render keeps its result
// (SairokuKeptResultName); `kept` receives that path (true is returned).
bool DoushuKetsugouWrite(const std::string& tempPath, const std::string& outPath, std::string* kept = nullptr);

// Keeps frames 0 ... end - 1 of segment 0's element (end = the first
// source frame after the segment) and its sound up to the sample where
// frame `end` begins, in `tempPath`, then moves it to `outPath`. Nothing
// is cut when end is not below the element's length - 2. False, with no
// file left, when the file cannot be read or written; a file made that
// cannot be moved is kept as DoushuKetsugouWrite keeps it.
bool CutSaveWrite(const std::string& tempPath, const std::string& outPath, std::string* kept = nullptr);

// The sample of a sound stream (rate / scale samples per second) at which
// video frame `frame` (vRate / vScale frames per second) begins, to the
// nearest sample, at most `soundLength`.
int64_t SoundSampleAtFrame(int64_t frame, uint32_t vScale, uint32_t vRate, uint32_t aScale, uint32_t aRate,
                           int64_t soundLength);
