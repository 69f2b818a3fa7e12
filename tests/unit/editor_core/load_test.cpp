// What the loaders decide before and after opening a file: drop order, row,
// loader and insertion point, element slots and their limits, the canvas
// fit, the project frame rate, and the turning of a file into a segment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/canvas_fit.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/timebar_geometry.h"
#include "editor_fixture.h"

namespace {

// The cases fit inside an 854 x 480 area. At 1.5 the fit is height-first: 1000 becomes 480, width
// 720, x = (854 - 720) / 2 = 67. At 1.6 it is width-first: height 1000 * 854 / 1600 = 533, y =
// (480 - 533) / 2 = -26. The switch lies between 1555 and 1556 per 1000. Values truncate, so 38 x
// 500 gives width 36 and x = 409.
TEST(CanvasFit, ThresholdDecidesHeightOrWidthFirst) {
  struct Case {
    int32_t w, h;
    CanvasRect r;
  };
  for (const Case c : {Case{1600, 1000, {0, -26, 854, 533}}, Case{1500, 1000, {67, 0, 720, 480}},
                       Case{1555, 1000, {54, 0, 746, 480}}, Case{1556, 1000, {0, -34, 854, 548}},
                       Case{1296, 728, {0, 0, 854, 479}}, Case{640, 480, {107, 0, 640, 480}},
                       Case{38, 500, {409, 0, 36, 480}}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const CanvasRect r = CanvasFit(c.w, c.h);
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.w, c.r.w);
    EXPECT_EQ(r.h, c.r.h);
  }
}

// The first load places the segment with the CanvasFit rectangle of 1600 x 1000 and volume 50. It
// copies the whole segment to the clipboard and sets frames per dot to 300 over the bar width.
TEST(Loading, FirstLoadFitsTheElementAndFillsTheClipboard) {
  FreshDocument();
  const int32_t el = LoadAvi("C:\\rec\\a.avi", 300, 30.0, -1, 1600, 1000);
  ASSERT_EQ(el, 0);
  EXPECT_EQ(glKukanSuu, 1);
  EXPECT_EQ(glTotalFrames, 300u);
  EXPECT_EQ(glElUsedFrames[0], 300);
  EXPECT_EQ(glKukanX[0], 0);
  EXPECT_EQ(glKukanY[0], -26);
  EXPECT_EQ(glKukanW2[0], 854);
  EXPECT_EQ(glKukanH2[0], 533);
  EXPECT_EQ(EDVol[0], 50);
  EXPECT_EQ(glCopyKukan.valid, 1);
  EXPECT_EQ(glCopyKukan.length, 300);
  EXPECT_EQ(glNowIndex, 0u);  // slider on the new segment's start
  EXPECT_EQ(glNowKukanNum, 0);
  EXPECT_EQ(glNowW, 854);
  EXPECT_EQ(glMaxFps, 30.0f);
  EXPECT_EQ(glFramesPerDot, 300.0f / kTestBarWidth);
  EXPECT_EQ(glWaveTrackFlag, 0);
}

TEST(Loading, SameFileAgainReusesTheElement) {
  FreshDocument();
  bool reused = true;
  // These calls follow the loader's order: take a slot, register the element, recompute the rate,
  // set the insertion point, then place.
  ASSERT_FALSE(AviSlotTake("C:\\rec\\a.avi", &reused).Shown());
  EXPECT_FALSE(reused);
  AviElementRegister(glLoadNum, 0x1000, 1296, 728, 30.0, 100);
  MaxFpsSaikeisan();
  DropInsertPointSet(1, 0);
  ASSERT_FALSE(VideoLoadPlace().Shown());
  ASSERT_FALSE(AviSlotTake("C:\\rec\\a.avi", &reused).Shown());
  EXPECT_TRUE(reused);
  EXPECT_EQ(glLoadNum, 0);
  // Paths are compared with case kept, so only the identical path reuses element 0.
  ASSERT_FALSE(AviSlotTake("C:\\rec\\A.avi", &reused).Shown());  // a different path: a new element
  EXPECT_FALSE(reused);
  EXPECT_EQ(glLoadNum, 1);
  // Reusing element 0 keeps one load but adds a segment, so the element serves 200 positions.
  EXPECT_EQ(LoadAvi("C:\\rec\\a.avi", 100), 0);
  EXPECT_EQ(glLoadSuu, 1);
  EXPECT_EQ(glKukanSuu, 2);
  EXPECT_EQ(glElUsedFrames[0], 200);
}

TEST(Loading, FiftyFirstElementsAreRefusedOnBothTracks) {
  FreshDocument();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(LoadAvi("C:\\v" + std::to_string(i) + ".avi", 10), i);
  // A 51st segment is refused first.
  bool reused;
  // With 50 segments, the segment limit is checked before the element limit.
  EditBox b = AviSlotTake("C:\\v50.avi", &reused);
  EXPECT_EQ(b.title, "限界です。");
  // With a segment cut away (its element kept), the 51st element is.
  glNowKukanNum = 10;
  ASSERT_FALSE(KukanCut().Shown());
  // Cutting segment 10 leaves 49 segments but all 50 elements, so the element limit now refuses.
  b = AviSlotTake("C:\\v50.avi", &reused);
  EXPECT_EQ(b.text, "読み込めるのは50個までです。");
  EXPECT_EQ(b.title, "ドロップの限界！");
  EXPECT_FALSE(b.topmost);
  b = PictureSlotTake("p.bmp");
  EXPECT_EQ(b.title, "ドロップの限界！");
  // Loaded ones still come again.
  EXPECT_EQ(LoadAvi("C:\\v3.avi", 10), 3);

  std::vector<int16_t> s(4410);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(LoadWave("w" + std::to_string(i) + ".wav", s.data(), s.size()), i);
  glWaveSentakuKukan = 0;
  // Cutting audio segment 0 keeps its element, so the 51st wave meets the element limit.
  ASSERT_FALSE(WaveKukanCut().Shown());
  b = WaveSlotTake("w50.wav");
  EXPECT_EQ(b.text, "読み込めるのは50個までです。");
  EXPECT_EQ(glWaveLoadSuu, 50);
}

// When audio segment 0 is a gap (element -1), a new wave is refused with a topmost box.
TEST(Loading, WaveRefusedWhileTheTrackStartsWithAGap) {
  FreshDocument();
  std::vector<int16_t> s(44100);
  LoadWave("a.wav", s.data(), s.size());
  glWaveKukanElNum[0] = -1;
  const EditBox b = WaveSlotTake("b.wav");
  EXPECT_EQ(b.text, "音の飛び石になっている区間を選択動画区間に混ぜてから行ってください。");
  EXPECT_TRUE(b.topmost);
}

// The 2-second wave counts 120 positions in the empty project at 60 per second. A 30 fps video
// does not lower the rate, while 120 fps raises it and doubles the wave to 240 positions.
TEST(ProjectRate, HighestVideoRateWinsAndAudioIsMeasuredAgain) {
  FreshDocument();
  std::vector<int16_t> s(44100 * 2);  // two seconds
  LoadWave("a.wav", s.data(), s.size());
  EXPECT_EQ(glWaveElLength[0], 120u);
  EXPECT_EQ(glWaveElMs[0], 2000);
  struct Step {
    double fps;
    float maxFps;
    uint32_t waveLength;
  };
  for (const Step st : {Step{60.0, 60.0f, 120}, Step{30.0, 60.0f, 120}, Step{120.0, 120.0f, 240}}) {
    SCOPED_TRACE(st.fps);
    LoadAvi("C:\\" + std::to_string(int(st.fps)) + ".avi", 100, st.fps);
    EXPECT_EQ(glMaxFps, st.maxFps);
    EXPECT_EQ(glWaveElLength[0], st.waveLength);
    // 88200 samples of 2 bytes make 176400 bytes: divided by 120 that is 1470, and divided by 240
    // it is 735, raised to 736.
    int32_t bpf = static_cast<int32_t>(88200 * 2 / st.waveLength);
    bpf += bpf & 1;  // raised to even
    EXPECT_EQ(glWaveElBytesPerFrame[0], bpf);
  }
  // The audio track is measured anew: the song still lasts 2 seconds.
  EXPECT_EQ(glWaveTotalFrames, 240u);
}

// The first video sets the rate even below 60.
TEST(ProjectRate, EmptyProjectTakesTheFirstRateEvenBelow60) {
  FreshDocument();
  LoadAvi("C:\\a.avi", 100, 25.0);
  EXPECT_EQ(glMaxFps, 25.0f);
  // A released slot keeps its rate.
  glNowKukanNum = 0;
  KukanDelete();
  LoadAvi("C:\\b.avi", 100, 15.0);
  // Slot 0, freed by the delete, is taken again, and with no other element the rate becomes 15.
  EXPECT_EQ(glLoadNum, 0);
  EXPECT_EQ(glMaxFps, 15.0f);
}

TEST(Pictures, DialogSecondsAndElementLength) {
  // Per the first two cases, the result is the first value times 60 plus the second; a zero result
  // becomes one second.
  EXPECT_EQ(PictureSecondsFromDialog(1, 30, 50), 90);
  EXPECT_EQ(PictureSecondsFromDialog(0, 5, 50), 5);
  EXPECT_EQ(PictureSecondsFromDialog(0, 0, 100), 1);
  EXPECT_EQ(PictureSecondsFromDialog(120, 60, 100), 7261);
  FreshDocument();
  ASSERT_FALSE(PictureSlotTake("p.bmp").Shown());
  PictureElementRegister(glLoadNum, 1500, 1000);
  EXPECT_EQ(glElAviFile[0], kElPictureMark);
  EXPECT_EQ(glElLength[0], 300u);  // 60 fps x 5 s
  // 240500 samples make 481000 bytes.
  EXPECT_EQ(PictureSilenceSamples(5), 44100u * 5 + 20000);
  std::vector<int16_t> silence(PictureSilenceSamples(5));
  ElSoundSet(0, 0, silence.data(), silence.size());
  EXPECT_EQ(glElWaveSize[0], static_cast<int32_t>(silence.size() * 2));
  EXPECT_EQ(glElWaveBytesPerFrame[0], 1604);  // 481000 / 300 = 1603, raised to even
  DropInsertPointSet(1, 0);
  // Placed at row 1, index 0, the picture gets the CanvasFit rectangle for 1500 x 1000: x 67 and
  // width 720.
  ASSERT_FALSE(VideoLoadPlace().Shown());
  EXPECT_EQ(glKukanX[0], 67);
  EXPECT_EQ(glKukanW[0], 720);
  EXPECT_STREQ(glElName[0], "p.bmp");
}

TEST(Drop, OrderIsCaseInsensitiveAndCappedAtFifty) {
  // Sorting ignores case, so A.avi, a0.avi, b.avi and B.wav come out in that order.
  const std::vector<std::string> got = DropOrder({"C:\\x\\b.avi", "C:\\x\\A.avi", "c:\\x\\a0.avi", "C:\\x\\B.wav"});
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\x\\A.avi", "c:\\x\\a0.avi", "C:\\x\\b.avi", "C:\\x\\B.wav"}));
  std::vector<std::string> many;
  // 51 names from f50 down to f00; the zero padding makes string order follow the numbers, and f50
  // is the one left out.
  for (int i = 50; i >= 0; --i) many.push_back("C:\\f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
  const std::vector<std::string> capped = DropOrder(many);
  ASSERT_EQ(capped.size(), 50u);
  EXPECT_EQ(capped.front(), "C:\\f00.bmp");
  EXPECT_EQ(capped.back(), "C:\\f49.bmp");
  // Double-byte names: the trail byte is never folded nor taken for a folder.
  EXPECT_TRUE(DropPathLess("C:\\ア.avi", "C:\\イ.avi"));
}

TEST(Drop, RowAndLoaderFollowTheExtensionAndTheDropPoint) {
  FreshDocument();
  // Position y 388 is still row 1 and 389 starts row 2.
  EXPECT_EQ(DropTrackFromY(388), 1);
  EXPECT_EQ(DropTrackFromY(389), 2);
  struct Case {
    const char* path;
    uint8_t row;
    DropAction action;
  };
  // Extensions are matched ignoring case. Pictures other than bmp are converted on either row, and
  // an avi on row 2 loads as sound. A dot that appears only in a folder name means there is no
  // extension.
  for (const Case c : {Case{"C:\\a.BMP", 2, DropAction::kPicture}, Case{"C:\\a.jpg", 1, DropAction::kPictureConvert},
                       Case{"C:\\a.Gif", 2, DropAction::kPictureConvert}, Case{"C:\\a.png", 1, DropAction::kPictureConvert},
                       Case{"C:\\a.wav", 2, DropAction::kWave}, Case{"C:\\a.avi", 2, DropAction::kWave},
                       Case{"C:\\a.AVI", 1, DropAction::kAvi}, Case{"C:\\a.wav", 1, DropAction::kWaveFromVideoRow},
                       Case{"C:\\a.txt", 1, DropAction::kWrong}, Case{"C:\\a.jpeg", 1, DropAction::kWrong},
                       Case{"C:\\x.avi\\noext", 1, DropAction::kWrong},
                       Case{"C:\\表.avi", 1, DropAction::kAvi},  // trail byte 0x5C
                       Case{"C:\\ソ\\a.bmp", 1, DropAction::kPicture}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropActionChoose(c.path, c.row), c.action);
  }
  const EditBox b = MachigaiDropBox();
  EXPECT_EQ(b.text, "（‘ v‘）/　ファイル形式とドロップする位置が違います。");
  EXPECT_EQ(b.title, "まちがいドロップ");
}

TEST(Drop, InsertionPointBySideOfTheMiddleThenOneRunInOrder) {
  FreshDocument();
  VideoTrack({100, 100});  // pixels 32 ... 1682 in two halves
  RgnBox boxes[2];
  for (int i = 0; i < 2; ++i) boxes[i] = KukanShapeBox(KukanRgnShape(0, i));
  const int32_t y = glTimeBarTop + 20;
  const int32_t mid0 = boxes[0].left + (boxes[0].right - boxes[0].left) / 2;
  struct Case {
    int32_t x, y, index, previous, k;
  };
  for (const Case c : {Case{mid0, y, 0, 0, 0}, Case{mid0 + 1, y, 0, 0, 1}, Case{boxes[1].right, y, 0, 0, 2},
                       Case{boxes[0].left, boxes[0].bottom, 0, 0, 0}, Case{5, y, 0, 0, 2},
                       Case{mid0, y + 200, 0, 0, 2}, Case{mid0, y, 1, 0, 1}, Case{mid0, y, 2, 1, 2}}) {
    // At or left of segment 0's middle the drop goes before it, and one pixel right goes after it.
    // Left of the bar, past its right end, or below it, the drop goes to the end. Later files of a
    // drop take previous + 1 whatever the point.
    EXPECT_EQ(DropInsertIndex(boxes, 2, c.x, c.y, c.index, c.previous), c.k) << c.x << "," << c.y;
  }
  // With no segments the insertion point is 0.
  EXPECT_EQ(DropInsertIndex(boxes, 0, 500, y, 0, 0), 0);
}

TEST(Drop, MultiFileDropLandsAsOneRunInSortedOrder) {
  FreshDocument();
  VideoTrack({100, 100});  // elements 0 and 1
  const std::vector<std::string> files = DropOrder({"C:\\b.avi", "C:\\a.avi"});
  RgnBox boxes[kKukanMax];
  int32_t previous = 0;
  for (glDropIndex = 0; glDropIndex < static_cast<int32_t>(files.size()); ++glDropIndex) {
    // The boxes are rebuilt after each placement because each insert shifts the segments after it.
    for (int i = 0; i < glKukanSuu; ++i) boxes[i] = KukanShapeBox(KukanRgnShape(0, i));
    // Dropped on the left half of segment 1: the run goes before it.
    const int32_t k = DropInsertIndex(boxes, glKukanSuu, boxes[1].left + 2, glTimeBarTop + 20, glDropIndex, previous);
    bool reused;
    ASSERT_FALSE(AviSlotTake(files[glDropIndex].c_str(), &reused).Shown());
    // Lengths 10 and 11 tell the two files apart in the result.
    AviElementRegister(glLoadNum, 0x1000 + glLoadNum, 640, 480, 30.0, 10 + glDropIndex);
    MaxFpsSaikeisan();
    DropInsertPointSet(1, k);
    ASSERT_FALSE(VideoLoadPlace().Shown());
    // Each next file is inserted right after the segment just placed.
    previous = glNowKukanNum;
  }
  std::vector<std::string> names;
  for (int i = 0; i < glKukanSuu; ++i) names.push_back(glElName[glKukanElNum[i]]);
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\v\\0.avi", "C:\\a.avi", "C:\\b.avi", "C:\\v\\1.avi"}));
  EXPECT_EQ(KukanLength(1), 10u);
  EXPECT_EQ(KukanLength(2), 11u);
}

TEST(Drop, AviOnTheAudioRowIsAsLongAsItsVideo) {
  FreshDocument();
  std::vector<int16_t> s(44100 * 3);
  ASSERT_FALSE(WaveSlotTake("rec.avi").Shown());
  ElSoundSet(1, glWaveLoadNum, s.data(), s.size());
  // The avi's video length, 90 at 30 fps, gives the sound's positions. 3 s of samples is 264600
  // bytes, and 264600 / 90 = 2940 per frame.
  WaveElementRegister(glWaveLoadNum, 0x3000, 30.0, 90);
  DropInsertPointSet(2, 0);
  ASSERT_FALSE(WaveLoadPlace().Shown());
  EXPECT_EQ(glWaveTotalFrames, 90u);
  EXPECT_EQ(LoadWavefps[0], 30.0);
  EXPECT_EQ(glWaveElMs[0], 3000);
  EXPECT_EQ(glWaveElBytesPerFrame[0], 2940);
  EXPECT_EQ(glWaveSentakuKukan, 0);
  EXPECT_EQ(glWaveTrackFlag, 1);
  EXPECT_EQ(glWaveElUsedFrames[0], 90);
}

}  // namespace

TEST(ProjectRate, AudioSegmentsKeepTheirTimeWhenTheRateChanges) {
  // A 2-second song dropped first (the empty project counts 60 positions a
  // second), split, then a 30 fps recording: the song is 60 positions long
  // at 30 a second, its second part starting one second in, still.
  FreshDocument();
  std::vector<int16_t> song(44100 * 2);
  ASSERT_EQ(LoadWave("C:\\w\\song.wav", song.data(), song.size()), 0);
  ASSERT_EQ(glWaveTotalFrames, 120u);
  glWaveTrackFlag = 1;
  glWaveNowIndex = 60;
  WaveNowLookup();
  ASSERT_FALSE(WaveKukanSplit().Shown());
  ASSERT_EQ(glWaveKukanSuu, 2);
  // The 30 fps video halves the song to 60 positions, so the split moves from 60 to 30.
  LoadAvi("C:\\v\\rec.avi", 300, 30.0);
  EXPECT_EQ(glMaxFps, 30.0f);
  EXPECT_EQ(glWaveElLength[0], 60u);
  EXPECT_EQ(glWaveTotalFrames, 60u);
  EXPECT_EQ(glWaveKukanPos[1], 30u);
  EXPECT_EQ(glWaveKukanPos[2], 60u);
  EXPECT_EQ(glWaveKukanElStart[1], 30);
  EXPECT_EQ(glWaveElUsedFrames[0], 60);
  // Each part lasts its second: positions over positions per second.
  const double pps = double(glWaveElLength[0]) * 1000.0 / glWaveElMs[0];
  EXPECT_DOUBLE_EQ((glWaveKukanPos[1] - glWaveKukanPos[0]) / pps, 1.0);
}
