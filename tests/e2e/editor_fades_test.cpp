// Cross-fades, volume and mosaics under Wine, acting as a user, with the
// rendered AVI read back by ffmpeg: the frames of a video cross-fade are the
// blend of both segments with the weight of their frame, its sound follows
// the fade, a segment at volume 0 is silent; mosaics drawn, moved and
// deleted with real mouse drags while the render is paused pixelate the
// frames that follow, ten at most, and the next render has none.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_render_e2e.h"
#include "screenshot.h"

using namespace vemtra_e2e;

namespace {

constexpr int kMenuMaeRenketsu = 1116, kMenuOnryou = 1123;
constexpr int kIdNowWaveFile = 1041;
constexpr int kIdSaikai = 1014, kIdMozaic = 1015;
constexpr int kW = 854, kH = 480;

using Rgb = std::vector<uint8_t>;  // 854 x 480 x 3, rows from the top

// Frames `first` ... `first + count - 1` of an AVI as RGB pictures.
std::vector<Rgb> Frames(const std::string& avi, int first, int count) {
  CommandResult r = RunCommand({"bash", "-c",
                                "ffmpeg -nostdin -v error -i '" + avi + "' -vf 'select=between(n\\," +
                                    std::to_string(first) + "\\," + std::to_string(first + count - 1) +
                                    ")' -vsync 0 -f rawvideo -pix_fmt rgb24 -"},
                               120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg frames of " + avi);
  std::vector<Rgb> out;
  const size_t n = size_t(kW) * kH * 3;
  for (size_t at = 0; at + n <= r.output.size(); at += n) out.emplace_back(r.output.begin() + at, r.output.begin() + at + n);
  return out;
}

// The sound of a file as 16-bit mono samples.
std::vector<int16_t> Sound(const std::string& file) {
  CommandResult r = RunCommand({"bash", "-c", "ffmpeg -nostdin -v error -i '" + file + "' -f s16le -ac 1 -"}, 120000, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg sound of " + file);
  std::vector<int16_t> s(r.output.size() / 2);
  std::memcpy(s.data(), r.output.data(), s.size() * 2);
  return s;
}

int FrameCount(const std::string& avi) {
  CommandResult r = RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", avi},
                               60000, false);
  return std::stoi("0" + r.output);
}

// The weight of the current segment at fade frame t of a fade of d
// positions, in single precision.
float Alpha(int t, int d) {
  float a = 255.0f;
  const float step = 256.0f / static_cast<float>(d);
  for (int i = 0; i < t; ++i) a = std::max(a - step, 0.0f);
  return a;
}

class EditorFadesTest : public EditorRenderE2eTest {
 protected:
  static void Recording(const std::string& path, const std::string& video, int frames, int tone) {
    Ffmpeg("-f lavfi -i " + video + ":s=160x120:r=30,format=bgr0 -f lavfi -i sine=f=" + std::to_string(tone) +
           ":r=44100 -frames:v " + std::to_string(frames) + " -t " + std::to_string(frames / 30.0) +
           " -c:v zmbv -pix_fmt bgr0 -ac 1 -c:a pcm_s16le '" + path + "'");
  }
  // A click on the segment at `pos`, which shows the element `name`.
  void Select(int pos, int total, const std::string& name) {
    driver().clickAt(X(PosX(pos, total) + 2), Y(kBarTop + 27));
    WaitUntil([&] { return driver().text(main_, kIdNowFile) == name; }, 15000, "the selection of " + name);
  }
};

// Two recordings, the first at volume 0, the boundary cross-faded (0.3 s:
// 9 frames at 30 fps): 9 frames shorter; the fade frames blend the grey
// levels with the weight of their frame; the sound is silence, then the
// second tone faded in from its start, then the second tone in step with
// its pictures.
TEST_F(EditorFadesTest, ACrossFadeBlendsPictureAndSoundAndAMutedSegmentIsSilent) {
  TempFolder media;
  const std::string a = media.path() + "/fa.avi", b = media.path() + "/fb.avi";
  Recording(a, "color=c=0x282828", 60, 440);
  Recording(b, "color=c=0xD2D2D2", 60, 1000);
  StartWithCodec();
  std::filesystem::remove(desktop_ + "/fae.avi");
  Drop(a, 60);
  Drop(b, 120);

  Select(10, 120, "fa.avi");
  driver().command(main_, kMenuOnryou);
  const Hwnd vol = driver().waitWindow("NORMALDLG", "音量", pid_, 30000);
  driver().setText(vol, kHanyouNumber + 1, "0");
  driver().click(vol, kHanyouOk);
  driver().waitGone(vol);

  Select(70, 120, "fb.avi");
  driver().command(main_, kMenuMaeRenketsu);
  WaitUntil([&] { return driver().text(main_).find("半透明連結は再生してみるか") != std::string::npos; }, 15000,
            "the cross-fade hint");
  Save();
  RenderDone();
  const std::string result = desktop_ + "/fae.avi";
  ASSERT_TRUE(PathExists(result));
  // 51 frames of a, its last 9 under b's first 9, b from its frame 9: 111.
  EXPECT_EQ(FrameCount(result), 111);
  const std::vector<Rgb> f = Frames(result, 50, 12);
  ASSERT_EQ(f.size(), 12u);
  auto middle = [&](int i) { return f[i][(size_t(240) * kW + 427) * 3]; };
  EXPECT_EQ(middle(0), 0x28);
  for (int t = 0; t < 9; ++t) {
    const int alpha = static_cast<int>(Alpha(t, 9));
    EXPECT_EQ(middle(1 + t), (0x28 * alpha + 0xD2 * (255 - alpha)) >> 8) << "fade frame " << t;
  }
  EXPECT_EQ(middle(10), 0xD2);

  const std::vector<int16_t> got = Sound(result), tone = Sound(b);
  // Each frame carries 1470 samples (44100 / 30).
  const size_t per = 1470;
  ASSERT_EQ(got.size(), 111 * per);
  for (size_t i = 0; i < 51 * per; i += 7) ASSERT_EQ(got[i], 0) << "sample " << i;
  for (int t : {0, 4, 8}) {
    const float alpha = Alpha(t, 9);
    for (int k : {100, 800, 1400}) {
      const int16_t x = tone[size_t(t) * per + k];
      const int16_t want = static_cast<int16_t>(static_cast<int32_t>(
          (0.0f * alpha + static_cast<float>(x) * (256.0f - alpha)) / 256.0f));
      EXPECT_EQ(got[size_t(51 + t) * per + k], want) << "fade frame " << t << " sample " << k;
    }
  }
  for (int k : {0, 700}) EXPECT_EQ(got[60 * per + k], tone[9 * per + k]);
  Close();
}

// The audio track's two sounds, the boundary cross-faded (0.5 s: 15
// positions), over a silent recording: the written sound is the faded work
// sound at half level, the first sound out and the second in with the weight
// of each frame, then the second sound on from where the fade left it.
TEST_F(EditorFadesTest, AnAudioCrossFadeFollowsTheFade) {
  TempFolder media;
  const std::string v = media.path() + "/fs.avi", w1 = media.path() + "/w1.wav", w2 = media.path() + "/w2.wav";
  Ffmpeg("-f lavfi -i color=c=gray:s=160x120:r=30,format=bgr0 -f lavfi -i anullsrc=r=44100:cl=mono -frames:v 120 "
         "-t 4 -c:v zmbv -pix_fmt bgr0 -ac 1 -c:a pcm_s16le '" + v + "'");
  Ffmpeg("-f lavfi -i sine=f=500:r=44100 -t 2 -ac 1 -c:a pcm_s16le '" + w1 + "'");
  Ffmpeg("-f lavfi -i sine=f=900:r=44100 -t 2 -ac 1 -c:a pcm_s16le '" + w2 + "'");
  StartWithCodec();
  std::filesystem::remove(desktop_ + "/fse.avi");
  Drop(v, 120);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {w1, w2});
  WaitUntil([&] { return Upper(kIdWaveUpDown) >= 119; }, 60000, "the audio track 120 long");
  driver().clickAt(X(PosX(90, 120) + 2), Y(kBarTop + kWaveOffset + 27));
  WaitUntil([&] { return driver().text(main_, kIdNowWaveFile) == "w2.wav"; }, 15000, "the second sound selected");
  driver().command(main_, kMenuMaeRenketsu);
  WaitUntil([&] { return driver().text(main_).find("半透明連結は再生してみるか") != std::string::npos; }, 15000,
            "the cross-fade hint");
  Save();
  RenderDone();
  const std::string result = desktop_ + "/fse.avi";
  ASSERT_TRUE(PathExists(result));
  EXPECT_EQ(FrameCount(result), 120);
  const std::vector<int16_t> got = Sound(result), s1 = Sound(w1), s2 = Sound(w2);
  ASSERT_EQ(got.size() % 120, 0u);
  const size_t per = got.size() / 120;  // the recording's sound per frame
  ASSERT_EQ(s2.size(), 88200u);         // 2940 bytes per position
  // Silence mixed with a work sample, half level each.
  auto mixed = [](int work) { return static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(32767 + work + 32767) / 2.0f - 32767.0f)); };
  EXPECT_EQ(got[10 * per + 3], mixed(s1[10 * per + 3]));
  for (int t : {0, 7, 15}) {
    const float alpha = Alpha(t, 15);
    for (int k : {10, 600, 1200}) {
      const int current = t < 15 ? s1[(45 + t) * per + k] : s2[k];
      const int a = (current + 32767) & 0xFFFF, b = s2[size_t(1470) * t + k] + 32767;
      const int faded = static_cast<int>(
          (static_cast<float>(a) * alpha + static_cast<float>(b) * (256.0f - alpha)) / 256.0f - 32767.0f);
      EXPECT_EQ(got[(45 + t) * per + k], mixed(std::clamp(faded, -32767, 32767))) << "fade frame " << t << " sample " << k;
    }
  }
  // After the fade the second sound goes on from its position 16.
  EXPECT_EQ(got[61 * per + 9], mixed(s2[16 * 1470 + 9]));
  Close();
}

// While the render is paused: an outline dragged with the mouse, resumed,
// the region dragged elsewhere, resumed, deleted from its menu, resumed;
// then ten regions and an eleventh refused; stop. Every written frame is
// the next render's (which has no regions) except inside the one region
// of its time, where it shows blocks of the cell size in the mean colour.
TEST_F(EditorFadesTest, MosaicsDrawnMovedAndDeletedWithTheMouseDuringAPausedRender) {
  TempFolder media;
  const std::string m = media.path() + "/fm.avi";
  Recording(m, "testsrc=rate=30", 900, 440);
  StartWithCodec();
  for (const char* n : {"fme.avi", "fme0.avi"}) std::filesystem::remove(desktop_ + "/" + n);
  Drop(m, 900);
  // A pause point on the first segment (where it never pauses) makes the
  // save render rather than copy the file.
  driver().click(main_, kIdMozaic);
  WaitUntil([&] { return driver().text(main_).find("保存処理一時停止指定しました") != std::string::npos; }, 15000,
            "the pause point");
  const std::string work = folder_->file("SairokuVideo0.avi");
  auto grown = [&](uintmax_t from) {
    WaitUntil([&] { return PathExists(work) && std::filesystem::file_size(work) > from + 100000; }, kRenderTimeoutMs,
              "frames written");
  };
  auto paused = [&] { WaitUntil([&] { return driver().state(main_, kIdSaikai).visible; }, 30000, "paused"); };
  auto resume = [&] {
    const uintmax_t size = std::filesystem::file_size(work);
    driver().click(main_, kIdSaikai);
    Speed(90);
    grown(size);
  };
  // Canvas point (x, y) on the screen: the frame is shown at the client's
  // top left at full size.
  auto at = [&](int x, int y) { driver().mouseMove(client_.left + x, client_.top + y); };
  auto outline = [&](int x0, int y0, int x1, int y1) {
    at(x0, y0);
    driver().mouseDown();
    for (int x = x0; x <= x1; x += 10) at(x, y0);
    for (int y = y0; y <= y1; y += 10) at(x1, y);
    for (int x = x1; x >= x0; x -= 10) at(x, y1);
    for (int y = y1; y >= y0; y -= 10) at(x0, y);
    at(x0 + 1, y0);
    driver().mouseUp();
  };

  Save();
  WaitUntil([&] { return driver().state(main_, kIdSairokuStop).visible; }, 60000, "the render");
  Speed(90);
  grown(0);
  driver().click(main_, kIdMozaic);
  paused();
  outline(100, 100, 300, 250);
  WaitUntil([&] { return driver().text(main_).find("モザイクの移動は") != std::string::npos; }, 15000, "the move hint");
  resume();
  driver().click(main_, kIdMozaic);
  paused();
  // Grab at (200, 175), drop at (600, 300): the box moves by (400, 125).
  at(200, 175);
  driver().mouseDown();
  for (int i = 1; i <= 10; ++i) at(200 + 40 * i, 175 + 12 * i + (i == 10 ? 5 : 0));
  driver().mouseUp();
  resume();
  driver().click(main_, kIdMozaic);
  paused();
  Hwnd menu = 0;
  for (int attempt = 0; attempt < 3 && menu == 0; ++attempt) {
    driver().clickAt(client_.left + 600, client_.top + 300, "right");
    WaitUntil([&] { return (menu = driver().findWindow("#32768", "", pid_)) != 0; }, 5000, "the region's menu");
  }
  const Rect r = driver().rect(menu);
  driver().clickAt(r.left + 30, (r.top + r.bottom) / 2);
  driver().waitGone(menu, 15000);
  resume();
  driver().click(main_, kIdMozaic);
  paused();
  for (int i = 0; i < 10; ++i) outline(20 + 80 * i, 400, 70 + 80 * i, 450);
  at(300, 200);
  driver().mouseDown();
  MessageBoxFacts full = driver().waitMessageBox(pid_, 30000, "限界です");
  EXPECT_TEXT_EQ(full.text, "(*ﾟーﾟ)　モザイクなどは合計１０個までです。");
  driver().answer(full.hwnd, kIdOk);
  driver().waitGone(full.hwnd, 15000);
  driver().mouseUp();
  driver().click(main_, kIdSairokuStop);
  for (int i = 0; i < 2; ++i) {
    const MessageBoxFacts ask = driver().waitMessageBox(pid_, 30000, "保存処理を停止");
    driver().answer(ask.hwnd, kIdYes);
    driver().waitGone(ask.hwnd, 15000);
  }
  RenderDone();
  const std::string first = desktop_ + "/fme.avi";
  ASSERT_TRUE(PathExists(first));

  // The next render starts without regions: the reference.
  Speed(100);
  Save();
  RenderDone();
  const std::string second = desktop_ + "/fme0.avi";
  ASSERT_TRUE(PathExists(second));
  const int n = FrameCount(first);
  ASSERT_GT(n, 4);
  const std::vector<Rgb> got = Frames(first, 0, n), want = Frames(second, 0, n);
  ASSERT_EQ(got.size(), size_t(n));
  ASSERT_EQ(want.size(), size_t(n));

  struct Box {
    int x0, y0, x1, y1;
  };
  const Box one{100, 100, 300, 250}, moved{500, 225, 700, 375};
  auto inside = [](const Box& b, int x, int y, int margin) {
    return x >= b.x0 + margin && x < b.x1 - margin && y >= b.y0 + margin && y < b.y1 - margin;
  };
  // Phases: 0 none, 1 the first place, 2 the moved place, 3 deleted.
  int phase = 0;
  std::vector<int> seen(4, 0);
  for (int i = 0; i < n; ++i) {
    bool in1 = false, in2 = false;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const size_t o = (size_t(y) * kW + x) * 3;
        if (got[i][o] == want[i][o] && got[i][o + 1] == want[i][o + 1] && got[i][o + 2] == want[i][o + 2]) continue;
        if (inside(one, x, y, -12)) in1 = true;
        else if (inside(moved, x, y, -12)) in2 = true;
        else ADD_FAILURE() << "frame " << i << " changed outside the regions at " << x << "," << y;
      }
    ASSERT_FALSE(in1 && in2) << "frame " << i;
    const int now = in1 ? 1 : in2 ? 2 : phase == 0 ? 0 : 3;
    ASSERT_GE(now, phase) << "frame " << i;
    phase = now;
    ++seen[phase];
    if (phase == 1 || phase == 2) {
      // Blocks of the cell size (15) whose colour is the mean of their area:
      // few colour changes along a row, the same mean as the picture.
      const Box& b = phase == 1 ? one : moved;
      const int y = (b.y0 + b.y1) / 2;
      int changes = 0;
      double sumGot = 0, sumWant = 0;
      for (int x = b.x0 + 12; x < b.x1 - 12; ++x) {
        const size_t o = (size_t(y) * kW + x) * 3;
        changes += got[i][o] != got[i][o + 3];
        for (int y2 = b.y0 + 12; y2 < b.y1 - 12; y2 += 4) {
          const size_t p = (size_t(y2) * kW + x) * 3;
          sumGot += got[i][p] + got[i][p + 1] + got[i][p + 2];
          sumWant += want[i][p] + want[i][p + 1] + want[i][p + 2];
        }
      }
      EXPECT_LE(changes, (b.x1 - b.x0 - 24) / 15 * 3 + 4) << "frame " << i;
      EXPECT_NEAR(sumGot / sumWant, 1.0, 0.05) << "frame " << i;
    }
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_GT(seen[3], 0);
  Close();
}

}  // namespace
