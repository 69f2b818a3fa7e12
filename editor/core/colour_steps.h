// The four colour steps of a composed picture, in their fixed order, each
// only when its value is not 0, on blue, green and red of every pixel (the
// fourth byte is left alone):
//   1. red / green / blue: channel + strength, limited to 0 ... 255;
//   2. contrast c0: k = c0 / 128, a = single((R + G + B) / 3),
//      d = trunc(single(single(127 - a) * k)), channel - d, limited;
//   3. saturation s0: k = s0 / 128, a = trunc(single((R + G + B) / 3)),
//      channel = trunc(single(c + single((c - a) * k))), limited;
//   4. brightness: channel + value, limited.
// Running them in one pass per pixel gives the same bytes as one pass per
// step, since every step reads only the pixel it writes.
#pragma once

#include <cstdint>

struct ColourValues {
  int32_t r = 0, g = 0, b = 0;  // glNowRTsuyosa, glNowGTsuyosa, glNowBTsuyosa
  int32_t contrast = 0;         // glNowContrastTsuyosa
  int32_t saido = 0;            // glNowSaidoTsuyosa
  int32_t akarusa = 0;          // glNowAkarusa

  bool Any() const { return r != 0 || g != 0 || b != 0 || contrast != 0 || saido != 0 || akarusa != 0; }
};

// Runs the steps over `pixels` pixels at `bits`.
void ColourSteps(uint8_t* bits, int64_t pixels, const ColourValues& v);
