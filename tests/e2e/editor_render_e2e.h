// Base of the editor's end-to-end tests that render: the render codec
// chosen beforehand, recordings dropped at the end of the video track, the
// save with both confirmations, the end box, the speed slider, the desktop
// the results go to, and the results' frames read back by ffmpeg.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "editor_e2e.h"
#include "media_probe.h"

namespace vemtra_e2e {

// The non-empty lines of a command's output.
inline std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    if (end > at) lines.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// One MD5 per video frame of `path` as 24-bit RGB after the filter chain
// `vf` ("" for none): the render's frames against a composition made by
// ffmpeg from the source.
inline std::vector<std::string> RgbFrameMd5s(const std::string& path, const std::string& vf) {
  std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0"};
  if (!vf.empty()) argv.insert(argv.end(), {"-vf", vf});
  argv.insert(argv.end(), {"-pix_fmt", "rgb24", "-f", "framemd5", "-"});
  CommandResult r = RunCommand(argv, 120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg framemd5 of " + path);
  std::vector<std::string> md5s;
  for (const std::string& line : Lines(r.output)) {
    const size_t comma = line.rfind(',');
    if (line[0] != '#' && comma != std::string::npos) md5s.push_back(line.substr(comma + 2));
  }
  return md5s;
}

// One MD5 per packet of the stream ("v" or "a"), from ffprobe.
inline std::vector<std::string> PacketHashes(const std::string& path, const std::string& stream) {
  CommandResult r = RunCommand({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "packet=data_hash",
                                "-show_data_hash", "MD5", "-of", "csv=p=0", path},
                               60000, false);
  if (r.exit_code != 0) throw E2eError("ffprobe packets of " + path);
  return Lines(r.output);
}

class EditorRenderE2eTest : public EditorE2eTest {
 protected:
  static constexpr int kRenderTimeoutMs = 300000;
  static constexpr unsigned kWmHScroll = 0x0114, kTbmSetPos = 0x0400 + 5;
  static constexpr int kIdYes = 6, kIdNo = 7, kIdOk = 1;
  static constexpr int kMenuHozon = 1135;
  static constexpr int kIdSpeed = 1016, kIdSairokuStop = 1045;

  // The editor started with the screen codec chosen for the render (the
  // record an earlier run left, read when a render starts).
  void StartWithCodec() {
    Start();
    std::filesystem::create_directories(folder_->file("個人設定"));
    WriteFile(folder_->file("個人設定/CompDataSairoku.txt"), CodecRecord());
    desktop_ = DesktopFolder();
  }
  // The codec record of the screen codec.
  static std::string CodecRecord() {
    std::string record(64, '\0');
    record[0] = 64;
    record.replace(12, 4, "vidc");
    record.replace(16, 4, "ZMBV");
    return record;
  }
  // Dropped left of the video bar: after the last segment.
  void Drop(const std::string& file, int total) {
    source_->Drop(X(kBarLeft - 4), Y(kBarTop + 40), {file});
    WaitUntil([&] { return Upper(kIdUpDown) >= total - 1; }, 60000, "the track " + std::to_string(total) + " long");
  }
  // "編集した動画を保存(&V)" answered Yes twice.
  void Save() {
    driver().command(main_, kMenuHozon);
    MessageBoxFacts first = driver().waitMessageBox(pid_, 30000, "(ﾟﾟ)!編集した動画をファイル保存");
    EXPECT_TEXT_EQ(first.text,
                   "ほんとうに保存しますか？\r\n保存処理は、いったん始まったら、ちょっとだけ後戻りしてやりなおしはできません。");
    driver().answer(first.hwnd, kIdYes);
    MessageBoxFacts second = driver().waitMessageBox(pid_, 30000, "（‘ v‘）/編集した動画をファイル保存");
    EXPECT_TEXT_EQ(second.text, "ホントーーーーに保存しますか？？？");
    driver().answer(second.hwnd, kIdYes);
    driver().waitGone(second.hwnd);  // else the end box's search may find it still there
  }
  // A box without title, which may be caught while it is still being made
  // (no text yet): looked at again until its text is there.
  MessageBoxFacts UntitledBox(int timeoutMs, const std::string& what) {
    MessageBoxFacts box;
    WaitUntil(
        [&] {
          try {
            box = driver().waitMessageBox(pid_, 2000, "");
          } catch (const E2eError&) {
            return false;
          }
          return !box.text.empty();
        },
        timeoutMs, what);
    return box;
  }
  // The box at the end of a save's render, shown with its text.
  MessageBoxFacts EndBox() {
    const MessageBoxFacts box = UntitledBox(kRenderTimeoutMs, "the box at the end of the render");
    EXPECT_TEXT_EQ(box.text, "（‘ v‘）/再録END　デスクトップにファイルが出ます。");
    return box;
  }
  // The end box answered; then the render's buttons go.
  void RenderDone() {
    driver().answer(EndBox().hwnd, kIdOk);
    WaitUntil([&] { return !driver().state(main_, kIdSairokuStop).visible; }, 30000, "the end of the render");
  }
  // The slider on position `target`: dragged near it, then stepped with
  // the up-down's arrows.
  void SliderTo(int target, int total) {
    driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(target, total)), Y(kKnobTop + 20), 8);
    WaitUntil([&] { return Number(kIdKoma) > 0; }, 15000, "the knob moved");
    const Rect arrows = driver().rect(main_, kIdUpDown);
    for (int step = 0; step < 40 && Number(kIdKoma) != target; ++step) {
      const int now = Number(kIdKoma);
      driver().clickAt(now > target ? arrows.left + 5 : arrows.right - 5, arrows.centerY());
      WaitUntil([&] { return Number(kIdKoma) != now; }, 15000, "a step of the slider");
    }
    ASSERT_EQ(Number(kIdKoma), target);
  }
  void Speed(int position) {
    const Hwnd bar = Child(kIdSpeed);
    driver().send(bar, kTbmSetPos, 1, position);
    driver().send(main_, kWmHScroll, 0, static_cast<long long>(bar));
  }
  // A rendered result: 854 x 480 in the render codec, mono 44.1 kHz PCM
  // as long as the video within one frame, `minFrames` to `maxFrames`
  // frames that decode. Its facts, for more checks.
  MediaFacts ExpectRendered(const std::string& path, long long minFrames, long long maxFrames) {
    const MediaFacts m = ProbeMedia(path, true);
    const StreamFacts& v = m.first("video");
    const StreamFacts& a = m.first("audio");
    EXPECT_EQ(v.codec, "zmbv");
    EXPECT_EQ(v.width, 854);
    EXPECT_EQ(v.height, 480);
    EXPECT_GE(v.read_frames, minFrames) << path;
    EXPECT_LE(v.read_frames, maxFrames) << path;
    EXPECT_EQ(a.codec, "pcm_s16le");
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.sample_rate, 44100);
    EXPECT_NEAR(v.duration, a.duration, 1.0 / 30) << path;
    return m;
  }
  // The render's working files are gone from the program folder.
  void NoWorkingFiles() {
    for (const std::string& f : ListFolder(folder_->path())) {
      EXPECT_EQ(f.rfind("Sairoku", 0), std::string::npos) << f;
      EXPECT_NE(f, "vvss.avi");
      EXPECT_NE(f, "com.avi");
    }
  }

  std::string desktop_;
};

}  // namespace vemtra_e2e
