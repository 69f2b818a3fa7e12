// Any bytes as a run of ZMBV chunks: the decoder must refuse what it cannot
// decode and never crash or read outside a chunk; a second decoder writing
// only what each frame changes must show the same pictures, and change
// nothing outside the area it reports.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/zmbv_decoder.h"

using namespace vemtra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  codec::ZmbvDecoder dec, changing;
  codec::FrameSize s{data[0] % 80 + 1, data[1] % 80 + 1};
  if (!dec.Begin(s) || !changing.Begin(s)) return 0;
  std::vector<uint8_t> dib(size_t(s.width) * s.height * 4), kept(dib.size()), before;
  size_t pos = 2;
  while (pos + 2 <= size) {
    size_t n = data[pos] | size_t(data[pos + 1]) << 8;
    pos += 2;
    if (n > size - pos) n = size - pos;
    // Each chunk in its own allocation, so a read past it is caught.
    std::vector<uint8_t> chunk(data + pos, data + pos + n);
    const bool ok = dec.Decompress(chunk.data(), chunk.size(), dib.data());
    before = kept;
    codec::ChangedArea area;
    if (changing.DecompressChanged(chunk.data(), chunk.size(), kept.data(), &area) != ok) std::abort();
    if (ok && kept != dib) std::abort();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        if (x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1) continue;
        const size_t at = (size_t(s.height - 1 - y) * s.width + x) * 4;
        if (std::memcmp(&kept[at], &before[at], 4) != 0) std::abort();
      }
    pos += n;
  }
  return 0;
}
