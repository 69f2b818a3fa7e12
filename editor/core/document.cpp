/*
 * Defines the document's program-wide tables and their start-up values, with portable storage
 * behind the eight per-segment byte tables, the thumbnails and the waveform strips.
 * ValueTablesAttach may re-point the byte tables at outside blocks. DocumentShokika returns the
 * whole document to empty tracks and points the thumbnails and strips back at the portable
 * storage, so any outside bitmaps must be attached after it. Both functions end by resetting every
 * segment of both tracks through KukanShokika and WaveKukanShokika.
 */
#include "editor/core/document.h"

#include <cstring>
#include <vector>

#include "editor/core/document_image.h"
#include "editor/core/kukan_move.h"

int32_t glKukanSuu = 0;
uint32_t glKukanPos[kKukanPosMax];
// An empty track has one position, 0; the table holds one more position than there are segments.
int32_t glKukanPosSuu = 1;
uint32_t glTotalFrames = 0;
int32_t glKukanElNum[kKukanMax];
int32_t glKukanElStart[kKukanMax];
int32_t glKukanX[kKukanMax], glKukanY[kKukanMax], glKukanW[kKukanMax], glKukanH[kKukanMax];
int32_t glKukanX2[kKukanMax], glKukanY2[kKukanMax], glKukanW2[kKukanMax], glKukanH2[kKukanMax];
int32_t glKukanGenteiLeft[kKukanMax], glKukanGenteiTop[kKukanMax];
int32_t glKukanGenteiRight[kKukanMax], glKukanGenteiBottom[kKukanMax];
int32_t glKukanHantenLR[kKukanMax], glKukanHantenUD[kKukanMax];
uint8_t glKukanJidou[kKukanMax];
int8_t glKukanBokashi[kKukanMax];
uint8_t glKukanRenketsu[kKukanMax];
uint8_t glKukanTeishi[kKukanMax];

namespace {
// Eight tables of 50 bytes, the default targets of the pointers below; the signed tables read the
// same bytes through int8_t.
uint8_t valueStore[kValueTableCount][kKukanMax];
uint8_t thumbStore[kKukanMax][kThumbBytes];
// One block holding kKukanMax strips, sized by DocumentShokika from the time bar's width.
std::vector<uint8_t> stripStore;
}  // namespace

int8_t* EDAkarusaD = reinterpret_cast<int8_t*>(valueStore[0]);
int8_t* EDRGBTsuyosaR = reinterpret_cast<int8_t*>(valueStore[1]);
int8_t* EDRGBTsuyosaG = reinterpret_cast<int8_t*>(valueStore[2]);
int8_t* EDRGBTsuyosaB = reinterpret_cast<int8_t*>(valueStore[3]);
int8_t* EDContrastTsuyosa = reinterpret_cast<int8_t*>(valueStore[4]);
int8_t* EDSaidoTsuyosa = reinterpret_cast<int8_t*>(valueStore[5]);
uint8_t* EDVol = valueStore[6];
uint8_t* WaveEDVol = valueStore[7];

// In the same order as valueStore and the blocks that ValueTablesAttach takes.
const char* const kValueTableNames[kValueTableCount] = {
    "Vemtra_Editor_EDAkarusaD",        "Vemtra_Editor_EDRGBTsuyosaR", "Vemtra_Editor_EDRGBTsuyosaG",
    "Vemtra_Editor_EDRGBTsuyosaB",     "Vemtra_Editor_EDContrastTsuyosa",
    "Vemtra_Editor_EDSaidoTsuyosa",    "Vemtra_Editor_EDVol",         "Vemtra_Editor_WaveEDVol",
};

uint8_t* glKukanThumbBits[kKukanMax];
uint8_t* glWaveKukanStripBits[kKukanMax];
int32_t glWaveStripBytes = 0;

uint32_t glNowIndex = 0;
int32_t glNowKukanNum = 0;
int32_t glNowElNum = 0;
uint32_t glNowIndexInNowEl = 0;
int32_t glNowIndexInNowKukan = 0, glNowKukanLength = 0;
int32_t glNowX = 0, glNowY = 0, glNowW = 0, glNowH = 0;
int32_t glNowGenteiLeft = 0, glNowGenteiTop = 0, glNowGenteiRight = 0, glNowGenteiBottom = 0;
int32_t glSliderX = 32;
uint32_t glElLastIndex[kElMax];
uint8_t glWaveTrackFlag = 0;

int32_t glLoadNum = 0;
int32_t glLoadSuu = 0;
uintptr_t glElAviFile[kElMax];
char glElName[kElMax][kElNameBytes];
int32_t glElWidth[kElMax], glElHeight[kElMax];
double glElFps[kElMax];
int32_t glElMsPerFrame[kElMax];
uint32_t glElLength[kElMax];
WaveFormatPcm glElWaveFormat[kElMax];
int16_t* glElWaveData[kElMax];
int32_t glElWaveSize[kElMax];
int32_t glElWaveBytesPerFrame[kElMax];
int32_t glElUsedFrames[kElMax];

int32_t glWaveKukanSuu = 0;
uint32_t glWaveKukanPos[kKukanPosMax];
int32_t glWaveKukanPosSuu = 1;
uint32_t glWaveTotalFrames = 0;
int32_t glWaveKukanElNum[kKukanMax];
int32_t glWaveKukanElStart[kKukanMax];
uint8_t glWaveRenketsu[kKukanMax];
uint32_t glWaveNowIndex = 0;
int32_t glWaveNowKukanNum = 0;
// -1 matches the silent gap that every audio segment starts as.
int32_t glWaveNowElNum = -1;
uint32_t glWaveNowIndexInNowEl = 0;
int32_t glWaveNowIndexInNowKukan = 0, glWaveNowKukanLength = 0;
uint16_t glWaveSentakuKukan = 0;
int32_t glWaveSliderX = 30;

int32_t glWaveLoadNum = 0, glWaveLoadSuu = 0;
uintptr_t glWaveElAviFile[kElMax];
uint8_t glWaveElStreamOpen[kElMax];
char glWaveElName[kElMax][kElNameBytes];
double LoadWavefps[kElMax];
WaveFormatPcm glWaveElWaveFormat[kElMax];
int16_t* glWaveElData[kElMax];
int32_t glWaveElSize[kElMax];
int32_t glWaveElMs[kElMax];
uint32_t glWaveElLength[kElMax];
int32_t glWaveElBytesPerFrame[kElMax];
int32_t glWaveElUsedFrames[kElMax];

CopyKukan glCopyKukan;
uint8_t glCutChuu = 0;

float glMaxFps = 60.0f;
int32_t glTimeBarLeft = kTimeBarLeft;
int32_t glTimeBarTop = kTimeBarTop;
int32_t glTimeBarWidth = 1;
float glFramesPerDot = 1.0f;

float glHachiPhase = 0.0f;
float glYurasuPhase = 0.0f;
float glYurasuDY = 0.0f;
float glNowRndDWH = 0.0f;

void ValueTablesAttach(uint8_t* const blocks[kValueTableCount]) {
  uint8_t* t[kValueTableCount];
  // A null array or a null entry keeps that table on the portable storage; any other pointer is
  // used as given. The reset that follows writes every segment's fields into whichever blocks are
  // now in use.
  for (int k = 0; k < kValueTableCount; ++k) t[k] = blocks && blocks[k] ? blocks[k] : valueStore[k];
  EDAkarusaD = reinterpret_cast<int8_t*>(t[0]);
  EDRGBTsuyosaR = reinterpret_cast<int8_t*>(t[1]);
  EDRGBTsuyosaG = reinterpret_cast<int8_t*>(t[2]);
  EDRGBTsuyosaB = reinterpret_cast<int8_t*>(t[3]);
  EDContrastTsuyosa = reinterpret_cast<int8_t*>(t[4]);
  EDSaidoTsuyosa = reinterpret_cast<int8_t*>(t[5]);
  EDVol = t[6];
  WaveEDVol = t[7];
  KukanShokika(0, kKukanMax);
  WaveKukanShokika(0, kKukanMax);
}

void DocumentShokika(int32_t timeBarWidth) {
  glKukanSuu = 0;
  glKukanPosSuu = 1;
  std::memset(glKukanPos, 0, sizeof glKukanPos);
  glTotalFrames = 0;
  // Video segments' elements reset to 0, while the audio track's below become -1, a silent gap.
  std::memset(glKukanElNum, 0, sizeof glKukanElNum);
  std::memset(glKukanElStart, 0, sizeof glKukanElStart);
  glNowIndex = 0;
  glNowKukanNum = 0;
  glNowElNum = 0;
  glNowIndexInNowEl = 0;
  glNowIndexInNowKukan = glNowKukanLength = 0;
  glNowX = glNowY = glNowW = glNowH = 0;
  glNowGenteiLeft = glNowGenteiTop = glNowGenteiRight = glNowGenteiBottom = 0;
  std::memset(glElLastIndex, 0, sizeof glElLastIndex);
  glWaveTrackFlag = 0;

  glLoadNum = 0;
  glLoadSuu = 0;
  std::memset(glElAviFile, 0, sizeof glElAviFile);
  std::memset(glElName, 0, sizeof glElName);
  std::memset(glElWidth, 0, sizeof glElWidth);
  std::memset(glElHeight, 0, sizeof glElHeight);
  for (int e = 0; e < kElMax; ++e) {
    glElFps[e] = 0.0;
    glElWaveData[e] = nullptr;
    glWaveElData[e] = nullptr;
    LoadWavefps[e] = 0.0;
  }
  std::memset(glElMsPerFrame, 0, sizeof glElMsPerFrame);
  std::memset(glElLength, 0, sizeof glElLength);
  std::memset(glElWaveFormat, 0, sizeof glElWaveFormat);
  std::memset(glElWaveSize, 0, sizeof glElWaveSize);
  std::memset(glElWaveBytesPerFrame, 0, sizeof glElWaveBytesPerFrame);
  std::memset(glElUsedFrames, 0, sizeof glElUsedFrames);

  glWaveKukanSuu = 0;
  glWaveKukanPosSuu = 1;
  std::memset(glWaveKukanPos, 0, sizeof glWaveKukanPos);
  glWaveTotalFrames = 0;
  // Every audio segment starts as a gap, so no audio element is referenced.
  for (int i = 0; i < kKukanMax; ++i) glWaveKukanElNum[i] = -1;
  std::memset(glWaveKukanElStart, 0, sizeof glWaveKukanElStart);
  glWaveNowIndex = 0;
  glWaveNowKukanNum = 0;
  glWaveNowElNum = -1;
  glWaveNowIndexInNowEl = 0;
  glWaveNowIndexInNowKukan = glWaveNowKukanLength = 0;
  glWaveSentakuKukan = 0;

  glWaveLoadNum = 0;
  glWaveLoadSuu = 0;
  std::memset(glWaveElAviFile, 0, sizeof glWaveElAviFile);
  std::memset(glWaveElStreamOpen, 0, sizeof glWaveElStreamOpen);
  std::memset(glWaveElName, 0, sizeof glWaveElName);
  std::memset(glWaveElWaveFormat, 0, sizeof glWaveElWaveFormat);
  std::memset(glWaveElSize, 0, sizeof glWaveElSize);
  std::memset(glWaveElMs, 0, sizeof glWaveElMs);
  std::memset(glWaveElLength, 0, sizeof glWaveElLength);
  std::memset(glWaveElBytesPerFrame, 0, sizeof glWaveElBytesPerFrame);
  std::memset(glWaveElUsedFrames, 0, sizeof glWaveElUsedFrames);

  // The elements' source paths and the recorded sound operations are cleared along with the
  // tables.
  std::memset(glElSourcePath, 0, sizeof glElSourcePath);
  std::memset(glWaveElSourcePath, 0, sizeof glWaveElSourcePath);
  glSoundOps.clear();
  std::memset(&glCopyKukan, 0, sizeof glCopyKukan);
  glCutChuu = 0;

  glMaxFps = 60.0f;
  glTimeBarLeft = kTimeBarLeft;
  glTimeBarTop = kTimeBarTop;
  // Held at no less than 1, so the strip size computed below stays above 0.
  glTimeBarWidth = timeBarWidth > 0 ? timeBarWidth : 1;
  glFramesPerDot = 1.0f;
  glSliderX = 32;
  glWaveSliderX = 30;
  glHachiPhase = glYurasuPhase = glYurasuDY = glNowRndDWH = 0.0f;

  // Pictures of the segments: the portable storage unless the Win32 side
  // has pointed them at its bitmaps.
  glWaveStripBytes = glTimeBarWidth * kWaveStripHeight * 4;
  // Every byte is 0xFF, so each strip starts white. Example: a width of 1650 gives 1650 x 34 x 4 =
  // 224,400 bytes per strip, with all 50 strips in one block.
  stripStore.assign(static_cast<size_t>(glWaveStripBytes) * kKukanMax, 0xFF);
  // Each call points the thumbnails and strips back at the portable storage and clears the
  // thumbnails to 0.
  for (int i = 0; i < kKukanMax; ++i) {
    std::memset(thumbStore[i], 0, kThumbBytes);
    glKukanThumbBits[i] = thumbStore[i];
    glWaveKukanStripBits[i] = stripStore.data() + static_cast<size_t>(glWaveStripBytes) * i;
  }
  // With the tables cleared, the per-segment fields of every segment on both tracks are reset.
  KukanShokika(0, kKukanMax);
  WaveKukanShokika(0, kKukanMax);
}

int32_t WaveBytesPerFrameCal(int32_t size, uint32_t length) {
  // A length of 0 gives 0 instead of a division. Example: 88,200 bytes over 30 frames give 2,940;
  // 1,000 bytes over 3 give 333, raised to 334 so that a frame holds whole 16-bit samples.
  if (length == 0) return 0;
  int32_t b = static_cast<int32_t>(static_cast<uint32_t>(size) / length);
  if (b & 1) ++b;
  return b;
}
