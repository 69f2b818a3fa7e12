// The reader of saved edits and project files: any bytes give a result and
// a document it accepts can be looked up and edited. A well-formed file is
// made now and then (a small document written and a few bytes changed after
// its check sum is made again), so the checks behind the sum are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/element_release.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/project_file.h"

namespace {

uint32_t Fnv32(const char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
  return h;
}

// A valid file of an empty document with `data` written over its body and
// the check sum made again.
std::string Resealed(const uint8_t* data, size_t size) {
  static std::string base;
  if (base.empty()) {
    DocumentShokika(1000);
    ValueTablesAttach(nullptr);
    base = ProjectText("C:\\p\\a.vep");
  }
  std::string text = base.substr(0, base.rfind("End="));
  for (size_t i = 0; i + 2 < size; i += 3) {
    const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % text.size();
    text[at] = static_cast<char>(data[i + 2]);
  }
  char end[32];
  std::snprintf(end, sizeof end, "End=%08x\r\n", Fnv32(text.data(), text.size()));
  return text + end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text = data[0] & 1 ? Resealed(data + 1, size - 1)
                                        : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const ProjectRead r = ProjectParse(text, "C:\\p\\a.vep");
  if (r.result != ProjectReadResult::kOk) return 0;
  DocumentShokika(1000);
  ValueTablesAttach(nullptr);
  ElementReleaserSet(nullptr);
  DocImageRestore(r.image);
  NowLookup();
  WaveNowLookup();
  KukanSplit();
  WaveKukanSplit();
  KukanCopy();
  KukanPaste();
  KukanDelete();
  WaveKukanDelete();
  return 0;
}
