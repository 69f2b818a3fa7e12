// Undo and redo over random command sequences: after every recorded step
// the tables (read here field by field) and every element's sound are
// noted; undoing walks back through exactly those states to the start,
// redoing forward to the end. The elements the history holds are freed
// once and only when no kept state shows them.
//   VEMTRA_UNDO_SEEDS sets how many sequences run (default 100).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/cross_fade.h"
#include "editor/core/document_image.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/picture_length.h"
#include "editor/core/project_file.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/undo_history.h"
#include "editor_fixture.h"

namespace {

// ---- Sound blocks owned by the test (the Win32 side's part) ----------------
struct Blocks {
  // A deque keeps each block where it is as more are added, so pointers handed to ElSoundSet stay
  // valid for the whole run.
  std::deque<std::vector<int16_t>> store;
  int16_t* New(size_t samples) {
    store.emplace_back(samples, 0);
    return store.back().data();
  }
};
// Points at the running walk's blocks while UndoRedoWalk runs, so SilenceRebuild can reach them;
// it is null otherwise.
Blocks* gBlocks = nullptr;

// Gives video element el a fresh zeroed block of the given length. The walk hands it to UndoAttach
// and PictureLengthApply to remake a silent sound.
void SilenceRebuild(int32_t el, size_t samples) { ElSoundSet(0, el, gBlocks->New(samples), samples); }

// Slots whose objects are alive: set at a load, cleared by the real free.
struct LiveReleaser : ElementReleaser {
  bool video[kElMax] = {};
  bool wave[kElMax] = {};
  int doubleFrees = 0;
  // Freeing a slot that is not alive counts as a double free; the walk expects none.
  void VideoElementFree(int32_t el) override {
    if (!video[el]) ++doubleFrees;
    video[el] = false;
  }
  void WaveElementFree(int32_t el) override {
    if (!wave[el]) ++doubleFrees;
    wave[el] = false;
  }
};

// ---- The state as the data model describes it, read field by field ---------
// A hash of a sound, eight bytes at a time.
uint64_t Fnv(const void* p, size_t n, uint64_t h = 1469598103934665603ull) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The unary + prints int8_t and uint8_t values as numbers, not characters.
template <typename T>
void Row(std::ostringstream& o, const char* name, const T* v, int n) {
  o << name << ':';
  for (int i = 0; i < n; ++i) o << ' ' << +v[i];
  o << '\n';
}

// Two states count as the same when their texts are equal, so every field undo must bring back has
// to be written here.
std::string Dump() {
  std::ostringstream o;
  o << "video " << glKukanSuu << ' ' << glKukanPosSuu << ' ' << glTotalFrames << '\n';
  Row(o, "pos", glKukanPos, kKukanPosMax);
  Row(o, "el", glKukanElNum, kKukanMax);
  Row(o, "start", glKukanElStart, kKukanMax);
  for (const int32_t* t : {glKukanX, glKukanY, glKukanW, glKukanH, glKukanX2, glKukanY2, glKukanW2, glKukanH2,
                           glKukanGenteiLeft, glKukanGenteiTop, glKukanGenteiRight, glKukanGenteiBottom,
                           glKukanHantenLR, glKukanHantenUD})
    Row(o, "rect", t, kKukanMax);
  Row(o, "jidou", glKukanJidou, kKukanMax);
  Row(o, "bokashi", glKukanBokashi, kKukanMax);
  Row(o, "renketsu", glKukanRenketsu, kKukanMax);
  Row(o, "teishi", glKukanTeishi, kKukanMax);
  for (const int8_t* t : {EDAkarusaD, EDRGBTsuyosaR, EDRGBTsuyosaG, EDRGBTsuyosaB, EDContrastTsuyosa, EDSaidoTsuyosa})
    Row(o, "ed", t, kKukanMax);
  Row(o, "vol", EDVol, kKukanMax);
  o << "audio " << glWaveKukanSuu << ' ' << glWaveKukanPosSuu << ' ' << glWaveTotalFrames << '\n';
  Row(o, "wpos", glWaveKukanPos, kKukanPosMax);
  Row(o, "wel", glWaveKukanElNum, kKukanMax);
  Row(o, "wstart", glWaveKukanElStart, kKukanMax);
  Row(o, "wrenketsu", glWaveRenketsu, kKukanMax);
  Row(o, "wvol", WaveEDVol, kKukanMax);
  o << "now " << glNowIndex << ' ' << glNowKukanNum << ' ' << glNowElNum << ' ' << glWaveNowIndex << ' '
    << glWaveSentakuKukan << ' ' << +glWaveTrackFlag << ' ' << glSliderX << ' ' << glWaveSliderX << '\n';
  o << "elements " << glLoadNum << ' ' << glLoadSuu << ' ' << glWaveLoadNum << ' ' << glWaveLoadSuu << '\n';
  for (int e = 0; e < kElMax; ++e) {
    o << e << ' ' << glElAviFile[e] << ' ' << glElName[e] << ' ' << glElLength[e] << ' ' << glElFps[e] << ' '
      << glElUsedFrames[e] << ' ' << glElWaveSize[e] << ' ' << glElWaveBytesPerFrame[e] << ' ' << glElOtoZureKoma[e];
    // A sound is hashed only for a slot that holds an element and has data; an empty slot adds no
    // hash.
    if (glElAviFile[e] != 0 && glElWaveData[e] != nullptr) o << " s" << Fnv(glElWaveData[e], glElWaveSize[e]);
    o << " | " << glWaveElAviFile[e] << ' ' << glWaveElName[e] << ' ' << glWaveElLength[e] << ' '
      << glWaveElUsedFrames[e] << ' ' << glWaveElSize[e];
    if (glWaveElAviFile[e] != 0 && glWaveElData[e] != nullptr) o << " s" << Fnv(glWaveElData[e], glWaveElSize[e]);
    o << '\n';
  }
  // The copy buffer and the cut flag are part of the state that undo must bring back.
  const CopyKukan& c = glCopyKukan;
  o << "copy " << +c.valid << ' ' << c.elStart << ' ' << c.length << ' ' << c.elNum << ' ' << c.x << ' ' << c.w2
    << ' ' << +c.vol << ' ' << +c.track << ' ' << +glCutChuu << '\n';
  o << "fade " << glRenketsuSec << ' ' << glWaveRenketsuSec << ' ' << glRenketsuFrames << ' ' << glWaveRenketsuFrames
    << ' ' << +glOtoMazeFlag << ' ' << glMaxFps << ' ' << glFramesPerDot << '\n';
  return o.str();
}

// ---- Random commands ---------------------------------------------------------
struct Run {
  std::mt19937 rng;
  Blocks blocks;
  int loads = 0;
  explicit Run(uint32_t seed) : rng(seed) {}
  // Gives 0 to n - 1, and 0 for n of 0 or less, so calls on an empty track need no guard.
  int32_t R(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }

  // Each sample differs from the one before by -2000 to 2000, kept within ±32767, so the elements
  // get sounds whose hashes differ.
  void RandomSound(int16_t* s, size_t n) {
    int32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      v = std::clamp(v + R(4001) - 2000, -32767, 32767);
      s[i] = static_cast<int16_t>(v);
    }
  }

  void LoadVideo() {
    bool reused = false;
    const std::string path = "C:\\v\\" + std::to_string(R(6)) + ".avi";
    // A shown message ends the command with nothing loaded. When reused is set, no element is
    // registered and no sound is made.
    if (AviSlotTake(path.c_str(), &reused).Shown()) return;
    const int32_t e = glLoadNum;
    if (!reused) {
      const uint32_t frames = 12 + static_cast<uint32_t>(R(60));
      const double fps = R(3) == 0 ? 60.0 : 30.0;
      AviElementRegister(e, 0x1000 + e, 640 + 16 * R(40), 480, fps, frames);
      // 12 frames at 60 fps gives 12 * 44100 / 60 = 8820 samples, the length of the clip.
      const size_t samples = static_cast<size_t>(frames * 44100 / fps);
      int16_t* s = blocks.New(samples);
      RandomSound(s, samples);
      ElSoundSet(0, e, s, samples);
      std::snprintf(glElSourcePath[e], kElNameBytes, "%s", path.c_str());
      live->video[e] = true;
    }
    // The highest rate is worked out again before the element is placed, at a random insert point
    // from 0 to the segment count.
    MaxFpsSaikeisan();
    DropInsertPointSet(1, R(glKukanSuu + 1));
    VideoLoadPlace();
  }

  void LoadPicture() {
    // One to three seconds, and its silence is that long.
    glPictureSeconds = 1 + R(3);
    if (PictureSlotTake("p.bmp").Shown()) return;
    const int32_t e = glLoadNum;
    PictureElementRegister(e, 320 + R(1000), 240 + R(600));
    const size_t samples = PictureSilenceSamples(glPictureSeconds);
    ElSoundSet(0, e, blocks.New(samples), samples);
    live->video[e] = true;
    DropInsertPointSet(1, R(glKukanSuu + 1));
    VideoLoadPlace();
  }

  void LoadWaveElement() {
    if (WaveSlotTake("w.wav").Shown()) return;
    const int32_t w = glWaveLoadNum;
    // A quarter second up to about one and a quarter seconds of sound.
    const size_t samples = 44100 / 4 + static_cast<size_t>(R(44100));
    int16_t* s = blocks.New(samples);
    RandomSound(s, samples);
    ElSoundSet(1, w, s, samples);
    WaveElementRegister(w, 0x2000 + w, 0.0, 0);
    std::snprintf(glWaveElSourcePath[w], kElNameBytes, "C:\\w\\%d.wav", R(1000));
    live->wave[w] = true;
    DropInsertPointSet(2, R(glWaveKukanSuu + 1));
    WaveLoadPlace();
  }

  // Where the user clicks before the command.
  void Click() {
    glWaveTrackFlag = static_cast<uint8_t>(R(2));
    // Positions from 0 to the total, the end included.
    glNowIndex = static_cast<uint32_t>(R(static_cast<int32_t>(glTotalFrames) + 1));
    glSliderX = PosToX(glNowIndex);
    NowLookup();
    // The audio position follows the longer track (the audio arrows, a
    // render): it may stand past a shorter audio track.
    const uint32_t longer = std::max(glTotalFrames, glWaveTotalFrames);
    glWaveNowIndex = static_cast<uint32_t>(R(static_cast<int32_t>(longer) + 1));
    glWaveSliderX = PosToX(glWaveNowIndex);
    WaveNowLookup();
    // The audio position may lie past the audio track, so the selected segment is held to the last
    // one.
    if (glWaveKukanSuu > 0) glWaveSentakuKukan = static_cast<uint16_t>(std::min(glWaveNowKukanNum, glWaveKukanSuu - 1));
  }

  EffectScope Scope() { return static_cast<EffectScope>(R(3)); }

  // One random command; returns its name.
  const char* Command() {
    // Each command acts at a random position on a random track.
    Click();
    // 20 cases, with loads, splits and mixes drawn twice as often as the rest.
    switch (R(20)) {
      case 0:
      case 1: LoadVideo(); return "読み込み";
      case 2: LoadPicture(); return "画像";
      case 3: LoadWaveElement(); return "音";
      case 4:
      case 5:
        if (glWaveTrackFlag == 0) KukanSplit();
        else WaveKukanSplit();
        return "区切る";
      case 6:
        if (glWaveTrackFlag == 0) KukanCopy();
        else WaveKukanCopy();
        return "コピー";
      case 7:
        if (glWaveTrackFlag == 0) KukanPaste();
        else WaveKukanPaste();
        return "貼り付け";
      case 8:
        if (glWaveTrackFlag == 0) {
          if (glKukanSuu > 0) KukanCut();
        } else if (glWaveKukanSuu > 0) {
          WaveKukanCut();
        }
        return "切り取り";
      case 9:
        if (glWaveTrackFlag == 0) {
          if (glKukanSuu > 0) KukanDelete();
        } else if (glWaveKukanSuu > 0) {
          WaveKukanDelete();
        }
        return "削除";
      case 10:
        PictureLengthApply(0.5f + static_cast<float>(R(300)) / 100.0f, R(2) == 0, SilenceRebuild);
        return "区間の長さ";
      case 11: {
        // Effects need a segment; without one only the name is returned.
        if (glKukanSuu == 0) return "効果";
        switch (R(7)) {
          case 0: glNowAkarusa = R(255) - 128; AkarusaStore(Scope()); break;
          case 1: glNowContrastTsuyosa = R(100) - 50; ContrastStore(Scope()); break;
          case 2: glNowSaidoTsuyosa = R(100) - 50; SaidoStore(Scope()); break;
          case 3:
            glNowRTsuyosa = R(100) - 50;
            glNowGTsuyosa = R(100) - 50;
            glNowBTsuyosa = R(100) - 50;
            IroaiStore(Scope());
            break;
          case 4: glNowBokashi = R(5); BokashiStore(Scope()); break;
          case 5: HantenStore(Scope(), R(2), R(2)); break;
          default: GenteiStore(Scope(), R(50), R(50), -R(50), -R(50)); break;
        }
        return "効果";
      }
      case 12:
        if (glKukanSuu > 0) JidouApply(R(3) == 0 ? kJidouTekitou : R(7), R(2) == 0, static_cast<uint32_t>(R(1000)));
        return "自動で動かす";
      case 13:
        switch (R(4)) {
          case 0: RenketsuSet(R(2) == 0); break;
          case 1: RenketsuKaijo(R(2) == 0); break;
          case 2: RenketsuAllSet(R(2) == 0, R(2) == 0, static_cast<uint8_t>(R(2))); break;
          default: RenketsuSecSet(static_cast<float>(100 + R(900)), static_cast<float>(100 + R(900))); break;
        }
        return "連結";
      case 14:
        // A guard whose message is shown skips the command.
        if (!VolGuard().Shown()) VolStore(Scope(), R(101));
        return "音量";
      case 15: WaveShift(); return "ずらす";
      case 16:
        if (!OtoZureGuard().Shown()) OtoZureApply(R(41) - 20);
        return "音ずれ補正";
      case 17:
      case 18:
        if (!MixGuard().Shown()) MixApply();
        return "混ぜる";
      default:
        // The pause flag of the current segment flips only when that segment exists.
        if (glKukanSuu > 0 && glNowKukanNum >= 0 && glNowKukanNum < glKukanSuu)
          glKukanTeishi[glNowKukanNum] ^= 1;
        return "一時停止";
    }
  }

  // Set by UndoRedoWalk before the first command.
  LiveReleaser* live = nullptr;
};

// Every slot the tables use must still be alive: undo must never free an element a state in use
// shows.
void ExpectLiveMatchesTables(const LiveReleaser& live) {
  for (int e = 0; e < kElMax; ++e) {
    if (glElAviFile[e] != 0) {
      ASSERT_TRUE(live.video[e]) << "video slot " << e;
    }
    if (glWaveElAviFile[e] != 0) {
      ASSERT_TRUE(live.wave[e]) << "audio slot " << e;
    }
  }
}

// The image of the current document as a read file gives it: the element
// file fields hold the kind of element, not the open file.
DocImage ImageAsRead() {
  uintptr_t video[kElMax], wave[kElMax];
  for (int e = 0; e < kElMax; ++e) {
    video[e] = glElAviFile[e];
    wave[e] = glWaveElAviFile[e];
    // Video slots keep the picture mark; any other element becomes the plain file mark.
    if (glElAviFile[e] != 0 && glElAviFile[e] != kElPictureMark) glElAviFile[e] = kElFileMark;
    if (glWaveElAviFile[e] != 0) glWaveElAviFile[e] = kElFileMark;
  }
  DocImage image;
  DocImageTake(&image);
  for (int e = 0; e < kElMax; ++e) {
    // The true values are put back at once, so the dumps and the undo history see the document
    // unchanged.
    glElAviFile[e] = video[e];
    glWaveElAviFile[e] = wave[e];
  }
  return image;
}

// The document written as a project and read back is the same image; the
// paths come back absolute and relative to the project's folder.
void ExpectProjectRoundTrip() {
  const std::string text = ProjectText("C:\\p\\q.vep");
  // Read as if the project had moved to D:\moved.
  const ProjectRead r = ProjectParse(text, "D:\\moved\\q.vep");
  ASSERT_EQ(r.result, ProjectReadResult::kOk) << text;
  const DocImage now = ImageAsRead();
  ASSERT_TRUE(r.image.doc == now.doc);
  ASSERT_TRUE(r.image.view == now.view);
  for (int e = 0; e < kElMax; ++e) {
    ASSERT_EQ(r.elPath[e], glElSourcePath[e]);
    if (std::strncmp(glElSourcePath[e], "C:\\v\\", 5) == 0) {
      ASSERT_EQ(r.elPathNear[e], std::string("D:\\v\\") + (glElSourcePath[e] + 5));
    }
  }
}

// Runs `commands` random commands from a fresh document, then undoes every
// step kept and redoes them, checking each state on the way.
void UndoRedoWalk(uint32_t seed, int commands) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  FreshDocument();
  Run run(seed);
  gBlocks = &run.blocks;
  LiveReleaser live;
  run.live = &live;
  UndoAttach(&live, SilenceRebuild);
  // states[0] is the empty document. A state and a name are added only when UndoRecord keeps the
  // step, so names[i] led to states[i + 1].
  std::vector<std::string> states{Dump()};
  std::vector<std::string> names;
  for (int i = 0; i < commands; ++i) {
    const char* what = run.Command();
    if (UndoRecord(what)) {
      states.push_back(Dump());
      names.push_back(what);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectLiveMatchesTables(live));
    // The saved edit is written after every step: each must read back
    // (every fourth is read here, which keeps the walk quick).
    if (i % 4 == 0) ASSERT_EQ(ProjectParse(ProjectText("C:\\p\\q.vep"), "C:\\p\\q.vep").result, ProjectReadResult::kOk)
        << "after " << what;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectProjectRoundTrip());
  // Only the last kUndoStepMax steps are held, so no more undos than that are possible.
  const int kept = std::min<int>(static_cast<int>(names.size()), kUndoStepMax);
  ASSERT_EQ(UndoSteps(), kept);
  const size_t last = states.size() - 1;
  for (int k = 1; k <= kept; ++k) {
    // The k-th undo gives the name of the k-th step from the end and brings back the state before
    // it.
    ASSERT_EQ(Undo(), names[names.size() - static_cast<size_t>(k)]);
    ASSERT_EQ(Dump(), states[last - static_cast<size_t>(k)]) << "after undo " << k;
    ASSERT_NO_FATAL_FAILURE(ExpectLiveMatchesTables(live));
  }
  EXPECT_FALSE(UndoAble());
  // With nothing left to undo, Undo gives an empty name.
  EXPECT_EQ(Undo(), "");
  // Redo walks forward through the same states until the last one is reached again.
  for (int k = kept - 1; k >= 0; --k) {
    ASSERT_FALSE(Redo().empty());
    ASSERT_EQ(Dump(), states[last - static_cast<size_t>(k)]) << "after redo to " << k << " from the end";
    ASSERT_NO_FATAL_FAILURE(ExpectLiveMatchesTables(live));
  }
  EXPECT_FALSE(RedoAble());
  // Half way back, a new command drops the steps ahead; what only they
  // showed is freed.
  for (int k = 0; k < kept / 2; ++k) Undo();
  for (int i = 0; i < 5; ++i) UndoRecord(run.Command());
  // After detaching, a slot must be alive exactly when the tables use it, with no slot freed
  // twice.
  UndoDetach();
  for (int e = 0; e < kElMax; ++e) {
    EXPECT_EQ(live.video[e], glElAviFile[e] != 0) << "video slot " << e;
    EXPECT_EQ(live.wave[e], glWaveElAviFile[e] != 0) << "audio slot " << e;
  }
  EXPECT_EQ(live.doubleFrees, 0);
  gBlocks = nullptr;
}

int Seeds() {
  const char* s = std::getenv("VEMTRA_UNDO_SEEDS");
  // A value that is not a number, or is below 1, gives one sequence.
  return s != nullptr ? std::max(1, std::atoi(s)) : 100;
}

TEST(UndoHistory, RandomCommandsUndoToEveryStateAndRedoToTheEnd) {
  for (int s = 1; s <= Seeds(); ++s) {
    UndoRedoWalk(static_cast<uint32_t>(s), 60);
    // A fatal failure only ends UndoRedoWalk; this stops the remaining seeds.
    if (HasFatalFailure()) return;
  }
}

TEST(UndoHistory, KeepsTheLastHundredSteps) {
  for (uint32_t seed : {7u, 8u}) {
    // 260 commands, so that when more than kUndoStepMax steps are kept the oldest drop out and
    // only the last ones can be undone.
    UndoRedoWalk(seed * 1000, 260);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
