#include "editor/core/render_loop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "codec/frame_reader.h"
#include "common/avi/avi_stream_info.h"
#include "common/core/wave_file.h"
#include "editor/core/alpha_blend.h"
#include "editor/core/compose_frame.h"
#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/frame_clock.h"
#include "editor/core/frame_same.h"
#include "editor/core/frame_writer.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/render_handover.h"
#include "editor/core/render_join.h"
#include "editor/core/render_state.h"

SairokuSeams glSairokuSeams;

namespace {

constexpr int32_t kFrameBytes = kGamenWidth * kGamenHeight * 4;
constexpr int32_t kKeyFrameEvery = 1000;
// The pair's sound goes to its file whenever this much has gathered (or the
// buffer is full), so a render of any length uses the same memory.
constexpr int64_t kSoundFlushBytes = 1 << 20;

const char* const kSpeedHint = "★　保存処理のスピードを調節したり、一時停止して効果をつけることができます　★";
const char* const kPausePointHint =
    " （‘ v‘）/　モザイクなどのメニューを選択して効果をつけられます。終わったら保存処理再開ボタンを押してください。";

int16_t Clip16(float v) {
  int32_t s = static_cast<int32_t>(v);
  if (s > 32767) s = 32767;
  if (s < -32767) s = -32767;
  return static_cast<int16_t>(s);
}

// `samples` samples of an element's sound from sample `from` on, scaled
// by the segment's volume; silence before and after it.
void ElementSound(int16_t* out, int32_t samples, const int16_t* data, int64_t size, int64_t from, uint8_t vol) {
  const float k = static_cast<float>(vol) / 50.0f;
  for (int32_t i = 0; i < samples; ++i) {
    const int64_t at = from + i;
    const int16_t v = data != nullptr && at >= 0 && at < size ? data[at] : 0;
    out[i] = Clip16(static_cast<float>(v) * k);
  }
}

// The audio track's frame mixed into the output at half level each.
void MixSound(int16_t* out, const int16_t* work, int32_t samples, uint8_t vol) {
  const float k = static_cast<float>(vol) / 50.0f;
  for (int32_t i = 0; i < samples; ++i) {
    const int32_t a = (static_cast<int32_t>(out[i]) + 32767) & 0xFFFF;
    int32_t b = static_cast<int32_t>(static_cast<float>(work[i]) * k) + 32767;
    b = std::clamp(b, 0, 65535);
    out[i] = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(a + b) / 2.0f - 32767.0f));
  }
}

// The sound file's write position; sound files pass 2 GB in long renders.
bool SoundSeek(std::FILE* f, int64_t at) {
#ifdef _WIN32
  return _fseeki64(f, at, SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}

void BusyWait(int32_t wait) {
  const int64_t n = (static_cast<int64_t>(wait) + 1) * (static_cast<int64_t>(wait) + 1);
  volatile int64_t sink = 0;
  for (int64_t i = 0; i < n; ++i) sink = sink + 1;
}

class Render {
 public:
  Render(SairokuHost& host, const SairokuParams& params) : host_(host), params_(params) {}
  SairokuResult Run();

 private:
  bool PairOpen();
  void PairClose();
  bool SoundFlush();
  bool PairChange();
  bool ReserveTake();
  void ReserveGive();
  void WorkingFilesDelete();
  void Submit(const uint8_t* pixels, int32_t soundBytes);
  bool WrittenTake(size_t keep);
  void Abandon();
  int64_t InFlightBytes() const;
  void Finalise();
  void PairsKeep(const std::vector<int32_t>& missed);
  void Lookup();
  void WaveLookup();
  void PairFit();
  void PausedFrameShow();
  void Smooth();
  bool Begin();
  void PositionStep();
  void WavePositionStep();
  int64_t WavePositionAt(int64_t n) const;
  void PictureStep();
  bool SoundRoomStep(int32_t frameBytes);
  void ElementSoundStep(int16_t* out, int64_t first, int32_t samples);
  void WaveMixStep(int16_t* out, int64_t first, int32_t samples);
  bool VideoFadeStart();
  void VideoFadeStep(const DibView& canvas, int16_t* out, int64_t first, int32_t samples);
  void WaveFadeStart();
  bool PauseStep();
  void NextStep();
  void SpeedStep();
  bool EndReached();

  SairokuHost& host_;
  const SairokuParams& params_;
  SairokuResult result_;

  std::unique_ptr<vemtra::avi::AviWriter> file_;
  std::unique_ptr<vemtra::codec::CompressedVideoStream> stream_;
  std::vector<uint8_t> canvas_, moto_, saki_;
  int32_t pairW_ = -1, pairH_ = -1;  // the size moto_ and saki_ hold
  std::vector<uint8_t> paused_;      // the window's picture while paused
  std::vector<uint8_t> mae_, ima_, tsugi_;
  int32_t smoothFrames_ = 0;
  int64_t o_ = 0;  // output sound offset in glSairokuWaveP
  std::FILE* wave_ = nullptr;  // the pair's sound file, its header written at the end
  int64_t waveBytes_ = 0;      // sound bytes of the pair already in the file
  // The sound file took no more: the pair's sound waits in glSairokuWaveP
  // until the pair ends and the reserve makes room for it.
  bool soundHeld_ = false;
  bool reserve_ = false;  // "SairokuReserve.bin" is on the volume
  uint8_t teishiSnapshot_[kKukanMax] = {};
  // Frames are compressed and written on the writer's threads; the frames
  // there keep their sound (inFlight_, in order, from o_ on) out of o_
  // until they are in the file.
  FrameWriter writer_;
  std::deque<int32_t> inFlight_;

  // The clock: the result's rate, the project's own (before smoothing), and
  // the output frame being made.
  bool smoothing_ = false;
  FrameRate rate_, projectRate_;
  int64_t n_ = 0;
  // Where the segment shown (or heard) began: output frame n0 at position
  // p0 (q0); sample0 + the output sample is the element's sample. A seg
  // below -1 starts at glSairokuStart, -1 at p0 (q0).
  struct VideoAnchor {
    int64_t n0 = 0, p0 = 0, sample0 = 0;
    int32_t seg = -2, el = -1;
    FrameRate own;
  } video_;
  struct WaveAnchor {
    int64_t n0 = 0, q0 = 0, sample0 = 0;
    int32_t seg = -2, el = -1;
    double pps = 30.0;
  } audio_;
  bool videoEnded_ = false;
  int32_t waveEl_ = -1;
  // A cross-fade being made: the incoming segment, the output frame it
  // began with (where the incoming segment is anchored when the outgoing one
  // ends), its frames, and its element's sample base.
  struct Fade {
    bool active = false;
    int32_t seg = -1, frames = 0;
    int64_t n0 = 0, sample0 = 0;
    FrameRate own;
  } videoFade_, waveFade_;
  std::vector<int16_t> work_;
  bool first_ = true, pauseAsked_ = false;
  int32_t prevKukan_ = -1;
  int32_t prevX_ = 0, prevY_ = 0, prevW_ = -1, prevH_ = -1;
};

bool Render::PairOpen() {
  const std::string name = SairokuVideoName(params_.folder, glSairokuFileNum);
  FileDeleteA(name);
  const std::string sound = SairokuAudioName(params_.folder, glSairokuFileNum);
  FileDeleteA(sound);
  wave_ = std::fopen(sound.c_str(), "wb");
  waveBytes_ = 0;
  soundHeld_ = false;
  if (wave_ != nullptr) {
    std::setvbuf(wave_, nullptr, _IONBF, 0);  // a failed write shows at once
    uint8_t header[kWaveHeaderBytes];
    WaveHeaderBuild(header, 0, 1, kDefaultSampleRate);
    std::fwrite(header, 1, sizeof header, wave_);
  }
  if (!host_.VideoOpen(name, glMaxFps, &file_, &stream_)) return false;
  if (stream_) stream_->RenderUse();
  return true;
}

// The pair's sound gathered in glSairokuWaveP goes to its file, and the
// sound of the frames in flight to the buffer's start. When the volume
// takes no more, it stays where it is (false).
bool Render::SoundFlush() {
  if (o_ == 0) return true;
  const size_t n = static_cast<size_t>(o_);
  // After a write that failed, the file's end is not where the sound goes on.
  if (wave_ == nullptr ||
      ((!soundHeld_ || SoundSeek(wave_, kWaveHeaderBytes + waveBytes_)) && host_.SoundWrite(wave_, glSairokuWaveP, n) == n)) {
    if (wave_ != nullptr) waveBytes_ += o_;
    o_ = 0;
    soundHeld_ = false;
    std::memmove(glSairokuWaveP, glSairokuWaveP + n, static_cast<size_t>(InFlightBytes()));
    return true;
  }
  soundHeld_ = true;
  return false;
}

// The pair's files completed: the reserve goes first, so that the video's
// index and the sound still held in memory find room.
void Render::PairClose() {
  ReserveGive();
  stream_.reset();
  if (file_) file_->Close();
  file_.reset();
  const int32_t n = glSairokuFileNum;
  if (!SoundFlush() && wave_ != nullptr) {
    // Even the freed room is not enough: the file keeps the whole samples
    // that reached it.
    SoundSeek(wave_, kWaveHeaderBytes + waveBytes_);
    waveBytes_ += static_cast<int64_t>(host_.SoundWrite(wave_, glSairokuWaveP, static_cast<size_t>(o_))) & ~int64_t{1};
    o_ = 0;
  }
  if (glSairokuFileFrames[n] == 0) {
    // A pair without video is no pair: its files go.
    if (wave_ != nullptr) std::fclose(wave_);
    wave_ = nullptr;
    FileDeleteA(SairokuVideoName(params_.folder, n));
    FileDeleteA(SairokuAudioName(params_.folder, n));
    glSairokuFileBytes[n] = 0;
    return;
  }
  if (wave_ != nullptr) {
    uint8_t header[kWaveHeaderBytes];
    WaveHeaderBuild(header, static_cast<uint32_t>(waveBytes_), 1, kDefaultSampleRate);
    std::fseek(wave_, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, wave_);
    std::fclose(wave_);
    wave_ = nullptr;
  }
  glSairokuFileBytes[n] = static_cast<int32_t>(waveBytes_);
  result_.soundBytes += waveBytes_;
  result_.frames += glSairokuFileFrames[n];
  result_.pairs = n + 1;
}

// The working volume took no more: the pair is completed and the next one
// begins, when a new reserve fits beside what is written. False when the
// render ends here (pair 50 was full, or the volume has no room left).
bool Render::PairChange() {
  PairClose();
  if (glSairokuFileNum >= kSairokuPairMax - 1 || !ReserveTake()) {
    result_.cutShort = true;
    return false;
  }
  ++glSairokuFileNum;
  glSairokuFileFrames[glSairokuFileNum] = 0;
  o_ = 0;
  if (!PairOpen()) {
    result_.cutShort = true;
    return false;
  }
  return true;
}

bool Render::ReserveTake() {
  reserve_ = host_.ReserveMake(FolderFile(params_.folder, "SairokuReserve.bin"), kSairokuReserveBytes);
  return reserve_;
}

void Render::ReserveGive() {
  if (reserve_) FileDeleteA(FolderFile(params_.folder, "SairokuReserve.bin"));
  reserve_ = false;
}

// Every working file of the render, however it ends.
void Render::WorkingFilesDelete() {
  Abandon();
  if (wave_ != nullptr) std::fclose(wave_);
  wave_ = nullptr;
  stream_.reset();
  file_.reset();
  FileDeleteA(FolderFile(params_.folder, "SairokuReserve.bin"));
  reserve_ = false;
  for (int32_t k = 0; k <= glSairokuFileNum && k < kSairokuPairMax; ++k) {
    FileDeleteA(SairokuVideoName(params_.folder, k));
    FileDeleteA(SairokuAudioName(params_.folder, k));
  }
  if (result_.path != FolderFile(params_.folder, "vvss.avi")) FileDeleteA(FolderFile(params_.folder, "vvss.avi"));
}

// Frame `pixels` to the writer's threads, with the sound it brought at
// o_ + InFlightBytes(); key frames at the pair's frames 0, 1000, ...
void Render::Submit(const uint8_t* pixels, int32_t soundBytes) {
  const int64_t position = glSairokuFileFrames[glSairokuFileNum] + static_cast<int64_t>(writer_.Pending());
  const uint32_t flags = position % kKeyFrameEvery == 0 ? vemtra::avi::kAviIfKeyFrame : 0;
  writer_.Submit(stream_.get(), position, pixels, kFrameBytes, flags);
  inFlight_.push_back(soundBytes);
}

int64_t Render::InFlightBytes() const {
  int64_t n = 0;
  for (const int32_t b : inFlight_) n += b;
  return n;
}

// The results of the frames on the writer's threads, oldest first, until
// at most `keep` are pending: a frame in the file counts and its sound is
// kept. When the volume took no more, the frame that failed and those after
// it open the next pair, with their sound; false when the render ends here.
bool Render::WrittenTake(size_t keep) {
  while (writer_.Pending() > keep) {
    if (writer_.Result()) {
      o_ += inFlight_.front();
      inFlight_.pop_front();
      ++glSairokuFileFrames[glSairokuFileNum];
      continue;
    }
    if (glSairokuFileFrames[glSairokuFileNum] == 0) {
      // Not even the first frame of a pair fits, or the codec cannot
      // compress it.
      result_.codecFailed = stream_ && stream_->CodecFailed();
      Abandon();
      result_.cutShort = true;
      return false;
    }
    std::vector<std::vector<uint8_t>> frames;
    frames.emplace_back(writer_.Frame(), writer_.Frame() + kFrameBytes);
    while (writer_.Pending() > 0) {
      writer_.Result();
      frames.emplace_back(writer_.Frame(), writer_.Frame() + kFrameBytes);
    }
    writer_.Resume();
    const std::vector<int32_t> sizes(inFlight_.begin(), inFlight_.end());
    const std::vector<uint8_t> sound(glSairokuWaveP + o_, glSairokuWaveP + o_ + InFlightBytes());
    inFlight_.clear();
    if (!PairChange()) return false;
    std::memcpy(glSairokuWaveP, sound.data(), sound.size());
    for (size_t i = 0; i < frames.size(); ++i) Submit(frames[i].data(), sizes[i]);
  }
  return true;
}

// The frames still in flight are not written (the render ends short).
void Render::Abandon() {
  while (writer_.Pending() > 0) writer_.Result();
  writer_.Resume();
  inFlight_.clear();
}

void Render::WaveLookup() {
  WaveNowIndexToKukanNumAndElNum(glWaveNowIndex, glWaveNowKukanNum, glWaveNowElNum, glWaveNowIndexInNowEl,
                                 glWaveNowIndexInNowKukan, glWaveNowKukanLength);
}

void Render::Lookup() {
  NowIndexToKukanNumAndElNum(glNowIndex, glNowKukanNum, glNowElNum, glNowIndexInNowEl, glNowIndexInNowKukan,
                             glNowKukanLength, glNowX, glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop,
                             glNowGenteiRight, glNowGenteiBottom);
}

// The compositor's work pair holds the current size (glNowW x glNowH).
void Render::PairFit() {
  if (glNowW == pairW_ && glNowH == pairH_) return;
  const size_t bytes = static_cast<size_t>(std::max(glNowW, 0)) * std::max(glNowH, 0) * 4;
  moto_.assign(bytes, 0);
  saki_.assign(bytes, 0);
  pairW_ = glNowW;
  pairH_ = glNowH;
  ComposeRenderPairSet(WorkPair{DibView{moto_.data(), glNowW, glNowH}, DibView{saki_.data(), glNowW, glNowH}});
}

// While paused the window shows the frame at the current position as the
// current settings make it (a position or mosaic changed in the pause
// shows at once). It is composed apart: the frame the render writes on
// resuming is left as it was composed.
void Render::PausedFrameShow() {
  if (glSairokuGamenFlag.load() == 0) return;
  Lookup();
  PairFit();
  int32_t el = glNowElNum;
  const int32_t seg = glNowKukanNum;
  if (el < 0 || el >= kElMax || seg < 0 || seg >= kKukanMax) return;
  int32_t lr = glKukanHantenLR[seg], ud = glKukanHantenUD[seg];
  paused_.assign(kFrameBytes, 0);
  const DibView view{paused_.data(), kGamenWidth, kGamenHeight};
  const DibView renderCanvas = glComposeCanvas;
  glComposeCanvas = view;
  const bool made = ComposeFrame(el, host_.Frames(el), glElLastIndex[el], glNowX, glNowY, glNowW, glNowH,
                                 glNowGenteiLeft, glNowGenteiTop, glNowGenteiRight, glNowGenteiBottom,
                                 lr, ud, 0);
  glComposeCanvas = renderCanvas;
  if (!made) return;
  if (glSairokuSeams.mosaicPass != nullptr) glSairokuSeams.mosaicPass(view);
  host_.FrameShow(view);
}

// A frame that follows a repeated frame becomes the mean of itself and the
// one before.
void Render::Smooth() {
  mae_.swap(ima_);
  ima_.swap(tsugi_);
  std::memcpy(tsugi_.data(), canvas_.data(), kFrameBytes);
  if (++smoothFrames_ < 3) return;
  if (FrameSameCheck(mae_.data(), ima_.data(), kFrameBytes) == 0 &&
      FrameSameCheck(ima_.data(), tsugi_.data(), kFrameBytes) != 0) {
    AlphaBlendBB(ima_.data(), tsugi_.data(), kGamenWidth, kGamenHeight, 128);
    std::memcpy(canvas_.data(), ima_.data(), kFrameBytes);
  }
}

// The segment of the video track at position p (the last past its end).
int32_t VideoSegmentAt(int64_t p) {
  int32_t seg = 0;
  while (seg + 1 < glKukanSuu && glKukanPos[seg + 1] <= p) ++seg;
  return seg;
}

// The frame's position on the video track: where the segment being shown
// began (output frame and position) plus the positions its own rate covers
// since then. A segment that ends hands over to the next at its first
// position (a fast source never steps over one). Sets glNowIndex; the
// lookup follows once per frame (it moves the automatic motions).
void Render::PositionStep() {
  if (video_.seg < -1) {
    video_.n0 = n_;
    video_.p0 = glSairokuStart;
    video_.seg = -1;
  } else {
    const int64_t p = video_.p0 + PositionsIn(n_ - video_.n0, video_.own, rate_);
    if (p < glTotalFrames && VideoSegmentAt(p) != video_.seg) {
      if (videoFade_.active && videoFade_.seg == video_.seg + 1) {
        // The incoming segment goes on from where the fade began it.
        video_.n0 = videoFade_.n0;
        video_.p0 = glKukanPos[videoFade_.seg];
        videoFade_.active = false;
        if (glSairokuSeams.crossFadeEnd != nullptr) glSairokuSeams.crossFadeEnd();
      } else {
        video_.n0 = n_;
        video_.p0 = glKukanPos[std::min(video_.seg + 1, std::max(glKukanSuu - 1, 0))];
      }
      video_.seg = -1;
    }
  }
  if (video_.seg == -1) {
    const int32_t seg = VideoSegmentAt(video_.p0);
    video_.seg = seg;
    video_.el = glKukanSuu > 0 ? glKukanElNum[seg] : -1;
    video_.own = ElementFrameRate(video_.el, rate_);
    // The sound of the element where its picture is.
    const int64_t inEl = glKukanSuu > 0 ? glKukanElStart[seg] + (video_.p0 - glKukanPos[seg]) : 0;
    video_.sample0 = SampleOfFrame(inEl, video_.own) - SoundFrameStart(video_.n0, rate_);
  }
  const int64_t p = video_.p0 + PositionsIn(n_ - video_.n0, video_.own, rate_);
  // After the video track's end its last picture stays, without sound.
  videoEnded_ = glTotalFrames == 0 || p >= glTotalFrames;
  const int64_t shown = videoEnded_ && glTotalFrames > 0 ? glTotalFrames - 1 : p;
  glNowIndex = static_cast<uint32_t>(std::min<int64_t>(shown, UINT32_MAX));
}

// The audio segment at position q (-1 past the track's end).
int32_t WaveSegmentAt(int64_t q) {
  if (glWaveKukanSuu <= 0 || q >= glWaveKukanPos[glWaveKukanSuu]) return -1;
  int32_t seg = 0;
  while (seg + 1 < glWaveKukanSuu && glWaveKukanPos[seg + 1] <= q) ++seg;
  return seg;
}

int64_t Render::WavePositionAt(int64_t n) const {
  return audio_.q0 + WavePositionsIn(n - audio_.n0, audio_.pps, rate_);
}

// The frame's place on the audio track, the same way: the audio segment's
// start plus the positions its element covers per second of its sound
// (a gap: the project's rate).
void Render::WavePositionStep() {
  if (audio_.seg < -1) {
    audio_.n0 = n_;
    audio_.q0 = glSairokuStart;
    audio_.seg = -1;
  } else {
    const int64_t q = WavePositionAt(n_);
    const int32_t at = WaveSegmentAt(q);
    if (at >= 0 && at != audio_.seg) {
      if (waveFade_.active && waveFade_.seg == audio_.seg + 1) {
        audio_.n0 = waveFade_.n0;
        audio_.q0 = glWaveKukanPos[waveFade_.seg];
        waveFade_.active = false;
      } else {
        audio_.n0 = n_;
        audio_.q0 = glWaveKukanPos[std::min(audio_.seg + 1, glWaveKukanSuu - 1)];
      }
      audio_.seg = -1;
    }
  }
  if (audio_.seg == -1) {
    const int32_t seg = WaveSegmentAt(audio_.q0);
    audio_.seg = seg < 0 ? glWaveKukanSuu : seg;
    const int32_t w = seg >= 0 ? glWaveKukanElNum[seg] : -1;
    audio_.el = w;
    audio_.pps = w >= 0 ? WaveElementPositionsPerSecond(w) : projectRate_.Fps();
    const int64_t inEl = seg >= 0 ? glWaveKukanElStart[seg] + (audio_.q0 - glWaveKukanPos[seg]) : 0;
    audio_.sample0 = (w >= 0 ? WaveElementSampleAt(w, inEl) : 0) - SoundFrameStart(audio_.n0, rate_);
  }
  const int64_t q = WavePositionAt(n_);
  glWaveNowIndex = static_cast<uint32_t>(std::min<int64_t>(q, UINT32_MAX));
  WaveLookup();
  waveEl_ = WaveSegmentAt(q) >= 0 ? audio_.el : -1;
  WaveFadeStart();
}

// An audio cross-fade begins when the audio segment has as many frames left
// as the fade lasts: the next segment's sound from its first position on,
// so that the track becomes shorter by the fade's frames.
void Render::WaveFadeStart() {
  const int32_t seg = audio_.seg;
  const int32_t frames = glWaveRenketsuFrames;
  if (waveFade_.active || glSairokuSeams.waveCrossFade == nullptr || frames <= 0 || audio_.el < 0) return;
  if (seg < 0 || seg + 1 >= glWaveKukanSuu || seg + 1 >= kKukanMax || glWaveRenketsu[seg + 1] != 1) return;
  const int32_t in = glWaveKukanElNum[seg + 1];
  if (in < 0) return;
  // The first frame whose position reaches the boundary.
  const int64_t end = audio_.n0 + WaveFramesFor(glWaveKukanPos[seg + 1] - audio_.q0, audio_.pps, rate_);
  // Never longer than the incoming segment.
  const int64_t inLength = glWaveKukanPos[seg + 2] - glWaveKukanPos[seg + 1];
  const int64_t m = std::min<int64_t>(frames, WaveFramesFor(inLength, WaveElementPositionsPerSecond(in), rate_));
  if (n_ < end - m || n_ >= end) return;
  waveFade_.active = true;
  waveFade_.seg = seg + 1;
  waveFade_.n0 = n_;
  waveFade_.frames = static_cast<int32_t>(end - n_);
  waveFade_.sample0 = WaveElementSampleAt(in, glWaveKukanElStart[seg + 1]) - SoundFrameStart(n_, rate_);
}

// A video cross-fade begins when the segment has as many frames left as the
// fade lasts: the incoming segment from its first position on, over them.
// True when it began with this frame.
bool Render::VideoFadeStart() {
  const int32_t seg = video_.seg;
  const int32_t frames = glRenketsuFrames;
  if (videoFade_.active || glSairokuSeams.crossFadeStart == nullptr || frames <= 0 || videoEnded_) return false;
  if (seg < 0 || seg + 1 >= glKukanSuu || seg + 1 >= kKukanMax || glKukanRenketsu[seg + 1] != 1) return false;
  const int64_t end = video_.n0 + FramesFor(glKukanPos[seg + 1] - video_.p0, video_.own, rate_);
  // Never longer than the incoming segment (the last one is not checked).
  const int32_t in = glKukanElNum[seg + 1];
  const FrameRate own = ElementFrameRate(in, rate_);
  const int64_t length = std::min<int64_t>(frames, FramesFor(glKukanPos[seg + 2] - glKukanPos[seg + 1], own, rate_));
  if (n_ < end - length || n_ >= end) return false;
  if (!glSairokuSeams.crossFadeStart(host_, seg + 1)) return false;
  videoFade_.active = true;
  videoFade_.seg = seg + 1;
  videoFade_.n0 = n_;
  videoFade_.frames = static_cast<int32_t>(end - n_);
  videoFade_.own = own;
  videoFade_.sample0 = SampleOfFrame(glKukanElStart[seg + 1], videoFade_.own) - SoundFrameStart(n_, rate_);
  return true;
}

// The fade's frame: the incoming segment's picture over the canvas and its
// element's sound into the frame's (before the audio track is mixed).
void Render::VideoFadeStep(const DibView& canvas, int16_t* out, int64_t first, int32_t samples) {
  if (!videoFade_.active || glSairokuSeams.crossFadeFrame == nullptr) return;
  const int64_t t = n_ - videoFade_.n0;
  const int64_t position = glKukanPos[videoFade_.seg] + PositionsIn(t, videoFade_.own, rate_);
  glSairokuSeams.crossFadeFrame(host_, canvas, out, samples, static_cast<uint32_t>(position), videoFade_.sample0 + first,
                                static_cast<int32_t>(t), videoFade_.frames);
}

// The picture of the position on the canvas, with the segment's settings.
void Render::PictureStep() {
  const int32_t el = glNowElNum;
  const int32_t seg = glNowKukanNum;
  if (el >= 0 && el < kElMax) glElLastIndex[el] = glNowIndexInNowEl;
  PairFit();
  if (first_ || glNowX != prevX_ || glNowY != prevY_ || glNowW != prevW_ || glNowH != prevH_)
    std::memset(canvas_.data(), 0, kFrameBytes);
  prevX_ = glNowX, prevY_ = glNowY, prevW_ = glNowW, prevH_ = glNowH;

  // A new segment: its settings, and a pause when the render pauses at
  // every segment.
  if (first_ || seg != prevKukan_) {
    std::memset(canvas_.data(), 0, kFrameBytes);
    if (!first_ && glKukanGotoTeishiFlag.load() != 0) {
      pauseAsked_ = true;
      glSairokuTeishiFlag = 1;
      host_.PausedShow(false);
    }
    NowValuesLoad(seg);
  }
  prevKukan_ = seg;

  int32_t lr = seg >= 0 && seg < kKukanMax ? glKukanHantenLR[seg] : 0;
  int32_t ud = seg >= 0 && seg < kKukanMax ? glKukanHantenUD[seg] : 0;
  int32_t composeEl = el;
  while (!ComposeFrame(composeEl, el >= 0 ? host_.Frames(el) : nullptr, glElLastIndex[el >= 0 ? el : 0], glNowX,
                       glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop, glNowGenteiRight, glNowGenteiBottom, lr,
                       ud, 0))
    std::this_thread::yield();
}

// Room for the frame's sound in glSairokuWaveP; false when the render ends
// here.
bool Render::SoundRoomStep(int32_t frameBytes) {
  if (frameBytes > glSairokuWavePSize) return false;
  if ((o_ >= kSoundFlushBytes && !soundHeld_) || o_ + InFlightBytes() + frameBytes > glSairokuWavePSize) SoundFlush();
  // The buffer is full of sound the volume would not take: the pair ends,
  // once the frames in flight are in it.
  if (o_ + InFlightBytes() + frameBytes > glSairokuWavePSize) {
    if (!WrittenTake(0)) return false;
    if (o_ + frameBytes > glSairokuWavePSize && !PairChange()) return false;
  }
  return true;
}

// The frame's samples of the shown element's sound at its own time, by
// the segment's volume.
void Render::ElementSoundStep(int16_t* out, int64_t first, int32_t samples) {
  const int32_t el = glNowElNum;
  const int32_t seg = glNowKukanNum;
  if (!videoEnded_ && el >= 0 && el < kElMax)
    ElementSound(out, samples, glElWaveData[el], glElWaveSize[el] / 2, video_.sample0 + first,
                 seg >= 0 && seg < kKukanMax ? EDVol[seg] : 50);
  else
    std::memset(out, 0, static_cast<size_t>(samples) * 2);
}

// The audio track's sound at its time, by its segment's volume (and the
// next segment's faded in at its own), mixed in at half level.
void Render::WaveMixStep(int16_t* out, int64_t first, int32_t samples) {
  const int32_t w = waveEl_;
  if (w < 0) return;
  glNowWaveVol = WaveEDVol[glWaveNowKukanNum];
  if (work_.size() < static_cast<size_t>(samples)) work_.resize(static_cast<size_t>(samples));
  const int64_t from = audio_.sample0 + first;
  const int64_t size = glWaveElData[w] != nullptr ? glWaveElSize[w] / 2 : 0;
  for (int32_t i = 0; i < samples; ++i) {
    const int64_t at = from + i;
    work_[i] = at >= 0 && at < size ? glWaveElData[w][at] : 0;
  }
  uint8_t vol = glNowWaveVol;
  if (waveFade_.active && glSairokuSeams.waveCrossFade != nullptr) {
    const float k = static_cast<float>(vol) / 50.0f;
    for (int32_t i = 0; i < samples; ++i) work_[i] = Clip16(static_cast<float>(work_[i]) * k);
    vol = 50;
    glSairokuSeams.waveCrossFade(work_.data(), samples, waveFade_.seg, waveFade_.sample0 + first,
                                 static_cast<int32_t>(n_ - waveFade_.n0), waveFade_.frames);
  }
  MixSound(out, work_.data(), samples, vol);
}

// A pause point stops the render once; then the pause itself. True when
// the stop button ended the render during it.
bool Render::PauseStep() {
  const int32_t seg = glNowKukanNum;
  if (seg > 0 && seg < kKukanMax && teishiSnapshot_[seg] == 1) {
    teishiSnapshot_[seg] = 0;
    glSairokuTeishiFlag = 1;
    host_.Hint(kPausePointHint);
    host_.PausedShow(true);
  }
  // The window may change the tables only while the render waits here
  // (render_handover.h).
  bool stop = false;
  if (glSairokuTeishiFlag.load() != 0) {
    std::lock_guard<std::mutex> lock(SairokuHandover());
    glSairokuPauseHeld = 1;
  }
  while (glSairokuTeishiFlag.load() != 0) {
    {
      std::unique_lock<std::mutex> lock(SairokuHandover(), std::try_to_lock);
      if (lock.owns_lock()) PausedFrameShow();
    }
    host_.PauseTick();
    if (glSairokuStop.load() != 0) {
      glSairokuStop = 0;
      glSairokuTeishiFlag = 0;
      stop = true;
    }
  }
  if (glSairokuPauseHeld.load() != 0) {
    std::lock_guard<std::mutex> lock(SairokuHandover());
    glSairokuPauseHeld = 0;
  }
  return stop;
}

// The next frame.
void Render::NextStep() {
  ++n_;
  first_ = false;
}

// The speed slider's wait and its stars.
void Render::SpeedStep() {
  const int32_t wait = glSairokuWait.load();
  BusyWait(wait);
  if (params_.save && wait == 10000) {
    const int32_t written = glSairokuFileFrames[glSairokuFileNum];
    if (written >= 1 && written <= 5) {
      std::string hint = kSpeedHint;
      for (int32_t k = 0; k < written; ++k) hint += "★";
      host_.Hint(hint.c_str());
    }
  }
}

// Whether the frame just written was the last: at the end of the track
// "最後をそろえる" names, else of the longer one (a save), or when a play
// has made the output frames of its seconds.
bool Render::EndReached() {
  const int64_t p = video_.p0 + PositionsIn(n_ - video_.n0, video_.own, rate_);
  const int64_t q = WavePositionAt(n_);
  const bool videoDone = p >= glTotalFrames;
  const bool waveDone = q >= (glWaveKukanSuu > 0 ? glWaveKukanPos[glWaveKukanSuu] : 0);
  if (glSoroeMode == 1 && videoDone) return true;
  if (glSoroeMode == 2 && waveDone) return true;
  if (!params_.save) return n_ >= glSairokuPlayFrames || (videoDone && waveDone);
  if (glSoroeMode != 0) return false;
  if (glSairokuEnd == SairokuSaveEnd()) return videoDone && waveDone;
  return p >= glSairokuEnd;
}

// The start: smoothing, the cross-fades' check, the pause points, the
// canvas and the first pair. False when nothing is rendered.
bool Render::Begin() {
  glHanyouPreviewFlag = 0;
  projectRate_ = ProjectFrameRate(false);
  rate_ = ProjectFrameRate(smoothing_);
  if (smoothing_) {
    glMaxFps = 60.0f;
    mae_.assign(kFrameBytes, 0);
    ima_.assign(kFrameBytes, 0);
    tsugi_.assign(kFrameBytes, 0);
  }

  // Cross-fades never reach past the ends of the tracks.
  if (glKukanSuu > 0) {
    glKukanRenketsu[0] = 0;
    if (glKukanSuu < kKukanMax) glKukanRenketsu[glKukanSuu] = 0;
  }
  if (glWaveKukanSuu > 0) {
    glWaveRenketsu[0] = 0;
    if (glWaveKukanSuu < kKukanMax) glWaveRenketsu[glWaveKukanSuu] = 0;
  }
  if (glSairokuSeams.crossFadeCheck != nullptr) {
    const EditBox box = glSairokuSeams.crossFadeCheck();
    if (box.Shown()) {
      host_.Box(box);
      return false;
    }
  }

  std::memcpy(teishiSnapshot_, glKukanTeishi, sizeof teishiSnapshot_);
  std::memset(glSairokuFileFrames, 0, sizeof glSairokuFileFrames);
  std::memset(glSairokuFileBytes, 0, sizeof glSairokuFileBytes);
  glSairokuFileNum = 0;

  glNowIndex = glSairokuStart;
  Lookup();
  canvas_.assign(kFrameBytes, 0);
  glComposeCanvas = DibView{canvas_.data(), kGamenWidth, kGamenHeight};
  return true;
}

SairokuResult Render::Run() {
  const float savedFps = glMaxFps;
  smoothing_ = glNamerakaFlag != 0;
  // Smoothing renders at 60 fps; the rate and the cross-fades' lengths in
  // frames measured at it go back to the project's.
  struct FpsRestore {
    float fps;
    ~FpsRestore() {
      glMaxFps = fps;
      RenketsuFramesCal();
    }
  } restore{savedFps};
  // The compositor forgets the render's pictures before they go.
  struct ComposeRelease {
    ~ComposeRelease() {
      glComposeCanvas = DibView{};
      ComposeRenderPairSet(WorkPair{});
    }
  } composeRelease;
  if (!Begin()) return result_;
  const DibView canvas{canvas_.data(), kGamenWidth, kGamenHeight};

  if (!host_.CodecReady()) return result_;
  struct FilesRelease {
    Render* render;
    ~FilesRelease() { render->WorkingFilesDelete(); }
  } filesRelease{this};
  if (!ReserveTake()) {
    result_.cutShort = true;
    return result_;
  }
  if (!PairOpen()) return result_;
  result_.started = true;

  for (;;) {
    pauseAsked_ = false;

    // Position -> picture.
    PositionStep();
    // A video cross-fade into the next segment starts here.
    if (VideoFadeStart()) {
      std::memset(canvas_.data(), 0, kFrameBytes);
      if (glKukanGotoTeishiFlag.load() != 0) {
        pauseAsked_ = true;
        glSairokuTeishiFlag = 1;
        host_.PausedShow(false);
      }
    }

    Lookup();
    PictureStep();

    // The frame before the last is written by now (or has failed, and it
    // goes to the next pair with the frame after it).
    if (!WrittenTake(FrameWriter::kInFlight - 1)) {
      if (pauseAsked_) glSairokuTeishiFlag = 0;  // the render ends without this frame
      break;
    }

    // Position -> sound range, and the sound of the range.
    WavePositionStep();
    const int64_t first = SoundFrameStart(n_, rate_);
    const int32_t samples = static_cast<int32_t>(SoundFrameStart(n_ + 1, rate_) - first);
    const int32_t frameBytes = samples * 2;
    if (!SoundRoomStep(frameBytes)) break;
    int16_t* out = reinterpret_cast<int16_t*>(glSairokuWaveP + o_ + InFlightBytes());
    ElementSoundStep(out, first, samples);
    // Fades: the incoming segment of a video cross-fade, picture and its
    // element's sound; then the audio track (with its own fade) mixed in.
    VideoFadeStep(canvas, out, first, samples);
    WaveMixStep(out, first, samples);

    if (PauseStep()) {
      // This frame is not written: neither is its sound.
      result_.stopped = true;
      break;
    }

    // Mosaics, the window's copy, smoothing.
    if (glSairokuSeams.mosaicPass != nullptr) glSairokuSeams.mosaicPass(canvas);
    if (glSairokuGamenFlag.load() != 0) host_.FrameShow(canvas);
    if (smoothing_) Smooth();

    // Write, on the writer's threads while the next frames are composed;
    // its result is taken before the sound of the frame after the next
    // (WrittenTake).
    Submit(canvas_.data(), frameBytes);

    NextStep();
    SpeedStep();
    if (EndReached()) break;
  }
  WrittenTake(0);
  if (file_) PairClose();
  Finalise();
  return result_;
}

void Render::Finalise() {
  FileDeleteA(FolderFile(params_.folder, "CAviTest2.avi"));
  glNowIndex = 0;
  const std::string joined = FolderFile(params_.folder, "vvss.avi");
  SairokuJoinHooks hooks;
  hooks.ctx = &host_;
  hooks.progress = [](void* ctx, int32_t k, int32_t n) { static_cast<SairokuHost*>(ctx)->JoinProgress(k, n); };
  hooks.box = [](void* ctx, const char* text, const char* title) {
    EditBox box;
    box.text = text;
    box.title = title;
    static_cast<SairokuHost*>(ctx)->Box(box);
  };
  if (result_.pairs > 0) {
    const int32_t e0 = glKukanSuu > 0 ? glKukanElNum[0] : -1;
    const std::string path =
        SairokuOutputName(params_.desktop, params_.outputName, e0 >= 0 ? std::string(glElName[e0]) : std::string());
    std::vector<int32_t> missed;
    const std::string written = SairokuPairsJoin(
        params_.folder, result_.pairs - 1, joined,
        vemtra::avi::StreamRate{static_cast<uint32_t>(rate_.den), static_cast<uint32_t>(rate_.num)}, hooks, path,
        &missed);
    if (written == path || (!written.empty() && FileMoveReplace(joined, path))) {
      result_.path = path;
    } else if (written == joined) {
      // The desktop would not take it: the finished result stays in the
      // working folder under a name of its own, never deleted with the
      // working files.
      const std::string kept = SairokuKeptResultName(params_.folder);
      if (FileMoveReplace(joined, kept)) {
        result_.path = kept;
        result_.keptInFolder = true;
      } else {
        // Not even renamed: it stays as it is.
        result_.path = joined;
        result_.keptInFolder = true;
      }
    }
    PairsKeep(missed);
  }
  WorkingFilesDelete();
}

// Pairs the result does not hold are rendered work too: they stay in the
// working folder under names of their own instead of going with the working
// files.
void Render::PairsKeep(const std::vector<int32_t>& missed) {
  for (const int32_t k : missed) {
    const std::string stem = SairokuKeptPairStem(params_.folder, k);
    for (const auto& [from, ext] : {std::pair<std::string, const char*>{SairokuVideoName(params_.folder, k), ".avi"},
                                    {SairokuAudioName(params_.folder, k), ".wav"}})
      if (FileExistsA(from) && FileMoveReplace(from, stem + ext)) result_.keptPairs.push_back(stem + ext);
  }
}

}  // namespace

bool SairokuHost::ReserveMake(const std::string& path, int64_t bytes) {
  FileDeleteA(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::setvbuf(f, nullptr, _IONBF, 0);
  // Real bytes, so that the volume really holds them.
  const std::vector<uint8_t> block(64 * 1024, 0);
  bool ok = true;
  for (int64_t left = bytes; ok && left > 0; left -= static_cast<int64_t>(block.size())) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    ok = std::fwrite(block.data(), 1, n, f) == n;
  }
  ok = std::fclose(f) == 0 && ok;
  if (!ok) FileDeleteA(path);
  return ok;
}

size_t SairokuHost::SoundWrite(std::FILE* file, const void* data, size_t bytes) {
  return std::fwrite(data, 1, bytes, file);
}

uint32_t SairokuSaveEnd() {
  if (glSoroeMode == 1) return glTotalFrames;
  if (glSoroeMode == 2) return glWaveTotalFrames;
  return std::max(glTotalFrames, glWaveTotalFrames);
}

SairokuResult SairokuRun(SairokuHost& host, const SairokuParams& params) {
  Render render(host, params);
  const SairokuResult result = render.Run();
  if (glSairokuSeams.renderEnd != nullptr) glSairokuSeams.renderEnd();
  return result;
}
