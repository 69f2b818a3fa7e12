#include "editor/core/quick_save.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/avi/avi_reader.h"
#include "common/avi/editable_stream.h"
#include "common/avi/save_streams.h"
#include "editor/core/canvas_fit.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/render_join.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"

using namespace vemtra::avi;

namespace {

bool IsAvi(int32_t e) { return e >= 0 && e < kElMax && glElAviFile[e] != 0 && glElAviFile[e] != kElPictureMark; }

// The settings of segment k that change its picture or its sound.
QuickPathBlock SegmentBlocker(int32_t k) {
  const int32_t e = glKukanElNum[k];
  if (glElOtoHenkou[e] != 0) return QuickPathBlock::kSoundCorrected;
  if (glKukanJidou[k] != 0) return QuickPathBlock::kMotion;
  if (glKukanTeishi[k] != 0) return QuickPathBlock::kPausePoint;
  if (glKukanRenketsu[k] != 0) return QuickPathBlock::kCrossFade;
  if (glKukanX[k] != glKukanX2[k] || glKukanY[k] != glKukanY2[k] || glKukanW[k] != glKukanW2[k] ||
      glKukanH[k] != glKukanH2[k])
    return QuickPathBlock::kMoving;
  // The quick result keeps the source's own size: the same picture only
  // when the render would fit it to the canvas as a load does.
  const CanvasRect fit = CanvasFit(glElWidth[e], glElHeight[e]);
  if (glKukanX[k] != fit.x || glKukanY[k] != fit.y || glKukanW[k] != fit.w || glKukanH[k] != fit.h)
    return QuickPathBlock::kPlaced;
  if (glKukanGenteiLeft[k] != 0 || glKukanGenteiTop[k] != 0 || glKukanGenteiRight[k] != 0 ||
      glKukanGenteiBottom[k] != 0)
    return QuickPathBlock::kRangeLimit;
  if (glKukanHantenLR[k] != 0 || glKukanHantenUD[k] != 0) return QuickPathBlock::kMirror;
  if (EDAkarusaD[k] != 0) return QuickPathBlock::kBrightness;
  if (EDRGBTsuyosaR[k] != 0 || EDRGBTsuyosaG[k] != 0 || EDRGBTsuyosaB[k] != 0) return QuickPathBlock::kColour;
  if (EDContrastTsuyosa[k] != 0) return QuickPathBlock::kContrast;
  if (EDSaidoTsuyosa[k] != 0) return QuickPathBlock::kSaturation;
  if (EDVol[k] != 50) return QuickPathBlock::kVolume;
  if (glKukanBokashi[k] != 0) return QuickPathBlock::kBlur;
  return QuickPathBlock::kNone;
}

}  // namespace

QuickPathBlock QuickPathBlocker() {
  if (glKukanSuu <= 0) return QuickPathBlock::kNoSegment;
  const int32_t e0 = glKukanElNum[0];
  if (!IsAvi(e0)) return QuickPathBlock::kFirstNotAvi;
  for (int32_t k = 0; k < glKukanSuu; ++k)
    if (!IsAvi(glKukanElNum[k])) return QuickPathBlock::kPicture;
  for (int32_t k = 0; k < glKukanSuu; ++k)
    if (glElFps[glKukanElNum[k]] != glElFps[e0]) return QuickPathBlock::kRateDiffers;
  if (glKukanElStart[0] != 0) return QuickPathBlock::kFirstNotFromStart;
  for (int32_t k = 0; k < glWaveKukanSuu; ++k)
    if (glWaveKukanElNum[k] >= 0) return QuickPathBlock::kAudioTrackSound;
  if (glOtoMazeFlag != 0) return QuickPathBlock::kMixed;
  if (glNamerakaFlag != 0) return QuickPathBlock::kSmooth;
  for (int32_t k = 0; k < glKukanSuu; ++k) {
    const QuickPathBlock b = SegmentBlocker(k);
    if (b != QuickPathBlock::kNone) return b;
  }
  return QuickPathBlock::kNone;
}

bool QuickPathAllowed() { return QuickPathBlocker() == QuickPathBlock::kNone; }

bool DoushuKetsugouAccepts() {
  if (glKukanSuu <= 0) return false;
  for (int32_t k = 0; k < glKukanSuu; ++k) {
    const int32_t e = glKukanElNum[k];
    if (e < 0 || e >= kElMax || glKukanElStart[k] != 0) return false;
    if (glKukanPos[k + 1] - glKukanPos[k] != glElLength[e]) return false;
  }
  return true;
}

namespace {

struct Opened {
  std::unique_ptr<AviFile> file;
  std::shared_ptr<FileStream> video, sound;
};

bool OpenElement(int32_t e, Opened* o) {
  o->file = AviFile::Open(glElName[e]);
  if (!o->file) return false;
  o->video = o->file->GetStream(kStreamTypeVideo, 0);
  o->sound = o->file->GetStream(kStreamTypeAudio, 0);
  return o->video != nullptr;
}

// Saves the streams to `tempPath` and moves the file to `outPath`; leaves
// nothing behind when they cannot be saved. A saved file that cannot be
// moved (a name or a desktop Windows refuses) is finished work: it stays
// beside `tempPath` under the render's name for it, in `kept`.
bool SaveAndMove(const std::vector<std::shared_ptr<MediaStream>>& streams, const std::string& tempPath,
                 const std::string& outPath, std::string* kept) {
  FileDeleteA(tempPath);
  if (!SaveStreams(tempPath, streams)) {
    FileDeleteA(tempPath);
    return false;
  }
  if (FileMoveReplace(tempPath, outPath)) return true;
  const std::string folder = tempPath.substr(0, tempPath.size() - std::min(tempPath.size(), FileNamePartOf(tempPath).size() + 1));
  std::string there = SairokuKeptResultName(folder);
  if (!FileMoveReplace(tempPath, there)) there = tempPath;
  if (kept != nullptr) *kept = there;
  return true;
}

// Silence in the sound format of `like`, `length` samples of it: what a file
// whose sound ends before its last frame carries up to there, as in the
// render.
class SilenceStream : public MediaStream {
 public:
  SilenceStream(const MediaStream& like, int64_t length)
      : info_(like.Info()), format_(like.Format()), sampleSize_(like.SampleSize()), length_(length) {
    info_.dwLength = static_cast<uint32_t>(length);
    // 8-bit PCM is silent at 128, wider samples at 0.
    const bool eightBit = format_.size() >= 16 && format_[14] == 8 && format_[15] == 0;
    silent_ = eightBit ? 0x80 : 0;
  }
  StreamInfo Info() const override { return info_; }
  const std::vector<uint8_t>& Format() const override { return format_; }
  int64_t Length() const override { return length_; }
  uint32_t SampleSize() const override { return sampleSize_; }
  bool Read(int64_t start, int64_t count, std::vector<uint8_t>* out, int64_t* samplesRead) override {
    const int64_t n = std::max<int64_t>(0, std::min(count, length_ - start));
    out->insert(out->end(), static_cast<size_t>(n) * sampleSize_, silent_);
    if (samplesRead != nullptr) *samplesRead = n;
    return true;
  }
  bool IsKeyFrame(int64_t) const override { return true; }

 private:
  StreamInfo info_;
  std::vector<uint8_t> format_;
  uint32_t sampleSize_;
  int64_t length_;
  uint8_t silent_ = 0;
};

// Where the sound of joined frame `frame` begins, in samples of `sound`.
int64_t JoinedSampleAt(int64_t frame, const StreamInfo& video, const StreamInfo& sound) {
  return SoundSampleAtFrame(frame, video.dwScale, video.dwRate, sound.dwScale, sound.dwRate, INT64_MAX);
}

// Makes the joined sound end exactly where joined frame `end` begins: cut
// there, or filled with silence up to there. The render reads each file's
// sound so, and a sound a little longer or shorter than its frames must not
// move the files after it against their pictures.
bool SoundToFrame(EditableStream& sound, const MediaStream& like, int64_t end, const StreamInfo& v0) {
  const int64_t need = JoinedSampleAt(end, v0, like.Info());
  if (sound.Length() > need) return EditStreamCut(sound, need, -1);
  if (sound.Length() < need) {
    const std::shared_ptr<MediaStream> silence = std::make_shared<SilenceStream>(like, need - sound.Length());
    return EditStreamPaste(sound, sound.Length(), silence, 0, -1);
  }
  return true;
}

}  // namespace

bool DoushuKetsugouWrite(const std::string& tempPath, const std::string& outPath, std::string* kept) {
  if (!DoushuKetsugouAccepts()) return false;
  std::vector<Opened> files(static_cast<size_t>(glKukanSuu));
  for (int32_t k = 0; k < glKukanSuu; ++k)
    if (!OpenElement(glKukanElNum[k], &files[k])) return false;
  const Opened& first = files[0];
  const StreamInfo v0 = first.video->Info();
  for (const Opened& o : files) {
    // One kind: the same video format and rate, and the same sound (or none).
    const StreamInfo v = o.video->Info();
    if (o.video->Format() != first.video->Format() || v.fccHandler != v0.fccHandler ||
        static_cast<uint64_t>(v.dwRate) * v0.dwScale != static_cast<uint64_t>(v0.dwRate) * v.dwScale)
      return false;
    if ((o.sound == nullptr) != (first.sound == nullptr)) return false;
    if (o.sound && o.sound->Format() != first.sound->Format()) return false;
  }
  std::shared_ptr<EditableStream> video = CreateEditableStream(first.video);
  std::shared_ptr<EditableStream> sound = first.sound ? CreateEditableStream(first.sound) : nullptr;
  if (!video || (first.sound && !sound)) return false;
  // Each file's sound as long as its frames.
  if (sound && !SoundToFrame(*sound, *first.sound, video->Length(), v0)) return false;
  for (size_t k = 1; k < files.size(); ++k) {
    if (!EditStreamPaste(*video, video->Length(), files[k].video, 0, -1)) return false;
    if (sound && !EditStreamPaste(*sound, sound->Length(), files[k].sound, 0, -1)) return false;
    if (sound && !SoundToFrame(*sound, *files[k].sound, video->Length(), v0)) return false;
  }
  std::vector<std::shared_ptr<MediaStream>> streams{video};
  if (sound) streams.push_back(sound);
  return SaveAndMove(streams, tempPath, outPath, kept);
}

int64_t SoundSampleAtFrame(int64_t frame, uint32_t vScale, uint32_t vRate, uint32_t aScale, uint32_t aRate,
                           int64_t soundLength) {
  if (vRate == 0 || aScale == 0) return soundLength;
  // floor(frame x vScale x aRate / (vRate x aScale)) in exact integers: the
  // render counts a frame's first sample so, and the quick result must end
  // where the render's would.
  const __int128 num = static_cast<__int128>(frame) * vScale * aRate;
  const __int128 den = static_cast<__int128>(vRate) * aScale;
  const __int128 a = num >= 0 ? num / den : -((-num + den - 1) / den);
  if (a < 0) return 0;
  return a >= soundLength ? soundLength : static_cast<int64_t>(a);
}

bool CutSaveWrite(const std::string& tempPath, const std::string& outPath, std::string* kept) {
  if (glKukanSuu != 1) return false;
  const int32_t e = glKukanElNum[0];
  Opened o;
  if (e < 0 || e >= kElMax || !OpenElement(e, &o)) return false;
  std::shared_ptr<EditableStream> video = CreateEditableStream(o.video);
  std::shared_ptr<EditableStream> sound = o.sound ? CreateEditableStream(o.sound) : nullptr;
  if (!video) return false;
  const int64_t end = static_cast<int64_t>(glKukanElStart[0]) + (glKukanPos[1] - glKukanPos[0]);
  const int64_t length = static_cast<int64_t>(glElLength[e]);
  if (end < length - 2) {
    if (end < video->Length() && !EditStreamCut(*video, end, -1)) return false;
    if (sound) {
      const StreamInfo vi = o.video->Info(), ai = o.sound->Info();
      const int64_t a = SoundSampleAtFrame(end, vi.dwScale, vi.dwRate, ai.dwScale, ai.dwRate, sound->Length());
      if (a < sound->Length() && !EditStreamCut(*sound, a, -1)) return false;
    }
  }
  std::vector<std::shared_ptr<MediaStream>> streams{video};
  if (sound) streams.push_back(sound);
  return SaveAndMove(streams, tempPath, outPath, kept);
}
