// Any bytes as an AVI file whose writer never closed it: rebuilding the
// index by walking the movi chunks, reading every frame, editing, joining
// and decoding must neither crash nor read outside the input; every chunk
// found lies whole inside it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/frame_reader.h"
#include "codec/video_codec.h"
#include "common/avi/avi_reader.h"
#include "common/avi/editable_stream.h"

using namespace vemtra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = avi::AviFile::OpenUnclosed(std::make_unique<avi::MemorySource>(data, size), codec::ChunkIsKeyFrame);
  if (!file) return 0;
  for (int i = 0; i < file->StreamCount(); ++i) {
    auto s = file->GetStream(0, i);
    if (!s) continue;
    for (const avi::ChunkEntry& c : s->Chunks()) {
      if (c.offset > size || c.size > size - c.offset) std::abort();
    }
    const int64_t length = s->Length();
    std::vector<uint8_t> buf;
    int64_t got = 0;
    for (int64_t n = 0; n < std::min<int64_t>(length, 64); ++n) {
      buf.clear();
      if (!s->Read(n, 1, &buf, &got)) std::abort();  // every chunk found is whole
      s->IsKeyFrame(n);
    }
    // Cut to a length as the recovery does.
    auto e = avi::CreateEditableStream(s);
    if (e && e->Length() > 1) avi::EditStreamCut(*e, e->Length() / 2, e->Length() - e->Length() / 2);

    const auto& f = s->Format();
    if (s->Info().fccType == avi::kStreamTypeVideo && f.size() >= 12) {
      int64_t w = int32_t(avi::GetU32(&f[4])), h = int32_t(avi::GetU32(&f[8]));
      if (w * h > 1 << 20 || w * h < -(1 << 20)) continue;  // keep each run small
      if (auto reader = codec::FrameReader::Open(s)) {
        for (int64_t n = 0; n < std::min<int64_t>(length, 8); ++n) reader->GetFrame(n);
        reader->GetFrame(length - 1);
      }
    }
  }
  return 0;
}
