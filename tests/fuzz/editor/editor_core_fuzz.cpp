// What reaches the editor core from dropped files: the sound format record
// and sound bytes of any AVI or WAV stream, and the dropped paths.
//   bytes 0-11: the format, mostly well-formed (so the conversion runs), now
//   and then with a block align or tag of its own
//   the rest: the sound, and (up to its first 0) a path
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/drop_rules.h"
#include "editor/core/sound_convert.h"
#include "editor/core/timebar_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  static const uint16_t kTags[] = {kWaveFormatPcm, kWaveFormatIeeeFloat, kWaveFormatExtensible, 2};
  static const uint16_t kBits[] = {8, 16, 24, 32, 12};
  static const uint32_t kRates[] = {44100, 48000, 22050, 8000, 96000, 11025, 32000, 192000};
  WaveFormatPcm f{};
  f.wFormatTag = kTags[data[0] % 4];
  f.nChannels = static_cast<uint16_t>(1 + data[1] % 9);
  f.nSamplesPerSec = (data[2] & 0xF0) == 0xF0 ? 900 + (static_cast<uint32_t>(data[3] | data[4] << 8 | data[5] << 16) % 800000)
                                    : kRates[data[2] % 8];
  f.wBitsPerSample = kBits[data[6] % 5];
  f.nBlockAlign = data[7] & 0x80 ? static_cast<uint16_t>(data[8]) : static_cast<uint16_t>(f.nChannels * f.wBitsPerSample / 8);
  f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
  const uint16_t sub = kTags[data[9] % 4];
  const uint8_t* sound = data + 12;
  const size_t bytes = size - 12;

  const size_t n = SoundConvertedSamples(f, bytes);
  if (SoundConvertable(f, sub) && n <= (size_t{1} << 22)) {
    std::vector<int16_t> out(n);
    if (!SoundConvert(f, sub, sound, bytes, out.data())) __builtin_trap();
  }

  std::string path;
  for (size_t k = 0; k < bytes && sound[k] != 0; ++k) path += static_cast<char>(sound[k]);
  DropActionChoose(path, data[11] & 1 ? 2 : 1);
  FileNamePart(path.c_str());
  DropPathLess(path, "C:\\a.avi");
  return 0;
}
