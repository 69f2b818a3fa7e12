/*
 * Turns the editor's global document state into two byte vectors and back. DocFields lists every
 * global table with its element type and count in one fixed order. DocImageTake copies each
 * field's raw bytes in that order into the doc or view vector and then appends the sound-operation
 * log. DocImageRestore walks the same list to copy the bytes back, then rebuilds the wave formats
 * and the log. Because both directions share that one list, adding, removing or reordering a field
 * changes the byte layout of every image. Wave formats travel only as per-slot flags, and
 * glSoundOps rides in each image so sound edits are kept with the edit.
 */
#include "editor/core/document_image.h"

#include <algorithm>
#include <cstring>

#include "editor/core/cross_fade.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"

char glElSourcePath[kElMax][kElNameBytes];
char glWaveElSourcePath[kElMax][kElNameBytes];
// Entries stay in the order they were appended; the whole log is written at the end of each
// image's document part.
std::vector<SoundOpEntry> glSoundOps;

// Removes every entry of `el` in one pass with remove_if and erase, keeping the other entries in
// their original order; an `el` with no entries leaves the log unchanged.
void SoundOpsForget(int32_t el) {
  glSoundOps.erase(std::remove_if(glSoundOps.begin(), glSoundOps.end(),
                                  [el](const SoundOpEntry& o) { return o.el == el; }),
                   glSoundOps.end());
}

// Copies the edit field by field; the audio element's path is copied now, so the entry keeps that
// file even if the slot's path changes later.
void SoundOpsAppend(const SoundEdit& edit) {
  SoundOpEntry o;
  o.el = edit.el;
  o.kind = edit.kind;
  o.shiftBytes = edit.shiftBytes;
  o.mix = edit.mix;
  o.samples = edit.samples;
  o.audioEl = edit.audioEl;
  // Only a mix with an in-range slot records a path; other kinds and slots outside 0..kElMax-1
  // leave audioPath empty.
  if (edit.kind == SoundEdit::kMix && edit.audioEl >= 0 && edit.audioEl < kElMax)
    o.audioPath = glWaveElSourcePath[edit.audioEl];
  glSoundOps.push_back(std::move(o));
}

namespace {

// Declared but never defined, so a field of any type without a specialization below fails when the
// program is built.
template <typename T>
FieldType TypeOf();
template <> FieldType TypeOf<int8_t>() { return FieldType::kI8; }
template <> FieldType TypeOf<uint8_t>() { return FieldType::kU8; }
template <> FieldType TypeOf<uint16_t>() { return FieldType::kU16; }
template <> FieldType TypeOf<int32_t>() { return FieldType::kI32; }
template <> FieldType TypeOf<uint32_t>() { return FieldType::kU32; }
template <> FieldType TypeOf<uintptr_t>() { return FieldType::kUPtr; }
template <> FieldType TypeOf<float>() { return FieldType::kF32; }
template <> FieldType TypeOf<double>() { return FieldType::kF64; }

// For tables reached through a pointer, where the element count must be given explicitly.
template <typename T>
DocField P(const char* name, T* at, size_t count, bool view = false) {
  return DocField{name, TypeOf<T>(), at, count, view};
}
// The count is deduced from the array's declared size, so a field always covers the whole array,
// not just its used part.
template <typename T, size_t N>
DocField F(const char* name, T (&at)[N], bool view = false) {
  return DocField{name, TypeOf<T>(), at, N, view};
}
// A single value: count 1.
template <typename T>
DocField F(const char* name, T& at, bool view = false) {
  return DocField{name, TypeOf<T>(), &at, 1, view};
}
// Each of the kElMax rows is one fixed-width string of kElNameBytes, copied whole, including any
// bytes after its terminator.
DocField Names(const char* name, char (&at)[kElMax][kElNameBytes]) {
  return DocField{name, FieldType::kText, at, kElMax, false};
}

}  // namespace

// A value outside the enum gives 0, so such a field would add no bytes. kUPtr follows the build's
// pointer size, so image layouts differ between 32-bit and 64-bit builds.
size_t DocFieldTypeBytes(FieldType t) {
  switch (t) {
    case FieldType::kI8:
    case FieldType::kU8: return 1;
    case FieldType::kU16: return 2;
    case FieldType::kI32:
    case FieldType::kU32:
    case FieldType::kF32: return 4;
    case FieldType::kUPtr: return sizeof(uintptr_t);
    case FieldType::kF64: return 8;
    case FieldType::kText: return kElNameBytes;
  }
  return 0;
}

namespace {

// The sound formats are always the one PCM format once a slot holds sound
// and all zero otherwise; kept as a flag per slot.
uint8_t elFormatSet[kElMax];
uint8_t waveElFormatSet[kElMax];

// Must run before the tables are copied, because the image holds these flags instead of the format
// structs; a nonzero wFormatTag gives 1.
void FormatsToFlags() {
  for (int32_t e = 0; e < kElMax; ++e) {
    elFormatSet[e] = glElWaveFormat[e].wFormatTag != 0;
    waveElFormatSet[e] = glWaveElWaveFormat[e].wFormatTag != 0;
  }
}
// Runs after the flags are restored: a set slot gets ElWaveFormat() and a clear slot gets a zeroed
// struct, whatever format that slot held before.
void FlagsToFormats() {
  for (int32_t e = 0; e < kElMax; ++e) {
    glElWaveFormat[e] = elFormatSet[e] ? ElWaveFormat() : WaveFormatPcm{};
    glWaveElWaveFormat[e] = waveElFormatSet[e] ? ElWaveFormat() : WaveFormatPcm{};
  }
}

// Appends raw bytes as they lie in memory, with the host's byte order and any padding included.
void Put(std::vector<uint8_t>& out, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
template <typename T>
void PutValue(std::vector<uint8_t>& out, T v) { Put(out, &v, sizeof v); }

// Checks the bounds before copying and leaves *at unchanged on failure. Example: a 10-byte input
// with *at at 8 and a 4-byte T gives 12 > 10, so it returns false.
template <typename T>
bool GetValue(const std::vector<uint8_t>& in, size_t* at, T* v) {
  if (*at + sizeof *v > in.size()) return false;
  std::memcpy(v, in.data() + *at, sizeof *v);
  *at += sizeof *v;
  return true;
}

// Layout: a uint32 entry count, then each entry's fixed fields in the order GetOps reads them,
// then a uint32 path length and the path bytes with no terminator.
void PutOps(std::vector<uint8_t>& out, const std::vector<SoundOpEntry>& ops) {
  PutValue<uint32_t>(out, static_cast<uint32_t>(ops.size()));
  for (const SoundOpEntry& o : ops) {
    PutValue(out, o.el);
    PutValue(out, o.kind);
    PutValue(out, o.shiftBytes);
    PutValue(out, o.mix.videoFrom);
    PutValue(out, o.mix.kv);
    PutValue(out, o.mix.ka);
    PutValue(out, o.samples);
    PutValue(out, o.audioEl);
    PutValue<uint32_t>(out, static_cast<uint32_t>(o.audioPath.size()));
    Put(out, o.audioPath.data(), o.audioPath.size());
  }
}

// `at` is where the plain fields ended. The log is cleared first, so an image without a log leaves
// it empty. Reading stops at the first entry that does not fit, and the entries already read are
// kept.
void GetOps(const std::vector<uint8_t>& in, size_t at) {
  glSoundOps.clear();
  uint32_t n = 0;
  if (!GetValue(in, &at, &n)) return;
  for (uint32_t i = 0; i < n; ++i) {
    SoundOpEntry o;
    uint32_t len = 0;
    if (!GetValue(in, &at, &o.el) || !GetValue(in, &at, &o.kind) || !GetValue(in, &at, &o.shiftBytes) ||
        !GetValue(in, &at, &o.mix.videoFrom) || !GetValue(in, &at, &o.mix.kv) || !GetValue(in, &at, &o.mix.ka) ||
        !GetValue(in, &at, &o.samples) || !GetValue(in, &at, &o.audioEl) || !GetValue(in, &at, &len) ||
        at + len > in.size())
      return;
    // The stored path has no terminator, so it is taken by its length.
    o.audioPath.assign(reinterpret_cast<const char*>(in.data() + at), len);
    at += len;
    glSoundOps.push_back(std::move(o));
  }
}

}  // namespace

// Rebuilds the same static list on every call and returns a reference to it. A call made while
// another caller is still looping over the returned list clears that list under the loop. The push
// order is the byte order of both parts.
const std::vector<DocField>& DocFields() {
  static std::vector<DocField> v;
  v.clear();
  // Video track.
  v.push_back(F("KukanSuu", glKukanSuu));
  v.push_back(F("KukanPos", glKukanPos));
  v.push_back(F("KukanPosSuu", glKukanPosSuu));
  v.push_back(F("TotalFrames", glTotalFrames));
  v.push_back(F("KukanElNum", glKukanElNum));
  v.push_back(F("KukanElStart", glKukanElStart));
  v.push_back(F("KukanX", glKukanX));
  v.push_back(F("KukanY", glKukanY));
  v.push_back(F("KukanW", glKukanW));
  v.push_back(F("KukanH", glKukanH));
  v.push_back(F("KukanX2", glKukanX2));
  v.push_back(F("KukanY2", glKukanY2));
  v.push_back(F("KukanW2", glKukanW2));
  v.push_back(F("KukanH2", glKukanH2));
  v.push_back(F("KukanGenteiLeft", glKukanGenteiLeft));
  v.push_back(F("KukanGenteiTop", glKukanGenteiTop));
  v.push_back(F("KukanGenteiRight", glKukanGenteiRight));
  v.push_back(F("KukanGenteiBottom", glKukanGenteiBottom));
  v.push_back(F("KukanHantenLR", glKukanHantenLR));
  v.push_back(F("KukanHantenUD", glKukanHantenUD));
  v.push_back(F("KukanJidou", glKukanJidou));
  v.push_back(F("KukanBokashi", glKukanBokashi));
  v.push_back(F("KukanRenketsu", glKukanRenketsu));
  v.push_back(F("KukanTeishi", glKukanTeishi));
  // The count is kKukanMax, not the number of segments in use, so the whole table is stored every
  // time.
  v.push_back(P("Akarusa", EDAkarusaD, kKukanMax));
  v.push_back(P("TsuyosaR", EDRGBTsuyosaR, kKukanMax));
  v.push_back(P("TsuyosaG", EDRGBTsuyosaG, kKukanMax));
  v.push_back(P("TsuyosaB", EDRGBTsuyosaB, kKukanMax));
  v.push_back(P("Contrast", EDContrastTsuyosa, kKukanMax));
  v.push_back(P("Saido", EDSaidoTsuyosa, kKukanMax));
  v.push_back(P("Vol", EDVol, kKukanMax));
  // Video elements.
  v.push_back(F("LoadNum", glLoadNum));
  v.push_back(F("LoadSuu", glLoadSuu));
  v.push_back(F("ElAviFile", glElAviFile));
  v.push_back(Names("ElName", glElName));
  v.push_back(Names("ElSourcePath", glElSourcePath));
  v.push_back(F("ElWidth", glElWidth));
  v.push_back(F("ElHeight", glElHeight));
  v.push_back(F("ElFps", glElFps));
  v.push_back(F("ElMsPerFrame", glElMsPerFrame));
  v.push_back(F("ElLength", glElLength));
  // The flag table stands in for glElWaveFormat; see FormatsToFlags.
  v.push_back(F("ElFormatSet", elFormatSet));
  v.push_back(F("ElWaveSize", glElWaveSize));
  v.push_back(F("ElWaveBytesPerFrame", glElWaveBytesPerFrame));
  v.push_back(F("ElUsedFrames", glElUsedFrames));
  v.push_back(P("ElOtoZureKoma", &glElOtoZureKoma[0], kElMax));
  v.push_back(P("ElOtoHenkou", &glElOtoHenkou[0], kElMax));
  // Audio track.
  v.push_back(F("WaveKukanSuu", glWaveKukanSuu));
  v.push_back(F("WaveKukanPos", glWaveKukanPos));
  v.push_back(F("WaveKukanPosSuu", glWaveKukanPosSuu));
  v.push_back(F("WaveTotalFrames", glWaveTotalFrames));
  v.push_back(F("WaveKukanElNum", glWaveKukanElNum));
  v.push_back(F("WaveKukanElStart", glWaveKukanElStart));
  v.push_back(F("WaveRenketsu", glWaveRenketsu));
  v.push_back(P("WaveVol", WaveEDVol, kKukanMax));
  // Audio elements.
  v.push_back(F("WaveLoadNum", glWaveLoadNum));
  v.push_back(F("WaveLoadSuu", glWaveLoadSuu));
  v.push_back(F("WaveElAviFile", glWaveElAviFile));
  v.push_back(F("WaveElStreamOpen", glWaveElStreamOpen));
  v.push_back(Names("WaveElName", glWaveElName));
  v.push_back(Names("WaveElSourcePath", glWaveElSourcePath));
  v.push_back(F("WaveElFps", LoadWavefps));
  v.push_back(F("WaveElFormatSet", waveElFormatSet));
  v.push_back(F("WaveElSize", glWaveElSize));
  v.push_back(F("WaveElMs", glWaveElMs));
  v.push_back(F("WaveElLength", glWaveElLength));
  v.push_back(F("WaveElBytesPerFrame", glWaveElBytesPerFrame));
  v.push_back(F("WaveElUsedFrames", glWaveElUsedFrames));
  // The clipboard.
  CopyKukan& c = glCopyKukan;
  v.push_back(F("CopyValid", c.valid));
  v.push_back(F("CopySourceKukan", c.sourceKukan));
  v.push_back(F("CopyElStart", c.elStart));
  v.push_back(F("CopyLength", c.length));
  v.push_back(F("CopyElNum", c.elNum));
  v.push_back(F("CopyX", c.x));
  v.push_back(F("CopyY", c.y));
  v.push_back(F("CopyX2", c.x2));
  v.push_back(F("CopyY2", c.y2));
  v.push_back(F("CopyW", c.w));
  v.push_back(F("CopyH", c.h));
  v.push_back(F("CopyW2", c.w2));
  v.push_back(F("CopyH2", c.h2));
  v.push_back(F("CopyGenteiLeft", c.genteiLeft));
  v.push_back(F("CopyGenteiTop", c.genteiTop));
  v.push_back(F("CopyGenteiRight", c.genteiRight));
  v.push_back(F("CopyGenteiBottom", c.genteiBottom));
  v.push_back(F("CopyHantenLR", c.hantenLR));
  v.push_back(F("CopyHantenUD", c.hantenUD));
  v.push_back(F("CopyVol", c.vol));
  v.push_back(F("CopyRenketsu", c.renketsu));
  v.push_back(F("CopyTeishi", c.teishi));
  v.push_back(F("CopyTrack", c.track));
  v.push_back(F("CopyAkarusa", c.akarusa));
  v.push_back(F("CopyTsuyosaR", c.tsuyosaR));
  v.push_back(F("CopyTsuyosaG", c.tsuyosaG));
  v.push_back(F("CopyTsuyosaB", c.tsuyosaB));
  v.push_back(F("CopyContrast", c.contrast));
  v.push_back(F("CopySaido", c.saido));
  v.push_back(F("CopyJidou", c.jidou));
  v.push_back(F("CopyBokashi", c.bokashi));
  v.push_back(F("CutChuu", glCutChuu));
  // Project-wide settings.
  v.push_back(F("MaxFps", glMaxFps));
  v.push_back(F("RenketsuSec", glRenketsuSec));
  v.push_back(F("WaveRenketsuSec", glWaveRenketsuSec));
  v.push_back(F("RenketsuFrames", glRenketsuFrames));
  v.push_back(F("WaveRenketsuFrames", glWaveRenketsuFrames));
  v.push_back(F("OtoMazeFlag", glOtoMazeFlag));
  // Where the sliders stand and what they select.
  v.push_back(F("NowIndex", glNowIndex, true));
  v.push_back(F("NowKukanNum", glNowKukanNum, true));
  v.push_back(F("NowElNum", glNowElNum, true));
  v.push_back(F("NowIndexInNowEl", glNowIndexInNowEl, true));
  v.push_back(F("NowIndexInNowKukan", glNowIndexInNowKukan, true));
  v.push_back(F("NowKukanLength", glNowKukanLength, true));
  v.push_back(F("NowX", glNowX, true));
  v.push_back(F("NowY", glNowY, true));
  v.push_back(F("NowW", glNowW, true));
  v.push_back(F("NowH", glNowH, true));
  v.push_back(F("NowGenteiLeft", glNowGenteiLeft, true));
  v.push_back(F("NowGenteiTop", glNowGenteiTop, true));
  v.push_back(F("NowGenteiRight", glNowGenteiRight, true));
  v.push_back(F("NowGenteiBottom", glNowGenteiBottom, true));
  v.push_back(F("SliderX", glSliderX, true));
  v.push_back(F("ElLastIndex", glElLastIndex, true));
  v.push_back(F("WaveTrackFlag", glWaveTrackFlag, true));
  v.push_back(F("WaveNowIndex", glWaveNowIndex, true));
  v.push_back(F("WaveNowKukanNum", glWaveNowKukanNum, true));
  v.push_back(F("WaveNowElNum", glWaveNowElNum, true));
  v.push_back(F("WaveNowIndexInNowEl", glWaveNowIndexInNowEl, true));
  v.push_back(F("WaveNowIndexInNowKukan", glWaveNowIndexInNowKukan, true));
  v.push_back(F("WaveNowKukanLength", glWaveNowKukanLength, true));
  v.push_back(F("WaveSentakuKukan", glWaveSentakuKukan, true));
  v.push_back(F("WaveSliderX", glWaveSliderX, true));
  v.push_back(F("FramesPerDot", glFramesPerDot, true));
  v.push_back(F("HachiPhase", glHachiPhase, true));
  v.push_back(F("YurasuPhase", glYurasuPhase, true));
  v.push_back(F("YurasuDY", glYurasuDY, true));
  v.push_back(F("NowRndDWH", glNowRndDWH, true));
  v.push_back(F("NowAkarusa", glNowAkarusa, true));
  v.push_back(F("NowRTsuyosa", glNowRTsuyosa, true));
  v.push_back(F("NowGTsuyosa", glNowGTsuyosa, true));
  v.push_back(F("NowBTsuyosa", glNowBTsuyosa, true));
  v.push_back(F("NowContrastTsuyosa", glNowContrastTsuyosa, true));
  v.push_back(F("NowSaidoTsuyosa", glNowSaidoTsuyosa, true));
  v.push_back(F("NowBokashi", glNowBokashi, true));
  v.push_back(F("NowVol", glNowVol, true));
  v.push_back(F("NowWaveVol", glNowWaveVol, true));
  v.push_back(F("NowScale", glNowScale, true));
  return v;
}

// The log is appended after every plain document field, so it always ends the document part.
void DocImageTake(DocImage* out) {
  FormatsToFlags();
  out->doc.clear();
  out->view.clear();
  for (const DocField& f : DocFields()) Put(f.view ? out->view : out->doc, f.at, DocFieldTypeBytes(f.type) * f.count);
  PutOps(out->doc, glSoundOps);
}

// Keeps separate cursors into the two parts. If a field does not fit in its part, restoring stops
// there: that field and every later one keep their current values, and the formats and the log are
// not rebuilt. Otherwise `d` ends where the log begins.
void DocImageRestore(const DocImage& in) {
  size_t d = 0, w = 0;
  for (const DocField& f : DocFields()) {
    const std::vector<uint8_t>& src = f.view ? in.view : in.doc;
    size_t& at = f.view ? w : d;
    const size_t n = DocFieldTypeBytes(f.type) * f.count;
    if (at + n > src.size()) return;
    std::memcpy(f.at, src.data() + at, n);
    at += n;
  }
  FlagsToFormats();
  GetOps(in.doc, d);
}

// Compares only the document parts byte for byte, so moving a slider or changing a selection alone
// never counts as a new edit.
bool DocImageSameEdit(const DocImage& a, const DocImage& b) { return a.doc == b.doc; }

// Reads the slot's file field straight from the image bytes, without restoring the image. Each
// slot takes sizeof(uintptr_t) bytes: with 8-byte pointers, el 3 lies 24 bytes past the table's
// offset. Any kind other than 0 reads the audio table. An out-of-range el or a too-short image
// gives false.
bool DocImageElOccupied(const DocImage& image, int kind, int32_t el) {
  if (el < 0 || el >= kElMax) return false;
  // Where the two file fields lie in the document part (the layout is fixed).
  static size_t offsets[2] = {0, 0};
  // The offsets are computed once by adding up the sizes of the document fields ahead of each
  // table. The field order is fixed, so the cached values stay valid.
  if (offsets[0] == 0) {
    size_t at = 0;
    for (const DocField& f : DocFields()) {
      if (f.view) continue;
      if (std::strcmp(f.name, "ElAviFile") == 0) offsets[0] = at;
      if (std::strcmp(f.name, "WaveElAviFile") == 0) offsets[1] = at;
      at += DocFieldTypeBytes(f.type) * f.count;
    }
  }
  const size_t at = offsets[kind == 0 ? 0 : 1] + sizeof(uintptr_t) * static_cast<size_t>(el);
  if (at + sizeof(uintptr_t) > image.doc.size()) return false;
  uintptr_t v = 0;
  std::memcpy(&v, image.doc.data() + at, sizeof v);
  return v != 0;
}

// Appends a log in PutOps format. It must come after every document field, because restoring reads
// the log from where the plain fields end.
void DocImageOpsAppend(DocImage* image, const std::vector<SoundOpEntry>& ops) { PutOps(image->doc, ops); }
