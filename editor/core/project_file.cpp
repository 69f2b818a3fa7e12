/*
 * Saves the document as text and reads it back. ProjectText walks DocFields in order and writes
 * one name=value line per field. Text fields get one line per non-empty entry, plus a relative
 * copy of each source path. One line per recorded sound operation follows, all between a header of
 * the magic name and version and an End line holding the FNV-1a hash of everything above it.
 * ProjectParse checks the header, version and hash, gathers the lines by name, rebuilds the image
 * in DocFields order, appends the sound operations and rejects any image that Sane finds
 * inconsistent.
 */
#include "editor/core/project_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "editor/core/document.h"

// Starts the first line, followed by a space and the format version.
const char* const kProjectMagic = "Vemtra_Editor";

namespace {

// ---- Paths (CP932: a lead byte's second byte may be a backslash) -----------

bool LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Splits on either slash, but a CP932 lead byte takes its next byte with it, so a second byte
// equal to a backslash does not split the name.
std::vector<std::string> PathParts(const std::string& p) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < p.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (LeadByte(c) && i + 1 < p.size()) {
      parts.back() += p.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(c);
    }
  }
  std::vector<std::string> out;
  for (std::string& s : parts)
    if (!s.empty() || out.empty()) out.push_back(std::move(s));
  return out;
}

// Same name as Windows compares them: ASCII letters without case.
bool SameName(const std::string& a, const std::string& b) {
  // Lengths must match first; within a two-byte character both bytes must match exactly, and only
  // single-byte letters are folded to upper case.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (LeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Puts parts back together from index `from` with backslashes; a `from` at or past the end gives
// "".
std::string Joined(const std::vector<std::string>& parts, size_t from) {
  std::string s;
  for (size_t i = from; i < parts.size(); ++i) {
    if (i > from) s += '\\';
    s += parts[i];
  }
  return s;
}

// ---- Writing -------------------------------------------------------------------

uint32_t Fnv32(const char* p, size_t n) {
  // FNV-1a over the bytes, starting from its offset basis and multiplying by its prime after each
  // XOR.
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  return h;
}

// A text can be written on one line.
bool OneLine(const char* s) { return std::strchr(s, '\r') == nullptr && std::strchr(s, '\n') == nullptr; }

// Appends the decimal text of one value of `type` read at `at`. Multi-byte values are copied out
// with memcpy, so `at` need not be aligned.
void Value(std::string& out, FieldType type, const uint8_t* at) {
  char buf[64];
  switch (type) {
    case FieldType::kI8: std::snprintf(buf, sizeof buf, "%d", *reinterpret_cast<const int8_t*>(at)); break;
    case FieldType::kU8: std::snprintf(buf, sizeof buf, "%u", *at); break;
    case FieldType::kU16: {
      uint16_t v;
      std::memcpy(&v, at, 2);
      std::snprintf(buf, sizeof buf, "%u", v);
      break;
    }
    case FieldType::kI32: {
      int32_t v;
      std::memcpy(&v, at, 4);
      std::snprintf(buf, sizeof buf, "%d", v);
      break;
    }
    case FieldType::kU32: {
      uint32_t v;
      std::memcpy(&v, at, 4);
      std::snprintf(buf, sizeof buf, "%u", v);
      break;
    }
    case FieldType::kUPtr: {
      uintptr_t v;
      std::memcpy(&v, at, sizeof v);
      // The pointer-sized value is not written as an address: 0 for null, 1 for the picture mark,
      // 2 for anything else.
      std::snprintf(buf, sizeof buf, "%u", v == 0 ? 0u : v == kElPictureMark ? 1u : 2u);
      break;
    }
    case FieldType::kF32: {
      float v;
      std::memcpy(&v, at, 4);
      // Nine significant digits bring a float back exactly, and seventeen a double.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
      break;
    }
    case FieldType::kF64: {
      double v;
      std::memcpy(&v, at, 8);
      std::snprintf(buf, sizeof buf, "%.17g", v);
      break;
    }
    // Text fields are written by ProjectText itself, so nothing is added here.
    case FieldType::kText: buf[0] = 0; break;
  }
  out += buf;
}

// ---- Reading --------------------------------------------------------------------

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* v) {
  // Longer strings cannot be a 64-bit decimal and are refused before parsing.
  if (s.empty() || s.size() > 20) return false;
  errno = 0;
  char* end = nullptr;
  const long long x = std::strtoll(s.c_str(), &end, 10);
  // The whole string must be consumed, with no overflow and within [lo, hi]; otherwise nothing is
  // stored.
  if (errno != 0 || end != s.c_str() + s.size() || x < lo || x > hi) return false;
  *v = x;
  return true;
}

bool ParseReal(const std::string& s, double* v) {
  if (s.empty() || s.size() > 40) return false;
  char* end = nullptr;
  const double x = std::strtod(s.c_str(), &end);
  // Infinities and NaN are refused, so every real field read back is finite.
  if (end != s.c_str() + s.size() || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

// Writes one parsed value of `type` at `at`, the inverse of Value. It returns false, leaving `at`
// untouched, on any malformed or out-of-range word.
bool ParseValue(const std::string& s, FieldType type, uint8_t* at) {
  int64_t i = 0;
  double d = 0;
  switch (type) {
    case FieldType::kI8:
      if (!ParseInt(s, -128, 127, &i)) return false;
      *reinterpret_cast<int8_t*>(at) = static_cast<int8_t>(i);
      return true;
    case FieldType::kU8:
      if (!ParseInt(s, 0, 255, &i)) return false;
      *at = static_cast<uint8_t>(i);
      return true;
    case FieldType::kU16: {
      if (!ParseInt(s, 0, 65535, &i)) return false;
      const uint16_t v = static_cast<uint16_t>(i);
      std::memcpy(at, &v, 2);
      return true;
    }
    case FieldType::kI32: {
      if (!ParseInt(s, INT32_MIN, INT32_MAX, &i)) return false;
      const int32_t v = static_cast<int32_t>(i);
      std::memcpy(at, &v, 4);
      return true;
    }
    case FieldType::kU32: {
      if (!ParseInt(s, 0, UINT32_MAX, &i)) return false;
      const uint32_t v = static_cast<uint32_t>(i);
      std::memcpy(at, &v, 4);
      return true;
    }
    case FieldType::kUPtr: {
      if (!ParseInt(s, 0, 2, &i)) return false;
      // The written 0, 1 and 2 become null, the picture mark and the file mark, so any non-picture
      // element is read back with the file mark.
      const uintptr_t v = i == 0 ? 0 : i == 1 ? kElPictureMark : kElFileMark;
      std::memcpy(at, &v, sizeof v);
      return true;
    }
    case FieldType::kF32: {
      // Finite doubles beyond the float range are refused instead of turning into an infinite
      // float.
      if (!ParseReal(s, &d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
      const float v = static_cast<float>(d);
      std::memcpy(at, &v, 4);
      return true;
    }
    case FieldType::kF64:
      if (!ParseReal(s, &d)) return false;
      std::memcpy(at, &d, 8);
      return true;
    // Text values never come through this path.
    case FieldType::kText: return false;
  }
  return false;
}

// Splits on runs of spaces, so doubled or trailing spaces do not create empty words.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// Reads values of the image by field name (the image's own layout).
class ImageView {
 public:
  // Gives each field an offset in the same order as ProjectParse builds the image, with separate
  // running totals for the doc and view buffers.
  explicit ImageView(DocImage& image) : image_(image) {
    size_t d = 0, v = 0;
    for (const DocField& f : DocFields()) {
      size_t& at = f.view ? v : d;
      at_[f.name] = Place{f.view, at, f.type, f.count};
      at += DocFieldTypeBytes(f.type) * f.count;
    }
  }
  template <typename T>
  T Get(const char* name, size_t i = 0) const {
    // Returns a zero T for an unknown name, an index past the field's count, or a read past the
    // buffer. T must match the field's width, because sizeof(T) bytes are copied.
    const auto it = at_.find(name);
    T v{};
    if (it == at_.end() || i >= it->second.count) return v;
    const std::vector<uint8_t>& b = it->second.view ? image_.view : image_.doc;
    const size_t at = it->second.at + i * DocFieldTypeBytes(it->second.type);
    if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
    return v;
  }

 private:
  struct Place {
    bool view;
    size_t at;
    FieldType type;
    size_t count;
  };
  DocImage& image_;
  std::map<std::string, Place> at_;
};

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// The rules a document of the editor keeps, checked on a read image.
bool Sane(DocImage& image) {
  // Returns false on the first rule a read image breaks: segment tables, flags, elements,
  // clipboard, settings and slider positions.
  const ImageView g(image);
  // Video track.
  const int32_t suu = g.Get<int32_t>("KukanSuu");
  // A track of n segments has n + 1 boundaries.
  if (!InRange(suu, 0, kKukanMax) || g.Get<int32_t>("KukanPosSuu") != suu + 1) return false;
  if (g.Get<uint32_t>("KukanPos", 0) != 0) return false;
  for (int32_t i = 0; i < suu; ++i) {
    // Boundaries start at 0 and strictly increase, so no segment is empty, and each segment's
    // element must be loaded.
    if (g.Get<uint32_t>("KukanPos", i + 1) <= g.Get<uint32_t>("KukanPos", i)) return false;
    const int32_t el = g.Get<int32_t>("KukanElNum", i);
    if (!InRange(el, 0, kElMax - 1) || g.Get<uintptr_t>("ElAviFile", el) == 0) return false;
    if (g.Get<int32_t>("KukanElStart", i) < 0) return false;
  }
  if (g.Get<uint32_t>("TotalFrames") != g.Get<uint32_t>("KukanPos", suu)) return false;
  for (int32_t i = 0; i < kKukanMax; ++i) {
    // These limits cover all kKukanMax slots, used or not.
    if (g.Get<uint8_t>("KukanJidou", i) > 7 || !InRange(g.Get<int8_t>("KukanBokashi", i), 0, 4)) return false;
    if (g.Get<uint8_t>("KukanRenketsu", i) > 1 || g.Get<uint8_t>("KukanTeishi", i) > 1) return false;
    if (!InRange(g.Get<int32_t>("KukanHantenLR", i), 0, 1) || !InRange(g.Get<int32_t>("KukanHantenUD", i), 0, 1))
      return false;
    if (g.Get<uint8_t>("Vol", i) > 100 || g.Get<uint8_t>("WaveVol", i) > 100) return false;
    if (g.Get<uint8_t>("WaveRenketsu", i) > 1) return false;
  }
  // Audio track.
  const int32_t wsuu = g.Get<int32_t>("WaveKukanSuu");
  if (!InRange(wsuu, 0, kKukanMax) || g.Get<int32_t>("WaveKukanPosSuu") != wsuu + 1) return false;
  if (g.Get<uint32_t>("WaveKukanPos", 0) != 0) return false;
  for (int32_t i = 0; i < wsuu; ++i) {
    if (g.Get<uint32_t>("WaveKukanPos", i + 1) <= g.Get<uint32_t>("WaveKukanPos", i)) return false;
    const int32_t w = g.Get<int32_t>("WaveKukanElNum", i);
    // -1 marks a silent gap on the audio track; any other element must be loaded.
    if (w != -1 && (!InRange(w, 0, kElMax - 1) || g.Get<uintptr_t>("WaveElAviFile", w) == 0)) return false;
    if (g.Get<int32_t>("WaveKukanElStart", i) < 0) return false;
  }
  // Unused audio slots may hold -1 or any element index, but nothing outside that range.
  for (int32_t i = wsuu; i < kKukanMax; ++i)
    if (!InRange(g.Get<int32_t>("WaveKukanElNum", i), -1, kElMax - 1)) return false;
  if (g.Get<uint32_t>("WaveTotalFrames") != g.Get<uint32_t>("WaveKukanPos", wsuu)) return false;
  // Elements.
  int32_t loaded = 0, waveOpen = 0;
  for (int32_t e = 0; e < kElMax; ++e) {
    if (g.Get<uintptr_t>("ElAviFile", e) != 0) {
      ++loaded;
      const double fps = g.Get<double>("ElFps", e);
      // Written as !(x > 0 && x < limit), so a NaN fails too.
      if (!(fps > 0.0 && fps < 10000.0) || g.Get<uint32_t>("ElLength", e) == 0) return false;
      if (!InRange(g.Get<int32_t>("ElWidth", e), 1, 1 << 15) || !InRange(g.Get<int32_t>("ElHeight", e), 1, 1 << 15))
        return false;
      if (g.Get<int32_t>("ElWaveSize", e) < 0 || g.Get<int32_t>("ElWaveBytesPerFrame", e) < 0) return false;
    }
    if (g.Get<uintptr_t>("WaveElAviFile", e) != 0) {
      waveOpen += g.Get<uint8_t>("WaveElStreamOpen", e) != 0;
      const double fps = g.Get<double>("WaveElFps", e);
      if (!(fps > 0.0 && fps < 10000.0) || g.Get<int32_t>("WaveElSize", e) < 0) return false;
      if (g.Get<int32_t>("WaveElBytesPerFrame", e) < 0 || g.Get<int32_t>("WaveElMs", e) < 0) return false;
    }
  }
  // LoadSuu must equal the number of loaded video elements counted above.
  if (g.Get<int32_t>("LoadSuu") != loaded || !InRange(g.Get<int32_t>("LoadNum"), 0, kElMax - 1)) return false;
  if (!InRange(g.Get<int32_t>("WaveLoadSuu"), 0, kElMax) || !InRange(g.Get<int32_t>("WaveLoadNum"), 0, kElMax - 1))
    return false;
  (void)waveOpen;
  // Clipboard and settings.
  if (g.Get<uint8_t>("CopyValid") > 1 || g.Get<uint8_t>("CopyTrack") > 1 || g.Get<uint8_t>("CutChuu") > 1) return false;
  if (!InRange(g.Get<int32_t>("CopyElNum"), -1, kElMax - 1) || g.Get<int32_t>("CopyLength") < 0) return false;
  if (g.Get<uint8_t>("CopyVol") > 100 || g.Get<uint8_t>("CopyJidou") > 7) return false;
  if (!InRange(g.Get<int8_t>("CopyBokashi"), 0, 4)) return false;
  const float fps = g.Get<float>("MaxFps");
  if (!(fps > 0.0f && fps < 10000.0f)) return false;
  if (!(g.Get<float>("RenketsuSec") >= 0.0f) || !(g.Get<float>("WaveRenketsuSec") >= 0.0f)) return false;
  if (g.Get<int32_t>("RenketsuFrames") < 0 || g.Get<int32_t>("WaveRenketsuFrames") < 0) return false;
  // Where the sliders stand: the lookups run again after the read.
  if (!InRange(g.Get<int32_t>("NowKukanNum"), 0, kKukanMax - 1) || !InRange(g.Get<int32_t>("NowElNum"), 0, kElMax - 1))
    return false;
  // The audio segment index may equal kKukanMax, one past the last slot.
  if (!InRange(g.Get<int32_t>("WaveNowKukanNum"), 0, kKukanMax) || !InRange(g.Get<int32_t>("WaveNowElNum"), -1, kElMax - 1))
    return false;
  if (g.Get<uint16_t>("WaveSentakuKukan") >= kKukanMax || g.Get<uint8_t>("WaveTrackFlag") > 1) return false;
  // The positions themselves are brought inside the tracks when the edit is
  // opened: the audio position may stand past a shorter audio track (the
  // render and the audio arrows follow the longer track), and an edit is
  // not thrown away for where a slider stood.
  const float dot = g.Get<float>("FramesPerDot");
  // The scale must be positive, since positions are divided into dots with it.
  if (!(dot > 0.0f)) return false;
  return true;
}

}  // namespace

// Example: "C:\a\p.txt" gives "C:\a". A bare name with no separator gives "".
std::string PathFolder(const std::string& path) {
  std::vector<std::string> parts = PathParts(path);
  if (parts.size() <= 1) return "";
  parts.pop_back();
  return Joined(parts, 0);
}

std::string PathRelative(const std::string& base, const std::string& path) {
  const std::vector<std::string> b = PathParts(base), p = PathParts(path);
  // The first parts (the drive) must match and be non-empty, so a path on another drive, or one
  // starting with a separator, has no relative form.
  if (b.empty() || p.empty() || !SameName(b[0], p[0]) || b[0].empty()) return "";
  size_t common = 0;
  while (common < b.size() && common < p.size() && SameName(b[common], p[common])) ++common;
  std::string rel;
  // One "..\" for each base part past the shared ones. Example: base "C:\a\b" and path
  // "C:\a\c\d.avi" give "..\c\d.avi".
  for (size_t i = common; i < b.size(); ++i) rel += "..\\";
  return rel + Joined(p, common);
}

// Example: "C:\a" joined with "..\c\d.avi" gives "C:\c\d.avi".
std::string PathJoin(const std::string& base, const std::string& relative) {
  std::vector<std::string> parts = PathParts(base);
  for (const std::string& s : PathParts(relative)) {
    if (s == "..") {
      // ".." never removes the first part, so a relative path cannot climb above the drive.
      if (parts.size() > 1) parts.pop_back();
    } else if (!s.empty() && s != ".") {
      parts.push_back(s);
    }
  }
  return Joined(parts, 0);
}

std::string ProjectText(const char* projectPath) {
  DocImage image;
  DocImageTake(&image);
  const std::string folder = projectPath != nullptr ? PathFolder(projectPath) : "";
  // Lines end in CR LF.
  std::string out = std::string(kProjectMagic) + " " + std::to_string(kProjectVersion) + "\r\n";
  for (const DocField& f : DocFields()) {
    const uint8_t* at = static_cast<const uint8_t*>(f.at);
    if (f.type == FieldType::kText) {
      for (size_t e = 0; e < f.count; ++e) {
        const char* s = reinterpret_cast<const char*>(at + e * kElNameBytes);
        // Empty entries are skipped, and so are entries that would break the line format;
        // ProjectParse reads a missing entry back as empty.
        if (s[0] == 0 || !OneLine(s)) continue;
        out += std::string(f.name) + "." + std::to_string(e) + "=" + s + "\r\n";
        const bool path = std::strstr(f.name, "SourcePath") != nullptr;
        // A source path also gets a relative form next to the project, under the field's name plus
        // "Near"; it is left out when no relative form exists.
        const std::string rel = path && !folder.empty() ? PathRelative(folder, s) : "";
        if (!rel.empty()) out += std::string(f.name) + "Near." + std::to_string(e) + "=" + rel + "\r\n";
      }
      continue;
    }
    out += std::string(f.name) + "=";
    const size_t bytes = DocFieldTypeBytes(f.type);
    for (size_t i = 0; i < f.count; ++i) {
      if (i > 0) out += ' ';
      Value(out, f.type, at + i * bytes);
    }
    out += "\r\n";
  }
  // Eight words per operation, in the order ProjectParse expects them.
  for (const SoundOpEntry& o : glSoundOps) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "SoundOp=%d %d %lld %lld %.9g %.9g %d %d", o.el, o.kind,
                  static_cast<long long>(o.shiftBytes), static_cast<long long>(o.mix.videoFrom),
                  static_cast<double>(o.mix.kv), static_cast<double>(o.mix.ka), o.samples, o.audioEl);
    out += buf;
    out += "\r\n";
    // Only a mix operation carries an audio path, on the line right after its own.
    if (o.kind == SoundEdit::kMix && OneLine(o.audioPath.c_str())) out += "SoundOpAudio=" + o.audioPath + "\r\n";
  }
  char end[32];
  // The hash covers every byte written so far, header included, which is the span ProjectParse
  // hashes up to "End=".
  std::snprintf(end, sizeof end, "End=%08x\r\n", Fnv32(out.data(), out.size()));
  return out + end;
}

ProjectRead ProjectParse(const std::string& text, const char* projectPath) {
  ProjectRead r;
  // Every early return below reports a damaged file unless it says otherwise.
  r.result = ProjectReadResult::kDamaged;
  // The first line: the name and the version.
  const size_t first = text.find('\n');
  if (first == std::string::npos) return r;
  std::string head = text.substr(0, first);
  if (!head.empty() && head.back() == '\r') head.pop_back();
  const std::string magic = std::string(kProjectMagic) + " ";
  // The first line must be the magic name, a space, and a version of at least 1.
  if (head.compare(0, magic.size(), magic) != 0) return r;
  int64_t version = 0;
  if (!ParseInt(head.substr(magic.size()), 1, INT32_MAX, &version)) return r;
  // A version newer than this code gets its own result, so the message can say so.
  if (version > kProjectVersion) {
    r.result = ProjectReadResult::kNewer;
    return r;
  }
  // The last line: the check sum of everything before it.
  const size_t endAt = text.rfind("End=");
  // The last "End=" must start a line.
  if (endAt == std::string::npos || (endAt > 0 && text[endAt - 1] != '\n')) return r;
  std::string endLine = text.substr(endAt + 4);
  while (!endLine.empty() && (endLine.back() == '\n' || endLine.back() == '\r')) endLine.pop_back();
  char want[16];
  // The hash is taken over all the text before "End=".
  std::snprintf(want, sizeof want, "%08x", Fnv32(text.data(), endAt));
  if (endLine != want) return r;

  // Lines into name -> value.
  std::map<std::string, std::string> values;
  std::vector<SoundOpEntry> ops;
  size_t at = first + 1;
  while (at < endAt) {
    size_t nl = text.find('\n', at);
    // Lines are read only up to the End line.
    if (nl == std::string::npos || nl > endAt) nl = endAt;
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are skipped, but any other line without '=' makes the file damaged.
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return r;
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "SoundOp") {
      const std::vector<std::string> w = Words(value);
      SoundOpEntry o;
      int64_t v[6];
      double kv = 0, ka = 0;
      // Each word is range-checked as it is parsed: element and audio element within the table,
      // the kind 0 to 2, byte counts within 2^40, and mix factors within ±10.
      if (w.size() != 8 || !ParseInt(w[0], 0, kElMax - 1, &v[0]) || !ParseInt(w[1], 0, 2, &v[1]) ||
          !ParseInt(w[2], -(int64_t{1} << 40), int64_t{1} << 40, &v[2]) || !ParseInt(w[3], 0, int64_t{1} << 40, &v[3]) ||
          !ParseReal(w[4], &kv) || !ParseReal(w[5], &ka) || !ParseInt(w[6], 0, INT32_MAX, &v[4]) ||
          !ParseInt(w[7], -1, kElMax - 1, &v[5]) || std::fabs(kv) > 10.0 || std::fabs(ka) > 10.0)
        return r;
      o.el = static_cast<int32_t>(v[0]);
      o.kind = static_cast<int32_t>(v[1]);
      o.shiftBytes = v[2];
      o.mix.videoFrom = v[3];
      o.mix.kv = static_cast<float>(kv);
      o.mix.ka = static_cast<float>(ka);
      o.samples = static_cast<int32_t>(v[4]);
      o.audioEl = static_cast<int32_t>(v[5]);
      ops.push_back(std::move(o));
      // More than 100000 operations is treated as damage.
      if (ops.size() > 100000) return r;
      continue;
    }
    if (name == "SoundOpAudio") {
      // An audio path belongs to the operation just read; one before any operation is damage.
      if (ops.empty()) return r;
      ops.back().audioPath = value;
      continue;
    }
    // A name given twice is damage, not an overwrite.
    if (values.count(name) != 0) return r;
    values[name] = value;
  }

  // Fields in the image's order; every one must be there.
  DocImage& image = r.image;
  // Each field is appended to its buffer in the DocFields order, the same layout ImageView
  // computes.
  for (const DocField& f : DocFields()) {
    std::vector<uint8_t>& out = f.view ? image.view : image.doc;
    const size_t bytes = DocFieldTypeBytes(f.type);
    const size_t base = out.size();
    // The new bytes start at zero, so a text entry with no line stays empty.
    out.resize(base + bytes * f.count, 0);
    if (f.type == FieldType::kText) {
      for (size_t e = 0; e < f.count; ++e) {
        const auto it = values.find(std::string(f.name) + "." + std::to_string(e));
        if (it == values.end()) continue;
        // The text must be shorter than the slot, so the zeroed last byte still ends the string.
        if (it->second.size() >= static_cast<size_t>(kElNameBytes)) return r;
        std::memcpy(out.data() + base + e * bytes, it->second.data(), it->second.size());
      }
      continue;
    }
    const auto it = values.find(f.name);
    // Every non-text field must be present with exactly its count of words. Names the fields do
    // not use, such as the Near lines, are left for later.
    if (it == values.end()) return r;
    const std::vector<std::string> w = Words(it->second);
    if (w.size() != f.count) return r;
    for (size_t i = 0; i < f.count; ++i)
      if (!ParseValue(w[i], f.type, out.data() + base + i * bytes)) return r;
  }
  // The operations join the image before the checks, which read only the field buffers.
  DocImageOpsAppend(&image, ops);
  if (!Sane(image)) return r;
  // Each operation must refer to a loaded video element.
  for (const SoundOpEntry& o : ops) {
    const ImageView g(image);
    if (g.Get<uintptr_t>("ElAviFile", static_cast<size_t>(o.el)) == 0) return r;
  }

  // Relative paths are turned back into full paths only when a project path is given.
  const std::string folder = projectPath != nullptr ? PathFolder(projectPath) : "";
  for (int32_t e = 0; e < kElMax; ++e) {
    const std::string k = std::to_string(e);
    auto get = [&](const char* name) {
      const auto it = values.find(std::string(name) + "." + k);
      return it == values.end() ? std::string() : it->second;
    };
    r.elPath[e] = get("ElSourcePath");
    r.wavePath[e] = get("WaveElSourcePath");
    const std::string near = get("ElSourcePathNear"), waveNear = get("WaveElSourcePathNear");
    // The stored full path and the path rebuilt from the project's folder are both returned.
    if (!near.empty() && !folder.empty()) r.elPathNear[e] = PathJoin(folder, near);
    if (!waveNear.empty() && !folder.empty()) r.wavePathNear[e] = PathJoin(folder, waveNear);
  }
  r.result = ProjectReadResult::kOk;
  return r;
}

// Builds the message box for a read result; kOk gives an empty box.
EditBox ProjectReadBox(ProjectReadResult result, const char* fileName) {
  EditBox box;
  if (result == ProjectReadResult::kOk) return box;
  const std::string name = fileName != nullptr ? fileName : "";
  box.title = "（；‘ v‘）/　読み込めません";
  // A newer file gets its own text and any other failure the damaged one; both name the file.
  if (result == ProjectReadResult::kNewer)
    box.text = "編集データ「" + name + "」は、これより新しいVemtra_Editorで保存されたので読み込めません。\r\n"
               "タイムラインは空にしました。";
  else
    box.text = "編集データ「" + name + "」は、壊れているか途中までしかないので読み込めません。\r\n"
               "タイムラインは空にしました。";
  return box;
}
