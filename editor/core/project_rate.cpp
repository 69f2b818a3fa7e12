#include "editor/core/project_rate.h"

#include "editor/core/document.h"

void MaxFpsSaikeisan() {
  glMaxFps = static_cast<float>(glElFps[0]);
  for (int e = 0; e < kElMax; ++e) {
    if (glElFps[e] != 0.0 && glElFps[e] > glMaxFps) glMaxFps = static_cast<float>(glElFps[e]);
  }
  for (int w = 0; w < kElMax; ++w) {
    if (glWaveElData[w] == nullptr || glWaveElSize[w] <= 0) continue;
    const double bytesPerSecond = glWaveElWaveFormat[w].nAvgBytesPerSec;
    if (bytesPerSecond <= 0) continue;
    glWaveElMs[w] = static_cast<int32_t>(static_cast<double>(glWaveElSize[w]) * 1000.0 / bytesPerSecond);
    glWaveElLength[w] = static_cast<uint32_t>(static_cast<double>(glMaxFps) * glWaveElMs[w] / 1000.0);
    glWaveElBytesPerFrame[w] = WaveBytesPerFrameCal(glWaveElSize[w], glWaveElLength[w]);
  }
}
