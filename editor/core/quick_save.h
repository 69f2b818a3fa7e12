// The save command's quick paths: whole AVIs of one kind joined, or one AVI
// cut after a frame, by copying their compressed streams unchanged.
#pragma once

#include <cstdint>
#include <string>

// What sends a save to the render instead of a quick path: every setting
// that changes a picture or a sound on the way from the sources to the
// result. The quick paths copy the sources' compressed frames and their
// sound as the files hold them, at the sources' own size; so they are taken
// only when the render would show the same pictures at the same moments with
// the same sound. The first reason that holds, in this order.
enum class QuickPathBlock : int32_t {
  kNone = 0,
  kNoSegment,          // nothing on the video track
  kFirstNotAvi,        // segment 0 shows a picture (or no element)
  kPicture,            // a later segment shows a picture
  kRateDiffers,        // an element's frame rate is not segment 0's
  kFirstNotFromStart,  // segment 0 does not start at its element's first frame
  kAudioTrackSound,    // the audio track holds a sound
  kMixed,              // a sound was mixed into a video element
  kSmooth,             // "なめらか"
  kSoundCorrected,     // a segment's element had its sound shifted ("音ずれ補正")
  kMotion,             // automatic motion
  kPausePoint,         // a render pause point
  kCrossFade,          // a cross-fade
  kMoving,             // start and end rectangles differ
  kPlaced,             // a rectangle other than the canvas fit of its element
  kRangeLimit,         // a display range limit
  kMirror,             // mirrored
  kBrightness,
  kColour,             // red, green or blue strength
  kContrast,
  kSaturation,
  kVolume,             // a volume other than 50
  kBlur,
};
QuickPathBlock QuickPathBlocker();

// Whether the timeline only strings together or cuts AVIs without any
// setting (QuickPathBlocker() gives kNone).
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
// video frame `frame` (vRate / vScale frames per second) begins, counted as
// the render counts it (rounded down), at most `soundLength`.
int64_t SoundSampleAtFrame(int64_t frame, uint32_t vScale, uint32_t vRate, uint32_t aScale, uint32_t aRate,
                           int64_t soundLength);
