/*
 * Keeps an undo history as whole document snapshots plus, for each step, compact residues of the
 * sound samples its edits changed. While attached, the single History takes over as element
 * releaser and sound-edit observer: each sound edit reports before and after itself, leaving a
 * pending SoundStep that the next Record bundles with a snapshot. Undo puts sounds back first and
 * then the tables; redo restores the tables, replays the sound edits, then restores the tables
 * again. Freed element slots are held while any kept state still shows them and reach the real
 * releaser only when Collect finds them unreferenced.
 */
#include "editor/core/undo_history.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/load_tables.h"
#include "editor/core/sound_delta.h"
#include "editor/core/sound_ops.h"
#include "editor/core/waveform_strip.h"

namespace {

// What one step did to one element's sound.
struct SoundStep {
  // The edit as applied; redo replays it.
  SoundEdit edit;
  // A rebuild's undo recreates the silence at this size.
  int32_t oldSamples = 0;   // samples of the sound before
  int64_t from = 0;         // first sample the residue covers
  // Undo predicts the old samples from the current ones and adds this residue to get them back
  // exactly.
  SampleResidue residue;    // the samples before, against their prediction
};

struct Step {
  std::string what;
  // The state after the step; the state before step k is State(k).
  DocImage after;
  std::vector<SoundStep> sounds;
};

// Objects of a slot taken off the tables but still shown by a kept state.
struct HeldVideo {
  // True while the slot's buffers are kept here instead of being handed to the real releaser.
  bool held = false;
  int16_t* data = nullptr;
  const uint8_t* pictureBits = nullptr;
};
struct HeldWave {
  bool held = false;
  int16_t* data = nullptr;
  WavePeaks peaks;
};

class History : public ElementReleaser, public SoundEditObserver {
 public:
  void Attach(ElementReleaser* real, PictureSilenceRebuild rebuild);
  void Detach();
  void Clear();
  bool Record(const char* what);
  std::string Undo();
  std::string Redo();
  int32_t Steps() const { return static_cast<int32_t>(cur_); }
  bool RedoAble() const { return cur_ < steps_.size(); }
  size_t Bytes() const;

  // ElementReleaser: the core takes an element off the tables.
  void VideoElementFree(int32_t el) override;
  void WaveElementFree(int32_t el) override;
  bool SlotHeld(int kind, int32_t el) const override;
  void SlotsReclaim(int kind) override;
  // SoundEditObserver.
  void SoundEditWill(const SoundEdit& edit) override;
  void SoundEditDone(const SoundEdit& edit) override;

 private:
  // i counts applied steps: 0 is base_, i the state after step i - 1 of steps_.
  const DocImage& State(size_t i) const { return i == 0 ? base_ : steps_[i - 1].after; }
  void TablesRestore(const DocImage& image);
  void SoundUndo(const SoundStep& s);
  void SoundRedo(const SoundStep& s);
  void Collect();
  bool Shown(int kind, int32_t el) const;

  bool attached_ = false;
  ElementReleaser* real_ = nullptr;
  PictureSilenceRebuild rebuild_ = nullptr;
  DocImage base_;
  std::vector<Step> steps_;
  // Steps applied, 0 to steps_.size(); steps_ from index cur_ on can be redone.
  size_t cur_ = 0;
  // Sound steps since the last Record, bundled into the next step.
  std::vector<SoundStep> pending_;
  std::vector<int16_t> before_;  // the samples the operation under way changes
  int64_t beforeSamples_ = 0;    // and the whole sound's samples before it
  HeldVideo video_[kElMax];
  HeldWave wave_[kElMax];
};

History history;

void History::Attach(ElementReleaser* real, PictureSilenceRebuild rebuild) {
  // Detaching first gives the previous releaser back before the new one is set.
  if (attached_) Detach();
  real_ = real;
  rebuild_ = rebuild;
  attached_ = true;
  ElementReleaserSet(this);
  SoundEditObserverSet(this);
  Clear();
}

void History::Detach() {
  if (!attached_) return;
  steps_.clear();
  cur_ = 0;
  // The current state becomes the only one kept, so Collect frees every held slot the tables no
  // longer occupy.
  DocImageTake(&base_);
  Collect();
  ElementReleaserSet(real_);
  SoundEditObserverSet(nullptr);
  attached_ = false;
}

void History::Clear() {
  steps_.clear();
  cur_ = 0;
  pending_.clear();
  DocImageTake(&base_);
  Collect();
}

bool History::Record(const char* what) {
  if (!attached_) return false;
  Step s;
  DocImageTake(&s.after);
  // No step when the tables equal the current state and no sound edit is pending.
  if (pending_.empty() && DocImageSameEdit(s.after, State(cur_))) return false;
  s.what = what ? what : "";
  s.sounds = std::move(pending_);
  pending_.clear();
  // Recording after an undo drops the steps that could have been redone.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(cur_), steps_.end());
  steps_.push_back(std::move(s));
  ++cur_;
  // The oldest step's state becomes the base; e.g. with a cap of 3 and 4 steps, cur_ goes from 4
  // to 3 and that step's sound residues go with it.
  while (steps_.size() > static_cast<size_t>(kUndoStepMax)) {
    base_ = std::move(steps_.front().after);
    steps_.erase(steps_.begin());
    --cur_;
  }
  // Dropped states may have been the last to show a held slot.
  Collect();
  return true;
}

std::string History::Undo() {
  if (!attached_ || cur_ == 0) return "";
  const Step& s = steps_[cur_ - 1];
  // The sounds go back while the step's tables still show their elements.
  for (auto it = s.sounds.rbegin(); it != s.sounds.rend(); ++it) SoundUndo(*it);
  --cur_;
  // After the decrement, State(cur_) is the state before the step.
  TablesRestore(State(cur_));
  return s.what;
}

std::string History::Redo() {
  if (!attached_ || cur_ >= steps_.size()) return "";
  const Step& s = steps_[cur_];
  ++cur_;
  // This first restore sets the tables and buffers the sound edits replay on.
  TablesRestore(s.after);
  for (const SoundStep& d : s.sounds) SoundRedo(d);
  // The rebuilt blocks set sizes of their own; the image's stand.
  TablesRestore(s.after);
  return s.what;
}

void History::TablesRestore(const DocImage& image) {
  int16_t* data[kElMax];
  const uint8_t* bits[kElMax];
  bool occupied[kElMax];
  int16_t* waveData[kElMax];
  bool waveOccupied[kElMax];
  // Buffers and occupancy are taken before the image overwrites the tables.
  for (int32_t e = 0; e < kElMax; ++e) {
    data[e] = glElWaveData[e];
    bits[e] = glElPictureBits[e];
    occupied[e] = glElAviFile[e] != 0;
    waveData[e] = glWaveElData[e];
    waveOccupied[e] = glWaveElAviFile[e] != 0;
  }
  DocImageRestore(image);
  for (int32_t e = 0; e < kElMax; ++e) {
    ComposeElForget(e);
    const bool now = glElAviFile[e] != 0;
    // Occupied before and after: the live buffers stay. Only before: they move to the hold. Now
    // and held: they come back from the hold. Otherwise the pointers are cleared.
    if (occupied[e] && now) {
      glElWaveData[e] = data[e];
      glElPictureBits[e] = bits[e];
    } else if (occupied[e]) {
      video_[e] = HeldVideo{true, data[e], bits[e]};
      glElWaveData[e] = nullptr;
      glElPictureBits[e] = nullptr;
    } else if (now && video_[e].held) {
      glElWaveData[e] = video_[e].data;
      glElPictureBits[e] = video_[e].pictureBits;
      video_[e] = HeldVideo{};
    } else {
      glElWaveData[e] = nullptr;
      glElPictureBits[e] = nullptr;
    }
    const bool waveNow = glWaveElAviFile[e] != 0;
    if (waveOccupied[e] && waveNow) {
      glWaveElData[e] = waveData[e];
    } else if (waveOccupied[e]) {
      wave_[e].held = true;
      wave_[e].data = waveData[e];
      // The peaks go with the held slot and the table's are reset.
      wave_[e].peaks = std::move(glWaveElPeaks[e]);
      glWaveElPeaks[e] = WavePeaks{};
      glWaveElData[e] = nullptr;
    } else if (waveNow && wave_[e].held) {
      glWaveElData[e] = wave_[e].data;
      glWaveElPeaks[e] = std::move(wave_[e].peaks);
      wave_[e] = HeldWave{};
    } else {
      glWaveElData[e] = nullptr;
    }
  }
}

// ---- Sounds ------------------------------------------------------------------

void History::SoundEditWill(const SoundEdit& edit) {
  before_.clear();
  beforeSamples_ = 0;
  // Nothing is copied without the element's sound; the residue then is empty.
  if (edit.el < 0 || edit.el >= kElMax || glElWaveData[edit.el] == nullptr) return;
  const int16_t* d = glElWaveData[edit.el];
  // Sizes are in bytes, two per sample.
  beforeSamples_ = glElWaveSize[edit.el] / 2;
  int64_t from = 0, n = beforeSamples_;
  if (edit.kind == SoundEdit::kMix) {
    // Only the mixed samples change.
    const int32_t w = edit.audioEl;
    from = edit.mix.videoFrom;
    n = MixSamples(edit.mix, beforeSamples_, w >= 0 && w < kElMax ? glWaveElSize[w] / 2 : 0);
  }
  // E.g. videoFrom 1000 and n 500 copy samples 1000 to 1499.
  if (n > 0) before_.assign(d + from, d + from + n);
}

void History::SoundEditDone(const SoundEdit& edit) {
  // Outside an attached history the edit leaves no step.
  if (!attached_ || edit.el < 0 || edit.el >= kElMax) return;
  SoundStep s;
  s.edit = edit;
  s.oldSamples = static_cast<int32_t>(beforeSamples_);
  const int16_t* now = glElWaveData[edit.el];
  const int64_t nowSamples = glElWaveSize[edit.el] / 2;
  std::vector<int16_t> predicted;
  switch (edit.kind) {
    case SoundEdit::kShift: {
      // Moved by d samples: sample i before is sample i - d after.
      const int64_t d = edit.shiftBytes / 2;
      predicted.assign(before_.size(), 0);
      for (int64_t i = 0; i < static_cast<int64_t>(before_.size()); ++i)
        if (i - d >= 0 && i - d < nowSamples && now != nullptr) predicted[static_cast<size_t>(i)] = now[i - d];
      s.from = 0;
      break;
    }
    case SoundEdit::kMix: {
      const int32_t w = edit.audioEl;
      const int64_t aSamples = w >= 0 && w < kElMax ? glWaveElSize[w] / 2 : 0;
      const int64_t n = MixSamples(edit.mix, nowSamples, aSamples);
      s.from = edit.mix.videoFrom;
      predicted.assign(static_cast<size_t>(n), 0);
      // The prediction is built from the samples after the mix and the audio element's samples.
      if (n > 0) MixPredictBefore(edit.mix, now + s.from, glWaveElData[w], n, predicted.data());
      break;
    }
    case SoundEdit::kRebuild:
      // The silence before, and anything mixed into it, against nothing.
      predicted.assign(before_.size(), 0);
      s.from = 0;
      break;
  }
  // The residue covers exactly the samples copied in SoundEditWill.
  if (predicted.size() != before_.size()) predicted.resize(before_.size(), 0);
  // Decode with the same prediction returns the before samples exactly.
  s.residue.Encode(before_.data(), predicted.data(), predicted.size());
  before_.clear();
  // Releases the copy's memory until the next edit.
  before_.shrink_to_fit();
  pending_.push_back(std::move(s));
}

void History::SoundUndo(const SoundStep& s) {
  const int32_t e = s.edit.el;
  if (e < 0 || e >= kElMax) return;
  std::vector<int16_t> predicted(s.residue.Samples(), 0);
  switch (s.edit.kind) {
    case SoundEdit::kShift: {
      const int64_t d = s.edit.shiftBytes / 2;
      const int16_t* now = glElWaveData[e];
      const int64_t n = glElWaveSize[e] / 2;
      for (int64_t i = 0; i < static_cast<int64_t>(predicted.size()); ++i)
        if (i - d >= 0 && i - d < n && now != nullptr) predicted[static_cast<size_t>(i)] = now[i - d];
      break;
    }
    case SoundEdit::kMix: {
      const int32_t w = s.edit.audioEl;
      // The same prediction as at encoding, from the same after-state, since later steps were
      // undone first.
      if (!predicted.empty()) MixPredictBefore(s.edit.mix, glElWaveData[e] + s.from, glWaveElData[w],
                                               static_cast<int64_t>(predicted.size()), predicted.data());
      break;
    }
    case SoundEdit::kRebuild:
      // The rebuilt silence is then corrected by the residue against an all-zero prediction, as
      // encoded.
      if (rebuild_ != nullptr) rebuild_(e, static_cast<size_t>(s.oldSamples));
      break;
  }
  if (glElWaveData[e] != nullptr && !predicted.empty()) s.residue.Decode(predicted.data(), glElWaveData[e] + s.from);
}

void History::SoundRedo(const SoundStep& s) {
  const int32_t e = s.edit.el;
  if (e < 0 || e >= kElMax) return;
  switch (s.edit.kind) {
    // Redo replays the edit forward on the restored tables.
    case SoundEdit::kShift: SoundShift(glElWaveData[e], glElWaveSize[e], s.edit.shiftBytes); break;
    case SoundEdit::kMix: {
      const int32_t w = s.edit.audioEl;
      if (glElWaveData[e] != nullptr && w >= 0 && w < kElMax && glWaveElData[w] != nullptr)
        MixKernel(s.edit.mix, glElWaveData[e], glElWaveSize[e] / 2, glWaveElData[w], glWaveElSize[w] / 2);
      break;
    }
    case SoundEdit::kRebuild:
      PictureSoundRebuild(e, static_cast<size_t>(s.oldSamples), static_cast<size_t>(s.edit.samples), rebuild_);
      break;
  }
}

// ---- Held slots --------------------------------------------------------------

void History::VideoElementFree(int32_t el) {
  if (el < 0 || el >= kElMax) return;
  // The real free waits for Collect, as kept states may still show the slot.
  video_[el] = HeldVideo{true, glElWaveData[el], glElPictureBits[el]};
}

void History::WaveElementFree(int32_t el) {
  if (el < 0 || el >= kElMax) return;
  wave_[el].held = true;
  wave_[el].data = glWaveElData[el];
  wave_[el].peaks = std::move(glWaveElPeaks[el]);
  glWaveElPeaks[el] = WavePeaks{};
}

bool History::SlotHeld(int kind, int32_t el) const {
  if (el < 0 || el >= kElMax) return false;
  return kind == 0 ? video_[el].held : wave_[el].held;
}

// Every step goes, so Collect can free all held slots the current tables do not use; kind plays no
// part.
void History::SlotsReclaim(int kind) {
  (void)kind;
  // Steps are dropped and not remade: the commands in flight record after.
  steps_.clear();
  cur_ = 0;
  DocImageTake(&base_);
  Collect();
}

bool History::Shown(int kind, int32_t el) const {
  // The base and every step's state count, redoable ones included.
  for (size_t i = 0; i <= steps_.size(); ++i)
    if (DocImageElOccupied(State(i), kind, el)) return true;
  return false;
}

void History::Collect() {
  for (int32_t e = 0; e < kElMax; ++e) {
    // Freed only when held, empty now and in no kept state.
    if (video_[e].held && glElAviFile[e] == 0 && !Shown(0, e)) {
      video_[e] = HeldVideo{};
      if (real_ != nullptr) real_->VideoElementFree(e);
    }
    if (wave_[e].held && glWaveElAviFile[e] == 0 && !Shown(1, e)) {
      wave_[e] = HeldWave{};
      if (real_ != nullptr) real_->WaveElementFree(e);
    }
  }
}

size_t History::Bytes() const {
  // Pending sound steps and held buffers are not counted.
  size_t n = base_.Bytes();
  for (const Step& s : steps_) {
    n += sizeof s + s.what.capacity() + s.after.Bytes();
    for (const SoundStep& d : s.sounds) n += d.residue.Bytes();
  }
  return n;
}

}  // namespace

void UndoAttach(ElementReleaser* releaser, PictureSilenceRebuild rebuild) { history.Attach(releaser, rebuild); }
void UndoDetach() { history.Detach(); }
void UndoClear() { history.Clear(); }
bool UndoRecord(const char* what) { return history.Record(what); }
// True once at least one step is applied.
bool UndoAble() { return history.Steps() > 0; }
bool RedoAble() { return history.RedoAble(); }
std::string Undo() { return history.Undo(); }
std::string Redo() { return history.Redo(); }
int32_t UndoSteps() { return history.Steps(); }
size_t UndoBytes() { return history.Bytes(); }
