// What the user set stays as set: the settings that send a save to the
// render, the flags a split leaves, appending on the audio track, drops
// landing where their hint showed, loads that make nothing, the current
// values after a command, the element a cut kept, and the sound operations
// that must not lose a volume or a voice-over.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/core/canvas_fit.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/picture_length.h"
#include "editor/core/quick_save.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor_fixture.h"

namespace {

// ---- Quick saves ------------------------------------------------------------------

TEST(QuickPathBlocker, EverySettingThatChangesPictureOrSoundSendsTheSaveToTheRender) {
  // Each case pairs a setter, run on a document with two loaded elements, with the single blocker
  // QuickPathBlocker must report afterwards; kNone means the save may take the quick path.
  struct Case {
    const char* name;
    std::function<void()> set;
    QuickPathBlock expected;
  };
  // One second of constant sound, 44100 samples as in the later ten-second buffer, attached to the
  // first element in every case, so file sound alone must not block.
  std::vector<int16_t> sound(44100, 100);
  const std::vector<Case> cases = {
      {"nothing set", [] {}, QuickPathBlock::kNone},
      {"audio track sound",
       [&] {
         // The buffer is static so its samples stay alive after the lambda returns, through the
         // rest of the loop.
         static std::vector<int16_t> s(44100, 1);
         LoadWave("a.wav", s.data(), s.size());
       },
       QuickPathBlock::kAudioTrackSound},
      {"mixed", [] { glOtoMazeFlag = 1; }, QuickPathBlock::kMixed},
      {"smooth", [] { glNamerakaFlag = 1; }, QuickPathBlock::kSmooth},
      {"sync correction",
       [] {
         // Position 150 lies inside the first element's 300 frames, the one given sound; NowLookup
         // follows the position change, as before every edit at a position in these tests.
         glNowIndex = 150;
         NowLookup();
         OtoZureApply(3);
       },
       QuickPathBlock::kSoundCorrected},
      {"motion", [] { glKukanJidou[1] = 5; }, QuickPathBlock::kMotion},
      {"pause point", [] { glKukanTeishi[1] = 1; }, QuickPathBlock::kPausePoint},
      {"cross-fade", [] { glKukanRenketsu[1] = 1; }, QuickPathBlock::kCrossFade},
      {"moving rectangle", [] { glKukanX2[1] += 10; }, QuickPathBlock::kMoving},
      {"own size (原寸大)",
       [] {
         // The size is the same on both corner sets so nothing moves, and the origin is half the
         // size difference, (854 - 1296) / 2 = -221 and (480 - 728) / 2 = -124, which centers the
         // larger rectangle; this still reports kPlaced, not kNone.
         glKukanW[1] = glKukanW2[1] = 1296;
         glKukanH[1] = glKukanH2[1] = 728;
         glKukanX[1] = glKukanX2[1] = (854 - 1296) / 2;
         glKukanY[1] = glKukanY2[1] = (480 - 728) / 2;
       },
       QuickPathBlock::kPlaced},
      {"shrunk", [] {
         // Only the size changes here; the origin is left where it was, and this too reports
         // kPlaced.
         glKukanW[1] = glKukanW2[1] = 400;
         glKukanH[1] = glKukanH2[1] = 225;
       },
       QuickPathBlock::kPlaced},
      {"range limit", [] { glKukanGenteiRight[1] = -4; }, QuickPathBlock::kRangeLimit},
      {"mirror", [] { glKukanHantenUD[1] = 1; }, QuickPathBlock::kMirror},
      {"brightness", [] { EDAkarusaD[1] = 1; }, QuickPathBlock::kBrightness},
      {"blue", [] { EDRGBTsuyosaB[1] = -1; }, QuickPathBlock::kColour},
      {"contrast", [] { EDContrastTsuyosa[1] = 2; }, QuickPathBlock::kContrast},
      {"saturation", [] { EDSaidoTsuyosa[1] = 2; }, QuickPathBlock::kSaturation},
      {"volume", [] { EDVol[1] = 49; }, QuickPathBlock::kVolume},
      {"blur", [] { glKukanBokashi[1] = 1; }, QuickPathBlock::kBlur},
      {"first not from its start", [] { glKukanElStart[0] = 1; }, QuickPathBlock::kFirstNotFromStart},
      {"rates differ", [] { glElFps[1] = 25.0; }, QuickPathBlock::kRateDiffers},
      {"a picture",
       [] {
         // The picture is registered at 30 fps like the video, so kRateDiffers does not fire, and
         // it is placed after the last segment; its cross-fade flag is cleared so kCrossFade does
         // not fire either and kPicture is what remains.
         glPictureSeconds = 1;
         PictureSlotTake("p.bmp");
         PictureElementRegister(glLoadNum, 640, 480);
         glElFps[glLoadNum] = 30.0;
         DropInsertPointSet(1, glKukanSuu);
         VideoLoadPlace();
         glKukanRenketsu[glKukanSuu - 1] = 0;
       },
       QuickPathBlock::kPicture},
  };
  // Each case starts from a fresh document with effect values reset and glOtoMazeFlag cleared, so
  // a setting from one case cannot carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDocument();
    EffectValuesShokika();
    glOtoMazeFlag = 0;
    // LoadAvi returns the new element's index: 0 for the first file and 1 for the second.
    ASSERT_EQ(LoadAvi("C:\\a.avi", 300, 30.0), 0);
    ElSoundSet(0, 0, sound.data(), sound.size());
    ASSERT_EQ(LoadAvi("C:\\b.avi", 200, 30.0), 1);
    // The unmodified two-element document must not block, so any blocker seen afterwards comes
    // from c.set alone.
    ASSERT_EQ(QuickPathBlocker(), QuickPathBlock::kNone);
    c.set();
    EXPECT_EQ(QuickPathBlocker(), c.expected);
    // QuickPathAllowed must be true exactly when the blocker is kNone.
    EXPECT_EQ(QuickPathAllowed(), c.expected == QuickPathBlock::kNone);
  }
}

// A sound correction blocks the quick path; after the only segment is deleted, element slot 0 is
// free and the next load reuses index 0, which must not inherit the old correction.
TEST(QuickPathBlocker, AReloadedElementStartsWithItsFileSound) {
  FreshDocument();
  std::vector<int16_t> sound(44100 * 10, 100);
  ASSERT_EQ(LoadAvi("C:\\a.avi", 300, 30.0), 0);
  ElSoundSet(0, 0, sound.data(), sound.size());
  glNowIndex = 10;
  NowLookup();
  OtoZureApply(-2);
  EXPECT_EQ(QuickPathBlocker(), QuickPathBlock::kSoundCorrected);
  KukanDelete();
  // The zero file entry shows the slot was freed, which is what lets the next load get index 0
  // again.
  ASSERT_EQ(glElAviFile[0], 0u);
  ASSERT_EQ(LoadAvi("C:\\b.avi", 300, 30.0), 0);
  EXPECT_EQ(QuickPathBlocker(), QuickPathBlock::kNone);
}

// ---- Split flags ---------------------------------------------------------------------

TEST(SplitFlags, TheNewPieceHasNoFadeOrPauseOfItsOwnOnEitherTrackOrInAPaste) {
  // Three segments, the last two faded in and paused; the first is cut in
  // two at its middle. A paste goes in before the new piece, with the flags
  // it was copied with (those of the last segment).
  struct Case {
    // wave picks the audio track, viaPaste picks a paste over a split, and renketsu and teishi
    // hold the expected flag of each segment afterwards; teishi is empty for the audio cases,
    // where it is not checked.
    const char* name;
    bool wave;
    bool viaPaste;
    std::vector<int> renketsu, teishi;
  };
  // Traced for the video split: flags 0,1,1 become 0,0,1,1, because the new piece at index 1 gets
  // 0; a paste puts the copied piece, flagged 1, in front of it, giving 0,1,0,1,1.
  const std::vector<Case> cases = {
      {"video split", false, false, {0, 0, 1, 1}, {0, 0, 1, 1}},
      {"paste with a split", false, true, {0, 1, 0, 1, 1}, {0, 1, 0, 1, 1}},
      {"audio split", true, false, {0, 0, 1, 1}, {}},
      {"audio paste with a split", true, true, {0, 1, 0, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDocument();
    std::vector<int16_t> s(44100 * 4, 5);
    std::vector<int> renketsu, teishi;
    if (!c.wave) {
      VideoTrack({100, 100, 100});
      glKukanRenketsu[1] = glKukanRenketsu[2] = 1;
      glKukanTeishi[1] = glKukanTeishi[2] = 1;
      glWaveTrackFlag = 0;
      // Position 250 is in the third segment (200 to 299), so the clipboard carries that segment's
      // set flags.
      if (c.viaPaste) {
        glNowIndex = 250;
        NowLookup();
        KukanCopy();
      }
      // Position 50 is the middle of the first segment (0 to 99).
      glNowIndex = 50;
      // A shown EditBox would mean the command refused; both commands must go through silently.
      ASSERT_FALSE((c.viaPaste ? KukanPaste() : KukanSplit()).Shown());
      // The comma operator records both flags for each segment in one statement.
      for (int i = 0; i < glKukanSuu; ++i) renketsu.push_back(glKukanRenketsu[i]), teishi.push_back(glKukanTeishi[i]);
      EXPECT_EQ(teishi, c.teishi);
    } else {
      // A single 600-frame video segment, with three identical waves loaded one after another on
      // the audio track.
      VideoTrack({600});
      for (int i = 0; i < 3; ++i) ASSERT_GE(LoadWave("w.wav", s.data(), s.size()), 0);
      // All three waves come from the same buffer, so they share this length.
      const uint32_t len = WaveKukanLength(0);
      glWaveRenketsu[1] = glWaveRenketsu[2] = 1;
      if (c.viaPaste) {
        // The third wave segment, index 2, is copied, so the paste brings its set flag.
        glWaveSentakuKukan = 2;
        ASSERT_FALSE(WaveKukanCopy().Shown());
      }
      glWaveTrackFlag = 1;
      // The cut goes at the middle of the first wave segment.
      glWaveNowIndex = len / 2;
      ASSERT_FALSE((c.viaPaste ? WaveKukanPaste() : KukanSplit()).Shown());
      for (int i = 0; i < glWaveKukanSuu; ++i) renketsu.push_back(glWaveRenketsu[i]);
    }
    EXPECT_EQ(renketsu, c.renketsu);
  }
}

// ---- Audio paste at the end ------------------------------------------------------------

TEST(WavePasteEnd, TheLastPositionsAppendWithoutSplittingOrRefusing) {
  std::vector<int16_t> s(44100 * 2, 7);
  // back is the distance from the end of the only wave segment: 0 to 3 must append, 5 must split.
  for (const int back : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(back);
    FreshDocument();
    VideoTrack({600});
    ASSERT_EQ(LoadWave("w.wav", s.data(), s.size()), 0);
    const uint32_t len = WaveKukanLength(0);
    glWaveSentakuKukan = 0;
    ASSERT_FALSE(WaveKukanCopy().Shown());
    // For back 5 the split leaves len - 5 in front, then the pasted copy, then a 5-sample tail:
    // three segments.
    glWaveNowIndex = len - static_cast<uint32_t>(back);
    const EditBox b = WaveKukanPaste();
    EXPECT_FALSE(b.Shown()) << b.text;
    // Within three samples of the end the paste appends a second full-length segment and shortens
    // nothing.
    if (back <= 3) {
      ASSERT_EQ(glWaveKukanSuu, 2);
      EXPECT_EQ(WaveKukanLength(0), len) << "nothing split off the end";
      EXPECT_EQ(WaveKukanLength(1), len);
    } else {
      // Further in, the paste splits the sound as on the video track.
      ASSERT_EQ(glWaveKukanSuu, 3);
      EXPECT_EQ(WaveKukanLength(0), len - 5);
    }
  }
}

// ---- Drops land where the hint showed ------------------------------------------------------

TEST(DropLanding, EveryIndexAfterShortSegmentsAndManyOneFrameFilesInOrder) {
  // at runs over every insertion point of five segments, including 5, after the last; the short
  // lengths 3, 4, 1 and 2 check that landing does not depend on segment length.
  for (int32_t at = 0; at <= 5; ++at) {
    SCOPED_TRACE(at);
    FreshDocument();
    VideoTrack({100, 3, 4, 1, 2});
    const int32_t e = LoadAvi("C:\\new.avi", 50, 30.0, at);
    ASSERT_GE(e, 0);
    // The new element sits at exactly the index passed as LoadAvi's fourth argument, keeps its 50
    // frames and becomes the current segment.
    EXPECT_EQ(glKukanElNum[at], e);
    EXPECT_EQ(KukanLength(at), 50u);
    EXPECT_EQ(glNowKukanNum, at);
  }
  // A drop of five one-frame files after segment 1: each right after the
  // one before, as the hint shows them.
  FreshDocument();
  // For a five-file drop glDropIndex counts the files; the first goes to index 1 and each later
  // one right after the segment the previous load made current.
  VideoTrack({100, 100});
  int32_t previous = 0;
  std::vector<int32_t> els;
  for (int i = 0; i < 5; ++i) {
    glDropIndex = i;
    const int32_t k = i == 0 ? 1 : previous + 1;
    els.push_back(LoadAvi("C:\\one" + std::to_string(i) + ".avi", 1, 30.0, k));
    previous = glNowKukanNum;
  }
  // glDropIndex is set back to 0 once the drop is over.
  glDropIndex = 0;
  // The five files occupy indices 1 to 5 in load order, and the original second element, 1, is
  // pushed to index 6.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(glKukanElNum[1 + i], els[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(glKukanElNum[6], 1);
}

// ---- Loads that make nothing ------------------------------------------------------------------

TEST(LoadRefusal, FilesThatMakeNothingAreRefusedWithABoxAndLeaveNoTrace) {
  struct Case {
    double fps;
    uint32_t frames;
    bool refused;
  };
  // No frames, zero or negative fps, and 1e6 fps are refused; 1000 fps, and 29.97 fps with a
  // single frame, are accepted.
  for (const Case c : {Case{30.0, 0, true}, Case{0.0, 100, true}, Case{1.0e6, 100, true}, Case{-5.0, 100, true},
                       Case{1000.0, 100, false}, Case{29.97, 1, false}}) {
    SCOPED_TRACE(c.fps);
    const EditBox b = AviLoadRefusal(c.fps, c.frames);
    EXPECT_EQ(b.Shown(), c.refused);
    // A refusal is identified by this exact title string.
    if (b.Shown()) EXPECT_EQ(b.title, "読み込めません");
  }
  EXPECT_TRUE(PictureLoadRefusal(0).Shown());
  EXPECT_FALSE(PictureLoadRefusal(1).Shown());

  // A sound shorter than one frame: refused after it was opened, and given
  // back whole.
  struct Releaser : ElementReleaser {
    std::vector<int32_t> wave;
    void VideoElementFree(int32_t) override {}
    void WaveElementFree(int32_t el) override { wave.push_back(el); }
  } rel;
  FreshDocument();
  // rel is local to this test, so it is registered only for this part and unset at the end.
  ElementReleaserSet(&rel);
  VideoTrack({100, 100});
  // This flag is cleared here and checked at the end to show the refused sounds leave the video
  // track alone.
  glKukanRenketsu[1] = 0;
  // Each count, including 0, is meant to be shorter than one frame, as the comment above says.
  for (const size_t samples : {size_t{0}, size_t{300}, size_t{734}}) {
    SCOPED_TRACE(samples);
    // samples + 1 keeps a real buffer even when samples is 0; only samples are handed to
    // ElSoundSet.
    std::vector<int16_t> s(samples + 1, 3);
    ASSERT_FALSE(WaveSlotTake("short.wav").Shown());
    const int32_t w = glWaveLoadNum;
    ElSoundSet(1, w, s.data(), samples);
    WaveElementRegister(w, 0x2000 + w, 0.0, 0);
    const EditBox b = WaveLoadRefusal(w);
    EXPECT_TRUE(b.Shown());
    // After the refusal no wave element is counted, the slot's file entry is 0, no wave segment
    // exists, and the releaser was given exactly this slot, so the next round can take it again.
    EXPECT_EQ(glWaveLoadSuu, 0);
    EXPECT_EQ(glWaveElAviFile[w], 0u) << "the slot is free again";
    EXPECT_EQ(glWaveKukanSuu, 0);
    ASSERT_FALSE(rel.wave.empty());
    EXPECT_EQ(rel.wave.back(), w);
  }
  // Two video segments remain with the flag still cleared, so the refused loads changed nothing on
  // the video track.
  EXPECT_EQ(glKukanRenketsu[1], 0);
  EXPECT_EQ(glKukanSuu, 2);
  ElementReleaserSet(nullptr);
}

// ---- Current values ------------------------------------------------------------------------------

TEST(CurrentValues, AreTheSelectedSegmentsAfterEveryCommandThatMovesTheSelection) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"split", [] { glNowIndex = 150; KukanSplit(); }},
      {"paste", [] { glNowIndex = 0; NowLookup(); KukanCopy(); glNowIndex = 250; KukanPaste(); }},
      {"delete", [] { glNowIndex = 150; NowLookup(); KukanDelete(); }},
      {"load", [] { LoadAvi("C:\\n.avi", 30, 30.0, 1); }},
      {"cut", [] { glNowIndex = 10; NowLookup(); KukanCut(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDocument();
    VideoTrack({100, 100, 100});
    // Each segment gets distinct values (brightness 10, 20, 30; green -5, -10, -15; volume 20, 21,
    // 22), so values read from the wrong segment would show.
    for (int i = 0; i < 3; ++i) {
      EDAkarusaD[i] = static_cast<int8_t>(10 * (i + 1));
      EDRGBTsuyosaG[i] = static_cast<int8_t>(-5 * (i + 1));
      EDVol[i] = static_cast<uint8_t>(20 + i);
    }
    glNowIndex = 0;
    NowLookup();
    // The current values start as segment 0's, so a command that selects another segment without
    // loading its values would fail the checks below.
    NowValuesLoad(0);
    glWaveTrackFlag = 0;
    c.run();
    // Whatever segment the command selected must be in range and supply all three current values.
    const int32_t s = glNowKukanNum;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, glKukanSuu);
    EXPECT_EQ(glNowAkarusa, EDAkarusaD[s]);
    EXPECT_EQ(glNowGTsuyosa, EDRGBTsuyosaG[s]);
    EXPECT_EQ(glNowVol, EDVol[s]);
  }
}

// ---- Element lifetimes --------------------------------------------------------------------------

TEST(CutElement, IsReleasedOnceTheClipboardIsOverwrittenByACopyOrALoad) {
  struct Releaser : ElementReleaser {
    std::vector<int32_t> video, wave;
    void VideoElementFree(int32_t el) override { video.push_back(el); }
    void WaveElementFree(int32_t el) override { wave.push_back(el); }
  };
  // The clipboard holding the cut element is overwritten in two ways: by loading a file or by
  // copying segment 0.
  for (const bool byLoad : {false, true}) {
    SCOPED_TRACE(byLoad ? "load" : "copy");
    Releaser rel;
    FreshDocument();
    ElementReleaserSet(&rel);
    VideoTrack({100, 100});
    // Position 150 is in the second segment; the cut keeps element 1 open for the clipboard and
    // nothing is released yet.
    glNowIndex = 150;
    NowLookup();
    ASSERT_FALSE(KukanCut().Shown());
    EXPECT_NE(glElAviFile[1], 0u) << "kept for the clipboard";
    EXPECT_TRUE(rel.video.empty());
    if (byLoad) {
      LoadAvi("C:\\other.avi", 10);
    } else {
      glNowIndex = 0;
      NowLookup();
      KukanCopy();
    }
    // Overwriting the clipboard releases element 1 exactly once; glLoadSuu then counts element 0
    // plus the newly loaded file, or element 0 alone after a copy.
    EXPECT_EQ(glElAviFile[1], 0u);
    EXPECT_EQ(rel.video, std::vector<int32_t>{1});
    EXPECT_EQ(glLoadSuu, byLoad ? 2 : 1);
    ElementReleaserSet(nullptr);
  }
  // Fifty cut-and-drop rounds never run into the element limit.
  FreshDocument();
  VideoTrack({100});
  // Each round loads a 20-frame file and cuts the segment starting at glKukanPos[1], 5 positions
  // in; glLoadSuu staying at 3 or less shows earlier cut elements are being released.
  for (int i = 0; i < 60; ++i) {
    ASSERT_GE(LoadAvi("C:\\r" + std::to_string(i) + ".avi", 20), 0) << i;
    glNowIndex = glKukanPos[1] + 5;
    NowLookup();
    ASSERT_FALSE(KukanCut().Shown());
  }
  EXPECT_LE(glLoadSuu, 3);

  // An audio element cut and then overwritten by a copy of the video track.
  std::vector<int16_t> s(44100, 1);
  Releaser rel;
  FreshDocument();
  ElementReleaserSet(&rel);
  VideoTrack({100});
  ASSERT_EQ(LoadWave("a.wav", s.data(), s.size()), 0);
  ASSERT_EQ(LoadWave("b.wav", s.data(), s.size()), 1);
  // Wave segment 1 is cut; its stream stays open while the clipboard holds it.
  glWaveSentakuKukan = 1;
  ASSERT_FALSE(WaveKukanCut().Shown());
  EXPECT_NE(glWaveElStreamOpen[1], 0);
  // A copy on the video track overwrites the clipboard, which closes the stream and releases wave
  // element 1.
  glWaveTrackFlag = 0;
  KukanCopy();
  EXPECT_EQ(glWaveElStreamOpen[1], 0);
  EXPECT_EQ(rel.wave, std::vector<int32_t>{1});
  ElementReleaserSet(nullptr);
}

// ---- Sound operations ------------------------------------------------------------------------------

TEST(MixTable, ASoundlessVideoSaysWhyNothingIsMixed) {
  FreshDocument();
  glOtoMazeFlag = 0;
  // The video gets no ElSoundSet, so MixGuard must refuse and say why in its text.
  VideoTrack({300});
  std::vector<int16_t> w(44100, 1000);
  ASSERT_EQ(LoadWave("v.wav", w.data(), w.size()), 0);
  glWaveTrackFlag = 0;
  const EditBox b = MixGuard();
  EXPECT_TRUE(b.Shown());
  EXPECT_NE(b.text.find("音が入っていない"), std::string::npos);
}

// A second of voice mixed in at 3 s into a 10 s segment at another volume:
// the segment is split where the voice begins and ends, the mixed piece
// plays at 50 (the mix of both), the parts outside keep sounding at their
// own volume. At 50 nothing is split.
TEST(MixTable, TheMixedStretchIsSplitOffAndThePartsOutsideKeepTheirVolume) {
  // Volumes 0 and 80 differ from the mix volume 50 and force splits; 50 leaves the segment whole.
  for (const int vol : {0, 80, 50}) {
    SCOPED_TRACE(vol);
    FreshDocument();
    glOtoMazeFlag = 0;
    std::vector<int16_t> video(44100 * 10, 1000);  // 10 s at 30 fps = 300 frames
    ASSERT_EQ(LoadAvi("C:\\a.avi", 300, 30.0), 0);
    ElSoundSet(0, 0, video.data(), video.size());
    EDVol[0] = static_cast<uint8_t>(vol);
    std::vector<int16_t> voice(44100, 2000);
    ASSERT_EQ(LoadWave("v.wav", voice.data(), voice.size()), 0);
    // The voice shifted to 3 s (position 90).
    glNowIndex = 90;
    glWaveNowIndex = 0;
    WaveNowLookup();
    glWaveSentakuKukan = 0;
    ASSERT_FALSE(WaveShift().Shown());
    glWaveTrackFlag = 0;
    ASSERT_FALSE(MixGuard().Shown());
    MixApply();
    if (vol == 50) {
      EXPECT_EQ(glKukanSuu, 1);
    } else {
      // The one-second voice covers 30 frames, so the cuts fall at 90 and 120 and the track still
      // ends at 300.
      ASSERT_EQ(glKukanSuu, 3);
      EXPECT_EQ(glKukanPos[1], 90u);
      EXPECT_EQ(glKukanPos[2], 120u);
      EXPECT_EQ(glKukanPos[3], 300u);
      EXPECT_EQ(EDVol[0], vol);
      EXPECT_EQ(EDVol[1], 50);
      EXPECT_EQ(EDVol[2], vol);
      // Both new pieces still show element 0 from their own start, with no cross-fade, so the
      // picture runs on unchanged.
      for (int i : {1, 2}) {
        EXPECT_EQ(glKukanElNum[i], 0);
        EXPECT_EQ(glKukanElStart[i], static_cast<int32_t>(glKukanPos[i]));
        EXPECT_EQ(glKukanRenketsu[i], 0);
      }
    }
    // What is heard at a sample: the element's sound at the volume of the
    // segment that shows it.
    const auto heard = [&](int64_t sample) {
      const int64_t pos = sample / 1470;
      int s = 0;
      while (s + 1 < glKukanSuu && glKukanPos[s + 1] <= pos) ++s;
      return static_cast<int32_t>(static_cast<float>(video[static_cast<size_t>(sample)]) * (EDVol[s] / 50.0f));
    };
    // For volume 80: before = 1000 * 1.6 = 1600, and inside, sample 132400 is position 90, so 1800
    // is expected; for volume 0 the values are 0 and 1000.
    const int32_t before = static_cast<int32_t>(1000.0f * (static_cast<float>(vol) / 50.0f));
    EXPECT_NEAR(heard(44100 * 1), before, 1) << "before the mixed stretch";
    EXPECT_NEAR(heard(44100 * 8), before, 1) << "after the mixed stretch";
    EXPECT_NEAR(heard(44100 * 3 + 100), static_cast<int32_t>((before + 2000) / 2.0f), 1) << "inside it";
  }
}

TEST(PictureLengthTable, LengtheningKeepsAMixedVoiceOver) {
  std::map<int32_t, std::vector<int16_t>> store;
  // rebuild has an empty capture list, so it reaches the local map through this static pointer,
  // set on the next line.
  static std::map<int32_t, std::vector<int16_t>>* gStore = nullptr;
  gStore = &store;
  FreshDocument();
  glOtoMazeFlag = 0;
  glPictureSeconds = 2;
  ASSERT_FALSE(PictureSlotTake("p.bmp").Shown());
  const int32_t e = glLoadNum;
  PictureElementRegister(e, 640, 480);
  // The picture's sound starts as PictureSilenceSamples(2) zeros held in the map, so the test can
  // read what the element plays.
  store[e].assign(PictureSilenceSamples(2), 0);
  ElSoundSet(0, e, store[e].data(), store[e].size());
  DropInsertPointSet(1, 0);
  ASSERT_FALSE(VideoLoadPlace().Shown());
  // A voice-over in the picture's sound (as a mix leaves it).
  for (size_t i = 1000; i < 50000; ++i) store[e][i] = 1234;
  glNowIndex = 10;
  NowLookup();
  // rebuild zero-fills the whole buffer, so any voice-over found afterwards must have been carried
  // over by PictureLengthApply.
  const auto rebuild = [](int32_t el, size_t samples) {
    std::vector<int16_t>& s = (*gStore)[el];
    s.assign(samples, 0);
    ElSoundSet(0, el, s.data(), s.size());
  };
  // The length is raised to PictureLengthSeconds(0, 5, 0), and the call is expected to return 1.
  ASSERT_EQ(PictureLengthApply(PictureLengthSeconds(0, 5, 0), false, rebuild), 1);
  ASSERT_GE(store[e].size(), 44100u * 5);
  EXPECT_EQ(store[e][1000], 1234);
  EXPECT_EQ(store[e][49999], 1234);
  // Only the voiced stretch comes back: the sample right after it and the one at 4 s stay zero.
  EXPECT_EQ(store[e][50000], 0);
  EXPECT_EQ(store[e][44100 * 4], 0);
}

}  // namespace
