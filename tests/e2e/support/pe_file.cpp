/*
 * Parses a PE image held in memory to list the DLLs it imports and to extract its manifest.
 * PeImage reads the MZ and PE headers on construction, remembering where the data directories and
 * the section table start; each later read goes through Need, which throws on reads past the end.
 * Directory and Offset turn a data directory's RVA into a file offset through the section holding
 * it. ImportedDlls walks the import and delay-import descriptor lists, Manifest descends the
 * resource tree type → name → language, and ReadPeFacts combines both.
 */
#include "pe_file.h"

#include <cstdint>

#include "e2e_error.h"

namespace vemtra_e2e {

namespace {

// Data directory indexes for import, resource and delay import, and the RT_MANIFEST resource type
// id, as the PE format defines them.
constexpr int kImportDirectory = 1;
constexpr int kResourceDirectory = 2;
constexpr int kDelayImportDirectory = 13;
constexpr uint32_t kRtManifest = 24;

class PeImage {
 public:
  // bytes_ is a reference, so the string passed in must outlive the PeImage; ReadPeFacts keeps
  // both within one call.
  explicit PeImage(const std::string& bytes) : bytes_(bytes) { ReadHeaders(); }

  // The data directory's RVA and size; {0, 0} when the image has none.
  std::pair<uint32_t, uint32_t> Directory(int index) const {
    // The count comes from the image's own header, so an image listing e.g. 2 directories yields
    // {0, 0} for index 13.
    if (index >= directory_count_) return {0, 0};
    const size_t at = directories_ + 8 * static_cast<size_t>(index);
    return {U32(at), U32(at + 4)};
  }

  // File offset of an RVA, through the section that holds it.
  size_t Offset(uint32_t rva) const {
    for (int i = 0; i < section_count_; ++i) {
      // Section headers are 40 bytes each: virtual size at 8, virtual address at 12, raw size at
      // 16, raw data pointer at 20.
      const size_t s = sections_ + 40 * static_cast<size_t>(i);
      const uint32_t virtual_size = U32(s + 8), address = U32(s + 12), raw_size = U32(s + 16), raw = U32(s + 20);
      // A zero virtual size falls back to the raw size. An RVA inside the virtual extent but past
      // the raw data has no file bytes, so it throws. E.g. a section at RVA 0x1000 with raw data
      // at file 0x400: RVA 0x1010 maps to 0x410.
      const uint32_t size = virtual_size ? virtual_size : raw_size;
      if (rva >= address && rva - address < size) {
        if (rva - address >= raw_size) Bad("RVA beyond the section's data");
        return static_cast<size_t>(raw) + (rva - address);
      }
    }
    // Bad is [[noreturn]], so no return value is needed after it.
    Bad("RVA in no section");
  }

  uint16_t U16(size_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
  }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    // Little-endian: the bytes 01 02 03 04 read as 0x04030201.
    return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | static_cast<uint32_t>(Byte(at + 3)) << 24;
  }
  std::string CString(size_t at) const {
    std::string s;
    // Need runs before each byte, so a string with no NUL before the end throws "truncated"
    // instead of reading past the buffer.
    for (Need(at, 1); bytes_[at] != '\0'; Need(++at, 1)) s += bytes_[at];
    return s;
  }
  std::string Bytes(size_t at, size_t n) const {
    Need(at, n);
    return bytes_.substr(at, n);
  }

  [[noreturn]] static void Bad(const std::string& what) { throw E2eError("not a well-formed PE image: " + what); }

 private:
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  void Need(size_t at, size_t n) const {
    // Checking at ≤ size first and then comparing n with size - at avoids computing at + n, which
    // could overflow size_t.
    if (at > bytes_.size() || n > bytes_.size() - at) Bad("truncated");
  }

  void ReadHeaders() {
    if (Bytes(0, 2) != "MZ") Bad("no MZ header");
    // The field at 0x3C gives the PE signature's offset. The COFF header follows the 4-byte
    // signature: section count at +2, optional header size at +16, optional header at +20.
    const size_t pe = U32(0x3C);
    if (Bytes(pe, 4) != std::string("PE\0\0", 4)) Bad("no PE signature");
    const size_t coff = pe + 4;
    section_count_ = U16(coff + 2);
    const size_t optional = coff + 20;
    const uint16_t optional_size = U16(coff + 16);
    const uint16_t magic = U16(optional);
    // The magic picks the layout: the directory count sits at 108 (PE32+) or 92 (PE32), and the
    // 8-byte directory entries follow it.
    if (magic == 0x20B) {  // PE32+
      directory_count_ = static_cast<int>(U32(optional + 108));
      directories_ = optional + 112;
    } else if (magic == 0x10B) {  // PE32
      directory_count_ = static_cast<int>(U32(optional + 92));
      directories_ = optional + 96;
    } else {
      Bad("unknown optional header");
    }
    // The section table follows the optional header, whose size is read from the COFF header
    // rather than assumed.
    sections_ = optional + optional_size;
  }

  const std::string& bytes_;
  int section_count_ = 0;
  int directory_count_ = 0;
  size_t directories_ = 0;
  size_t sections_ = 0;
};

std::vector<std::string> ImportedDlls(const PeImage& pe) {
  std::vector<std::string> dlls;
  // IMAGE_IMPORT_DESCRIPTOR (20 bytes, name RVA at 12) and
  // IMAGE_DELAYLOAD_DESCRIPTOR (32 bytes, name RVA at 4), each list ending
  // with an entry of zeros.
  const struct {
    int directory;
    size_t entry_size, name_at;
  } tables[] = {{kImportDirectory, 20, 12}, {kDelayImportDirectory, 32, 4}};
  for (const auto& t : tables) {
    const auto [rva, size] = pe.Directory(t.directory);
    // An absent table is skipped. The walk stops at the first entry whose name RVA is 0, so the
    // size only decides presence.
    if (rva == 0 || size == 0) continue;
    const size_t first = pe.Offset(rva);
    for (size_t at = first;; at += t.entry_size) {
      const uint32_t name = pe.U32(at + t.name_at);
      if (name == 0) break;
      // Names are kept as written in the file, imports first and then delay imports.
      dlls.push_back(pe.CString(pe.Offset(name)));
    }
  }
  return dlls;
}

// The first entry of the resource directory at `offset` (relative to the
// resource section) whose id is `id`, or the first entry at all when `id`
// is 0; returns its target offset field, 0 when there is none.
uint32_t ResourceEntry(const PeImage& pe, size_t base, uint32_t offset, uint32_t id) {
  const size_t dir = base + offset;
  // The 16-byte directory header holds the named-entry count at 12 and the id-entry count at 14.
  // Both kinds of 8-byte entries (id or name, then offset) are scanned.
  const int entries = pe.U16(dir + 12) + pe.U16(dir + 14);
  for (int i = 0; i < entries; ++i) {
    const size_t e = dir + 16 + 8 * static_cast<size_t>(i);
    if (id == 0 || pe.U32(e) == id) return pe.U32(e + 4);
  }
  return 0;
}

std::string Manifest(const PeImage& pe) {
  const auto [rva, size] = pe.Directory(kResourceDirectory);
  if (rva == 0 || size == 0) return "";
  const size_t base = pe.Offset(rva);
  // The high bit of an entry's offset marks a subdirectory; the rest is the offset from the start
  // of the resource section.
  constexpr uint32_t kSubdirectory = 0x80000000u;
  // Type → name → language → data entry.
  const uint32_t by_type = ResourceEntry(pe, base, 0, kRtManifest);
  // No RT_MANIFEST type entry means no manifest and returns ""; a broken tree below that entry
  // throws instead.
  if (!(by_type & kSubdirectory)) return "";
  // Only the first name entry and then its first language entry are followed.
  const uint32_t by_name = ResourceEntry(pe, base, by_type & ~kSubdirectory, 0);
  if (!(by_name & kSubdirectory)) PeImage::Bad("manifest resource without a language level");
  const uint32_t data = ResourceEntry(pe, base, by_name & ~kSubdirectory, 0);
  if (data == 0 || (data & kSubdirectory)) PeImage::Bad("manifest resource without data");
  // A data entry holds the data's RVA at 0 and its size at 4; the RVA is mapped back to a file
  // offset.
  const size_t entry = base + data;
  return pe.Bytes(pe.Offset(pe.U32(entry)), pe.U32(entry + 4));
}

}  // namespace

PeFacts ReadPeFacts(const std::string& bytes) {
  const PeImage pe(bytes);
  return PeFacts{ImportedDlls(pe), Manifest(pe)};
}

}  // namespace vemtra_e2e
