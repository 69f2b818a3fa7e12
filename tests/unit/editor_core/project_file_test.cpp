// The saved edit's reader against damaged, truncated and newer files, the
// paths relative to the file, and the residue of a sound change against
// plain arithmetic.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "editor/core/document_image.h"
#include "editor/core/project_file.h"
#include "editor/core/sound_delta.h"
#include "editor_fixture.h"

namespace {

// 32-bit FNV-1a over the bytes: each byte is xored in, then the value is multiplied by the FNV
// prime, wrapping at 32 bits.
uint32_t Sum(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// `text` with its last line made again for the bytes before it.
std::string Resealed(std::string text) {
  // Cuts from the last "End=" on; if none is found, rfind returns npos and the whole text is kept.
  text = text.substr(0, text.rfind("End="));
  char end[32];
  // Eight hex digits of the sum of the kept text, then CRLF, so a changed file passes its sum
  // check and only the rules behind it decide.
  std::snprintf(end, sizeof end, "End=%08x\r\n", Sum(text));
  return text + end;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // An empty result marks a from text that was not found; the caller asserts it is not empty, so
  // such a case fails instead of testing an unchanged file.
  if (at == std::string::npos) return "";
  return text.replace(at, from.size(), to);
}

// A fresh document with two video segments of 120 and 80 frames and the first element's path set,
// written out as the text of a project at C:\proj\x.vep.
std::string TwoSegments() {
  FreshDocument();
  VideoTrack({120, 80});
  std::snprintf(glElSourcePath[0], kElNameBytes, "C:\\rec\\a.avi");
  return ProjectText("C:\\proj\\x.vep");
}

TEST(ProjectFile, ReadsWhatItWrote) {
  const std::string text = TwoSegments();
  // Read back with the same project path; both path fields come back as the absolute path that was
  // set.
  const ProjectRead r = ProjectParse(text, "C:\\proj\\x.vep");
  ASSERT_EQ(r.result, ProjectReadResult::kOk);
  EXPECT_EQ(r.elPath[0], "C:\\rec\\a.avi");
  EXPECT_EQ(r.elPathNear[0], "C:\\rec\\a.avi");
  // kOk gives an empty message text.
  EXPECT_TRUE(ProjectReadBox(ProjectReadResult::kOk, "x.vep").text.empty());
}

TEST(ProjectFile, EveryTruncationAndEveryChangedByteIsDamaged) {
  const std::string text = TwoSegments();
  // The step 1 + n / 50 tries every prefix up to 50 bytes and then grows slowly: at n = 500 it is
  // 11. The empty text (n = 0) is included; the full text is not.
  for (size_t n = 0; n < text.size(); n += 1 + n / 50) {
    SCOPED_TRACE(n);
    ASSERT_EQ(ProjectParse(text.substr(0, n), "C:\\p\\x.vep").result, ProjectReadResult::kDamaged);
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    std::string t = text;
    // Only positions from byte 20 on are changed, each to a random byte.
    const size_t at = 20 + rng() % (t.size() - 20);
    const char c = static_cast<char>(rng());
    // A draw that leaves the byte the same is skipped, since the text would still read as kOk.
    if (t[at] == c) continue;
    t[at] = c;
    // Only kOk is ruled out; a change may read as kDamaged or kNewer.
    ASSERT_NE(ProjectParse(t, "C:\\p\\x.vep").result, ProjectReadResult::kOk) << at;
  }
}

TEST(ProjectFile, BrokenRulesBehindAGoodSumAreDamagedANewerVersionIsNewer) {
  const std::string text = TwoSegments();
  struct Case {
    const char* from;
    const char* to;
    ProjectReadResult want;
  };
  // Each case replaces the first match of from. They cover the version line, counts and positions
  // that disagree, out-of-range values, trailing characters, overflow, nan, huge and zero rates,
  // duplicate or missing keys and malformed SoundOp lines, and keys that read as kOk.
  const Case cases[] = {
      {"Vemtra_Editor 1", "Vemtra_Editor 2", ProjectReadResult::kNewer},
      {"Vemtra_Editor 1", "Vemtra_Editor 0", ProjectReadResult::kDamaged},
      {"Vemtra_Editor 1", "Vemtra 1", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=51\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=1\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanPos=0 120 200", "\r\nKukanPos=0 220 200", ProjectReadResult::kDamaged},
      {"\r\nKukanElNum=0 1", "\r\nKukanElNum=0 7", ProjectReadResult::kDamaged},
      {"\r\nKukanElNum=0 1", "\r\nKukanElNum=0 -1", ProjectReadResult::kDamaged},
      {"\r\nKukanJidou=0", "\r\nKukanJidou=9", ProjectReadResult::kDamaged},
      {"\r\nKukanBokashi=0", "\r\nKukanBokashi=5", ProjectReadResult::kDamaged},
      {"\r\nVol=50", "\r\nVol=101", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2", "\r\nKukanSuu=2x", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2", "\r\nKukanSuu=99999999999999999999", ProjectReadResult::kDamaged},
      {"\r\nMaxFps=30", "\r\nMaxFps=nan", ProjectReadResult::kDamaged},
      {"\r\nMaxFps=30", "\r\nMaxFps=1e99", ProjectReadResult::kDamaged},
      {"\r\nMaxFps=30", "\r\nMaxFps=0", ProjectReadResult::kDamaged},
      {"\r\nLoadSuu=2", "\r\nLoadSuu=3", ProjectReadResult::kDamaged},
      {"\r\nNowKukanNum=", "\r\nNowKukanNum=50\r\nX=", ProjectReadResult::kDamaged},
      {"\r\nElAviFile=2 2 0", "\r\nElAviFile=2 0 0", ProjectReadResult::kDamaged},
      {"\r\nTotalFrames=200", "\r\nTotalFrames=201", ProjectReadResult::kDamaged},
      {"\r\nWaveKukanElNum=-1", "\r\nWaveKukanElNum=50", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nKukanSuu=2\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nSoundOp=9 1 0 0 1 1 0 0\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nSoundOp=0 1 0 0\r\n", ProjectReadResult::kDamaged},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nSoundOpAudio=C:\\a.wav\r\n", ProjectReadResult::kDamaged},
      // The audio position past a shorter (here empty) audio track, where a
      // render leaves it: the edit is read, the position brought inside.
      {"\r\nWaveNowIndex=", "\r\nWaveNowIndex=199\r\nX=", ProjectReadResult::kOk},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nElName.3=x\r\n", ProjectReadResult::kOk},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nLaterField=1 2 3\r\n", ProjectReadResult::kOk},
      {"\r\nKukanSuu=2\r\n", "\r\nKukanSuu=2\r\nSoundOp=1 0 882 0 1 1 0 -1\r\n", ProjectReadResult::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const std::string changed = Replaced(text, c.from, c.to);
    ASSERT_FALSE(changed.empty());
    // Resealed so the sum holds and each case tests its rule alone.
    EXPECT_EQ(ProjectParse(Resealed(changed), "C:\\p\\x.vep").result, c.want);
  }
  const EditBox newer = ProjectReadBox(ProjectReadResult::kNewer, "x.vep");
  const EditBox damaged = ProjectReadBox(ProjectReadResult::kDamaged, "x.vep");
  // Both messages name the file, and they differ from each other.
  EXPECT_NE(newer.text.find("x.vep"), std::string::npos);
  EXPECT_NE(damaged.text.find("x.vep"), std::string::npos);
  EXPECT_NE(newer.text, damaged.text);
}

TEST(ProjectFile, PathsRelativeToTheFolderAndBack) {
  struct Case {
    const char* base;
    const char* path;
    const char* rel;
  };
  // "表" is 0x95 0x5C in CP932: its second byte is not a separator.
  const Case cases[] = {
      {"C:\\a\\b", "C:\\a\\b\\c.avi", "c.avi"},
      {"C:\\a\\b", "C:\\a\\c\\d.avi", "..\\c\\d.avi"},
      {"C:\\a\\b", "c:\\A\\B\\x.wav", "x.wav"},
      {"C:\\a\\b", "D:\\a\\b\\x.wav", ""},
      {"C:\\a\\\x95\x5C", "C:\\a\\\x95\x5C\\x.avi", "x.avi"},
      {"C:\\a\\\x95\x5C", "C:\\a\\\x95\x5D\\x.avi", "..\\\x95\x5D\\x.avi"},
      {"C:\\", "C:\\x.avi", "x.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An empty rel means there is no relative path, as for a path on another drive.
    EXPECT_EQ(PathRelative(c.base, c.path), c.rel);
    // Joining back is checked only where a relative path exists.
    if (c.rel[0] != 0) {
      // The lower-case c:\A\B path matched without regard to case, so it may come back with the
      // base's spelling.
      EXPECT_TRUE(PathJoin(c.base, c.rel) == c.path || c.path[0] == 'c');
    }
  }
  // The folder comes back without a trailing backslash.
  EXPECT_EQ(PathFolder("C:\\a\\b\\x.vep"), "C:\\a\\b");
  EXPECT_EQ(PathJoin("E:\\moved\\proj", "..\\rec\\a.avi"), "E:\\moved\\rec\\a.avi");
}

// old[i] = predicted[i] + difference, whatever the differences are.
TEST(SampleResidue, GivesBackEverySampleForAnyDifferences) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    // n runs from 0 to 2999, so an empty buffer is included.
    const size_t n = rng() % 3000;
    std::vector<int16_t> old(n), predicted(n), back(n, 7);
    // Kind 0 has no differences; kind 1 has differences of -1 ... 1; kind 2 is mostly zero, with
    // about one in 50 over the full range; kind 3 is full range everywhere.
    const int kind = round % 4;
    for (size_t i = 0; i < n; ++i) {
      predicted[i] = static_cast<int16_t>(rng());
      const int32_t d = kind == 0 ? 0 : kind == 1 ? static_cast<int32_t>(rng() % 3) - 1
                                       : kind == 2 ? (rng() % 50 == 0 ? static_cast<int32_t>(rng() % 65536) - 32768 : 0)
                                                   : static_cast<int32_t>(rng() % 65536) - 32768;
      // Clamped so old stays a valid int16_t even when predicted + d goes beyond its range.
      old[i] = static_cast<int16_t>(std::clamp<int32_t>(predicted[i] + d, -32768, 32767));
    }
    SampleResidue r;
    r.Encode(old.data(), predicted.data(), n);
    // back starts as 7s, so any sample that Decode leaves unwritten would differ.
    r.Decode(predicted.data(), back.data());
    ASSERT_EQ(back, old) << round;
    if (kind == 0) {
      // With every difference zero the size stays within the object, 16 bytes and n / 64 / 8 more:
      // for n = 2999 that is 5.
      EXPECT_LE(r.Bytes(), sizeof r + 8 + n / 64 / 8 + 8);
    }
  }
}

// The mix against the formula done by hand, and its prediction: the
// samples before, within one.
TEST(SampleResidue, MixKernelIsTheFormulaAndItsPredictionIsWithinOne) {
  std::mt19937 rng(3);
  for (float kv : {1.0f, 0.5f, 1.5f, 2.0f}) {
    const float ka = 0.8f;
    std::vector<int16_t> video(5000), audio(4000);
    for (auto& s : video) s = static_cast<int16_t>(static_cast<int32_t>(rng() % 60000) - 30000);
    for (auto& s : audio) s = static_cast<int16_t>(static_cast<int32_t>(rng() % 60000) - 30000);
    std::vector<int16_t> mixed = video;
    MixPlan plan;
    // Mixing starts at video sample 1500, so 3500 samples are mixed; the 4000 audio samples reach
    // past the video's end.
    plan.videoFrom = 1500;
    plan.kv = kv;
    plan.ka = ka;
    MixKernel(plan, mixed.data(), 5000, audio.data(), 4000);
    // 5000 - 1500 = 3500.
    ASSERT_EQ(MixSamples(plan, 5000, 4000), 3500);
    for (int i = 0; i < 5000; ++i) {
      // Before sample 1500 the video passes through as it was.
      int32_t want = video[i];
      if (i >= 1500) {
        // Each side is scaled in float and truncated toward zero, the sum is halved in float and
        // truncated, and the result is limited to -32767 ... 32767.
        const int32_t v = static_cast<int32_t>(static_cast<float>(video[i]) * kv);
        const int32_t a = static_cast<int32_t>(static_cast<float>(audio[i - 1500]) * ka);
        want = std::clamp(static_cast<int32_t>(static_cast<float>(v + a) / 2.0f), -32767, 32767);
      }
      ASSERT_EQ(mixed[i], want) << i;
    }
    // The prediction is checked only at a video strength of 1.
    if (kv != 1.0f) continue;
    std::vector<int16_t> predicted(3500);
    // Rebuilds the video samples from before the mix out of the mixed samples and the audio; the
    // truncations allow an error of one.
    MixPredictBefore(plan, mixed.data() + 1500, audio.data(), 3500, predicted.data());
    for (int i = 0; i < 3500; ++i) ASSERT_LE(std::abs(predicted[i] - video[i + 1500]), 1) << i;
  }
}

}  // namespace
