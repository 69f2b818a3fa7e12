/*
 * Turns editor state into what the view draws: colours picked from render state, selection and
 * knob hover, and the strings of the position edits, whose times come from the
 * position-to-millisecond functions of timebar_geometry. PositionTextsMake reads the globals at
 * the moment of the call, so it gives current texts only when called after the lookup that moved
 * the sliders.
 */
#include "editor/core/timebar_texts.h"

#include "common/core/sjis_path.h"
#include "editor/core/document.h"
#include "editor/core/timebar_geometry.h"

Rgb BackgroundColour(bool renderRunning, bool renderPaused) {
  if (renderPaused) return {255, 255, 0};
  if (renderRunning) return {255, 100, 100};
  return {107, 222, 107};
}

Rgb EmptyBarColour() { return {255, 255, 255}; }
Rgb BarStripColour() { return {30, 0, 0}; }

Rgb KukanColour(int track, int32_t i) {
  // Only the active track's selection counts; e.g. i = 3, unselected, is odd and gets {0, 200,
  // 255}.
  const bool selected = track == 0 ? glWaveTrackFlag == 0 && i == glNowKukanNum
                                   : glWaveTrackFlag == 1 && i == static_cast<int32_t>(glWaveSentakuKukan);
  if (selected) return {250, 50, 250};
  return i % 2 == 0 ? Rgb{0, 100, 255} : Rgb{0, 200, 255};
}

Rgb KnobColour(int track) {
  return track == glWaveTrackFlag ? Rgb{244, 244, 244} : Rgb{144, 144, 144};
}

// knobHover 1 stands for the video knob and 2 for the audio knob, so track 0 matches 1.
int32_t KnobFrameSize(int track, uint8_t knobHover) { return knobHover == track + 1 ? 4 : 2; }

std::string FileNamePart(const char* path) { return PathFileNamePart(path, true); }

namespace {

std::string Jikan(uint32_t ms) {
  // 16 bytes is the buffer size JikanText writes into.
  char buf[16];
  JikanText(buf, ms);
  return buf;
}

}  // namespace

PositionTexts PositionTextsMake() {
  PositionTexts t;
  t.time1021 = Jikan(PositionMs(glNowIndex));
  t.index1007 = std::to_string(glNowIndex);
  t.elTime1029 = Jikan(ElementFrameMs(glNowElNum, glNowIndexInNowEl));
  // The name stays empty when the element index is out of range.
  if (glNowElNum >= 0 && glNowElNum < kElMax) t.name1039 = FileNamePart(glElName[glNowElNum]);
  t.waveIndex1036 = std::to_string(glWaveNowIndex);
  t.waveTime1031 = Jikan(WavePositionMs(glWaveNowIndex));
  t.waveElTime1033 = Jikan(WaveElementMs(glWaveNowElNum, glWaveNowIndexInNowEl));
  // The audio name is copied whole, not cut to its file-name part.
  if (glWaveNowElNum >= 0 && glWaveNowElNum < kElMax) t.waveName1041 = glWaveElName[glWaveNowElNum];
  return t;
}
