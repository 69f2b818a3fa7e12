// What a sound operation changed in an element's sound, kept small: the
// samples before the change are predicted from the samples after it (the
// operation undone by arithmetic) and only the differences from that
// prediction are stored. Most differences are 0 or +-1 (a mix halves its sum
// and so loses one bit), so a block of 64 samples costs one bit when all its
// differences are 0 and 2 bits a sample otherwise, plus 16 bits for each
// difference outside -1 ... +1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SampleResidue {
 public:
  // Stores old[i] - predicted[i] for i in [0, n).
  void Encode(const int16_t* old, const int16_t* predicted, size_t n);
  // old[i] = predicted[i] + the stored difference, for the n encoded samples.
  void Decode(const int16_t* predicted, int16_t* old) const;
  size_t Samples() const { return samples_; }
  size_t Bytes() const;

 private:
  static constexpr size_t kBlock = 64;
  size_t samples_ = 0;
  std::vector<uint64_t> zeroBlocks_;   // one bit per block: every difference 0
  std::vector<uint64_t> codes_;        // 2 bits per sample of the other blocks
  std::vector<int32_t> literals_;      // differences outside -1 ... +1
};

// The mix of an audio element's sound into a video element's sound: the
// video samples from sample `videoFrom` on are replaced by
// trunc((trunc(v x kv) + trunc(a x ka)) / 2), limited to +-32767, while
// both sounds last.
struct MixPlan {
  int64_t videoFrom = 0;  // first video sample
  float kv = 1.0f;        // video volume / 50
  float ka = 1.0f;        // audio volume / 50
};
// Samples of the mix: min(video samples - videoFrom, audio samples), at least 0.
int64_t MixSamples(const MixPlan& plan, int64_t videoSamples, int64_t audioSamples);
void MixKernel(const MixPlan& plan, int16_t* video, int64_t videoSamples, const int16_t* audio, int64_t audioSamples);
// The video samples before the mix as far as arithmetic can tell them from
// the mixed ones: (2m - trunc(a x ka)) / kv, limited to +-32767; `mixed`
// and `out` hold the MixSamples samples from videoFrom on.
void MixPredictBefore(const MixPlan& plan, const int16_t* mixed, const int16_t* audio, int64_t n, int16_t* out);

// A sound operation about to change (Will) or having changed (Done) video
// element `el`'s sound. The undo history listens (SoundEditObserverSet);
// without a listener nothing happens.
struct SoundEdit {
  enum Kind : int32_t { kShift = 0, kMix = 1, kRebuild = 2 };
  Kind kind = kShift;
  int32_t el = -1;
  int64_t shiftBytes = 0;  // kShift: bytes moved (earlier when positive)
  MixPlan mix;             // kMix
  int32_t audioEl = -1;    // kMix: the audio element mixed in
  int32_t samples = 0;     // kRebuild: samples of the new silence
};
class SoundEditObserver {
 public:
  virtual ~SoundEditObserver() = default;
  virtual void SoundEditWill(const SoundEdit& edit) = 0;
  virtual void SoundEditDone(const SoundEdit& edit) = 0;
};
void SoundEditObserverSet(SoundEditObserver* observer);
void SoundEditWill(const SoundEdit& edit);
void SoundEditDone(const SoundEdit& edit);
