/*
 * Builds the working pair names and the desktop result name, offers small stdio file steps
 * (exists, delete, move with copy fallback, WAV write), and joins the numbered video and sound
 * pairs of a folder into one AVI. SairokuPairsJoin opens the pairs in index order. The first pair
 * with openable video seeds editable video and sound streams, and each later pair is pasted at
 * their ends. The video then takes the given rate, and both streams are saved. Pairs that fail at
 * any step are collected and handed back through `missed`.
 */
#include "editor/core/render_join.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "common/avi/avi_reader.h"
#include "common/avi/editable_stream.h"
#include "common/avi/save_streams.h"
#include "common/core/sjis_path.h"
#include "common/core/wave_file.h"

using namespace vemtra::avi;

namespace {

#ifdef _WIN32
// Every path built here joins folder and name with this separator.
const char* const kSep = "\\";
#else
const char* const kSep = "/";  // the native tests and the benchmark
#endif

}  // namespace

std::string FolderFile(const std::string& folder, const std::string& name) { return folder + kSep + name; }

std::string SairokuVideoName(const std::string& folder, int32_t n) {
  return folder + kSep + "SairokuVideo" + std::to_string(n) + ".avi";
}

std::string SairokuAudioName(const std::string& folder, int32_t n) {
  return folder + kSep + "SairokuAudio" + std::to_string(n) + ".wav";
}

std::string FileNamePartOf(const std::string& path) { return PathFileNamePart(path); }

bool FileExistsA(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool FileDeleteA(const std::string& path) {
  std::remove(path.c_str());
  // Success is judged by the file being gone afterwards, so a file that never existed counts as
  // deleted.
  return !FileExistsA(path);
}

bool FileMoveReplace(const std::string& from, const std::string& to) {
  if (!FileExistsA(from)) return false;
  if (from == to) return true;
  // The target is removed first because std::rename is not relied on to replace an existing file.
  FileDeleteA(to);
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  // Another volume: copied, and the original goes once the copy is whole.
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  std::vector<char> block(1 << 20);
  while (ok) {
    const size_t n = std::fread(block.data(), 1, block.size(), in);
    if (n == 0) {
      // A zero-byte read means either end of file or an error; ferror tells the two apart.
      ok = std::ferror(in) == 0;
      break;
    }
    ok = std::fwrite(block.data(), 1, n, out) == n;
  }
  std::fclose(in);
  // The close result counts, since buffered output can still fail to reach the file here.
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  // A partial copy is removed and the source is left in place.
  if (!ok) {
    FileDeleteA(to);
    return false;
  }
  FileDeleteA(from);
  return true;
}

std::string SairokuOutputName(const std::string& desktop, const std::string& boxText,
                              const std::string& elementPath) {
  std::string name = boxText;
  if (name.empty()) {
    name = FileNamePartOf(elementPath);
    // The last four characters are taken to be the extension: "clip.avi" gives "clip", so the path
    // is desktop + sep + "clipe.avi". A name of four or fewer characters becomes empty.
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  }
  std::string path = desktop + kSep + name + "e.avi";
  while (FileExistsA(path)) path = path.substr(0, path.size() - 4) + "0.avi";
  return path;
}

bool SairokuWaveWrite(const std::string& path, const uint8_t* data, int64_t bytes) {
  FileDeleteA(path);
  // The old file is already gone, so a rejected size also leaves no file behind.
  if (bytes < 0 || bytes > 0x7FFFFFFF) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  uint8_t header[kWaveHeaderBytes];
  WaveHeaderBuild(header, static_cast<uint32_t>(bytes), 1, kDefaultSampleRate);
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  if (ok && bytes > 0) ok = std::fwrite(data, 1, static_cast<size_t>(bytes), f) == static_cast<size_t>(bytes);
  // RIFF chunks are word aligned, so odd data gets one zero pad byte.
  if (ok && (bytes & 1) != 0) ok = std::fputc(0, f) != EOF;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) FileDeleteA(path);
  return ok;
}

namespace {

void Box(const SairokuJoinHooks& h, const char* text, const char* title) {
  if (h.box != nullptr) h.box(h.ctx, text, title);
}

}  // namespace

std::string SairokuPairsJoin(const std::string& folder, int32_t last, const std::string& outPath,
                             const StreamRate& rate, const SairokuJoinHooks& hooks, const std::string& fallbackPath,
                             std::vector<int32_t>* missed) {
  std::vector<int32_t> lost;
  // This is used when nothing is written: every pair from 0 to last is reported missed, and the
  // result is an empty path.
  auto all = [&]() {
    if (missed != nullptr)
      for (int32_t k = 0; k <= last; ++k) missed->push_back(k);
    return std::string();
  };
  std::shared_ptr<EditableStream> video, sound;
  for (int32_t k = 0; k <= last; ++k) {
    if (hooks.progress != nullptr) hooks.progress(hooks.ctx, k, last + 1);
    std::unique_ptr<AviFile> file = AviFile::Open(SairokuVideoName(folder, k));
    std::shared_ptr<FileStream> v = file ? file->GetStream(kStreamTypeVideo, 0) : nullptr;
    if (!v) {
      Box(hooks, "open エラー", "AVIFileOpen");
      lost.push_back(k);
      continue;
    }
    std::shared_ptr<FileStream> a = StreamOpenFromFile(SairokuAudioName(folder, k), kStreamTypeAudio, 0);
    bool whole = true;
    if (!a) {
      Box(hooks, "AVIStreamOpenFromFile WAV 失敗paviAudio", "");
      whole = false;
    }
    // The first pair with video becomes the stream base itself, so its frames are not pasted a
    // second time.
    if (!video) {
      video = CreateEditableStream(v);
      if (!video) {
        Box(hooks, "CreateEditableStream(ﾟOﾟ)＼(--; ｫｨｫｨ", "DougaHenshuu");
        lost.push_back(k);
        continue;
      }
      // Without sound here, the sound stream is created later from the first pair whose sound is
      // non-empty.
      if (a) {
        sound = CreateEditableStream(a);
        if (!sound) {
          Box(hooks, "CreateEditableStream paviAudio(ﾟOﾟ)＼(--; ｫｨｫｨ", "DougaHenshuu");
          whole = false;
        }
      }
      if (!whole) lost.push_back(k);
      continue;
    }
    // An empty video stream is skipped rather than pasted.
    if (v->Length() > 0) {
      if (!EditStreamPaste(*video, video->Length(), v, 0, -1)) {
        Box(hooks, "EditStreamPaste(ﾟOﾟ)＼(--; ｫｨｫｨ", "DougaHenshuu");
        whole = false;
      }
    }
    if (a && a->Length() > 0) {
      if (!sound) {
        sound = CreateEditableStream(a);
        // A creation failure on a later pair marks only that pair as lost.
        if (!sound) whole = false;
      } else if (!EditStreamPaste(*sound, sound->Length(), a, 0, -1)) {
        Box(hooks, "EditStreamPaste(ﾟOﾟ)＼(--; ｫｨｫｨ", "DougaHenshuu");
        whole = false;
      }
    }
    if (!whole) lost.push_back(k);
  }
  if (!video) return all();
  // The project's exact rate: every frame carries its sound, so both end
  // together.
  StreamInfo info = video->Info();
  info.dwScale = rate.dwScale;
  info.dwRate = rate.dwRate;
  EditStreamSetStreamInfo(*video, info);
  std::vector<std::shared_ptr<MediaStream>> streams{video};
  if (sound) streams.push_back(sound);
  // Any earlier output is removed before saving.
  FileDeleteA(outPath);
  std::string written;
  if (SaveStreams(outPath, streams)) {
    written = outPath;
  } else if (!fallbackPath.empty() && SaveStreams(fallbackPath, streams)) {
    // The working folder's volume is full: the joined file goes straight to
    // where it belongs.
    written = fallbackPath;
  } else {
    Box(hooks, "AVISaveV(ﾟOﾟ)＼(--; ｫｨｫｨ", "DougaHenshuu");
    // After a failed save, the pairs collected in `lost` are dropped, because `all` already lists
    // every pair.
    return all();
  }
  // Lost pairs are reported only once some file holds the rest.
  if (missed != nullptr) missed->insert(missed->end(), lost.begin(), lost.end());
  return written;
}

std::string SairokuKeptResultName(const std::string& folder) {
  // The name is never empty, so the element path plays no part here.
  return SairokuOutputName(folder, "デスクトップに出せなかった動画", std::string());
}

std::string SairokuKeptPairStem(const std::string& folder, int32_t k) {
  std::string stem = folder + kSep + "まとめられなかった動画" + std::to_string(k + 1);
  while (FileExistsA(stem + ".avi") || FileExistsA(stem + ".wav")) stem += "0";
  return stem;
}
