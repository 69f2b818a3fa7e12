// The editor's document: the video and audio tracks over one axis of frame
// positions, the loaded elements behind them, the current positions and
// selections, the one-segment clipboard and the time bar's geometry.
//
// Every table is a fixed program-wide array written only by the
// user-interface thread. Win32 objects (AVI streams, decompressors, DIBs,
// WAVEHDRs) stay on the Win32 side in tables of the same slot numbers; the
// portable side keeps their presence as plain numbers (`glElAviFile`) and
// calls back through ElementReleaser (element_release.h) to free them.
#pragma once

#include <cstdint>

#include "editor/core/sound_format.h"

// Limits of the data model.
constexpr int32_t kKukanMax = 50;            // segments per track
constexpr int32_t kElMax = 50;               // element slots per track
constexpr int32_t kKukanPosMax = kKukanMax + 1;
constexpr int32_t kElNameBytes = 260;

// Canvas a frame is composed on.
constexpr int32_t kGamenWidth = 854;
constexpr int32_t kGamenHeight = 480;

// Thumbnails of video segments and the height of the waveform strips.
constexpr int32_t kThumbSize = 38;
constexpr int32_t kThumbBytes = kThumbSize * kThumbSize * 4;
constexpr int32_t kWaveStripHeight = 34;

// Time bar: left edge, top, the audio bar's offset below the video bar.
constexpr int32_t kTimeBarLeft = 32;
constexpr int32_t kTimeBarTop = 300;
constexpr int32_t kWaveBarOffset = 84;
// Knob tops of the video and the audio track.
constexpr int32_t kKnobTop = 354;
constexpr int32_t kWaveKnobTop = kKnobTop + kWaveBarOffset;

// The value of `glElAviFile` that marks a picture element (0 = free slot).
constexpr uintptr_t kElPictureMark = 1;

// ---- Video track ---------------------------------------------------------
extern int32_t glKukanSuu;
extern uint32_t glKukanPos[kKukanPosMax];
extern int32_t glKukanPosSuu;
extern uint32_t glTotalFrames;
extern int32_t glKukanElNum[kKukanMax];
extern int32_t glKukanElStart[kKukanMax];
extern int32_t glKukanX[kKukanMax], glKukanY[kKukanMax], glKukanW[kKukanMax], glKukanH[kKukanMax];
extern int32_t glKukanX2[kKukanMax], glKukanY2[kKukanMax], glKukanW2[kKukanMax], glKukanH2[kKukanMax];
extern int32_t glKukanGenteiLeft[kKukanMax], glKukanGenteiTop[kKukanMax];
extern int32_t glKukanGenteiRight[kKukanMax], glKukanGenteiBottom[kKukanMax];
extern int32_t glKukanHantenLR[kKukanMax], glKukanHantenUD[kKukanMax];
extern uint8_t glKukanJidou[kKukanMax];
extern int8_t glKukanBokashi[kKukanMax];
extern uint8_t glKukanRenketsu[kKukanMax];
extern uint8_t glKukanTeishi[kKukanMax];

// The eight per-segment byte tables. They point at 50-byte blocks: the
// portable storage by default; the Win32 side re-points them at its named
// file-backed blocks with ValueTablesAttach (before any load).
extern int8_t* EDAkarusaD;
extern int8_t* EDRGBTsuyosaR;
extern int8_t* EDRGBTsuyosaG;
extern int8_t* EDRGBTsuyosaB;
extern int8_t* EDContrastTsuyosa;
extern int8_t* EDSaidoTsuyosa;
extern uint8_t* EDVol;
extern uint8_t* WaveEDVol;

constexpr int kValueTableCount = 8;
// Block names of the eight tables, in the order ValueTablesAttach takes them.
extern const char* const kValueTableNames[kValueTableCount];
// Points the tables at `blocks` (each at least 50 bytes; nullptr keeps the
// portable storage of that table) and resets every per-segment field.
void ValueTablesAttach(uint8_t* const blocks[kValueTableCount]);

// Pixels of the 38 x 38 thumbnails (32-bit) and of the waveform strips
// (`glWaveStripBytes` each). Portable storage by default; the Win32 side
// re-points them at the DIB bits of its file-backed bitmaps.
extern uint8_t* glKukanThumbBits[kKukanMax];
extern uint8_t* glWaveKukanStripBits[kKukanMax];
extern int32_t glWaveStripBytes;

// ---- Current position and selection, video track -------------------------
extern uint32_t glNowIndex;
extern int32_t glNowKukanNum;
extern int32_t glNowElNum;
extern uint32_t glNowIndexInNowEl;
extern int32_t glNowIndexInNowKukan, glNowKukanLength;
extern int32_t glNowX, glNowY, glNowW, glNowH;
extern int32_t glNowGenteiLeft, glNowGenteiTop, glNowGenteiRight, glNowGenteiBottom;
extern int32_t glSliderX;
extern uint32_t glElLastIndex[kElMax];
// 0 = the editing commands act on the video track, 1 = on the audio track.
extern uint8_t glWaveTrackFlag;

// ---- Video elements --------------------------------------------------------
extern int32_t glLoadNum;
extern int32_t glLoadSuu;
// 0 free, kElPictureMark picture, else the Win32 side's open AVI file.
extern uintptr_t glElAviFile[kElMax];
extern char glElName[kElMax][kElNameBytes];
extern int32_t glElWidth[kElMax], glElHeight[kElMax];
extern double glElFps[kElMax];
extern int32_t glElMsPerFrame[kElMax];
extern uint32_t glElLength[kElMax];
// The element's sound, always 44,100 Hz 16-bit mono after loading
// (sound_convert.h); the data lives in a block the Win32 side owns.
extern WaveFormatPcm glElWaveFormat[kElMax];
extern int16_t* glElWaveData[kElMax];
extern int32_t glElWaveSize[kElMax];
extern int32_t glElWaveBytesPerFrame[kElMax];
extern int32_t glElUsedFrames[kElMax];

// ---- Audio track -------------------------------------------------------------
extern int32_t glWaveKukanSuu;
extern uint32_t glWaveKukanPos[kKukanPosMax];
extern int32_t glWaveKukanPosSuu;
extern uint32_t glWaveTotalFrames;
extern int32_t glWaveKukanElNum[kKukanMax];   // -1 = silent gap
extern int32_t glWaveKukanElStart[kKukanMax];
extern uint8_t glWaveRenketsu[kKukanMax];
extern uint32_t glWaveNowIndex;
extern int32_t glWaveNowKukanNum;
extern int32_t glWaveNowElNum;
extern uint32_t glWaveNowIndexInNowEl;
extern int32_t glWaveNowIndexInNowKukan, glWaveNowKukanLength;
extern uint16_t glWaveSentakuKukan;
extern int32_t glWaveSliderX;

// ---- Audio elements ----------------------------------------------------------
extern int32_t glWaveLoadNum, glWaveLoadSuu;
// 0 = free slot; stays set after the streams were released.
extern uintptr_t glWaveElAviFile[kElMax];
// 1 while the element's streams are open (the Win32 side holds them).
extern uint8_t glWaveElStreamOpen[kElMax];
extern char glWaveElName[kElMax][kElNameBytes];
extern double LoadWavefps[kElMax];
extern WaveFormatPcm glWaveElWaveFormat[kElMax];
extern int16_t* glWaveElData[kElMax];
extern int32_t glWaveElSize[kElMax];
extern int32_t glWaveElMs[kElMax];
extern uint32_t glWaveElLength[kElMax];
extern int32_t glWaveElBytesPerFrame[kElMax];
extern int32_t glWaveElUsedFrames[kElMax];

// ---- Clipboard -----------------------------------------------------------------
struct CopyKukan {
  uint8_t valid;
  int32_t sourceKukan;
  int32_t elStart;
  int32_t length;
  int32_t elNum;
  int32_t x, y, x2, y2, w, h, w2, h2;
  int32_t genteiLeft, genteiTop, genteiRight, genteiBottom;
  uint8_t hantenLR, hantenUD;
  uint8_t vol;
  uint8_t renketsu;
  uint8_t teishi;
  uint8_t track;  // 0 copied from the video track, 1 from the audio track
  // The segment's look: brightness, colour strengths, contrast, saturation,
  // automatic motion and blur (all 0 for a load).
  int8_t akarusa, tsuyosaR, tsuyosaG, tsuyosaB, contrast, saido;
  uint8_t jidou;
  int8_t bokashi;
};
// The clipboard can be pasted on the active track: it is valid, comes from
// that track, and its element is still loaded.
bool CopyKukanPastable();
// The same for the clipboard pasted on `track` (0 video, 1 audio).
bool CopyKukanPastableOn(uint8_t track);
extern CopyKukan glCopyKukan;
// 1 while a cut is in progress: the deletion keeps the element.
extern uint8_t glCutChuu;

// ---- Project frame rate and time-bar geometry ------------------------------------
extern float glMaxFps;
extern int32_t glTimeBarLeft;
extern int32_t glTimeBarTop;
extern int32_t glTimeBarWidth;
extern float glFramesPerDot;

// ---- Motion state of the lookup (automatic motion kinds 5-7) -----------------------
extern float glHachiPhase;
extern float glYurasuPhase;
extern float glYurasuDY;
extern float glNowRndDWH;

// Start-up state of the whole document: both tracks empty, every audio
// segment a gap, 60 fps, one position per dot, sliders at their start, the
// per-segment fields reset. `timeBarWidth` is the virtual screen's width
// less 270 (TimeBarWidthCal); it also sizes the waveform strips.
void DocumentShokika(int32_t timeBarWidth);

// Bytes per frame of an element's sound: size / length, truncated, raised
// by one when odd (0 for an empty element).
int32_t WaveBytesPerFrameCal(int32_t size, uint32_t length);
