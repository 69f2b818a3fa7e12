// Random sequences of editing commands on both tracks against a reference
// of the editing rules written here: loads dropped where a hint points,
// splits, copies, pastes, cuts, deletes, effects in each scope, fades,
// pause points, audio shifts, sync corrections, mixes and static
// rectangles. After every step the tables must equal the reference's, every
// loaded element must be used, held by the clipboard or released, the flags
// must sit only where a command set them, the current values must be the
// selected segment's, and a timeline that takes the quick save must be one
// whose render would show and sound exactly like its sources.
//
// VEMTRA_EDIT_SEEDS sets the number of sequences (default 300),
// VEMTRA_EDIT_SEED runs one seed and prints its steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/canvas_fit.h"
#include "editor/core/cross_fade.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/quick_save.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor_fixture.h"

#ifdef VEMTRA_EDIT_MODEL_OLD
// The old code had no refusals of its own for these.
EditBox AviLoadRefusal(double, uint32_t) { return {}; }
EditBox PictureLoadRefusal(int32_t) { return {}; }
EditBox WaveLoadRefusal(int32_t) { return {}; }
EditBox MixSoundlessBox(int32_t) { return {}; }
#endif

namespace {

// ---- The reference ------------------------------------------------------------

struct RSeg {
  // Element shown, offset into it, length in positions, the fade and pause flags (0 or 1), volume
  // (50 after a load).
  int32_t el;
  int64_t start, len;
  int renketsu, teishi, vol;
  int look[4];      // brightness, red, green, blue
  bool placed;      // a rectangle other than the canvas fit
};

// A gap's start is never compared with the product's.
struct RWave {
  int32_t el;  // -1 gap
  int64_t start, len;
  int renketsu, vol;
};

// Track 0 is video, using `seg`; track 1 is audio, using `wave`.
struct RClip {
  bool valid = false;
  int track = 0;
  int32_t el = -1;
  RSeg seg{};
  RWave wave{};
};

// Mirrors an element slot: whether it should be loaded, and what the quick-save check needs to
// know about it.
struct REl {
  bool loaded = false;
  bool picture = false;
  bool sound = false;    // carries sound of its own (not silence)
  bool altered = false;  // its sound in memory is not the file's
  // In positions of the project rate.
  int64_t length = 0;
  std::string path;
};

// The reference: both tracks as segment lists, the clipboard, element slots indexed as the
// product's, and whether a mix has taken place.
struct Ref {
  std::vector<RSeg> v;
  std::vector<RWave> a;
  RClip clip;
  REl vel[kElMax];
  REl wel[kElMax];
  bool mixed = false;

  // Boundary i is the sum of the lengths before it; i past the end gives the total. Lengths 100,
  // 50: VPos(0) = 0, VPos(1) = 100, VPos(2) = 150.
  int64_t VPos(size_t i) const {
    int64_t p = 0;
    for (size_t k = 0; k < i && k < v.size(); ++k) p += v[k].len;
    return p;
  }
  int64_t VTotal() const { return VPos(v.size()); }
  int64_t APos(size_t i) const {
    int64_t p = 0;
    for (size_t k = 0; k < i && k < a.size(); ++k) p += a[k].len;
    return p;
  }
  int64_t ATotal() const { return APos(a.size()); }
  // Segment under position p: the one that starts at or before it; the end
  // of the track belongs to the last one on the video track and to none
  // (one past the last) on the audio track.
  size_t VSeg(int64_t p) const {
    size_t s = 0;
    for (size_t k = 0; k < v.size(); ++k)
      if (VPos(k) <= p) s = k;
    return s;
  }
  // With lengths 100, 50, p = 150 gives 2, one past the last.
  size_t ASeg(int64_t p) const {
    if (p >= ATotal()) return a.size();
    size_t s = 0;
    for (size_t k = 0; k < a.size(); ++k)
      if (APos(k) <= p) s = k;
    return s;
  }
  // Positions of element e used on the video track, compared with the product's glElUsedFrames.
  int64_t VUsed(int32_t e) const {
    int64_t n = 0;
    for (const RSeg& s : v)
      if (s.el == e) n += s.len;
    return n;
  }
  int64_t AUsed(int32_t e) const {
    int64_t n = 0;
    for (const RWave& s : a)
      if (s.el == e) n += s.len;
    return n;
  }

  // After the deletion of a segment of element e: e is released when
  // nothing uses it any more, unless the deletion was a cut (the clipboard
  // holds it then).
  void Settle(int track, int32_t e, bool cut) {
    if (e < 0) return;
    REl& el = track == 0 ? vel[e] : wel[e];
    const int64_t used = track == 0 ? VUsed(e) : AUsed(e);
    // The cut exemption holds only when the clipboard holds e on the same track.
    if (el.loaded && used == 0 && !(cut && clip.valid && clip.track == track && clip.el == e)) el.loaded = false;
  }

  // The clipboard is overwritten: an element kept for it alone goes.
  void ClipSet(const RClip& c) {
    const RClip old = clip;
    clip = c;
    if (!old.valid || (old.track == c.track && old.el == c.el) || old.el < 0) return;
    REl& e = old.track == 0 ? vel[old.el] : wel[old.el];
    if (e.loaded && (old.track == 0 ? VUsed(old.el) : AUsed(old.el)) == 0) e.loaded = false;
  }

  // True when p lies within d of any boundary, including 0 and the total.
  bool VNear(int64_t p, int64_t d) const {
    for (size_t k = 0; k <= v.size(); ++k)
      if (std::llabs(p - VPos(k)) <= d) return true;
    return false;
  }
  bool ANear(int64_t p, int64_t d) const {
    for (size_t k = 0; k <= a.size(); ++k)
      if (std::llabs(p - APos(k)) <= d) return true;
    return false;
  }

  // A split at p: the new piece shows the same element from p on, with the
  // look and volume of the piece it was cut from and no flags.
  bool VSplit(int64_t p) {
    if (v.size() >= 50 || p <= 0 || p >= VTotal() || VNear(p, 1)) return false;
    const size_t s = VSeg(p);
    const int64_t off = p - VPos(s);
    RSeg n = v[s];
    n.start += off;
    n.len -= off;
    n.renketsu = 0;
    n.teishi = 0;
    v[s].len = off;
    v.insert(v.begin() + static_cast<long>(s) + 1, n);
    return true;
  }
  // A lone gap is removed, a gap before a single sound stays, and one trailing gap is dropped.
  void ATidy() {
    if (a.size() == 1 && a[0].el < 0) a.clear();
    else if (a.size() == 2 && a[0].el < 0 && a[1].el >= 0) return;
    else if (!a.empty() && a.back().el < 0) a.pop_back();
  }
  // Same refusals as VSplit; a gap's new piece gets start 0, a sound's piece starts off positions
  // later.
  bool ASplit(int64_t p) {
    if (a.size() >= 50 || p <= 0 || p >= ATotal() || ANear(p, 1)) return false;
    const size_t s = ASeg(p);
    const int64_t off = p - APos(s);
    RWave n = a[s];
    n.start = n.el >= 0 ? n.start + off : 0;
    n.len -= off;
    n.renketsu = 0;
    a[s].len = off;
    a.insert(a.begin() + static_cast<long>(s) + 1, n);
    ATidy();
    return true;
  }
  // Where a paste at p goes; -1 refused.
  long VPasteIndex(int64_t p) {
    const size_t n = v.size();
    if (n >= 50) return -1;
    if (n == 0) return 0;
    const size_t s = VSeg(p);
    if (s == 0 && p <= 1) return 0;
    if (s == n - 1 && p >= VTotal() - 3) return static_cast<long>(n);
    for (size_t j = 0; j < n; ++j)
      if (std::llabs(p - VPos(j)) <= 4) return static_cast<long>(j);
    if (n >= 49 || !VSplit(p)) return -1;
    return static_cast<long>(s) + 1;
  }
  // As VPasteIndex, except that the track's end, where ASeg gives one past the last, also counts
  // as after the last segment.
  long APasteIndex(int64_t p) {
    const size_t n = a.size();
    if (n >= 50) return -1;
    if (n == 0) return 0;
    const size_t s = ASeg(p);
    if (s == 0 && p <= 1) return 0;
    // The last segment's last positions, or the track's end: after it.
    if (s + 1 >= n && p >= ATotal() - 3) return static_cast<long>(n);
    for (size_t j = 0; j < n; ++j)
      if (std::llabs(p - APos(j)) <= 4) return static_cast<long>(j);
    if (n >= 49 || !ASplit(p)) return -1;
    return static_cast<long>(s) + 1;
  }
};

// ---- The product, driven as the Win32 side drives it ----------------------------

std::vector<int16_t> gVSound[kElMax];
std::vector<int16_t> gASound[kElMax];

struct Fault {
  std::string what;
};

// Prints both tables as element@start+length with flags, appended to every fault and shown after
// each step when verbose.
std::string Describe() {
  std::ostringstream o;
  o << "video:";
  for (int32_t i = 0; i < glKukanSuu; ++i)
    o << " [" << glKukanElNum[i] << "@" << glKukanElStart[i] << "+" << KukanLength(i) << " r"
      << int(glKukanRenketsu[i]) << " t" << int(glKukanTeishi[i]) << "]";
  o << "\naudio:";
  for (int32_t i = 0; i < glWaveKukanSuu; ++i)
    o << " [" << glWaveKukanElNum[i] << "@" << glWaveKukanElStart[i] << "+" << WaveKukanLength(i) << " r"
      << int(glWaveRenketsu[i]) << "]";
  return o.str();
}

// One seeded run: each step drives the product through the same calls the window code makes,
// applies the editing rules to ref_, then Check compares the two.
class Sequence {
 public:
  // The sound buffers and per-element sync offsets are namespace-level, so they are reset here for
  // each seed.
  explicit Sequence(uint32_t seed, bool verbose) : rng_(seed), verbose_(verbose) {
    FreshDocument();
    EffectValuesShokika();
    glOtoMazeFlag = 0;
    for (auto& s : gVSound) s.clear();
    for (auto& s : gASound) s.clear();
    for (int32_t e = 0; e < kElMax; ++e) glElOtoZureKoma[e] = 0;
  }

  // Runs `steps` random commands; the first fault ends the run.
  bool Go(int steps, Fault* fault) {
    for (int i = 0; i < steps; ++i) {
      const std::string op = Step();
      if (verbose_) std::printf("%3d %s\n%s\n", i, op.c_str(), Describe().c_str());
      std::string why;
      if (!Check(&why)) {
        fault->what = op + ": " + why;
        return false;
      }
    }
    return true;
  }

 private:
  std::mt19937 rng_;
  bool verbose_;
  Ref ref_;
  int paths_ = 0;

  // Draws from 0 to n - 1; n must be positive.
  int R(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  // A slider position biased to the ends and the boundaries of the track.
  int64_t Position(bool wave) {
    const int64_t total = wave ? ref_.ATotal() : ref_.VTotal();
    const size_t n = wave ? ref_.a.size() : ref_.v.size();
    if (total <= 0) return 0;
    switch (R(4)) {
      case 0: return std::max<int64_t>(0, total - R(5));
      case 1: {
        const int64_t b = wave ? ref_.APos(static_cast<size_t>(R(static_cast<int>(n) + 1)))
                               : ref_.VPos(static_cast<size_t>(R(static_cast<int>(n) + 1)));
        return std::clamp<int64_t>(b + R(11) - 5, 0, total);
      }
      default: return R(static_cast<int>(total) + 1);
    }
  }

  // Refreshes the selection and the current values as the view would, which Check later compares
  // with the selected segment.
  void VideoSlider(int64_t p) {
    glWaveTrackFlag = 0;
    glNowIndex = static_cast<uint32_t>(p);
    NowLookup();
    NowValuesLoad(glNowKukanNum);  // the view's refresh of the selection
  }
  // The lookup's segment is clamped to the last one, so a slider at the track's end selects the
  // last segment and an empty track selects 0.
  void WaveSlider(int64_t p) {
    glWaveTrackFlag = 1;
    glWaveNowIndex = static_cast<uint32_t>(p);
    WaveNowLookup();
    const int32_t s = std::min(glWaveNowKukanNum, std::max(glWaveKukanSuu - 1, 0));
    glWaveSentakuKukan = static_cast<uint16_t>(s);
  }

  // The drop's hint: the insertion index the time bar showed.
  long Hint(bool wave) { return R(static_cast<int>(wave ? ref_.a.size() : ref_.v.size()) + 1); }

  // Cross-fades a picture or sound load sets on the new segment and the next.
  void RefLoadFades(bool wave, size_t k) {
    if (!wave) {
      if (k > 0) ref_.v[k].renketsu = 1;
      if (k + 1 < ref_.v.size()) ref_.v[k + 1].renketsu = 1;
      return;
    }
    auto fade = [&](size_t i) {
      if (i >= ref_.a.size() || ref_.a[i].el < 0 || i == 0) return;
      if (i == 1 && ref_.a[0].el < 0) return;
      ref_.a[i].renketsu = 1;
    };
    fade(k);
    fade(k + 1);
  }
  // Product side of the picture load's fades: the flag is set on i, then cleared on slot 0 and on
  // the slot after the last segment.
  void MaeRenketsu(int32_t i) {
    if (i >= 0 && i < kKukanMax) glKukanRenketsu[i] = 1;
    glKukanRenketsu[0] = 0;
    if (glKukanSuu < kKukanMax) glKukanRenketsu[glKukanSuu] = 0;
  }
  // The same guards as the reference's audio fade: no gaps, not the first segment, not a sound
  // after a leading gap.
  void WaveMaeRenketsu(int32_t i) {
    if (i < 0 || i >= glWaveKukanSuu || glWaveKukanElNum[i] < 0) return;
    if (i == 1 && glWaveKukanElNum[0] < 0) return;
    glWaveRenketsu[i] = 1;
    glWaveRenketsu[0] = 0;
    if (glWaveKukanSuu < kKukanMax) glWaveRenketsu[glWaveKukanSuu] = 0;
  }

  // Reference side of a load that makes a segment of `length` at k.
  void RefVideoLoaded(int32_t e, long k, int64_t length, bool picture, bool sound, const std::string& path) {
    REl& el = ref_.vel[e];
    if (!el.loaded) {
      el = REl{};
      el.loaded = true;
      el.picture = picture;
      el.sound = sound;
      el.length = length;
      el.path = path;
    }
    RClip c;
    c.valid = true;
    c.track = 0;
    c.el = e;
    c.seg = RSeg{e, 0, length, 0, 0, 50, {0, 0, 0, 0}, false};
    ref_.v.insert(ref_.v.begin() + k, c.seg);
    ref_.ClipSet(c);
    if (picture) RefLoadFades(false, static_cast<size_t>(k));
  }

  std::string LoadAvi() {
    const bool wave = false;
    const long k = Hint(wave);
    // Files of 1 ... 5 frames, longer ones, and files that make nothing.
    int64_t length = R(3) == 0 ? 1 + R(5) : 20 + R(300);
    double fps = 60.0;
    // Two draws in twelve give a rate of 0 or of a million, one gives no frames.
    const int bad = R(12);
    if (bad == 0) length = 0;
    if (bad == 1) fps = 0.0;
    if (bad == 2) fps = 1.0e6;
    std::string path;
    bool redrop = false;
    // One load in five redrops the path of a loaded recording, with its length and a sensible
    // rate, so the product's reuse path is exercised.
    if (R(5) == 0) {
      for (int32_t e = 0; e < kElMax; ++e)
        if (ref_.vel[e].loaded && !ref_.vel[e].picture && R(2) == 0) {
          path = ref_.vel[e].path;
          length = ref_.vel[e].length;
          fps = 60.0;
          redrop = true;
          break;
        }
    }
    if (path.empty()) path = "C:\\v\\" + std::to_string(paths_++) + ".avi";
    const bool sound = R(4) != 0;
    std::ostringstream op;
    op << "load avi " << path << " len " << length << " fps " << fps << " at " << k << (sound ? "" : " silent");

    bool reused = false;
    if (AviSlotTake(path.c_str(), &reused).Shown()) return op.str() + " refused";
    const int32_t e = glLoadNum;
    // A file without frames or without a sensible rate makes nothing.
    const bool nothing = !reused && (length == 0 || !(fps > 0.0) || fps > 1000.0);
    if (!reused) {
      if (AviLoadRefusal(fps, static_cast<uint32_t>(length)).Shown()) return op.str() + " refused (nothing in it)";
      AviElementRegister(e, 0x1000 + e, 1296, 728, fps, static_cast<uint32_t>(length));
      // Sound runs 735 samples per frame, 44100 / 60, filled with a sawtooth from -1000 to 999 so
      // it is not silence.
      gVSound[e].assign(sound ? static_cast<size_t>(length) * 735 : 0, 0);
      for (size_t i = 0; i < gVSound[e].size(); ++i) gVSound[e][i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
      ElSoundSet(0, e, sound ? gVSound[e].data() : nullptr, gVSound[e].size());
    }
    MaxFpsSaikeisan();
    DropInsertPointSet(1, static_cast<int32_t>(k));
    const EditBox placed = VideoLoadPlace();
    // A load that makes nothing leaves the reference unchanged whether or not the product shows a
    // box.
    if (nothing) return op.str() + (placed.Shown() ? " refused" : " made nothing");
    if (placed.Shown()) return op.str() + " paste refused";
    // A reused element keeps the sound flag of its first load.
    const bool hadSound = reused ? ref_.vel[e].sound : sound;
    RefVideoLoaded(e, k, length, false, hadSound, path);
    (void)redrop;
    return op.str() + " slot " + std::to_string(e);
  }

  std::string LoadPicture() {
    const long k = Hint(false);
    // Whole seconds, and pictures shorter than a second.
    const int seconds = R(4) == 0 ? 0 : 1 + R(3);
    std::ostringstream op;
    op << "load picture " << seconds << " s at " << k;
    if (PictureSlotTake("p.bmp").Shown()) return op.str() + " refused";
    const int32_t e = glLoadNum;
    glPictureSeconds = seconds;
    if (PictureLoadRefusal(seconds).Shown()) return op.str() + " refused (under a second)";
    PictureElementRegister(e, 800, 600);
    gVSound[e].assign(PictureSilenceSamples(seconds), 0);
    ElSoundSet(0, e, gVSound[e].data(), gVSound[e].size());
    DropInsertPointSet(1, static_cast<int32_t>(k));
    const EditBox placed = VideoLoadPlace();
    // When placement succeeds the product's fades are set on the new segment and the next,
    // mirrored by RefLoadFades.
    if (!placed.Shown()) {
      const int32_t s = glNowKukanNum;
      MaeRenketsu(s);
      if (s + 1 < glKukanSuu) MaeRenketsu(s + 1);
    }
    if (seconds == 0) return op.str() + " made nothing";
    if (placed.Shown()) return op.str() + " paste refused";
    // The reference counts 60 positions per second of picture.
    RefVideoLoaded(e, k, static_cast<int64_t>(60.0 * seconds), true, false, "p.bmp");
    return op.str() + " slot " + std::to_string(e);
  }

  std::string LoadWave() {
    const long k = Hint(true);
    // Sounds of a few frames, longer ones, and shorter than a frame.
    size_t samples = R(3) == 0 ? static_cast<size_t>(735 * (1 + R(6))) : static_cast<size_t>(735 * (20 + R(300)));
    // One in ten is under 700 samples, less than a frame.
    if (R(10) == 0) samples = static_cast<size_t>(R(700));
    std::ostringstream op;
    op << "load wav " << samples << " samples at " << k;
    if (WaveSlotTake("w.wav").Shown()) return op.str() + " refused";
    const int32_t w = glWaveLoadNum;
    gASound[w].assign(samples, 0);
    for (size_t i = 0; i < samples; ++i) gASound[w][i] = static_cast<int16_t>((i * 53) % 3000 - 1500);
    ElSoundSet(1, w, gASound[w].data(), samples);
    WaveElementRegister(w, 0x2000 + w, 0.0, 0);
    if (WaveLoadRefusal(w).Shown()) return op.str() + " refused (under a frame)";
    DropInsertPointSet(2, static_cast<int32_t>(k));
    const EditBox placed = WaveLoadPlace();
    if (!placed.Shown()) {
      const int32_t s = glWaveSentakuKukan;
      WaveMaeRenketsu(s);
      if (s + 1 < glWaveKukanSuu) WaveMaeRenketsu(s + 1);
    }
    // Less than one frame of the project rate makes nothing.
    if (glWaveElLength[w] == 0) return op.str() + " made nothing";
    if (placed.Shown()) return op.str() + " paste refused";
    REl& el = ref_.wel[w];
    el = REl{};
    el.loaded = true;
    el.length = glWaveElLength[w];
    el.sound = true;
    RClip c;
    c.valid = true;
    c.track = 1;
    c.el = w;
    c.wave = RWave{w, 0, static_cast<int64_t>(glWaveElLength[w]), 0, 50};
    ref_.a.insert(ref_.a.begin() + k, c.wave);
    ref_.ClipSet(c);
    RefLoadFades(true, static_cast<size_t>(k));
    return op.str() + " slot " + std::to_string(w);
  }

  // On the audio track the reference refuses a split when both tracks are empty; "disagrees" marks
  // a step where the product's refusal and the reference's differ.
  std::string Split(bool wave) {
    const int64_t p = Position(wave);
    if (wave) {
      WaveSlider(p);
      const bool ok = ref_.a.empty() && ref_.v.empty() ? false : ref_.ASplit(p);
      const EditBox b = KukanSplit();
      return "audio split at " + std::to_string(p) + (b.Shown() ? " refused" : "") +
             (ok == b.Shown() ? " (reference disagrees)" : "");
    }
    VideoSlider(p);
    const bool ok = ref_.VSplit(p);
    const EditBox b = KukanSplit();
    return "video split at " + std::to_string(p) + (b.Shown() ? " refused" : "") +
           (ok == b.Shown() && !(ref_.v.empty() && ref_.a.empty()) ? " (reference disagrees)" : "");
  }

  // Audio copy or cut is refused while the track has any gap; a video cut of the only remaining
  // segment is refused.
  std::string Copy(bool wave, bool cut) {
    const int64_t p = Position(wave);
    std::string op = std::string(wave ? "audio " : "video ") + (cut ? "cut" : "copy") + " at " + std::to_string(p);
    if (wave) {
      WaveSlider(p);
      if (ref_.a.empty()) {
        (cut ? WaveKukanCut() : WaveKukanCopy());
        return op + " (empty)";
      }
      bool gap = false;
      for (const RWave& s : ref_.a) gap |= s.el < 0;
      // The product's selection, clamped by WaveSlider, names the segment copied.
      const size_t sel = glWaveSentakuKukan;
      const EditBox b = cut ? WaveKukanCut() : WaveKukanCopy();
      if (gap) return op + (b.Shown() ? " refused" : " (reference refuses)");
      RClip c;
      c.valid = true;
      c.track = 1;
      c.el = ref_.a[sel].el;
      c.wave = ref_.a[sel];
      ref_.ClipSet(c);
      if (cut) RefWaveDelete(sel, true);
      return op + " segment " + std::to_string(sel);
    }
    VideoSlider(p);
    if (ref_.v.empty()) return op + " (empty)";
    const size_t sel = ref_.VSeg(p);
    if (cut && ref_.v.size() <= 1) {
      const EditBox b = KukanCut();
      return op + (b.Shown() ? " refused" : " (reference refuses)");
    }
    if (cut) KukanCut();
    else KukanCopy();
    RClip c;
    c.valid = true;
    c.track = 0;
    c.el = ref_.v[sel].el;
    c.seg = ref_.v[sel];
    ref_.ClipSet(c);
    if (cut) RefVideoDelete(sel, true);
    return op + " segment " + std::to_string(sel);
  }

  // After removal the new first segment loses its fade flag.
  void RefVideoDelete(size_t sel, bool cut) {
    const int32_t e = ref_.v[sel].el;
    ref_.v.erase(ref_.v.begin() + static_cast<long>(sel));
    if (!ref_.v.empty()) ref_.v[0].renketsu = 0;
    ref_.Settle(0, e, cut);
  }
  // A sound right after a gap takes the gap with it: [gap, s1, s2] minus s1 leaves [s2], then the
  // track is tidied.
  void RefWaveDelete(size_t sel, bool cut) {
    const int32_t e = ref_.a[sel].el;
    if (sel > 0 && ref_.a[sel - 1].el < 0) ref_.a.erase(ref_.a.begin() + static_cast<long>(sel) - 1,
                                                       ref_.a.begin() + static_cast<long>(sel) + 1);
    else ref_.a.erase(ref_.a.begin() + static_cast<long>(sel));
    if (!ref_.a.empty()) ref_.a[0].renketsu = 0;
    ref_.ATidy();
    ref_.Settle(1, e, cut);
  }

  std::string Delete(bool wave) {
    const int64_t p = Position(wave);
    std::string op = std::string(wave ? "audio" : "video") + " delete at " + std::to_string(p);
    if (wave) {
      WaveSlider(p);
      if (ref_.a.empty()) return op + " (empty)";
      // The reference deletes the segment the product selected.
      const size_t sel = glWaveSentakuKukan;
      WaveKukanDelete();
      RefWaveDelete(sel, false);
      return op + " segment " + std::to_string(sel);
    }
    VideoSlider(p);
    if (ref_.v.empty()) return op + " (empty)";
    const size_t sel = ref_.VSeg(p);
    KukanDelete();
    RefVideoDelete(sel, false);
    return op + " segment " + std::to_string(sel);
  }

  // Whether a paste is possible is decided from the reference first; the product is called
  // regardless, so its refusals are exercised while the reference stays unchanged.
  std::string Paste(bool wave) {
    const int64_t p = Position(wave);
    std::string op = std::string(wave ? "audio" : "video") + " paste at " + std::to_string(p);
    const RClip c = ref_.clip;
    const bool pastable = c.valid && c.track == (wave ? 1 : 0) &&
                          (wave ? ref_.wel[c.el].loaded : ref_.vel[c.el].loaded);
    if (wave) {
      WaveSlider(p);
      int32_t k = -1;
      const EditBox b = WaveKukanPaste(&k);
      if (!pastable) return op + " (nothing to paste)";
      const long rk = ref_.APasteIndex(p);
      if (rk < 0) return op + (b.Shown() ? " refused" : " (reference refuses)");
      RWave s = c.wave;
      // A segment pasted first loses its fade flag.
      if (rk == 0) s.renketsu = 0;
      ref_.a.insert(ref_.a.begin() + rk, s);
      ref_.ATidy();
      return op + " into " + std::to_string(rk);
    }
    VideoSlider(p);
    int32_t k = -1;
    const EditBox b = KukanPaste(&k);
    if (!pastable) return op + " (nothing to paste)";
    const long rk = ref_.VPasteIndex(p);
    if (rk < 0) return op + (b.Shown() ? " refused" : " (reference refuses)");
    RSeg s = c.seg;
    if (rk == 0) s.renketsu = 0;
    ref_.v.insert(ref_.v.begin() + rk, s);
    // The video track's first segment never carries a fade flag after a paste.
    ref_.v[0].renketsu = 0;
    return op + " into " + std::to_string(rk);
  }

  // A dialog that changes one of the values (the rest shown as they are)
  // and stores them in a scope.
  std::string Effect() {
    if (ref_.v.empty()) return "effect (empty)";
    const int64_t p = Position(false);
    VideoSlider(p);
    const size_t sel = ref_.VSeg(p);
    const int which = R(4);
    const int value = R(41) - 20;
    const EffectScope scope = static_cast<EffectScope>(R(3));
    if (which == 0) {
      glNowAkarusa = value;
      AkarusaStore(scope);
    } else {
      int32_t* rgb[3] = {&glNowRTsuyosa, &glNowGTsuyosa, &glNowBTsuyosa};
      *rgb[which - 1] = value;
      IroaiStore(scope);
    }
    int look[4];
    for (int i = 0; i < 4; ++i) look[i] = ref_.v[sel].look[i];
    // A colour store writes all three colours as the selection shows them with the one changed, so
    // segments in scope take the selection's other colours too; brightness writes only itself.
    look[which] = value;
    const int32_t el = ref_.v[sel].el;
    for (size_t i = 0; i < ref_.v.size(); ++i) {
      const bool in = scope == kScopeAll || (scope == kScopeNowKukan && i == sel) ||
                      (scope == kScopeSameEl && ref_.v[i].el == el);
      if (!in) continue;
      if (which == 0) ref_.v[i].look[0] = value;
      else for (int c = 1; c < 4; ++c) ref_.v[i].look[c] = look[c];
    }
    return "effect " + std::to_string(which) + " = " + std::to_string(value) + " scope " +
           std::to_string(static_cast<int>(scope)) + " at " + std::to_string(p);
  }

  // Sets the fade flag on the selected segment, and with `zengo` on the next one too; the first
  // segment is never flagged.
  std::string Fade(bool wave) {
    const int64_t p = Position(wave);
    const bool zengo = R(2) == 0;
    std::string op = std::string(wave ? "audio" : "video") + (zengo ? " fade both at " : " fade before at ") +
                     std::to_string(p);
    if (wave) {
      WaveSlider(p);
      const bool any = [&] {
        for (const RWave& s : ref_.a)
          if (s.el >= 0) return true;
        return false;
      }();
      RenketsuSet(zengo);
      if (!any) return op + " (no sound)";
      const size_t s = glWaveSentakuKukan;
      // The product is expected to leave the flags alone on a gap, the first segment, or a sound
      // after a leading gap.
      if (s >= ref_.a.size() || ref_.a[s].el < 0 || (s == 1 && ref_.a[0].el < 0)) return op + " (nothing)";
      if (s > 0) ref_.a[s].renketsu = 1;
      if (zengo && s + 1 < ref_.a.size()) ref_.a[s + 1].renketsu = 1;
      return op;
    }
    VideoSlider(p);
    RenketsuSet(zengo);
    if (ref_.v.empty()) return op + " (empty)";
    const size_t s = ref_.VSeg(p);
    if (s > 0) ref_.v[s].renketsu = 1;
    if (zengo && s + 1 < ref_.v.size()) ref_.v[s + 1].renketsu = 1;
    return op;
  }

  // Toggles the pause flag in the product's table directly at the selection, and in the reference
  // at the segment under p; the two must be the same segment.
  std::string Pause() {
    if (ref_.v.empty()) return "pause point (empty)";
    const int64_t p = Position(false);
    VideoSlider(p);
    const size_t s = ref_.VSeg(p);
    const uint8_t on = glKukanTeishi[glNowKukanNum] ? 0 : 1;
    glKukanTeishi[glNowKukanNum] = on;
    ref_.v[s].teishi = on;
    return "pause point " + std::to_string(on) + " on " + std::to_string(s);
  }

  // Marks the segment as placed, which rules out the quick save for it.
  std::string Place() {
    if (ref_.v.empty()) return "place (empty)";
    const int64_t p = Position(false);
    VideoSlider(p);
    const size_t s = ref_.VSeg(p);
    // The position dialog writes one rectangle into both ends: the element
    // at its own size, centred.
    const int32_t e = glKukanElNum[glNowKukanNum];
    glKukanW[glNowKukanNum] = glKukanW2[glNowKukanNum] = glElWidth[e];
    glKukanH[glNowKukanNum] = glKukanH2[glNowKukanNum] = glElHeight[e];
    glKukanX[glNowKukanNum] = glKukanX2[glNowKukanNum] = (kGamenWidth - glElWidth[e]) / 2;
    glKukanY[glNowKukanNum] = glKukanY2[glNowKukanNum] = (kGamenHeight - glElHeight[e]) / 2;
    ref_.v[s].placed = true;
    return "static rectangle on " + std::to_string(s);
  }

  // Allowed only with at most one sound and the audio selection under the audio slider; the result
  // is a gap of vp positions (none when vp is 0) then the sound with its fade cleared. Sound at
  // index 2 and vp = 30 gives [gap 30, sound].
  std::string Shift() {
    const int64_t vp = Position(false), ap = Position(true);
    VideoSlider(vp);
    WaveSlider(ap);
    const std::string op = "audio shift to " + std::to_string(vp) + " from " + std::to_string(ap);
    std::vector<size_t> sounds;
    for (size_t i = 0; i < ref_.a.size(); ++i)
      if (ref_.a[i].el >= 0) sounds.push_back(i);
    const size_t sel = glWaveSentakuKukan;
    const EditBox b = WaveShift();
    if (sounds.size() >= 2 || ref_.ASeg(ap) != sel) return op + (b.Shown() ? " refused" : " (reference refuses)");
    if (sounds.empty()) return op + " (no sound)";
    RWave s = ref_.a[sounds[0]];
    s.renketsu = 0;
    ref_.a.clear();
    if (vp > 0) ref_.a.push_back(RWave{-1, 0, vp, 0, 50});
    ref_.a.push_back(s);
    return op;
  }

  std::string Sync() {
    if (ref_.v.empty()) return "sync (empty)";
    const int64_t p = Position(false);
    VideoSlider(p);
    // Corrections of -10 to 10 frames; only a nonzero one on an element with sound makes its sound
    // differ from the file.
    const int frames = R(21) - 10;
    const int32_t e = ref_.v[ref_.VSeg(p)].el;
    OtoZureApply(frames);
    if (frames != 0 && ref_.vel[e].sound) ref_.vel[e].altered = true;
    return "sync correction " + std::to_string(frames) + " on element " + std::to_string(e);
  }

  // Refused with no video, with other than one sound segment, or on the audio track with more than
  // one video segment; the sound goes into the video segment under its start.
  std::string Mix() {
    const int64_t vp = Position(false);
    VideoSlider(vp);
    glWaveTrackFlag = static_cast<uint8_t>(R(2));
    const EditBox b = MixGuard();
    int sounds = 0;
    size_t k = 0;
    for (size_t i = 0; i < ref_.a.size(); ++i)
      if (ref_.a[i].el >= 0) ++sounds, k = i;
    const bool refused = ref_.v.empty() || sounds != 1 || (glWaveTrackFlag == 1 && ref_.v.size() > 1);
    if (refused) return std::string("mix") + (b.Shown() ? " refused" : " (reference refuses)");
    const int64_t at = ref_.APos(k);
    const size_t seg = ref_.VSeg(at);
    const int32_t e = ref_.v[seg].el;
    if (!ref_.vel[e].sound) {
      const EditBox nb = MixSoundlessBox(e);
      if (nb.Shown()) return "mix into a video without sound: refused";
    }
    MixApply();
    ref_.vel[e].altered = true;
    ref_.mixed = true;
    return "mix into segment " + std::to_string(seg) + " element " + std::to_string(e);
  }

  // Out of twenty draws: 2 recording loads, 1 picture, 1 sound, 2 splits, 1 copy, 1 cut, 3 pastes,
  // 1 delete, 2 effects and one each for the rest; track commands use audio one time in three.
  std::string Step() {
    const bool wave = R(3) == 0;
    switch (R(20)) {
      case 0: case 1: return LoadAvi();
      case 2: return LoadPicture();
      case 3: return LoadWave();
      case 4: case 5: return Split(wave);
      case 6: return Copy(wave, false);
      case 7: return Copy(wave, true);
      case 8: case 9: return Paste(wave);
      case 10: return Delete(wave);
      case 11: case 12: return Effect();
      case 13: return Fade(wave);
      case 14: return Pause();
      case 15: return Place();
      case 16: return Shift();
      case 17: return Sync();
      case 18: return Mix();
      default: return Paste(wave);
    }
  }

  // ---- The checks -------------------------------------------------------------------

  bool Check(std::string* why) {
    std::ostringstream o;
    // Tables consistent and equal to the reference.
    if (glKukanSuu != static_cast<int32_t>(ref_.v.size()) || glKukanPosSuu != glKukanSuu + 1 || glKukanPos[0] != 0 ||
        glTotalFrames != glKukanPos[glKukanSuu]) {
      o << "video table shape: " << glKukanSuu << " segments, reference " << ref_.v.size();
      return Fail(o, why);
    }
    for (int32_t i = 0; i < glKukanSuu; ++i) {
      const RSeg& r = ref_.v[static_cast<size_t>(i)];
      if (glKukanElNum[i] != r.el || glKukanElStart[i] != r.start || KukanLength(i) != r.len) {
        o << "video segment " << i << " shows " << glKukanElNum[i] << "@" << glKukanElStart[i] << "+"
          << KukanLength(i) << ", reference " << r.el << "@" << r.start << "+" << r.len;
        return Fail(o, why);
      }
      if (glKukanRenketsu[i] != r.renketsu || glKukanTeishi[i] != r.teishi) {
        o << "flags of video segment " << i << ": fade " << int(glKukanRenketsu[i]) << " pause "
          << int(glKukanTeishi[i]) << ", set by commands: " << r.renketsu << " " << r.teishi;
        return Fail(o, why);
      }
      if (EDAkarusaD[i] != r.look[0] || EDRGBTsuyosaR[i] != r.look[1] || EDRGBTsuyosaG[i] != r.look[2] ||
          EDRGBTsuyosaB[i] != r.look[3]) {
        o << "look of video segment " << i << ": " << int(EDAkarusaD[i]) << " " << int(EDRGBTsuyosaR[i]) << " "
          << int(EDRGBTsuyosaG[i]) << " " << int(EDRGBTsuyosaB[i]) << ", stored by commands: " << r.look[0] << " "
          << r.look[1] << " " << r.look[2] << " " << r.look[3];
        return Fail(o, why);
      }
      if (EDVol[i] != r.vol) {
        o << "volume of video segment " << i << ": " << int(EDVol[i]) << ", reference " << r.vol;
        return Fail(o, why);
      }
      // Each segment's element must be loaded and the segment must fit inside it: start + length
      // not beyond the element's length.
      const int32_t e = r.el;
      if (e < 0 || e >= kElMax || glElAviFile[e] == 0 ||
          static_cast<int64_t>(glKukanElStart[i]) + r.len > static_cast<int64_t>(glElLength[e])) {
        o << "video segment " << i << " beyond or without its element " << e;
        return Fail(o, why);
      }
    }
    if (glWaveKukanSuu != static_cast<int32_t>(ref_.a.size()) || glWaveKukanPosSuu != glWaveKukanSuu + 1 ||
        glWaveKukanPos[0] != 0 || glWaveTotalFrames != glWaveKukanPos[glWaveKukanSuu]) {
      o << "audio table shape: " << glWaveKukanSuu << " segments, reference " << ref_.a.size();
      return Fail(o, why);
    }
    for (int32_t i = 0; i < glWaveKukanSuu; ++i) {
      const RWave& r = ref_.a[static_cast<size_t>(i)];
      if (glWaveKukanElNum[i] != r.el || (r.el >= 0 && glWaveKukanElStart[i] != r.start) ||
          WaveKukanLength(i) != r.len) {
        o << "audio segment " << i << " plays " << glWaveKukanElNum[i] << "@" << glWaveKukanElStart[i] << "+"
          << WaveKukanLength(i) << ", reference " << r.el << "@" << r.start << "+" << r.len;
        return Fail(o, why);
      }
      if (glWaveRenketsu[i] != r.renketsu) {
        o << "fade flag of audio segment " << i << ": " << int(glWaveRenketsu[i]) << ", set by commands: "
          << r.renketsu;
        return Fail(o, why);
      }
      if (r.el >= 0 && (glWaveElStreamOpen[r.el] == 0)) {
        o << "audio segment " << i << " plays released element " << r.el;
        return Fail(o, why);
      }
    }
    // Element lifetimes.
    int32_t loaded = 0, waveLoaded = 0;
    for (int32_t e = 0; e < kElMax; ++e) {
      const bool on = glElAviFile[e] != 0;
      loaded += on;
      if (on != ref_.vel[e].loaded) {
        o << "video element " << e << (on ? " loaded" : " released") << ", used " << ref_.VUsed(e)
          << " positions, clipboard " << (ref_.clip.valid && ref_.clip.track == 0 ? ref_.clip.el : -1);
        return Fail(o, why);
      }
      if (on && glElUsedFrames[e] != ref_.VUsed(e)) {
        o << "video element " << e << " counts " << glElUsedFrames[e] << " used positions, segments hold "
          << ref_.VUsed(e);
        return Fail(o, why);
      }
      const bool won = glWaveElStreamOpen[e] != 0;
      waveLoaded += won;
      if (won != ref_.wel[e].loaded) {
        o << "audio element " << e << (won ? " loaded" : " released") << ", used " << ref_.AUsed(e)
          << " positions, clipboard " << (ref_.clip.valid && ref_.clip.track == 1 ? ref_.clip.el : -1);
        return Fail(o, why);
      }
    }
    if (loaded != glLoadSuu || waveLoaded != glWaveLoadSuu) {
      o << "element counts " << glLoadSuu << " / " << glWaveLoadSuu << ", slots in use " << loaded << " / "
        << waveLoaded;
      return Fail(o, why);
    }
    // The project rate must stay above 0 and at most 1000 whatever the loads brought.
    if (!(glMaxFps > 0.0f) || glMaxFps > 1000.0f) {
      o << "project rate " << glMaxFps;
      return Fail(o, why);
    }
    // The current values are the selected segment's.
    if (glKukanSuu > 0) {
      const int32_t s = glNowKukanNum;
      if (s < 0 || s >= glKukanSuu) {
        o << "selection " << s << " outside the track";
        return Fail(o, why);
      }
      if (glNowAkarusa != EDAkarusaD[s] || glNowRTsuyosa != EDRGBTsuyosaR[s] || glNowGTsuyosa != EDRGBTsuyosaG[s] ||
          glNowBTsuyosa != EDRGBTsuyosaB[s] || glNowVol != EDVol[s]) {
        o << "current values " << glNowAkarusa << " " << glNowRTsuyosa << " " << glNowGTsuyosa << " "
          << glNowBTsuyosa << " vol " << int(glNowVol) << " are not those of the selected segment " << s;
        return Fail(o, why);
      }
    }
    // The quick save only where the render would give the sources as they are.
    if (QuickPathAllowed()) {
      std::string plain;
      if (ref_.v.empty() || ref_.vel[ref_.v[0].el].picture || ref_.v[0].start != 0) plain = "first segment";
      for (const RWave& w : ref_.a)
        if (w.el >= 0) plain = "sound on the audio track";
      if (ref_.mixed) plain = "mixed sound";
      for (size_t i = 0; i < ref_.v.size() && plain.empty(); ++i) {
        const RSeg& r = ref_.v[i];
        if (r.renketsu || r.teishi || r.vol != 50 || r.look[0] || r.look[1] || r.look[2] || r.look[3])
          plain = "a setting on segment " + std::to_string(i);
        else if (r.placed)
          plain = "a static rectangle on segment " + std::to_string(i);
        else if (ref_.vel[r.el].altered)
          plain = "the corrected sound of element " + std::to_string(r.el);
      }
      if (!plain.empty()) {
        o << "quick save chosen despite " << plain;
        return Fail(o, why);
      }
    }
    return true;
  }

  bool Fail(std::ostringstream& o, std::string* why) {
    *why = o.str() + "\n" + Describe();
    return false;
  }
};

// Unset or empty variables give the fallback; a value atoi cannot read gives 0.
int EnvInt(const char* name, int fallback) {
  const char* s = std::getenv(name);
  return s != nullptr && *s != 0 ? std::atoi(s) : fallback;
}

TEST(EditModel, RandomCommandSequencesKeepTablesElementsFlagsAndValuesAsTheRulesSay) {
  const int one = EnvInt("VEMTRA_EDIT_SEED", -1);
  const int seeds = EnvInt("VEMTRA_EDIT_SEEDS", 300);
  const int steps = 150;
  std::map<std::string, std::vector<int>> faults;
  int failed = 0, run = 0;
  // With VEMTRA_EDIT_SEED only that seed runs, verbose; otherwise seeds 1 to the count.
  for (int seed = one >= 0 ? one : 1; seed <= (one >= 0 ? one : seeds); ++seed) {
    Sequence r(static_cast<uint32_t>(seed), one >= 0);
    Fault f;
    ++run;
    if (r.Go(steps, &f)) continue;
    ++failed;
    // Group by the kind of fault (the text before the first figure).
    std::string kind = f.what.substr(f.what.find(": ") + 2);
    kind = kind.substr(0, kind.find_first_of("0123456789\n"));
    faults[kind].push_back(seed);
    // Only the first seed of each kind is reported as a failure; the summary lists up to 12 seeds
    // per kind.
    if (faults[kind].size() == 1) ADD_FAILURE() << "seed " << seed << ": " << f.what;
  }
  std::printf("%d sequences of %d steps, %d failed\n", run, steps, failed);
  for (const auto& [kind, list] : faults) {
    std::printf("  %zu x %s seeds", list.size(), kind.c_str());
    for (size_t i = 0; i < list.size() && i < 12; ++i) std::printf(" %d", list[i]);
    std::printf("\n");
  }
  EXPECT_EQ(failed, 0);
}

}  // namespace
