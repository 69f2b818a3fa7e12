// Sound and picture together in a rendered result, under Wine: a 75-second
// recording at 60000/1001 fps whose picture flashes white while a 2 kHz beep
// sounds, every 2.3 s for 0.1 s, is split twice, its middle part cut and
// pasted at the start, that part's volume lowered, and saved. The result
// runs at 60000/1001 and every flash in it lies within one frame of its
// beep (ffmpeg reads the frames' brightness and the samples). The old
// render's fixed bytes per frame put the parts 25 to 45 ms off here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "editor_render_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kMenuOnryou = 1123;
constexpr int kMenuCut = 103, kMenuPaste = 101;
constexpr double kRate = 60000.0 / 1001.0;
constexpr int kFrames = 4496;  // 75 s

class EditorSyncTest : public EditorRenderE2eTest {};

std::string Read(const std::string& path, const std::string& args) {
  CommandResult r = RunCommand({"bash", "-c", "ffmpeg -nostdin -v error -i '" + path + "' " + args + " -"}, 300000,
                               false, false);
  if (r.exit_code != 0) throw E2eError("ffmpeg " + args);
  return r.output;
}

TEST_F(EditorSyncTest, EveryFlashStaysWithItsBeepAfterSplitsACutAPasteAndAVolume) {
  TempFolder media;
  const std::string rec = media.path() + "/flash.avi";
  Ffmpeg("-f lavfi -i \"color=c=0x202020:s=160x120:r=60000/1001,drawbox=x=0:y=0:w=160:h=120:c=white:t=fill:"
         "enable='lt(mod(t\\,2.3)\\,0.1)',format=bgr0\" -f lavfi -i \"aevalsrc='if(lt(mod(t\\,2.3)\\,0.1)\\,"
         "0.5*sin(2*PI*2000*t)\\,0)':s=44100\" -frames:v " + std::to_string(kFrames) +
         " -t 75 -c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -ac 1 '" + rec + "'");
  StartWithCodec();
  std::filesystem::remove(desktop_ + "/flashe.avi");
  Drop(rec, kFrames);

  // Split at about 1,400 and 3,000, cut the middle part, paste it at the
  // start, and lower its volume.
  SliderTo(1400, kFrames);
  Press(kIdKugiru);
  WaitText(kIdKoma, "1401");
  // A click on the first part brings the knob back to 0, where SliderTo
  // takes it.
  driver().clickAt(X(PosX(500, kFrames)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  SliderTo(3000, kFrames);
  Press(kIdKugiru);
  WaitText(kIdKoma, "3001");
  driver().clickAt(X(PosX(2000, kFrames)), Y(kBarTop + 27));
  WaitText(kIdKoma, "1400");
  driver().command(main_, kMenuCut);
  WaitUntil([&] { return Upper(kIdUpDown) < kFrames - 1000; }, 30000, "the middle part cut");
  driver().drag(X(PosX(1400, kFrames - 1600)), Y(kKnobTop + 20), X(2), Y(kKnobTop + 20), 8);
  WaitText(kIdKoma, "0");
  driver().command(main_, kMenuPaste);
  WaitUntil([&] { return Upper(kIdUpDown) >= kFrames - 1; }, 30000, "the part pasted at the start");
  driver().clickAt(X(PosX(500, kFrames)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  driver().command(main_, kMenuOnryou);
  const Hwnd vol = driver().waitWindow("NORMALDLG", "音量", pid_, 30000);
  driver().setText(vol, kHanyouNumber + 1, "30");
  driver().click(vol, kHanyouOk);
  driver().waitGone(vol);
  Save();
  RenderDone();
  const std::string result = desktop_ + "/flashe.avi";
  ASSERT_TRUE(PathExists(result));
  ExpectRendered(result, kFrames, kFrames);
  // The exact rate, written as the ratio.
  const std::string rate =
      RunCommand({"bash", "-c", "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 '" +
                                    result + "'"},
                 60000, false, false)
          .output;
  EXPECT_EQ(rate.substr(0, rate.find_first_of("\r\n")), "60000/1001");

  // The flashes: frames whose mean brightness jumps from dark to bright.
  const std::string gray = Read(result, "-map 0:v:0 -vf scale=64:36,format=gray -f rawvideo");
  const size_t frameBytes = 64 * 36;
  std::vector<double> flashes;
  bool bright = true;
  for (size_t f = 0; (f + 1) * frameBytes <= gray.size(); ++f) {
    double sum = 0;
    for (size_t i = 0; i < frameBytes; ++i) sum += static_cast<uint8_t>(gray[f * frameBytes + i]);
    const bool now = sum / frameBytes > 100;  // the picture fills three quarters of the canvas
    if (now && !bright) flashes.push_back(f * 1000.0 / kRate);
    bright = now;
  }
  // The beeps: the first loud sample after a quiet half second (two beeps
  // come 0.8 s apart where the parts meet).
  const std::string pcm = Read(result, "-map 0:a:0 -f s16le");
  std::vector<double> beeps;
  long long quietSince = -44100;
  for (size_t n = 0; 2 * n + 1 < pcm.size(); ++n) {
    const int16_t x = static_cast<int16_t>(static_cast<uint8_t>(pcm[2 * n]) | static_cast<uint8_t>(pcm[2 * n + 1]) << 8);
    if (std::abs(x) > 2000) {
      if (static_cast<long long>(n) - quietSince > 44100 / 2) beeps.push_back(n * 1000.0 / 44100);
      quietSince = static_cast<long long>(n);
    }
  }
  EXPECT_GE(flashes.size(), 30u);
  EXPECT_EQ(flashes.size(), beeps.size());
  const double frameMs = 1000.0 / kRate;
  size_t judged = 0;
  for (double f : flashes) {
    double best = 1e9;
    for (double b : beeps) best = std::fabs(b - f) < std::fabs(best - f) ? b : best;
    // The beep begins in the frame that shows the flash first (or the one
    // before it, where the flash begins between two frames).
    EXPECT_LE(std::fabs(best - f), frameMs) << "flash at " << f << " ms, beep at " << best << " ms";
    ++judged;
  }
  std::printf("flashes %zu, beeps %zu, judged %zu\n", flashes.size(), beeps.size(), judged);
  Close();
}

}  // namespace
