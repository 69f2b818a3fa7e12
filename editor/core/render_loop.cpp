#include "editor/core/render_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "codec/frame_reader.h"
#include "common/avi/avi_stream_info.h"
#include "common/core/wave_file.h"
#include "editor/core/alpha_blend.h"
#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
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
// The result that could not reach the desktop, in the working folder.
const char* const kSairokuKeptName = "デスクトップに出せなかった動画";
const char* const kPausePointHint =
    " （‘ v‘）/　モザイクなどのメニューを選択して効果をつけられます。終わったら保存処理再開ボタンを押してください。";

int16_t Clip16(float v) {
  int32_t s = static_cast<int32_t>(v);
  if (s > 32767) s = 32767;
  if (s < -32767) s = -32767;
  return static_cast<int16_t>(s);
}

// Element sound of one frame scaled by the segment's volume.
void ElementSound(int16_t* out, int32_t bytes, int32_t e, int64_t s, uint8_t vol) {
  const int64_t from = s * bytes;
  if (glElWaveData[e] != nullptr && from + bytes < glElWaveSize[e]) {
    std::memcpy(out, reinterpret_cast<const uint8_t*>(glElWaveData[e]) + from, static_cast<size_t>(bytes));
  } else {
    std::memset(out, 0, static_cast<size_t>(bytes));
  }
  const float k = static_cast<float>(vol) / 50.0f;
  for (int32_t i = 0; i < bytes / 2; ++i) out[i] = Clip16(static_cast<float>(out[i]) * k);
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

// Positions per second of audio element w as its length counts them.
double WavePositionsPerSecond(int32_t w) {
  if (w < 0 || w >= kElMax || glWaveElMs[w] <= 0 || glWaveElLength[w] == 0) return glMaxFps;
  return static_cast<double>(glWaveElLength[w]) * 1000.0 / glWaveElMs[w];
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
  void Lookup();
  void PairFit();
  void PausedFrameShow();
  void Smooth();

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
  int32_t bytesPerFrame_[kElMax] = {};
  uint8_t teishiSnapshot_[kKukanMax] = {};
  // Frames are compressed and written on the writer's threads; the frames
  // there keep their sound (inFlight_, in order, from o_ on) out of o_
  // until they are in the file.
  FrameWriter writer_;
  std::deque<int32_t> inFlight_;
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
  FileDeleteA(FolderFile(params_.folder, "vvss.avi"));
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

SairokuResult Render::Run() {
  const float savedFps = glMaxFps;
  const uint8_t smoothing = glNamerakaFlag;
  glHanyouPreviewFlag = 0;
  if (smoothing) {
    glMaxFps = 60.0f;
    mae_.assign(kFrameBytes, 0);
    ima_.assign(kFrameBytes, 0);
    tsugi_.assign(kFrameBytes, 0);
  }
  struct FpsRestore {
    float fps;
    ~FpsRestore() { glMaxFps = fps; }
  } restore{savedFps};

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
      return result_;
    }
  }

  std::memcpy(teishiSnapshot_, glKukanTeishi, sizeof teishiSnapshot_);
  std::memset(glSairokuFileFrames, 0, sizeof glSairokuFileFrames);
  std::memset(glSairokuFileBytes, 0, sizeof glSairokuFileBytes);
  glSairokuFileNum = 0;

  glNowIndex = glSairokuStart;
  Lookup();
  for (int32_t e = 0; e < kElMax; ++e) bytesPerFrame_[e] = glElAviFile[e] != 0 ? SairokuBytesPerFrame(e, glMaxFps) : 0;

  canvas_.assign(kFrameBytes, 0);
  const DibView canvas{canvas_.data(), kGamenWidth, kGamenHeight};
  glComposeCanvas = canvas;
  // The compositor forgets the render's pictures before they go.
  struct ComposeRelease {
    ~ComposeRelease() {
      glComposeCanvas = DibView{};
      ComposeRenderPairSet(WorkPair{});
    }
  } composeRelease;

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

  glWaveNowIndex = glSairokuStart;
  WaveNowIndexToKukanNumAndElNum(glWaveNowIndex, glWaveNowKukanNum, glWaveNowElNum, glWaveNowIndexInNowEl,
                                 glWaveNowIndexInNowKukan, glWaveNowKukanLength);
  std::vector<int64_t> waveBytePos(kElMax, 0);
  if (glWaveNowElNum >= 0)
    waveBytePos[glWaveNowElNum] = static_cast<int64_t>(glWaveNowIndexInNowEl) * glWaveElBytesPerFrame[glWaveNowElNum];
  std::vector<int16_t> work(100000 / 2);

  double p = glSairokuStart, q = glSairokuStart;
  bool first = true;
  int32_t prevKukan = -1, prevEl = -1, prevWaveKukan = -2;
  int32_t prevX = 0, prevY = 0, prevW = -1, prevH = -1;
  int64_t s = 0;  // the element's sound, in output frames
  int32_t b = 0;

  for (;;) {
    const uint32_t position = glNowIndex;
    bool pauseAsked = false;

    // 2. A video cross-fade into the next segment starts here.
    if (glSairokuSeams.crossFadeStart != nullptr && glSairokuSeams.crossFadeStart(host_, position)) {
      std::memset(canvas_.data(), 0, kFrameBytes);
      if (glKukanGotoTeishiFlag.load() != 0) {
        pauseAsked = true;
        glSairokuTeishiFlag = 1;
        host_.PausedShow(false);
      }
    }

    // 3. Where the frame comes from.
    Lookup();
    const int32_t el = glNowElNum;
    const int32_t seg = glNowKukanNum;
    if (el >= 0 && el < kElMax) glElLastIndex[el] = glNowIndexInNowEl;
    PairFit();
    if (first || glNowX != prevX || glNowY != prevY || glNowW != prevW || glNowH != prevH)
      std::memset(canvas_.data(), 0, kFrameBytes);
    prevX = glNowX, prevY = glNowY, prevW = glNowW, prevH = glNowH;

    // 4. A new segment.
    if (first || seg != prevKukan) {
      std::memset(canvas_.data(), 0, kFrameBytes);
      if (!first && glKukanGotoTeishiFlag.load() != 0) {
        pauseAsked = true;
        glSairokuTeishiFlag = 1;
        host_.PausedShow(false);
      }
      NowValuesLoad(seg);
    }
    if (first || el != prevEl || seg != prevKukan) {
      // The element's sound at the source frame, counted in output frames.
      const double ratio = (el >= 0 && glElFps[el] > 0) ? static_cast<double>(glMaxFps) / glElFps[el] : 1.0;
      s = static_cast<int64_t>(static_cast<double>(glNowIndexInNowEl) * ratio + 1e-9);
    }
    prevKukan = seg;
    prevEl = el;

    // 5. The picture.
    int32_t lr = seg >= 0 && seg < kKukanMax ? glKukanHantenLR[seg] : 0;
    int32_t ud = seg >= 0 && seg < kKukanMax ? glKukanHantenUD[seg] : 0;
    int32_t composeEl = el;
    while (!ComposeFrame(composeEl, el >= 0 ? host_.Frames(el) : nullptr, glElLastIndex[el >= 0 ? el : 0], glNowX,
                         glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop, glNowGenteiRight, glNowGenteiBottom,
                         lr, ud, 0))
      std::this_thread::yield();

    // The frame before the last is written by now (or has failed, and it
    // goes to the next pair with the frame after it).
    if (!WrittenTake(FrameWriter::kInFlight - 1)) {
      if (pauseAsked) glSairokuTeishiFlag = 0;  // the render ends without this frame
      break;
    }

    // 6. The sound of the frame.
    WaveNowIndexToKukanNumAndElNum(glWaveNowIndex, glWaveNowKukanNum, glWaveNowElNum, glWaveNowIndexInNowEl,
                                   glWaveNowIndexInNowKukan, glWaveNowKukanLength);
    const int32_t w = glWaveNowElNum;
    if (el >= 0) b = bytesPerFrame_[el];
    const int32_t frameBytes = b > 0 ? b : (w >= 0 ? glWaveElBytesPerFrame[w] : 0);
    if (frameBytes > glSairokuWavePSize) break;
    if ((o_ >= kSoundFlushBytes && !soundHeld_) || o_ + InFlightBytes() + frameBytes > glSairokuWavePSize)
      SoundFlush();
    // The buffer is full of sound the volume would not take: the pair ends,
    // once the frames in flight are in it.
    if (o_ + InFlightBytes() + frameBytes > glSairokuWavePSize) {
      if (!WrittenTake(0)) break;
      if (o_ + frameBytes > glSairokuWavePSize && !PairChange()) break;
    }
    int32_t waveJump = 0;
    int16_t* out = reinterpret_cast<int16_t*>(glSairokuWaveP + o_ + InFlightBytes());
    if (b > 0) ElementSound(out, b, el, s, seg >= 0 ? EDVol[seg] : 50);
    else if (frameBytes > 0) std::memset(out, 0, static_cast<size_t>(frameBytes));
    if (w >= 0 && frameBytes > 0) {
      glNowWaveVol = WaveEDVol[glWaveNowKukanNum];
      if (glWaveNowKukanNum != prevWaveKukan)
        waveBytePos[w] = static_cast<int64_t>(glWaveNowIndexInNowEl) * glWaveElBytesPerFrame[w];
      const int64_t size = glWaveElSize[w];
      int64_t& pos = waveBytePos[w];
      const int32_t n = std::min<int32_t>(frameBytes, static_cast<int32_t>(work.size() * 2));
      if (pos + n < size) std::memcpy(work.data(), reinterpret_cast<const uint8_t*>(glWaveElData[w]) + pos, n);
      if (glSairokuSeams.waveCrossFade != nullptr) waveJump = glSairokuSeams.waveCrossFade(work.data(), n, glWaveNowIndex);
      if (pos < size) {
        MixSound(out, work.data(), n / 2, glNowWaveVol);
        pos += n;
        if (pos + n > size) pos = std::max<int64_t>(size - n - 100, 0);
      }
    }
    prevWaveKukan = w >= 0 ? glWaveNowKukanNum : -2;

    // 7. Cross-fade into the next segment.
    int64_t jump = -1;
    if (glSairokuSeams.crossFadeFrame != nullptr) jump = glSairokuSeams.crossFadeFrame(host_, canvas, out, frameBytes);

    // 8. A pause point stops the render once.
    if (seg > 0 && seg < kKukanMax && teishiSnapshot_[seg] == 1) {
      teishiSnapshot_[seg] = 0;
      glSairokuTeishiFlag = 1;
      host_.Hint(kPausePointHint);
      host_.PausedShow(true);
    }

    // 9. Paused.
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
    if (stop) {
      // This frame is not written: neither is its sound.
      result_.stopped = true;
      break;
    }

    // 10-12. Mosaics, the window's copy, smoothing.
    if (glSairokuSeams.mosaicPass != nullptr) glSairokuSeams.mosaicPass(canvas);
    if (glSairokuGamenFlag.load() != 0) host_.FrameShow(canvas);
    if (smoothing) Smooth();

    // 13. Write, on the writer's threads while the next frames are
    // composed; its result is taken before the sound of the frame after the
    // next (WrittenTake).
    Submit(canvas_.data(), frameBytes);

    // 14. Next positions.
    ++s;
    first = false;
    const double elFps = el >= 0 && glElFps[el] > 0 ? glElFps[el] : glMaxFps;
    if (jump >= 0) {
      // After a cross-fade the incoming segment goes on where the fade
      // left it, and so does its sound.
      p = static_cast<double>(jump);
      prevEl = -1;
    } else {
      p += elFps / static_cast<double>(glMaxFps);
    }
    glNowIndex = static_cast<uint32_t>(p);
    q += WavePositionsPerSecond(w) / static_cast<double>(glMaxFps);
    if (waveJump > 0) {
      q += waveJump;
      prevWaveKukan = -2;
    }
    glWaveNowIndex = static_cast<uint32_t>(q);

    // 15. The speed slider.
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

    // 16. The end.
    if (glSoroeMode == 1 && glNowIndex >= glTotalFrames) break;
    if (glSoroeMode == 2 && glWaveNowIndex >= glWaveTotalFrames) break;
    if (glNowIndex >= glSairokuEnd) break;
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
    const std::string written = SairokuPairsJoin(params_.folder, result_.pairs - 1, joined, glMaxFps, hooks, path);
    if (written == path || (!written.empty() && FileMoveReplace(joined, path))) {
      result_.path = path;
    } else if (written == joined) {
      // The desktop would not take it: the finished result stays in the
      // working folder under a name of its own, never deleted with the
      // working files.
      const std::string kept = SairokuOutputName(params_.folder, kSairokuKeptName, std::string());
      if (FileMoveReplace(joined, kept)) {
        result_.path = kept;
        result_.keptInFolder = true;
      }
    }
  }
  WorkingFilesDelete();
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

int32_t SairokuBytesPerFrame(int32_t e, float fps) {
  if (e < 0 || e >= kElMax || glElWaveSize[e] <= 0 || glElFps[e] <= 0) return 0;
  const int32_t n = static_cast<int32_t>(static_cast<float>(static_cast<float>(glElLength[e]) * fps) /
                                         static_cast<float>(glElFps[e]));
  if (n <= 0) return 0;
  int32_t b = static_cast<int32_t>(static_cast<float>(glElWaveSize[e]) / static_cast<float>(n));
  if (b & 1) ++b;
  return b;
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
