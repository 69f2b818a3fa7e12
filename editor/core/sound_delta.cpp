/*
 * Stores what a sound edit changed as the difference from an arithmetic prediction, and performs
 * the mix together with its inverse prediction. Encode walks 64-sample blocks. A block equal to
 * its prediction costs one bit; any other block packs a 2-bit code per sample into two words and
 * pushes each difference outside -1 ... +1 to the literal list in sample order. Decode reads the
 * same three streams in the same order, so codes and literals are consumed exactly as they were
 * written. MixKernel and MixPredictBefore share a MixPlan, and MixSamples bounds both.
 * SoundEditWill and SoundEditDone forward each edit to the one registered observer, and Done first
 * passes it to SoundOpsAppend.
 */
#include "editor/core/sound_delta.h"

#include <algorithm>

#include "editor/core/document_image.h"

namespace {

// Bit i lives in word i / 64 at bit i % 64; block 70 is word 1, bit 6.
bool BitGet(const std::vector<uint64_t>& v, size_t i) { return (v[i / 64] >> (i % 64)) & 1u; }
void BitSet(std::vector<uint64_t>& v, size_t i) { v[i / 64] |= uint64_t{1} << (i % 64); }

// Codes: 0 no difference, 1 plus one, 2 minus one, 3 the next literal.
uint64_t CodeOf(int32_t d) { return d == 0 ? 0 : d == 1 ? 1 : d == -1 ? 2 : 3; }

}  // namespace

void SampleResidue::Encode(const int16_t* old, const int16_t* predicted, size_t n) {
  samples_ = n;
  const size_t blocks = (n + kBlock - 1) / kBlock;
  // One bit per block, rounded up to whole words: 130 blocks need 3 words. assign also zeroes bits
  // left from an earlier encoding.
  zeroBlocks_.assign((blocks + 63) / 64, 0);
  codes_.clear();
  literals_.clear();
  for (size_t b = 0; b < blocks; ++b) {
    const size_t from = b * kBlock, to = std::min(n, from + kBlock);
    bool zero = true;
    // The scan stops at the first differing sample; the last block may hold fewer than 64.
    for (size_t i = from; i < to && zero; ++i) zero = old[i] == predicted[i];
    if (zero) {
      BitSet(zeroBlocks_, b);
      continue;
    }
    // 64 samples x 2 bits: two words per block.
    uint64_t words[2] = {0, 0};
    for (size_t i = from; i < to; ++i) {
      const int32_t d = static_cast<int32_t>(old[i]) - predicted[i];
      const uint64_t c = CodeOf(d);
      // Literals are appended in sample order and Decode takes them in the same order, so both
      // loops must walk the samples identically.
      if (c == 3) literals_.push_back(d);
      const size_t k = i - from;
      // Samples 0-31 of the block go in the first word and 32-63 in the second, 2 bits each;
      // sample 33 lands in word 1 at bits 2-3. A short last block leaves the rest 0.
      words[k / 32] |= c << (2 * (k % 32));
    }
    codes_.push_back(words[0]);
    codes_.push_back(words[1]);
  }
  // Bytes counts capacity, so trimming makes it report what is actually kept.
  zeroBlocks_.shrink_to_fit();
  codes_.shrink_to_fit();
  literals_.shrink_to_fit();
}

void SampleResidue::Decode(const int16_t* predicted, int16_t* old) const {
  const size_t blocks = (samples_ + kBlock - 1) / kBlock;
  size_t code = 0, literal = 0;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t from = b * kBlock, to = std::min(samples_, from + kBlock);
    if (BitGet(zeroBlocks_, b)) {
      std::copy(predicted + from, predicted + to, old + from);
      continue;
    }
    // Only blocks not marked zero own a code pair, so `code` advances by 2 just for them.
    const uint64_t words[2] = {codes_[code], codes_[code + 1]};
    code += 2;
    for (size_t i = from; i < to; ++i) {
      const size_t k = i - from;
      const uint64_t c = (words[k / 32] >> (2 * (k % 32))) & 3u;
      const int32_t d = c == 0 ? 0 : c == 1 ? 1 : c == 2 ? -1 : literals_[literal++];
      // Given the same prediction Encode saw, predicted + d is the original sample again, so it
      // fits int16.
      old[i] = static_cast<int16_t>(predicted[i] + d);
    }
  }
}

size_t SampleResidue::Bytes() const {
  // Capacity counts the heap actually held: 8 bytes per code or bit word, 4 per literal.
  return sizeof *this + zeroBlocks_.capacity() * 8 + codes_.capacity() * 8 + literals_.capacity() * 4;
}

int64_t MixSamples(const MixPlan& plan, int64_t videoSamples, int64_t audioSamples) {
  // With videoFrom past the video's end the difference is negative and the result is 0; 1000 video
  // samples, videoFrom 900 and 500 audio samples give 100.
  return std::max<int64_t>(0, std::min(videoSamples - plan.videoFrom, audioSamples));
}

void MixKernel(const MixPlan& plan, int16_t* video, int64_t videoSamples, const int16_t* audio, int64_t audioSamples) {
  const int64_t n = MixSamples(plan, videoSamples, audioSamples);
  int16_t* out = video + plan.videoFrom;
  for (int64_t i = 0; i < n; ++i) {
    const int32_t v = static_cast<int32_t>(static_cast<float>(out[i]) * plan.kv);
    const int32_t a = static_cast<int32_t>(static_cast<float>(audio[i]) * plan.ka);
    // Halving drops the sum's lowest bit, the loss the residue's +-1 codes exist for; v 3 and a 0
    // give 1, because the conversion truncates toward zero.
    const int32_t m = static_cast<int32_t>(static_cast<float>(v + a) / 2.0f);
    out[i] = static_cast<int16_t>(std::clamp(m, -32767, 32767));
  }
}

void MixPredictBefore(const MixPlan& plan, const int16_t* mixed, const int16_t* audio, int64_t n, int16_t* out) {
  // A video volume of 0 would divide by zero; 1 is used instead, leaving the prediction at 2m - a.
  const float kv = plan.kv != 0.0f ? plan.kv : 1.0f;
  for (int64_t i = 0; i < n; ++i) {
    const int32_t a = static_cast<int32_t>(static_cast<float>(audio[i]) * plan.ka);
    const int32_t v = 2 * static_cast<int32_t>(mixed[i]) - a;
    // At unit volume the division is skipped, so no float rounding enters.
    const int32_t s = plan.kv == 1.0f ? v : static_cast<int32_t>(static_cast<float>(v) / kv);
    out[i] = static_cast<int16_t>(std::clamp(s, -32767, 32767));
  }
}

namespace {
SoundEditObserver* soundObserver = nullptr;
}

void SoundEditObserverSet(SoundEditObserver* observer) { soundObserver = observer; }
void SoundEditWill(const SoundEdit& edit) {
  if (soundObserver != nullptr) soundObserver->SoundEditWill(edit);
}
void SoundEditDone(const SoundEdit& edit) {
  // The edit is appended before the observer hears of it.
  SoundOpsAppend(edit);
  if (soundObserver != nullptr) soundObserver->SoundEditDone(edit);
}
