// The rules of the quick preview ("再生（無効果）") that need no window: the
// frame clock, the part of an element's sound a preview plays, the mixed
// sound of both tracks, the scrub bits and where a mixed preview starts.
#pragma once

#include <cstddef>
#include <cstdint>

// The wait between frames: it starts at trunc(1000 / fps - 3) ms and moves
// by one millisecond per frame toward the schedule of the tick clock.
class PreviewClock {
 public:
  explicit PreviewClock(double fps);
  // After frame `n` (1 for the first) was shown `elapsedMs` after the start:
  // one more millisecond when ahead of time, one less otherwise; a wait that
  // reaches 0 starts again at trunc(1000 / fps). Returns the new wait.
  int32_t FrameShown(uint32_t elapsedMs, uint32_t n);
  int32_t Wait() const { return wait_; }

 private:
  double fps_;
  int32_t wait_;
};

// The frame rate a preview keeps for the element it plays. Video elements
// play at their own rate. An audio element plays at the project rate when
// its positions are counted at that rate (a WAV file), so it keeps its real
// time at any project rate; the sound of an AVI plays at the AVI's rate.
double PreviewVideoFps(int32_t el);
double PreviewWaveFps(int32_t w);

// Byte range of an element's sound from frame `frameInEl` for `frames`
// frames of `bytesPerFrame` bytes, cut at the sound's `size`. Empty when
// the start is at or past the end.
struct SoundRange {
  size_t offset;
  size_t size;
};
SoundRange PreviewSoundRange(uint32_t frameInEl, uint32_t frames, int32_t bytesPerFrame, int32_t size);

// The same by the timing rule of the render (frame_clock.h): the samples
// of frames frameInEl ... frameInEl + frames - 1 of video element e at its
// own rate, or of audio element w at its positions per second, as byte
// offset and size in its sound, cut at the sound's end. Worked out from
// the frame, so a preview far into a long recording stays in step.
SoundRange PreviewElementSound(int32_t e, uint32_t frameInEl, uint32_t frames);
SoundRange PreviewWaveSound(int32_t w, uint32_t frameInEl, uint32_t frames);

// One mixed sample: v = trunc(video x videoVol / 50), a = trunc(audio x
// audioVol / 50), trunc((v + a) / 2) limited to -32767 ... 32767.
int16_t MixSample(int16_t video, uint8_t videoVol, int16_t audio, uint8_t audioVol);

// Mixes sample for sample while both sounds last; `out` holds `videoCount`
// samples (zero beyond the audio). Returns the samples mixed.
size_t MixSamples(const int16_t* video, size_t videoCount, uint8_t videoVol, const int16_t* audio,
                  size_t audioCount, uint8_t audioVol, int16_t* out);

// Scales samples by vol / 50 (truncated, limited to -32767 ... 32767).
void ScrubScale(int16_t* samples, size_t count, uint8_t vol);

// Where a mixed preview starts: the video position at the start of the
// audio segment under the audio slider (its end over a silent gap), and the
// audio element to mix: the one under the slider, or over a gap the one of
// the sound segment after it (-1 when there is none), with its segment.
struct MixStart {
  uint32_t videoIndex;
  int32_t waveKukan;
  int32_t waveEl;
};
MixStart MixStartFind();

// The preview loop over the document. The host shows the frames, keeps the
// clock and watches the mouse; the loop moves the slider of the track it
// plays and decides when to stop:
// - video (and mixed) mode: look up the position, show its frame, step on;
//   it ends after the first frame of the next segment was shown (or at the
//   track's end), the slider then resting on that frame;
// - audio mode: show the frame, step on, look up; it ends after the
//   segment's last frame, the audio slider resting on it.
// A press of the left mouse button ends it after the frame being shown.
class PreviewHost {
 public:
  virtual ~PreviewHost() = default;
  virtual uint32_t TickMs() = 0;              // a millisecond clock
  virtual void VideoFrameShow() = 0;          // the frame at glNowIndex (looked up)
  virtual void WaveFrameShow() = 0;           // the frame at glWaveNowIndex (looked up)
  virtual void PositionShown() = 0;           // after the slider moved: knobs, edits
  virtual bool StopPressed() = 0;             // the left mouse button is down
  virtual void Wait(int32_t ms) = 0;
};

enum class PreviewMode { kVideo, kAudio, kMixed };

// Frames shown. `fps` is the played element's rate (PreviewVideoFps or
// PreviewWaveFps). Afterwards the played slider stands on the last frame
// shown and its lookup has run (glElLastIndex follows on the video track).
uint32_t PreviewRun(PreviewMode mode, double fps, PreviewHost& host);
