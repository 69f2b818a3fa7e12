// The picture settings the compositor reads, and the program-wide picture
// settings and dialog state of the effect commands.
//
// The current values are copies of one segment's stored settings: loaded
// from the selected segment whenever the selection is refreshed and from
// each segment in turn by the render; an open effect dialog overwrites them
// for its live preview.
#pragma once

#include <atomic>
#include <cstdint>

extern int32_t glNowAkarusa;
extern int32_t glNowRTsuyosa, glNowGTsuyosa, glNowBTsuyosa;
extern int32_t glNowContrastTsuyosa;
extern int32_t glNowSaidoTsuyosa;
extern int32_t glNowBokashi;
extern uint8_t glNowVol;

// Edge of one mosaic cell in canvas pixels (1 ... 100).
extern int32_t glMozaicSize;
// The "なめらか" toggle the render reads.
extern uint8_t glNamerakaFlag;

// 1 while an effect dialog is open: the preview then reuses the frame it
// decoded last. Read by the compositor on either thread.
extern std::atomic<uint8_t> glHanyouPreviewFlag;
// Which command opened the dialog (the live preview acts by it).
enum HanyouCommand : int32_t {
  kHanyouNone = 0,
  kHanyouAkarusa,
  kHanyouContrast,
  kHanyouSaido,
  kHanyouIroai,
  kHanyouBokashi,
  kHanyouMozaicSize,
  kHanyouHanten,
  kHanyouGentei,
  kHanyouIchi,
  kHanyouJidou,
  kHanyouVol,
};
extern int32_t glHanyouCommand;

// The current values from segment `seg`'s stored settings.
void NowValuesLoad(int32_t seg);
// Start-up values of the program-wide settings (mosaic size 15, smooth off,
// no dialog open).
void EffectValuesShokika();
