/*
 * Holds the current effect values and the program-wide effect settings. NowValuesLoad copies one
 * segment's stored settings into the current values, and EffectValuesShokika resets only the
 * program-wide ones, leaving the current values as they are.
 */
#include "editor/core/effect_values.h"

#include "editor/core/document.h"

int32_t glNowAkarusa = 0;
int32_t glNowRTsuyosa = 0, glNowGTsuyosa = 0, glNowBTsuyosa = 0;
int32_t glNowContrastTsuyosa = 0;
int32_t glNowSaidoTsuyosa = 0;
int32_t glNowBokashi = 0;
uint8_t glNowVol = 50;
int32_t glMozaicSize = 15;
uint8_t glNamerakaFlag = 0;
std::atomic<uint8_t> glHanyouPreviewFlag{0};
int32_t glHanyouCommand = kHanyouNone;

void NowValuesLoad(int32_t seg) {
  // A segment outside the tables leaves every current value unchanged.
  if (seg < 0 || seg >= kKukanMax) return;
  glNowAkarusa = EDAkarusaD[seg];
  glNowRTsuyosa = EDRGBTsuyosaR[seg];
  glNowGTsuyosa = EDRGBTsuyosaG[seg];
  glNowBTsuyosa = EDRGBTsuyosaB[seg];
  glNowContrastTsuyosa = EDContrastTsuyosa[seg];
  glNowSaidoTsuyosa = EDSaidoTsuyosa[seg];
  glNowBokashi = glKukanBokashi[seg];
  glNowVol = EDVol[seg];
}

void EffectValuesShokika() {
  glMozaicSize = 15;
  glNamerakaFlag = 0;
  glHanyouPreviewFlag = 0;
  glHanyouCommand = kHanyouNone;
}
