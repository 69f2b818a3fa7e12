// The rest of the editing commands: stepping the selection, the length of
// picture segments, "最後をそろえる", the right-click menu's items, and the
// clipboard's guard against pasting on the other track or a freed element.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_step.h"
#include "editor/core/picture_length.h"
#include "editor/core/popup_items.h"
#include "editor/core/soroe_mode.h"
#include "editor_fixture.h"

namespace {

// A picture of `seconds` as the loader makes it, appended; its silence in
// `store`.
int32_t LoadPicture(std::map<int32_t, std::vector<int16_t>>& store, int32_t seconds) {
  // Loads a picture the way a drop does: slot, element of 640 × 480, its silence, then placement
  // at the end of the video track; any box shown returns -1.
  glPictureSeconds = seconds;
  if (PictureSlotTake("p.bmp").Shown()) return -1;
  // The slot taken by PictureSlotTake is reported through glLoadNum.
  const int32_t e = glLoadNum;
  PictureElementRegister(e, 640, 480);
  std::vector<int16_t>& s = store[e];
  // The silence is kept in `store` because ElSoundSet receives a pointer into the vector, which
  // must outlive the element's use of it.
  s.assign(PictureSilenceSamples(seconds), 0);
  ElSoundSet(0, e, s.data(), s.size());
  // Insertion index glKukanSuu puts the new segment after the last one on track 1, the video
  // track.
  DropInsertPointSet(1, glKukanSuu);
  if (VideoLoadPlace().Shown()) return -1;
  return e;
}

// PictureLengthApply takes a plain function, which cannot capture, so the store it refills is
// reached through this pointer; tests set it before applying and clear it afterwards.
std::map<int32_t, std::vector<int16_t>>* gSilence = nullptr;
// Replaces an element's silence with `samples` zeros and hands the new buffer to the element.
void SilenceInStore(int32_t el, size_t samples) {
  std::vector<int16_t>& s = (*gSilence)[el];
  s.assign(samples, 0);
  ElSoundSet(0, el, s.data(), s.size());
}

// Copies the video boundary table, glKukanPosSuu entries from 0 to the total.
std::vector<uint32_t> Bounds() { return std::vector<uint32_t>(glKukanPos, glKukanPos + glKukanPosSuu); }

// Segments of 100, 50 and 80 give boundaries 0, 100, 150, 230; from index 120 in segment 1 a step
// forward selects segment 2 at its first position.
TEST(KukanStep, StaysWithinTheTrackOnBothTracks) {
  FreshDocument();
  VideoTrack({100, 50, 80});
  glWaveTrackFlag = 0;
  glNowKukanNum = 1;
  glNowIndex = 120;
  KukanStep(+1);
  EXPECT_EQ(glNowKukanNum, 2);
  EXPECT_EQ(glNowIndex, 150u);
  EXPECT_EQ(glElLastIndex[2], 0u);
  // A step past the last segment keeps the selection on it.
  KukanStep(+1);
  EXPECT_EQ(glNowKukanNum, 2);
  // Four steps back from segment 2 stop at segment 0 with the index at its start.
  for (int i = 0; i < 4; ++i) KukanStep(-1);
  EXPECT_EQ(glNowKukanNum, 0);
  EXPECT_EQ(glNowIndex, 0u);

  // Three and two seconds of samples at 44100 a second; the loads return their slots 0 and 1 and
  // switch to the audio track.
  std::vector<int16_t> a(44100 * 3), b(44100 * 2);
  ASSERT_EQ(LoadWave("a.wav", a.data(), a.size()), 0);
  ASSERT_EQ(LoadWave("b.wav", b.data(), b.size()), 1);
  ASSERT_EQ(glWaveTrackFlag, 1);
  // 90 + 60 positions at 30 fps; next counts from the segment under the
  // audio slider.
  glWaveSentakuKukan = 0;
  glWaveNowIndex = 10;
  WaveNowLookup();
  KukanStep(+1);
  EXPECT_EQ(glWaveSentakuKukan, 1);
  EXPECT_EQ(glWaveNowIndex, 90u);
  // Segment 1 is the last audio segment, so stepping forward keeps it.
  KukanStep(+1);
  EXPECT_EQ(glWaveSentakuKukan, 1);
  KukanStep(-1);
  KukanStep(-1);
  EXPECT_EQ(glWaveSentakuKukan, 0);
  EXPECT_EQ(glWaveNowIndex, 0u);
  // The video selection stayed.
  EXPECT_EQ(glNowKukanNum, 0);
}

// Picture of 5 s (300 positions at 60 fps), a recording of 100, another picture of 300: boundaries
// 0, 300, 400, 700; 2.5 s makes 150 positions per changed picture, both pictures when `all` is
// set.
TEST(PictureLength, FiveSecondsTo2_50MovesLaterSegmentsBothScopes) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "every picture" : "this segment");
    FreshDocument();
    std::map<int32_t, std::vector<int16_t>> store;
    gSilence = &store;
    ASSERT_EQ(LoadPicture(store, 5), 0);  // 300 positions at 60 fps
    LoadAvi("C:\\v.avi", 100, 60.0);
    ASSERT_EQ(LoadPicture(store, 5), 2);
    ASSERT_EQ(Bounds(), (std::vector<uint32_t>{0, 300, 400, 700}));
    glWaveTrackFlag = 0;
    glNowKukanNum = 0;
    glNowIndex = 10;
    NowLookup();
    // The dialog's fields for the selected picture: 300 positions read as 0 min 5 s 0.
    const PictureLengthFields f = PictureLengthNow();
    EXPECT_EQ(f.minutes, 0);
    EXPECT_EQ(f.seconds, 5);
    EXPECT_EQ(f.hundredths, 0);
    const float t = PictureLengthSeconds(0, 2, 50);
    // The return counts the pictures changed: 1 for this segment only, 2 for every picture.
    EXPECT_EQ(PictureLengthApply(t, all, SilenceInStore), all ? 2 : 1);
    if (all) {
      EXPECT_EQ(Bounds(), (std::vector<uint32_t>{0, 150, 250, 400}));
    } else {
      EXPECT_EQ(Bounds(), (std::vector<uint32_t>{0, 150, 250, 550}));
    }
    EXPECT_EQ(glTotalFrames, glKukanPos[3]);
    EXPECT_EQ(glElLength[0], 150u);
    EXPECT_EQ(glElUsedFrames[0], 150);
    EXPECT_EQ(glElLength[1], 100u) << "the recording keeps its length";
    // The silence lasts the new time; a frame's sound stays a frame's time.
    EXPECT_EQ(glElWaveSize[0], static_cast<int32_t>((44100 * 2.5 + 20000) * 2));
    // Bytes per frame are recomputed from the new sound size and the new 150 positions.
    EXPECT_EQ(glElWaveBytesPerFrame[0], WaveBytesPerFrameCal(glElWaveSize[0], 150));
    // Read back as the dialog shows it.
    glNowIndex = 10;
    NowLookup();
    const PictureLengthFields g = PictureLengthNow();
    EXPECT_EQ(g.seconds, 2);
    EXPECT_EQ(g.hundredths, 50);
    // The store is local to this loop pass, so the pointer is cleared before it goes out of scope.
    gSilence = nullptr;
  }
}

// With a 30 fps recording as the project's rate, a 5 s picture takes 150 positions and 2.5 s gives
// 75, not the 150 of 60 fps.
TEST(PictureLength, KeepsTheProjectRateAndAtLeastOnePosition) {
  FreshDocument();
  std::map<int32_t, std::vector<int16_t>> store;
  gSilence = &store;
  LoadAvi("C:\\v.avi", 90, 30.0);
  ASSERT_EQ(LoadPicture(store, 5), 1);  // 150 positions at 30 fps
  ASSERT_EQ(KukanLength(1), 150u);
  glNowKukanNum = 1;
  glNowIndex = 100;
  NowLookup();
  PictureLengthApply(PictureLengthSeconds(0, 2, 50), false, SilenceInStore);
  // 2.5 seconds at the project's 30 fps, so the render shows it 2.5 s.
  EXPECT_EQ(KukanLength(1), 75u);
  EXPECT_EQ(glElFps[1], 30.0);
  // Zero seconds still leaves the picture one position long.
  PictureLengthApply(PictureLengthSeconds(0, 0, 0), false, SilenceInStore);
  EXPECT_EQ(KukanLength(1), 1u);
  // A recording's segment is not a picture: nothing changes.
  glNowKukanNum = 0;
  // Applying to the recording's segment changes nothing and returns 0 changed pictures.
  EXPECT_EQ(PictureLengthApply(1.0f, false, SilenceInStore), 0);
  EXPECT_EQ(KukanLength(0), 90u);
  gSilence = nullptr;
}

// Segment 0 gets look 40 and segment 1 look -20, the derived fields taken modulo 8 and 5.
TEST(KukanLook, SplitKeepsItAndACopyCarriesItALoadStartsWithout) {
  FreshDocument();
  VideoTrack({100, 100});
  auto look = [](int i, int8_t v) {
    EDAkarusaD[i] = v;
    EDRGBTsuyosaR[i] = static_cast<int8_t>(v + 1);
    EDRGBTsuyosaG[i] = static_cast<int8_t>(v + 2);
    EDRGBTsuyosaB[i] = static_cast<int8_t>(v + 3);
    EDContrastTsuyosa[i] = static_cast<int8_t>(v + 4);
    EDSaidoTsuyosa[i] = static_cast<int8_t>(v + 5);
    glKukanJidou[i] = static_cast<uint8_t>(v % 8);
    glKukanBokashi[i] = static_cast<int8_t>(v % 5);
  };
  auto same = [](int i, int j) {
    return EDAkarusaD[i] == EDAkarusaD[j] && EDRGBTsuyosaR[i] == EDRGBTsuyosaR[j] &&
           EDRGBTsuyosaG[i] == EDRGBTsuyosaG[j] && EDRGBTsuyosaB[i] == EDRGBTsuyosaB[j] &&
           EDContrastTsuyosa[i] == EDContrastTsuyosa[j] && EDSaidoTsuyosa[i] == EDSaidoTsuyosa[j] &&
           glKukanJidou[i] == glKukanJidou[j] && glKukanBokashi[i] == glKukanBokashi[j];
  };
  look(0, 40);
  look(1, -20);
  glNowIndex = 50;
  // Splitting at 50 cuts segment 0 in two; the new segment 1 must carry segment 0's look and the
  // old segment 1 moves to index 2.
  ASSERT_FALSE(KukanSplit().Shown());
  EXPECT_TRUE(same(1, 0)) << "the second half of segment 0";
  EXPECT_EQ(EDAkarusaD[2], -20) << "the segment after it kept its own";
  // Copy segment 0 and paste it before the last one.
  glNowKukanNum = 0;
  KukanCopy();
  // Boundaries are now 0, 50, 100, 200, so 102 is within reach of boundary 100 and the paste goes
  // in at index 2 without splitting.
  glNowIndex = 102;
  int32_t k = -1;
  ASSERT_FALSE(KukanPaste(&k).Shown());
  ASSERT_EQ(k, 2);
  EXPECT_TRUE(same(2, 0));
  EXPECT_EQ(EDAkarusaD[3], -20);
  // A load pastes a fresh element: no effect.
  LoadAvi("C:\\new.avi", 10, 30.0, 0);
  EXPECT_EQ(glKukanElNum[0], 2);
  EXPECT_EQ(EDAkarusaD[0], 0);
  EXPECT_EQ(EDContrastTsuyosa[0], 0);
  EXPECT_EQ(glKukanJidou[0], 0);
  EXPECT_EQ(glKukanBokashi[0], 0);
  EXPECT_EQ(EDAkarusaD[1], 40);
}

// The mode is 0 off, 1 video end, 2 audio end; each command toggles its own mode or switches from
// the other, and only the active one is checked.
TEST(Soroe, OnOffAndSwitchingLeaveOneCheckMark) {
  // This test runs without FreshDocument, so the mode is set explicitly here and left at 0 at the
  // end.
  glSoroeMode = 0;
  SoroeChange c = SoroeDouga();
  EXPECT_EQ(glSoroeMode, 1);
  EXPECT_TRUE(c.videoChecked);
  EXPECT_FALSE(c.audioChecked);
  EXPECT_STREQ(c.text, "●●●●●　（‘ v‘）/　保存処理のときに動画の最後で止まります　●●●●●");
  EXPECT_EQ(c.speed, 18);
  c = SoroeDouga();
  EXPECT_EQ(glSoroeMode, 0);
  EXPECT_FALSE(c.videoChecked);
  EXPECT_FALSE(c.audioChecked);
  EXPECT_STREQ(c.text, "----　（‘ v‘）/　最後をそろえるを解除しました　----");
  EXPECT_EQ(c.speed, 11);
  // Video end on again, then the audio command switches straight to mode 2 with only the audio
  // item checked.
  SoroeDouga();
  c = SoroeOto();
  EXPECT_EQ(glSoroeMode, 2);
  EXPECT_FALSE(c.videoChecked);
  EXPECT_TRUE(c.audioChecked);
  EXPECT_STREQ(c.text, "●●●●●　（‘ v‘）/　保存処理のときに音の最後で止まります　●●●●●");
  c = SoroeOto();
  EXPECT_EQ(glSoroeMode, 0);
  glSoroeMode = 0;
}

// Extracts the menu ids in their order.
std::vector<int32_t> Ids(const std::vector<PopupItem>& items) {
  std::vector<int32_t> v;
  for (const PopupItem& it : items) v.push_back(it.id);
  return v;
}

// On an empty document the six common items appear with paste greyed, since nothing has been
// copied yet.
TEST(RightClick, ItemsByTrackAndPictureAndPasteGreyUntilSomethingToPaste) {
  FreshDocument();
  std::vector<PopupItem> items = RightClickItems();
  EXPECT_EQ(Ids(items), (std::vector<int32_t>{103, 100, 101, 102, 105, 106}));
  EXPECT_EQ(items[0].text, "選択区間（ピンク色）の 切り取り(&T)");
  EXPECT_EQ(items[2].text, "貼り付け(&P)");
  EXPECT_TRUE(items[2].grayed);
  EXPECT_FALSE(items[1].grayed);
  EXPECT_EQ(items[5].text, "次の区間に選択を移動(&N)");

  std::map<int32_t, std::vector<int16_t>> store;
  // Loading a recording and a 2 s picture fills the clipboard, so paste is enabled on the
  // recording's segment.
  LoadAvi("C:\\v.avi", 90);
  ASSERT_EQ(LoadPicture(store, 2), 1);
  glNowKukanNum = 0;
  items = RightClickItems();
  EXPECT_EQ(Ids(items), (std::vector<int32_t>{103, 100, 101, 102, 105, 106}));
  EXPECT_FALSE(items[2].grayed) << "a load fills the clipboard";
  // On the picture's segment item 107, the length dialog, is added at the end.
  glNowKukanNum = 1;
  items = RightClickItems();
  EXPECT_EQ(Ids(items), (std::vector<int32_t>{103, 100, 101, 102, 105, 106, 107}));
  EXPECT_EQ(items[6].text, "区間の長さを変える(&L)");
  // On the audio track item 104 takes its place, and paste greys because the clipboard holds a
  // video segment.
  glWaveTrackFlag = 1;
  items = RightClickItems();
  EXPECT_EQ(Ids(items), (std::vector<int32_t>{103, 100, 101, 102, 105, 106, 104}));
  EXPECT_TRUE(items[2].grayed) << "a video segment is not pasted on the audio track";
  // Both separator spellings are recognised; an ordinary item text is not.
  EXPECT_TRUE(PopupIsSeparator("セパレータ"));
  EXPECT_TRUE(PopupIsSeparator("ｾﾊﾟﾚｰﾀ"));
  EXPECT_FALSE(PopupIsSeparator("貼り付け(&P)"));
}

// Video segments of 100 and 50 plus one sound; a copy on the video track must not paste on the
// audio track.
TEST(Clipboard, NeverPastesOnTheOtherTrackOrAFreedElement) {
  FreshDocument();
  VideoTrack({100, 50});
  std::vector<int16_t> a(44100 * 2);
  ASSERT_EQ(LoadWave("a.wav", a.data(), a.size()), 0);
  // Copied on the video track, pasted on the audio track: nothing happens.
  glWaveTrackFlag = 0;
  glNowKukanNum = 1;
  KukanCopy();
  glWaveNowIndex = 0;
  int32_t k = 0;
  // No box is shown, the index comes back -1 and the audio track keeps its single segment.
  EXPECT_FALSE(WaveKukanPaste(&k).Shown());
  EXPECT_EQ(k, -1);
  EXPECT_EQ(glWaveKukanSuu, 1);
  // Copied, then its only segment deleted: the element is gone, so is the
  // paste.
  glWaveTrackFlag = 0;
  glNowKukanNum = 1;
  // Deleting segment 1 removes the last use of its element, which is released even though a copy
  // of it is on the clipboard.
  KukanDelete();
  ASSERT_EQ(glElAviFile[1], 0u);
  glNowIndex = 0;
  // The paste is refused silently: still one segment and 100 positions.
  EXPECT_FALSE(KukanPaste(&k).Shown());
  EXPECT_EQ(k, -1);
  EXPECT_EQ(glKukanSuu, 1);
  EXPECT_EQ(glTotalFrames, 100u);
  // A cut keeps it.
  LoadAvi("C:\\w.avi", 40);
  glNowKukanNum = 1;
  ASSERT_FALSE(KukanCut().Shown());
  glNowIndex = 0;
  EXPECT_FALSE(KukanPaste(&k).Shown());
  EXPECT_EQ(k, 0);
  EXPECT_EQ(KukanLength(0), 40u);
}

}  // namespace
