// The render's frame loop: from the timeline to working pairs of a
// compressed video file and a sound file, joined at the end into one AVI.
// Portable: the Win32 side supplies the codec, the frames of the elements,
// the window's share (hints, buttons, the frame copy, the pause's repaint)
// through SairokuHost, and runs this in its render thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codec/compressed_stream.h"
#include "common/avi/avi_writer.h"
#include "editor/core/dib_view.h"
#include "editor/core/edit_messages.h"

namespace vemtra::codec {
class FrameReader;
}

class SairokuHost {
 public:
  virtual ~SairokuHost() = default;
  // The codec record, chosen when missing and never the uncompressed one;
  // false when there is none to use.
  virtual bool CodecReady() { return true; }
  // A new working video file `path` with a compressed stream of 854 x 480
  // 32-bit frames at `fps` frames per second; false after the failure box.
  virtual bool VideoOpen(const std::string& path, float fps, std::unique_ptr<vemtra::avi::AviWriter>* file,
                         std::unique_ptr<vemtra::codec::CompressedVideoStream>* stream) = 0;
  // The frames of video element `el` (null for a picture or a free slot).
  virtual vemtra::codec::FrameReader* Frames(int32_t el) = 0;
  // A second decoder of video element `el` for the incoming segment of a
  // cross-fade, kept until IncomingRelease.
  virtual vemtra::codec::FrameReader* IncomingFrames(int32_t el) { return Frames(el); }
  virtual void IncomingRelease() {}
  // A hint typed into the window's title.
  virtual void Hint(const char* /*text*/) {}
  // The render paused itself (a pause point or a segment change): the
  // resume button instead of the pause button; `beep` for a pause point.
  virtual void PausedShow(bool /*beep*/) {}
  // One turn of the pause: repaint the window, wait 200 ms.
  virtual void PauseTick() {}
  // The frame, when frames are shown while rendering.
  virtual void FrameShow(const DibView& /*canvas*/) {}
  virtual void Box(const EditBox& /*box*/) {}
  // The title's progress while pair k of n is joined.
  virtual void JoinProgress(int32_t /*k*/, int32_t /*n*/) {}
  // The room kept on the working volume while a pair is written: a file of
  // `bytes` real bytes at `path`; false (and no file) when it does not fit.
  virtual bool ReserveMake(const std::string& path, int64_t bytes);
  // Up to `bytes` bytes of a pair's sound into its sound file; the number
  // of bytes that reached it.
  virtual size_t SoundWrite(std::FILE* file, const void* data, size_t bytes);
};

// What the render keeps in reserve on the working volume ("SairokuReserve.bin").
constexpr int64_t kSairokuReserveBytes = 3 * 1024 * 1024;

// Seams the cross-fades and the mosaics fill in; a null pointer skips the
// step.
struct SairokuSeams {
  // At the start, before anything is written: the box that stops the
  // render ("<(_ _)>保存処理を中止します。"), or none.
  EditBox (*crossFadeCheck)() = nullptr;
  // A video cross-fade into segment `seg` begins with this frame (the
  // render then clears the canvas and pauses when it pauses at every
  // segment); false when there is none.
  bool (*crossFadeStart)(SairokuHost& host, int32_t seg) = nullptr;
  // Frame t of a video cross-fade of `frames` frames, after the current
  // segment's picture and its element's sound (before the audio track is
  // mixed in): the incoming segment at `position` composed and blended over
  // the canvas, its element's sound from `sample` on faded into the
  // `samples` samples at `sound`.
  void (*crossFadeFrame)(SairokuHost& host, const DibView& canvas, int16_t* sound, int32_t samples,
                         uint32_t position, int64_t sample, int32_t t, int32_t frames) = nullptr;
  // The cross-fade's last frame was made.
  void (*crossFadeEnd)() = nullptr;
  // Frame t of an audio cross-fade of `frames` frames: audio segment `seg`'s
  // sound from `sample` of its element on faded into the outgoing
  // segment's `samples` samples at `work` (at its volume already).
  void (*waveCrossFade)(int16_t* work, int32_t samples, int32_t seg, int64_t sample, int32_t t,
                        int32_t frames) = nullptr;
  // After the pause: the mosaic regions over the canvas.
  void (*mosaicPass)(const DibView& canvas) = nullptr;
  // Every end of the render: what the seams keep for it is let go.
  void (*renderEnd)() = nullptr;
};
extern SairokuSeams glSairokuSeams;

struct SairokuParams {
  std::string folder;      // the program folder (working files)
  std::string desktop;     // where the result goes
  std::string outputName;  // the output-name box; empty: the first segment's element
  bool save = true;        // false: play with effects (no speed hints)
};

struct SairokuResult {
  bool started = false;    // the stream was opened and the loop ran
  bool stopped = false;    // ended by the stop button
  std::string path;        // the result, empty when none was made
  int32_t pairs = 0;       // working pairs written
  int64_t frames = 0;      // frames written in all pairs
  int64_t soundBytes = 0;  // sound bytes written in all pairs
  // Ended before its end because the working volume took no more: the
  // result holds only what was rendered until then.
  bool cutShort = false;
  // Cut short because the codec could not compress a frame, not for want
  // of room.
  bool codecFailed = false;
  // `path` is in the working folder: the desktop would not take the result.
  bool keptInFolder = false;
  // Pairs that could not be joined into `path` (or all, when no result was
  // made), kept in the working folder: their video and sound files.
  std::vector<std::string> keptPairs;
};

// The whole render from glSairokuStart to its end condition. The caller
// has set glSairokuStart, glSairokuEnd, glSairokuKind and the control
// flags, and points glSairokuWaveP at the sound buffer.
SairokuResult SairokuRun(SairokuHost& host, const SairokuParams& params);

// glSairokuEnd for a save: the longer track, or the one glSoroeMode names.
uint32_t SairokuSaveEnd();
