// Cross-fade flags, lengths and their check; the weights and samples of the
// fades; the sound operations (volume scopes and loop, audio shift, sync
// correction, mix); the mosaic regions' mouse rules.
#include "editor/core/cross_fade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "editor/core/compose_frame.h"
#include "editor/core/effect_values.h"
#include "editor/core/mozaic_regions.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "tests/unit/editor_core/editor_fixture.h"

namespace {

// Each test starts from a fresh document, with the effect values, render state and cross-fade
// state reset by their own functions.
class CrossFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshDocument();
    EffectValuesShokika();
    SairokuStateShokika();
    RenketsuShokika();
  }
};

// A video track at 30 fps of the given lengths.
void Track30(std::initializer_list<uint32_t> lengths) {
  // Pins glMaxFps at 30, which the frame counts in these tests rely on.
  VideoTrack(lengths);
  ASSERT_EQ(glMaxFps, 30.0f);
}

TEST_F(CrossFadeTest, TheCheckPassesHalfSegmentsAndNamesTheFirstThatIsTooShort) {
  struct Case {
    uint32_t len;
    bool refused;
  };
  // Two segments of 20 or 16 frames are checked against a fade of 9 frames. Half of 20 is 10,
  // which passes; half of 16 is 8, which is refused.
  for (const Case c : {Case{20, false}, Case{16, true}}) {
    FreshDocument();
    Track30({c.len, c.len});
    RenketsuFramesCal();
    EXPECT_EQ(glRenketsuFrames, 9);
    glWaveTrackFlag = 0;
    glNowKukanNum = 1;
    // Setting the flag must show no box; otherwise the check below would look at a segment without
    // a fade.
    ASSERT_FALSE(RenketsuSet(false).Shown());
    // The check returns a box only when it refuses. The suggested 266 matches 8 frames at 30 fps
    // in milliseconds, 266.6, cut to 266.
    const EditBox box = RenketsuCheck();
    EXPECT_EQ(box.Shown(), c.refused) << c.len;
    if (c.refused) {
      EXPECT_EQ(box.title, "<(_ _)>保存処理を中止します。");
      EXPECT_TRUE(box.topmost);
      EXPECT_EQ(box.text,
                "半透明連結する秒数が、動画の半透明連結する1番目の区間の半分より長いです。\r\n半透明連結する秒数を266"
                "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
    }
  }
}

TEST_F(CrossFadeTest, TheCheckLooksAtTheFollowingSegmentAndAtTheAudioTrack) {
  Track30({40, 16, 40});
  RenketsuFramesCal();
  // The flag goes on segment 1, the 16-frame one, which the message counts as the 2nd.
  glKukanRenketsu[1] = 1;
  EXPECT_EQ(RenketsuCheck().text,
            "半透明連結する秒数が、動画の半透明連結する2番目の区間の半分より長いです。\r\n半透明連結する秒数を266"
            "(1000=1秒)より短くするするか、その半透明連結を解除してから、もう一度保存してください。");
  // Cleared so the video check passes and the audio check is the one reported.
  glKukanRenketsu[1] = 0;
  // 20 x 1470 + 30 samples make 20 frames at 1470 samples a frame. The 30 extra samples do not
  // make a 21st frame, as WaveKukanLength confirms.
  std::vector<int16_t> a(20 * 1470 + 30), b(20 * 1470 + 30);
  LoadWave("C:\\w\\a.wav", a.data(), a.size());
  LoadWave("C:\\w\\b.wav", b.data(), b.size());
  ASSERT_EQ(glWaveKukanSuu, 2);
  ASSERT_EQ(WaveKukanLength(0), 20u);
  glWaveRenketsu[1] = 1;
  // The audio fade is 15 frames, so the first sound segment, of 20 frames, is reported.
  EXPECT_EQ(glWaveRenketsuFrames, 15);
  EXPECT_EQ(RenketsuCheck().text,
            "半透明連結する秒数が、音の半透明連結する1番目の区間より長いです。\r\n半透明連結する秒数を333"
            "(1000=1秒)より短くするか、その半透明連結を解除してから、もう一度保存してください。");
}

TEST_F(CrossFadeTest, TheCommandsSetAndClearFlagsOnTheActiveTrack) {
  // With nothing dropped, the command returns a refusal instead of setting a flag.
  EXPECT_EQ(RenketsuSet(false).text, "（；‘ v‘）/　動画や画像がドロップされていないので半透明連結するモノがありません");
  EXPECT_EQ(RenketsuAllNothingBox().title, "全ての境目を半透明連結に指定");
  Track30({30, 30, 30});
  glWaveTrackFlag = 0;
  // "前後を連結" on the last segment sets only its own flag.
  glNowKukanNum = 2;
  // On the last of three segments, only index 2 is set; index 3 stays 0.
  RenketsuSet(true);
  EXPECT_EQ(glKukanRenketsu[2], 1);
  EXPECT_EQ(glKukanRenketsu[3], 0);
  // "前の区間と連結" on segment 0 leaves it at 0.
  glNowKukanNum = 0;
  RenketsuSet(false);
  EXPECT_EQ(glKukanRenketsu[0], 0);
  glNowKukanNum = 1;
  // Afterwards both boundaries around segment 1, indices 1 and 2, are clear.
  RenketsuKaijo(true);
  EXPECT_EQ(glKukanRenketsu[1], 0);
  EXPECT_EQ(glKukanRenketsu[2], 0);
  // Setting every boundary marks indices 1 and 2 of three segments. Index 0, before the first
  // segment, and index 3, past the last, stay 0.
  RenketsuAllSet(true, false, 1);
  EXPECT_EQ(std::vector<uint8_t>(glKukanRenketsu, glKukanRenketsu + 4), (std::vector<uint8_t>{0, 1, 1, 0}));

  // The audio track: no sound yet, then a gap before a sound is skipped.
  glWaveTrackFlag = 1;
  EXPECT_EQ(RenketsuSet(false).text, "（；‘ v‘）/　音がドロップされていないので半透明連結するモノがありません");
  std::vector<int16_t> s(30 * 1470);
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  LoadWave("C:\\w\\b.wav", s.data(), s.size());
  glWaveSentakuKukan = 1;
  RenketsuSet(true);
  EXPECT_EQ(glWaveRenketsu[1], 1);
  EXPECT_EQ(glWaveRenketsu[2], 0);
  // Clearing all on the audio track leaves the video flags set.
  RenketsuAllSet(false, true, 0);
  EXPECT_EQ(glWaveRenketsu[1], 0);
  EXPECT_EQ(glKukanRenketsu[1], 1);
}

TEST_F(CrossFadeTest, TheLengthsDialogSetsSecondsAndPositions) {
  glMaxFps = 60.0f;
  // Lengths are in milliseconds: 1000 and 2000 give 1 s and 2 s, which are 60 and 120 frames at 60
  // fps.
  RenketsuSecSet(1000, 2000);
  EXPECT_EQ(glRenketsuSec, 1.0f);
  EXPECT_EQ(glWaveRenketsuSec, 2.0f);
  EXPECT_EQ(glRenketsuFrames, 60);
  EXPECT_EQ(glWaveRenketsuFrames, 120);
}

TEST_F(CrossFadeTest, WeightsAndSamplesAtTheFirstMiddleAndLastFrame) {
  // D = 9: ten frames with weights 255, 255 - 4 x 28.44..., 0.
  EXPECT_EQ(RenketsuAlpha(0, 9), 255.0f);
  EXPECT_EQ(int(RenketsuAlpha(4, 9)), 141);
  EXPECT_EQ(RenketsuAlpha(9, 9), 0.0f);
  struct Case {
    float alpha;
    int16_t a, x;
    uint8_t vol;
    int16_t video, wave;
  };
  // The expected samples fit (a x alpha + x x (256 - alpha)) / 256, truncated, with volume 50 as
  // unity. For example, alpha 141 gives (1 410 000 - 1 150 000) / 256 = 1015.6, so 1015. The video
  // and audio forms must agree.
  for (const Case c : {
           Case{255.0f, 10000, -10000, 50, 9921, 9921},
           Case{141.0f, 10000, -10000, 50, 1015, 1015},
           Case{0.0f, 10000, -10000, 50, -10000, -10000},
           // Limited rather than wrapped to -32768.
           Case{0.0f, 1000, 30000, 100, 32767, 32767},
           Case{0.0f, 1000, 30000, 0, 0, 0},
       }) {
    EXPECT_EQ(RenketsuSoundSample(c.a, c.x, c.vol, c.alpha), c.video) << c.alpha << " " << int(c.vol);
    EXPECT_EQ(WaveRenketsuSample(c.a, c.x, c.vol, c.alpha), c.wave) << c.alpha << " " << int(c.vol);
  }
}

// ---- Sound operations --------------------------------------------------------

class SoundOpsTest : public CrossFadeTest {};

TEST_F(SoundOpsTest, VolumeZeroSilencesAndHundredDoublesWithLimiting) {
  // Volume 50 is unity, 100 doubles and 0 silences. Results are held to ±32767, so even -32768 at
  // unity comes back as -32767.
  EXPECT_EQ(VolSample(1234, 0), 0);
  EXPECT_EQ(VolSample(1234, 50), 1234);
  EXPECT_EQ(VolSample(1234, 100), 2468);
  EXPECT_EQ(VolSample(20000, 100), 32767);
  EXPECT_EQ(VolSample(-20000, 100), -32767);
  EXPECT_EQ(VolSample(-32768, 50), -32767);
}

TEST_F(SoundOpsTest, VolumeScopesOnBothTracks) {
  EXPECT_EQ(VolGuard().title, "音量");
  Track30({30, 30});
  LoadAvi("C:\\v\\0.avi", 30);  // the first element again: a third segment
  ASSERT_EQ(glKukanSuu, 3);
  glWaveTrackFlag = 0;
  glNowIndex = 0;
  NowLookup();
  // This scope reaches segments 0 and 2, which are both element 0; segment 1 keeps the default 50.
  VolStore(kScopeSameEl, 80);
  EXPECT_EQ(std::vector<uint8_t>(EDVol, EDVol + 3), (std::vector<uint8_t>{80, 50, 80}));
  // This scope changes only the current segment, 0.
  VolStore(kScopeNowKukan, 10);
  EXPECT_EQ(EDVol[0], 10);
  EXPECT_EQ(EDVol[2], 80);

  std::vector<int16_t> s(30 * 1470);
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  glWaveTrackFlag = 1;
  glWaveNowIndex = 0;
  WaveNowLookup();
  // A fresh sound segment opens at 50.
  EXPECT_EQ(VolOpen(), 50);
  // The whole track reaches every entry, also beyond the last segment.
  VolStore(kScopeAll, 0);
  for (int i = 0; i < kKukanMax; ++i) ASSERT_EQ(WaveEDVol[i], 0) << i;
  EXPECT_EQ(glNowWaveVol, 0);
  // Volume stores on the audio track leave the video volumes alone.
  EXPECT_EQ(EDVol[0], 10);
}

TEST_F(SoundOpsTest, TheVolumeLoopIsTenThousandBytesScaledAndStaysInsideTheSound) {
  std::vector<int16_t> s(30 * 1470);
  // Samples of i % 1000 stay below 1000, so doubling at volume 100 never reaches the limit.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(i % 1000);
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  glWaveTrackFlag = 1;
  struct Case {
    uint32_t at;
    int32_t from;
  };
  const int32_t per = glWaveElBytesPerFrame[0], size = glWaveElSize[0];
  // At frame 2 the loop starts at frame 2's byte offset. Two frames before the end, the start is
  // pulled back to size - 11000, so the loop's 10000 bytes end 1000 bytes before the sound does.
  for (const Case c : {Case{2, 2 * per}, Case{glWaveTotalFrames - 2, size - 11000}}) {
    glWaveNowIndex = c.at;
    WaveNowLookup();
    const VolLoop loop = VolLoopPlan();
    EXPECT_EQ(loop.from, c.from) << c.at;
    EXPECT_EQ(loop.length, kVolLoopBytes);
    std::vector<int16_t> out(kVolLoopBytes / 2);
    VolLoopFill(loop, 100, out.data());
    // from is a byte offset, so it is halved to give the sample index; volume 100 doubles the
    // sample.
    EXPECT_EQ(out[7], 2 * s[c.from / 2 + 7]);
  }
}

TEST_F(SoundOpsTest, SyncCorrectionsAddUpAndMinusThousandSilencesAShortElement) {
  Track30({30});
  std::vector<int16_t> sound(30 * 1470);
  // Samples run from 1 to 30000 and are never 0, so a 0 can only be inserted silence.
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t(i % 30000 + 1);
  ElSoundSet(0, 0, sound.data(), sound.size());
  // 2940 bytes a frame is 1470 16-bit samples.
  ASSERT_EQ(glElWaveBytesPerFrame[0], 2940);
  const std::vector<int16_t> original = sound;
  glNowIndex = 0;
  NowLookup();
  EXPECT_FALSE(OtoZureGuard().Shown());
  // A correction of 3 frames moves the sound 4410 samples (3 x 1470) earlier and fills the end
  // with zeros.
  OtoZureApply(3);
  EXPECT_EQ(glElOtoZureKoma[0], 3);
  EXPECT_EQ(sound[0], original[4410]);           // 0.1 s earlier
  EXPECT_EQ(sound[sound.size() - 4411], original.back());
  EXPECT_EQ(sound[sound.size() - 4410], 0);      // 0.1 s of silence at the end
  // A second correction of 3 adds to the first, giving 8820 samples in all.
  OtoZureApply(3);
  EXPECT_EQ(sound[0], original[8820]);           // 0.2 s in all
  EXPECT_EQ(sound[sound.size() - 8820], 0);
  // -1000 silences every sample of this 30-frame element, and the value is stored as it is.
  OtoZureApply(-1000);
  for (int16_t v : sound) ASSERT_EQ(v, 0);
  EXPECT_EQ(glElOtoZureKoma[0], -1000);
}

TEST_F(SoundOpsTest, ShiftingOneSoundPutsAGapBeforeIt) {
  Track30({400});
  // 100 x 1470 + 30 samples make a 100-frame sound.
  std::vector<int16_t> s(100 * 1470 + 30);
  // Two sounds cannot be shifted.
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  // With two sounds loaded, WaveShift refuses with a box. The document is then rebuilt with one
  // sound.
  LoadWave("C:\\w\\b.wav", s.data(), s.size());
  EXPECT_EQ(WaveShift().title, "音ずらし");
  FreshDocument();
  Track30({400});
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  ASSERT_EQ(glWaveKukanSuu, 1);
  ASSERT_EQ(glWaveTotalFrames, 100u);
  WaveEDVol[0] = 70;
  glWaveNowIndex = 10;
  glWaveSentakuKukan = 0;
  glNowIndex = 250;
  glSliderX = PosToX(250);
  // With the video slider at 250, a gap segment with element -1 fills 0 to 250, and the sound
  // moves to 250 to 350. Its volume of 70 moves with it to index 1, and the audio slider follows
  // to 250.
  EXPECT_FALSE(WaveShift().Shown());
  EXPECT_EQ(glWaveKukanSuu, 2);
  EXPECT_EQ(glWaveKukanPosSuu, 3);
  EXPECT_EQ(std::vector<uint32_t>(glWaveKukanPos, glWaveKukanPos + 3), (std::vector<uint32_t>{0, 250, 350}));
  EXPECT_EQ(glWaveKukanElNum[0], -1);
  EXPECT_EQ(glWaveKukanElNum[1], 0);
  EXPECT_EQ(WaveEDVol[1], 70);
  EXPECT_EQ(glWaveNowIndex, 250u);
  EXPECT_EQ(glWaveSliderX, glSliderX);
  // The audio slider outside the selected segment: refused.
  glWaveSentakuKukan = 0;
  glWaveNowIndex = 300;
  // Segment 0 is now the gap ending at 250, so an audio slider at 300 lies outside it.
  EXPECT_EQ(WaveShift().title, "ずらす");
  // At the very start no gap is put before the sound.
  glWaveSentakuKukan = 1;
  glNowIndex = 0;
  // Shifting to 0 removes the gap, leaving one segment with the sound's element first and the
  // length unchanged.
  EXPECT_FALSE(WaveShift().Shown());
  EXPECT_EQ(glWaveKukanSuu, 1);
  EXPECT_EQ(glWaveKukanElNum[0], 0);
  EXPECT_EQ(glWaveTotalFrames, 100u);
}

TEST_F(SoundOpsTest, MixingTwoSecondsIntoATenSecondElementMixesThemAndKeepsTheRestAtItsVolume) {
  EXPECT_EQ(MixGuard().text, "（‘ v‘）/　動画や画像がドロップされていないので再生できません！");
  Track30({300});
  std::vector<int16_t> video(300 * 1470), audio(60 * 1470);
  for (size_t i = 0; i < video.size(); ++i) video[i] = int16_t(int(i % 2000) - 1000);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = int16_t(3000 - int(i % 500));
  ElSoundSet(0, 0, video.data(), video.size());
  const std::vector<int16_t> before = video;
  // With video present but no sound loaded yet, a different refusal is shown.
  EXPECT_EQ(MixGuard().text, "（‘ v‘）/　音の区間を１つにしてから行ってください。");
  LoadWave("C:\\w\\a.wav", audio.data(), audio.size());
  // The segment starts at volume 100.
  EDVol[0] = 100;
  glWaveTrackFlag = 0;
  EXPECT_FALSE(MixGuard().Shown());
  MixApply();
  // Mixing sets the flag and puts the segment back to 50.
  EXPECT_EQ(glOtoMazeFlag, 1);
  EXPECT_EQ(EDVol[0], 50);
  for (size_t i : {size_t(0), size_t(777), audio.size() - 1})
    EXPECT_EQ(video[i], int16_t(int32_t(float(before[i] * 2 + audio[i]) / 2.0f))) << i;
  // The segment plays at 50 now: the rest of it was at 100 and still
  // sounds so.
  for (size_t i = audio.size(); i < video.size(); ++i) ASSERT_EQ(video[i], VolSample(before[i], 100)) << i;
}

TEST_F(SoundOpsTest, MixingAskForOneVideoSegmentFromTheAudioTrack) {
  Track30({30, 30});
  std::vector<int16_t> s(30 * 1470);
  LoadWave("C:\\w\\a.wav", s.data(), s.size());
  glWaveTrackFlag = 1;
  const EditBox box = MixGuard();
  // With two video segments and the audio track active, the mix asks for a video segment to be
  // chosen first.
  EXPECT_EQ(box.text, "（‘ v‘）/　間違いがあるといけないので、音を混ぜたい動画区間を選択してから再度行ってください。");
  EXPECT_EQ(box.title, "動画の選択区間の音に混ぜる");
}

// ---- Mosaic regions ---------------------------------------------------------------

class MozaicRegionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Render on and mode 1 are both needed for outlines to be collected; the second test shows
    // this by switching render off.
    MozaicShokika();
    glSairokuChuu = 1;
    glMozaicMode = 1;
  }
  void TearDown() override {
    glSairokuChuu = 0;
    MozaicShokika();
  }
  // A square outline dragged from (x, y): down, the corners, up.
  void Drag(int32_t x, int32_t y, int32_t side) {
    MozaicButtonDown(x, y);
    // Five moves cover the start, three corners and back to the start, which closes the square.
    for (auto [dx, dy] : {std::pair{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}}) MozaicMouseMove(x + dx, y + dy);
    MozaicButtonUp();
  }
};

TEST_F(MozaicRegionsTest, TenRegionsAtMostAndADeletedSlotIsTheNextOneUsed) {
  // Ten 40-pixel squares, 60 apart, fill every slot.
  for (int i = 0; i < 10; ++i) Drag(10 + i * 60, 10, 40);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(glMozaicAri[i], 1) << i;
  // An eleventh press is refused with a topmost box. The button is still released to end the
  // press.
  const MozaicMouse m = MozaicButtonDown(20, 300);
  EXPECT_EQ(m.box.text, "(*ﾟーﾟ)　モザイクなどは合計１０個までです。");
  EXPECT_EQ(m.box.title, "限界です");
  EXPECT_TRUE(m.box.topmost);
  MozaicButtonUp();
  // Delete the fourth; the next outline takes its slot.
  glMozaicSel = MozaicHit(10 + 3 * 60 + 5, 15);
  ASSERT_EQ(glMozaicSel, 3);
  MozaicDelete();
  EXPECT_EQ(glMozaicAri[3], 0);
  // The new outline takes the freed slot 3.
  Drag(100, 300, 50);
  EXPECT_EQ(glMozaicAri[3], 1);
  EXPECT_TRUE(glMozaicRgn[3].Contains(120, 320));
  // After the render ends, no regions are handed out.
  MozaicRenderEnd();
  EXPECT_TRUE(MozaicRegionsCopy().empty());
}

TEST_F(MozaicRegionsTest, ARegionMovesWithItsGrabPointAndOutlinesNeedARenderAndTheCanvas) {
  Drag(100, 100, 50);
  ASSERT_EQ(glMozaicAri[0], 1);
  // Grab at (110, 120), 10 and 20 inside the box; drop at (310, 220).
  EXPECT_EQ(MozaicButtonDown(110, 120).cursor, kMozaicCursorClose);
  MozaicMouseMove(310, 220);
  EXPECT_EQ(MozaicButtonUp().cursor, kMozaicCursorOpen);
  int32_t l, t, r, b;
  glMozaicRgn[0].Box(&l, &t, &r, &b);
  EXPECT_EQ(l, 300);
  EXPECT_EQ(t, 200);
  EXPECT_EQ(MozaicMouseMove(320, 220).cursor, kMozaicCursorOpen);
  // Outside the canvas, or without a render, no outline is collected.
  for (auto [x, y, render] : {std::tuple{860, 100, 1}, {100, 485, 1}, {500, 300, 0}}) {
    glSairokuChuu = uint8_t(render);
    const MozaicMouse down = MozaicButtonDown(x, y);
    EXPECT_EQ(down.ordinaryClick, render == 0);
    MozaicMouseMove(x + 40, y + 40);
    MozaicMouseMove(x, y + 40);
    MozaicMouseMove(x - 40, y);
    EXPECT_EQ(MozaicButtonUp().hint, nullptr);
    EXPECT_EQ(glMozaicAri[1], 0) << x << "," << y;
  }
  // Three points or fewer make no region.
  glSairokuChuu = 1;
  MozaicButtonDown(500, 300);
  // The press point and three moves are too few points for a region.
  for (auto [x, y] : {std::pair{500, 300}, {540, 300}, {540, 340}}) MozaicMouseMove(x, y);
  MozaicButtonUp();
  EXPECT_EQ(glMozaicAri[1], 0);
}

TEST_F(MozaicRegionsTest, TheOutlineStopsAtThePointLimit) {
  glMozaicPointMax = 6;
  MozaicButtonDown(100, 100);
  MozaicMouse last;
  // Seven moves against a limit of 6: the seventh shows a box, ends the drag and leaves 6 points.
  for (int i = 0; i < 7; ++i) last = MozaicMouseMove(100 + (i % 3) * 30, 100 + (i / 3) * 30);
  EXPECT_EQ(last.box.text, "モザイクデータを記録する限界です。右クリックで削除して作り直すなどしてください。");
  EXPECT_EQ(last.box.title, "すみません");
  EXPECT_EQ(glMozaicMakeDragFlag, 0);
  EXPECT_EQ(glMozaicPointSuu, 6);
  MozaicButtonUp();
  EXPECT_EQ(glMozaicAri[0], 1);  // the outline drawn so far stays
  // The constant limit is separate from glMozaicPointMax, which this test lowered.
  EXPECT_EQ(kMozaicPointMax, 5000000);
}

TEST_F(MozaicRegionsTest, TheRenderPassPixelatesInsideOnlyAndPartlyOutsideRegionsOnlyTheirCanvasPart) {
  std::vector<uint8_t> px(kGamenWidth * kGamenHeight * 4), before;
  // A varied byte pattern, so that pixelation visibly changes pixels.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 7) ^ (i >> 9));
  before = px;
  const DibView canvas{px.data(), kGamenWidth, kGamenHeight};
  glMozaicSize = 10;
  // An 80-pixel square from (820, 440) runs off the canvas to the right and bottom.
  Drag(820, 440, 80);  // reaches past the right and bottom edges
  ASSERT_EQ(glMozaicAri[0], 1);
  MozaicRenderPass(canvas);
  std::vector<uint8_t> want = before;
  // The expected result is MozaicKakuShuku applied to a copy, with the same region and a size of
  // 10.
  MozaicKakuShuku(DibView{want.data(), kGamenWidth, kGamenHeight}, &glMozaicRgn[0], 10);
  EXPECT_TRUE(px == want);
  // Rows are stored bottom-up, so row y is found at kGamenHeight - 1 - y.
  auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[(size_t(kGamenHeight - 1 - y) * kGamenWidth + x) * 4]; };
  // (840, 460) lies inside the square and must change. (810, 460), left of it, and (840, 430),
  // above it, must keep their bytes.
  EXPECT_NE(std::memcmp(at(px, 840, 460), at(before, 840, 460), 4), 0);
  EXPECT_EQ(std::memcmp(at(px, 810, 460), at(before, 810, 460), 4), 0);
  EXPECT_EQ(std::memcmp(at(px, 840, 430), at(before, 840, 430), 4), 0);
}

}  // namespace
