// The document as plain bytes: every table, count, setting and current value
// that commands change, without what the Win32 side holds behind the
// element slots (sound blocks, picture pixels, the waveform summaries, the
// thumbnails and strips). The undo history keeps one image per step and the
// saved edit is written from one.
//
// An image has two parts. The document part is what the user edits (the
// tracks, the elements, the per-segment settings, the clipboard, the
// cross-fade lengths, the log of sound operations); the view part is where
// the sliders and selections stand and the current values derived from
// them. Two states are the same edit when their document parts are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/document.h"
#include "editor/core/sound_delta.h"

// Where each element was loaded from, full path ("" when unknown). Set by
// the loaders; kept for the saved edit and the project files.
extern char glElSourcePath[kElMax][kElNameBytes];
extern char glWaveElSourcePath[kElMax][kElNameBytes];

// One sound operation done to a video element's sound, in the order done,
// so that the sound can be rebuilt from the element's file.
struct SoundOpEntry {
  int32_t el = 0;                // video element
  int32_t kind = 0;              // SoundEdit::Kind
  int64_t shiftBytes = 0;        // kShift
  MixPlan mix;                   // kMix
  int32_t samples = 0;           // kRebuild: samples of the new silence
  std::string audioPath;         // kMix: the mixed audio element's file
  int32_t audioEl = -1;          // kMix: its slot at the time
};
extern std::vector<SoundOpEntry> glSoundOps;
// Forgets the operations of video element `el` (its slot was freed or taken
// by another file).
void SoundOpsForget(int32_t el);
// Adds a finished sound operation to the log (SoundEditDone calls it).
void SoundOpsAppend(const SoundEdit& edit);

struct DocImage {
  std::vector<uint8_t> doc;   // the document part
  std::vector<uint8_t> view;  // the view part
  size_t Bytes() const { return doc.capacity() + view.capacity() + sizeof *this; }
};

void DocImageTake(DocImage* out);
// Writes every value of the image back; the Win32 objects behind the slots
// are left as they are (the caller sets them).
void DocImageRestore(const DocImage& in);
bool DocImageSameEdit(const DocImage& a, const DocImage& b);
// Ends an image built field by field (DocFields order) with its log.
void DocImageOpsAppend(DocImage* image, const std::vector<SoundOpEntry>& ops);
// Whether the image shows element slot `el` (kind 0 video, 1 audio) taken.
bool DocImageElOccupied(const DocImage& image, int kind, int32_t el);

// Field-by-field access for the saved edit's text: every field of both
// parts with its name, element type and count.
enum class FieldType : uint8_t { kI8, kU8, kU16, kI32, kU32, kUPtr, kF32, kF64, kText };
struct DocField {
  const char* name;
  FieldType type;
  void* at;        // the first element
  size_t count;    // elements (text: strings of kElNameBytes)
  bool view;       // part of the view part
};
// Every plain field, in image order (the clipboard, value tables and the
// sound-operation log excluded: they are written by their own rules).
const std::vector<DocField>& DocFields();
// Bytes of one element of a field's type.
size_t DocFieldTypeBytes(FieldType type);
