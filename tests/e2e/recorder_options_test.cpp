// The recorder's option windows under Wine, through their real controls:
// the scale and aspect window ("とにかく 4:3" and left-right mirroring) gives
// frames of the scaled size that are the mirrored screen; pictures dropped
// on the slideshow panel (a real X drop) fill the spare strip of the frames
// and move; a petit rewind of about two seconds cuts picture and sound at
// the same place (the Pause key pressed while its window is open changes
// nothing), and a split asked for afterwards stops the recording.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "recorder_e2e.h"
#include "x_drop.h"
#include "x_input.h"

using namespace vemtra_e2e;

namespace {

constexpr int kLongMs = 120000;
constexpr unsigned kTbmGetPos = 0x0400;
constexpr unsigned kTbmGetRangeMax = 0x0402;
constexpr unsigned kCbGetItemHeight = 0x0154;

using Clock = std::chrono::steady_clock;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double Since(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An RGB picture read from raw 8-bit samples.
struct Rgb {
  int w = 0, h = 0;
  std::string px;
  const unsigned char* at(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(px.data()) + (static_cast<size_t>(y) * w + x) * 3;
  }
  Rgb crop(int x0, int y0, int cw, int ch) const {
    Rgb r{cw, ch, std::string(static_cast<size_t>(cw) * ch * 3, '\0')};
    for (int y = 0; y < ch; ++y) r.px.replace(static_cast<size_t>(y) * cw * 3, cw * 3, px, ((y0 + y) * w + x0) * 3, cw * 3);
    return r;
  }
};

void RunOracle(const std::vector<std::string>& argv) {
  CommandResult r = RunCommand(argv, 120000, false, true);
  if (r.exit_code != 0) throw E2eError(QuoteArgs(argv) + " failed:\n" + r.output);
}

// Frame n of the AVI's video as RGB.
Rgb AviFrame(const std::string& avi, int n, int w, int h, const std::string& temp) {
  const std::string raw = temp + "/frame" + std::to_string(n) + ".rgb";
  RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-vf", "select=eq(n\\," + std::to_string(n) + ")", "-vframes", "1",
       "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
  Rgb f{w, h, ReadFile(raw)};
  if (f.px.size() != static_cast<size_t>(w) * h * 3) throw E2eError("frame " + std::to_string(n) + " of " + avi);
  return f;
}

// A part of a screenshot as RGB, optionally turned left-right and resized
// by pixel repetition (as the recorder's stretch does).
Rgb ScreenPart(const std::string& png, int x, int y, int w, int h, bool flop, int toW, int toH, const std::string& temp) {
  const std::string raw = temp + "/part" + std::to_string(flop) + ".rgb";
  std::vector<std::string> argv = {"convert", png, "-crop", std::to_string(w) + "x" + std::to_string(h) + "+" +
                                                                std::to_string(x) + "+" + std::to_string(y),
                                   "+repage"};
  if (flop) argv.push_back("-flop");
  for (const char* a : {"-filter", "point", "-resize"}) argv.push_back(a);
  argv.push_back(std::to_string(toW) + "x" + std::to_string(toH) + "!");
  argv.push_back("-depth");
  argv.push_back("8");
  argv.push_back("rgb:" + raw);
  RunOracle(argv);
  return Rgb{toW, toH, ReadFile(raw)};
}

// Share of pixels of two equal-sized pictures that differ by more than
// `tolerance` in some channel.
double Mismatch(const Rgb& a, const Rgb& b, int tolerance = 48) {
  if (a.w != b.w || a.h != b.h || a.px.size() != b.px.size()) throw E2eError("pictures of different sizes");
  long differ = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      const unsigned char* p = a.at(x, y);
      const unsigned char* q = b.at(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > tolerance) {
          ++differ;
          break;
        }
      }
    }
  }
  return static_cast<double>(differ) / (static_cast<double>(a.w) * a.h);
}

double RedShare(const Rgb& a) {
  long red = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      const unsigned char* p = a.at(x, y);
      if (p[0] > 180 && p[1] < 80 && p[2] < 80) ++red;
    }
  }
  return static_cast<double>(red) / (static_cast<double>(a.w) * a.h);
}

// Every frame of the AVI's video as RGB.
std::vector<Rgb> AviFrames(const std::string& avi, int w, int h, const std::string& temp) {
  const std::string raw = temp + "/frames.rgb";
  RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
  const std::string all = ReadFile(raw);
  const size_t size = static_cast<size_t>(w) * h * 3;
  std::vector<Rgb> frames;
  for (size_t at = 0; at + size <= all.size(); at += size) frames.push_back(Rgb{w, h, all.substr(at, size)});
  return frames;
}

// The bounding box of the pixels brighter than `level` (sum of R, G and B):
// on a black screen, what the pointer drew. Empty when there are none.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Box BrightBox(const Rgb& f, int level = 450) {
  Box b;
  for (int y = 0; y < f.h; ++y) {
    for (int x = 0; x < f.w; ++x) {
      const unsigned char* p = f.at(x, y);
      if (p[0] + p[1] + p[2] > level) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
    }
  }
  return b;
}

// Share of the pixels on a ring around (cx, cy) of the click ring's radius
// that have the colour 0xRRGGBB (within a small tolerance).
double RingShare(const Rgb& f, int cx, int cy, unsigned rgb) {
  long on = 0, all = 0;
  for (int y = cy - 16; y <= cy + 16; ++y) {
    for (int x = cx - 16; x <= cx + 16; ++x) {
      const double d = std::hypot(x - cx, y - cy);
      if (std::abs(d - 14.0) > 0.9 || x < 0 || y < 0 || x >= f.w || y >= f.h) continue;
      ++all;
      const unsigned char* p = f.at(x, y);
      if (std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) < 24 &&
          std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) < 24 && std::abs(p[2] - static_cast<int>(rgb & 0xFF)) < 24) {
        ++on;
      }
    }
  }
  return all ? static_cast<double>(on) / all : 0.0;
}

// The colour a part of the screen mostly has: 'r', 'g', 'b' for a pure red,
// green or blue, 'k' for black, '?' otherwise.
char MainColour(const Rgb& a) {
  long n[4] = {};
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      const unsigned char* p = a.at(x, y);
      const bool r = p[0] > 180, g = p[1] > 180, b = p[2] > 180, dark = p[0] < 60 && p[1] < 60 && p[2] < 60;
      if (r && p[1] < 80 && p[2] < 80) ++n[0];
      if (g && p[0] < 80 && p[2] < 80) ++n[1];
      if (b && p[0] < 80 && p[1] < 80) ++n[2];
      if (dark) ++n[3];
    }
  }
  const long all = static_cast<long>(a.w) * a.h;
  for (int i = 0; i < 4; ++i) {
    if (n[i] * 10 > all * 8) return "rgbk"[i];
  }
  return '?';
}

std::string CompRecord(const std::string& code) {
  std::string record(64, '\0');
  record[0] = 64;
  record.replace(16, 4, code);
  return record;
}

// VemtraToneScene.exe, switched on and off through its standard input.
class ToneScene {
 public:
  ToneScene() {
    const E2eEnv& env = E2eEnv::Get();
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{env.wine(), env.driverDir() + "/VemtraToneScene.exe"}, env.vars(),
        env.artifactsDir() + "/tone-scene.log");
    Expect("ready");
  }
  ~ToneScene() {
    process_->write("quit\n");
    int status = 0;
    if (!process_->wait(10000, status)) process_->kill();
  }
  void Set(bool on) {
    process_->write(on ? "on\n" : "off\n");
    Expect("ok");
  }

 private:
  void Expect(const std::string& want) {
    std::string line;
    bool timed_out = false;
    if (!process_->readLine(line, 60000, timed_out)) throw E2eError("VemtraToneScene: no answer");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != want) throw E2eError("VemtraToneScene: " + line);
  }
  std::unique_ptr<ChildProcess> process_;
};

class RecorderOptionsTest : public RecorderE2eTest {
 protected:
  ProductFolder folder{"Vemtra"};
  TempFolder out;
  TempFolder work;
  Recorder run;

  void StartRecorder() {
    WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
    run = Start(folder);
    driver().setText(run.main, kIdSaveFolder, ToWinPath(out.path()));
  }
  void StartScene() {
    driver().start(ToWinPath(E2eEnv::Get().driverDir() + "/VemtraScene.exe"), folder.winPath());
    driver().waitWindow("VemtraScene", "VemtraScene", 0, 30000);
  }

  // Drags the range's diagonal and answers the aspect question.
  void SelectRange(int x1, int y1, int x2, int y2, int answer) {
    driver().click(run.main, kIdHanniShitei);
    Hwnd hanni = driver().waitWindow("NORMAL1", "Vemtra", run.pid, 30000);
    driver().drag(x1, y1, x2, y2, 12);
    MessageBoxFacts box = driver().waitMessageBox(run.pid, 30000);
    EXPECT_TEXT_EQ(box.title, "変更の保存");
    EXPECT_TEXT_EQ(box.text, "アス比（縦横比）を変えたり拡大縮小したりしますか？");
    driver().answer(box.hwnd, answer);
    driver().waitGone(hanni, 30000);
  }
  void WaitStandby() { WaitForPathWhileRunning(folder.file("Video0.avi"), run.pid, kLongMs); }
  // "スライドショーを付ける" (beyond the narrow window's width in easy mode):
  // the panel, shown.
  Hwnd AttachPanel() {
    driver().click(run.main, 1023);
    const Hwnd panel = driver().waitWindow("NORMAL3", "SlideShow1", run.pid, 30000);
    WaitUntil([&] { return driver().state(panel).visible; }, 10000, "the panel is shown");
    return panel;
  }

  void ClickMiddle(Hwnd hwnd, int id) {
    const Rect r = driver().rect(hwnd, id);
    driver().clickAt(r.centerX(), r.centerY());
  }

  // Esc, then the finalisation's end; returns the one delivered AVI.
  std::string StopAndTakeAvi() {
    driver().key("ESC");
    return FinishedAvi();
  }
  std::string FinishedAvi() {
    WaitUntil([&] { return !PathExists(folder.file("Video1.avi")) && !PathExists(folder.file("Audio1.wav")); }, kLongMs,
              "the finalisation to delete the scratch files");
    WaitUntil([&] { return driver().state(run.main, kIdRokuga).visible; }, kLongMs, "録画！ again");
    std::string avi;
    for (const std::string& n : ListFolder(out.path())) {
      if (n.size() > 4 && n.substr(n.size() - 4) == ".avi") avi = out.path() + "/" + n;
    }
    if (avi.empty()) throw E2eError("no AVI in the output folder");
    return avi;
  }

  // Video and sound last equally long; returns the video's facts.
  StreamFacts ExpectJoined(const std::string& avi, int width, int height) {
    MediaFacts m = ProbeMedia(avi, true);
    const StreamFacts v = m.first("video");
    const StreamFacts a = m.first("audio");
    EXPECT_EQ(v.width, width);
    EXPECT_EQ(v.height, height);
    EXPECT_NEAR(a.duration, v.duration, 1.0 / 30) << "video and sound last equally long";
    return v;
  }
};

TEST_F(RecorderOptionsTest, TonikakuFourByThreeAndMirroringGiveTheScaledMirroredScreen) {
  StartScene();
  StartRecorder();
  // 640 x 480 with "とにかく 4:3": 644 x 483 in an 864 x 486 frame at (110, 1).
  constexpr int kLeft = 60, kTop = 120, kW = 640, kH = 480;
  SelectRange(kLeft, kTop, kLeft + kW, kTop + kH, kIdYes);
  const Hwnd dlg = driver().waitWindow("NORMALDLG", "Vemtra　アス比変換、拡大縮小", run.pid, 30000);
  const Rect place = driver().rect(dlg);
  EXPECT_EQ(place.left, 10);
  EXPECT_EQ(place.top, 10);
  EXPECT_EQ(place.width(), 1000);
  EXPECT_EQ(place.height(), 600);
  EXPECT_FALSE(driver().state(run.main).visible) << "the main window waits hidden";

  // The list's arrow, then the second entry of the list it drops down.
  const Rect combo = driver().rect(dlg, 1030);
  const long long item = driver().send(Child(dlg, 1030), kCbGetItemHeight, 0, 0);
  driver().clickAt(combo.right - 8, combo.centerY());
  Hwnd list = 0;
  WaitUntil([&] {
    for (const WindowFacts& w : driver().windows(run.pid)) {
      if (w.cls == "ComboLBox" && w.visible) list = w.hwnd;
    }
    return list != 0;
  }, 10000, "the choice list drops down");
  const Rect lr = driver().rect(list);
  driver().clickAt(lr.left + 60, lr.top + 1 + static_cast<int>(item) + static_cast<int>(item) / 2);
  WaitUntil([&] { return driver().text(dlg, 1030) == "とにかく 4:3 （アナログTVの形）に変える"; }, 10000,
            "the 4:3 entry is chosen");
  ClickMiddle(dlg, 1007);  // "左右反転"
  WaitUntil([&] { return driver().state(dlg, 1007).checked == 1; }, 10000, "左右反転 is checked");

  // The right picture is the left one (the half-size still, 320 x 240)
  // turned around and scaled to 322 x 241.
  Pause(500);
  const Rect client = driver().clientRect(dlg);
  const std::string shot = SaveScreenshot("scale-window");
  const Rgb left = ScreenPart(shot, client.left, client.top + 100, 320, 240, true, 322, 241, work.path());
  const Rgb right = ScreenPart(shot, client.left + 325, client.top + 100, 322, 241, false, 322, 241, work.path());
  EXPECT_LT(Mismatch(left, right), 0.03) << shot;

  ClickMiddle(dlg, 1008);  // "決定"
  driver().waitGone(dlg, 30000);
  WaitStandby();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(2000);
  const std::string screen = SaveScreenshot("range-while-recording");
  Pause(1500);
  const std::string avi = StopAndTakeAvi();

  const StreamFacts v = ExpectJoined(avi, 864, 486);
  ASSERT_GT(v.read_frames, 30);
  const Rgb frame = AviFrame(avi, static_cast<int>(v.read_frames / 2), 864, 486, work.path()).crop(110, 1, 644, 483);
  const Rgb mirrored = ScreenPart(screen, kLeft, kTop, kW, kH, true, 644, 483, work.path());
  const Rgb plain = ScreenPart(screen, kLeft, kTop, kW, kH, false, 644, 483, work.path());
  // Only the moving square and counter of the scene may differ.
  const double m = Mismatch(frame, mirrored);
  const double p = Mismatch(frame, plain);
  std::cerr << "[e2e] frame against the mirrored screen: " << m << ", against the screen as it is: " << p << "\n";
  EXPECT_LT(m, 0.07);
  EXPECT_GT(p, m + 0.05) << "the frame is the mirrored screen, not the screen";
  Close(run);
}

TEST_F(RecorderOptionsTest, PicturesDroppedOnTheSlideshowPanelMoveInTheSpareStrip) {
  StartScene();
  StartRecorder();
  // 300 x 300 in a 544 x 306 frame: the panel gets the 244 columns right of it.
  SelectRange(100, 120, 400, 420, kIdNo);
  WaitStandby();
  ASSERT_TRUE(driver().state(run.main, 1023).visible) << "スライドショーを付ける is offered";
  // In easy mode the button lies beyond the window's narrow width.
  driver().click(run.main, 1023);
  const Hwnd panel = driver().waitWindow("NORMAL3", "SlideShow1", run.pid, 30000);
  WaitUntil([&] { return driver().state(panel).visible; }, 10000, "the panel is shown");
  EXPECT_EQ(driver().rect(panel).left, 412) << "beside the range";
  const Rect pc = driver().clientRect(panel);
  EXPECT_EQ(pc.width(), 244) << "as wide as the strip";
  EXPECT_GE(pc.height(), 306) << "as high as the frame";
  EXPECT_TRUE(driver().state(run.main, 1015).visible) << "スライドショー自動";

  // A BMP, then a PNG of red and black stripes that goes through Pixconv.
  const std::string bmp = work.path() + "/blue.bmp";
  const std::string png = work.path() + "/stripes.png";
  RunOracle({"convert", "-size", "640x480", "xc:blue", "-type", "TrueColor", "BMP3:" + bmp});
  RunOracle({"convert", "-size", "40x600", "xc:red", "-size", "40x600", "xc:black", "+append", "-write", "mpr:tile", "+delete",
       "-size", "800x600", "tile:mpr:tile", png});
  XdndSource source(E2eEnv::Get().display());
  source.Drop(pc.centerX(), pc.centerY(), {bmp, png});
  WaitUntil([&] { return driver().text(panel) == "2/200枚"; }, 30000, "the panel counts two slides");
  EXPECT_TRUE(PathExists(folder.file("PXが変換保存1.bmp"))) << "the PNG was converted for slide 1";
  SaveScreenshot("slideshow-panel");

  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(3500);
  const std::string avi = StopAndTakeAvi();
  const StreamFacts v = ExpectJoined(avi, 544, 306);
  ASSERT_GT(v.read_frames, 45);
  // The strip: x 300 ... 533 (the panel's last 10 columns are black).
  const int first = static_cast<int>(v.read_frames / 4), last = static_cast<int>(v.read_frames * 3 / 4);
  const Rgb a = AviFrame(avi, first, 544, 306, work.path()).crop(300, 10, 234, 286);
  const Rgb b = AviFrame(avi, last, 544, 306, work.path()).crop(300, 10, 234, 286);
  const Rgb edge = AviFrame(avi, last, 544, 306, work.path()).crop(536, 10, 6, 286);
  std::cerr << "[e2e] red in the strip: " << RedShare(a) << " and " << RedShare(b) << ", moved: " << Mismatch(a, b)
            << "\n";
  EXPECT_GT(RedShare(a), 0.3) << "the stripes of the last dropped picture";
  EXPECT_GT(RedShare(b), 0.3);
  EXPECT_GT(Mismatch(a, b), 0.1) << "the picture pans between frames " << first << " and " << last;
  EXPECT_EQ(RedShare(edge), 0.0) << "the panel's black edge";
  Close(run);
}

TEST_F(RecorderOptionsTest, PetitRewindCutsPictureAndSoundAtTheSamePlace) {
  ToneScene scene;
  scene.Set(true);
  StartRecorder();
  // The scene exactly: 480 x 300 in a 544 x 306 frame at (32, 3).
  SelectRange(100, 100, 580, 400, kIdNo);
  WaitStandby();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(2500);
  scene.Set(false);
  const Clock::time_point off = Clock::now();
  Pause(3000);

  // Pause and open the rewind until more than two seconds are pending.
  double running = 0;  // recorded time since the tone went off
  Clock::time_point resumed = off;
  Hwnd dlg = 0;
  long long top = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    driver().click(run.main, kIdPause);
    running += Since(resumed, Clock::now());
    WaitUntil([&] { return driver().state(run.main, 1034).visible; }, 10000, "プチ巻き戻し << is offered");
    ClickMiddle(run.main, 1034);
    dlg = driver().waitWindow("NORMALDLG", "Vemtra_Free プチ巻き戻し", run.pid, 30000);
    top = driver().send(Child(dlg, 1047), kTbmGetRangeMax, 0, 0);
    if (top >= 70) break;
    ClickMiddle(dlg, 1008);  // "キャンセル": too little is pending yet
    driver().waitGone(dlg, 30000);
    driver().click(run.main, kIdPause);
    resumed = Clock::now();
    Pause(1200);
  }
  ASSERT_GE(top, 70) << "never two seconds pending";
  EXPECT_EQ(driver().send(Child(dlg, 1047), kTbmGetPos, 0, 0), top) << "the slider starts at the newest picture";

  // Sixty steps back with the keyboard, each with its sound preview.
  const Rect slider = driver().rect(dlg, 1047);
  driver().clickAt(slider.right - 12, slider.centerY());
  for (int i = 0; i < 60; ++i) driver().key("Left");
  const long long pos = driver().send(Child(dlg, 1047), kTbmGetPos, 0, 0);
  ASSERT_EQ(pos, top - 60);
  const double cut = static_cast<double>(top - pos + 2) / 30.0;
  // The Pause key while the window is open: the recording stays paused (a
  // resume here would have the cut run on a running recording, and the
  // pictures run ahead of their sound from then on).
  driver().key("PAUSE");
  Pause(800);
  EXPECT_EQ(driver().state(run.main, kIdPause).checked, 1) << "still paused under the rewind window";
  ClickMiddle(dlg, 1027);  // "決定"
  driver().waitGone(dlg, 30000);
  Pause(500);

  driver().click(run.main, kIdPause);
  resumed = Clock::now();
  Pause(1000);
  scene.Set(true);
  const double silentAfterResume = Since(resumed, Clock::now());
  Pause(2000);
  // A split asked for now (as the tick asks at 30 minutes) stops instead.
  driver().command(run.main, kMenuSplit);
  MessageBoxFacts box = driver().waitMessageBox(run.pid, 30000);
  EXPECT_TEXT_EQ(box.title, "<(_ _)>");
  EXPECT_TEXT_EQ(box.text, "プチ巻き戻しをしてあるので、複数ファイル録画できません。");
  driver().answer(box.hwnd, kIdOk);
  const std::string avi = FinishedAvi();
  EXPECT_EQ(ListFolder(out.path()).size(), 2u) << "one AVI and its WAV: no second file";
  const StreamFacts v = ExpectJoined(avi, 544, 306);

  // Per frame, the background below the square: green (tone) or dark.
  const std::string marks = work.path() + "/marks.rgb";
  RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-vf", "crop=440:10:52:289,scale=1:1:flags=area", "-f", "rawvideo",
       "-pix_fmt", "rgb24", marks});
  const std::string m = ReadFile(marks);
  auto green = [&](size_t i) { return static_cast<unsigned char>(m[i * 3 + 1]) > 120; };
  size_t vOff = 0, vOn = 0;
  for (size_t i = 1; i < m.size() / 3 && vOn == 0; ++i) {
    if (vOff == 0 && green(i - 1) && !green(i)) vOff = i;
    if (vOff != 0 && i > vOff && green(i)) vOn = i;
  }
  ASSERT_TRUE(vOff != 0 && vOn != 0) << "the background goes dark and green again in " << avi;

  // The sound, 10 ms blocks: the tone and its gap.
  const std::string raw = work.path() + "/sound.raw";
  RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-map", "0:a", "-ac", "1", "-f", "s16le", raw});
  const std::string s = ReadFile(raw);
  const size_t blocks = s.size() / 2 / 441;
  auto loud = [&](size_t b) {
    int peak = 0;
    for (size_t k = b * 441; k < (b + 1) * 441; ++k) {
      const int16_t x = static_cast<int16_t>(static_cast<uint8_t>(s[2 * k]) | static_cast<uint8_t>(s[2 * k + 1]) << 8);
      peak = std::max(peak, std::abs(static_cast<int>(x)));
    }
    return peak > 4000;
  };
  // The gap is the first silence of at least 300 ms after the tone, up to
  // the next 100 ms of tone (a block or two may drop out of the tone).
  auto runFrom = [&](size_t from, bool l, size_t length) {
    for (size_t b = from; b + length <= blocks; ++b) {
      size_t k = 0;
      while (k < length && loud(b + k) == l) ++k;
      if (k == length) return b;
    }
    return static_cast<size_t>(0);
  };
  const size_t aOff = runFrom(runFrom(0, true, 10), false, 30);
  const size_t aOn = aOff != 0 ? runFrom(aOff, true, 10) : 0;
  ASSERT_TRUE(aOff != 0 && aOn != 0) << "the tone stops and starts again in " << avi;

  // The cut pictures stood on screen for at least their count of frame
  // periods (longer when the capture fell behind); picture and sound lose
  // the same time.
  const double videoGap = static_cast<double>(vOn - vOff) / 30.0;
  const double soundGap = static_cast<double>(aOn - aOff) / 100.0;
  const double silence = running + silentAfterResume;
  std::cerr << "[e2e] silence recorded " << silence << " s, " << (top - pos + 2) << " pictures cut (" << cut
            << " s at 30 per second): video gap " << videoGap << " s, sound gap " << soundGap << " s\n";
  // The pause itself costs the sound what the device had not delivered yet
  // when it was stopped (its latency, measured here 20 to 130 ms), so the
  // silence in the sound may be that much shorter; a cut at another place
  // would differ by tenths of a second or seconds.
  EXPECT_LE(soundGap, videoGap + 0.05) << "picture and sound cut at the same place";
  EXPECT_GE(soundGap, videoGap - 0.2) << "picture and sound cut at the same place";
  for (double gap : {videoGap, soundGap}) {
    EXPECT_GT(silence - gap, cut - 0.2) << "the rewound seconds are gone";
    EXPECT_LT(silence - gap, cut * 1.5) << "no more than the rewound seconds are gone";
  }
  EXPECT_GT(v.read_frames, 30);
  Close(run);
}

// The pointer, moved by a real X mouse in steps along a path over an empty
// (black) part of the screen while recording: every frame that shows it
// shows it at a point of the path, each point in turn. With
// "マウスポインタを録画" turned off no frame shows anything there, and the
// choice is kept in the settings folder. The range takes in the right part
// of the moving scene too, so that the recording always has changes.
TEST_F(RecorderOptionsTest, ThePointerIsRecordedWhereItIsAndNotWhenTurnedOff) {
  // 448 x 252 from (400, 100): frames of 464 x 260 with the range at (8, 4);
  // the scene ends at x 580, so range columns from 185 on are empty.
  constexpr int kLeft = 400, kTop = 100, kW = 448, kH = 252, kFrameW = 464, kFrameH = 260, kX = 8, kY = 4;
  constexpr int kEmptyFrom = kX + 185;
  const std::vector<std::pair<int, int>> path = {{230, 30}, {400, 60}, {300, 200}, {420, 180}, {260, 120}};
  StartScene();
  driver().call({"trace_start"});
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "pointer on" : "pointer off");
    StartRecorder();
    if (!on) {
      driver().command(run.main, kMenuPointerRokuga);
      WaitUntil([&] { return Setting(folder, "マウスポインタ.txt") == "0"; }, 10000, "the choice is saved");
    }
    XMouseMove(1800, 1000);
    SelectRange(kLeft, kTop, kLeft + kW, kTop + kH, kIdNo);
    WaitStandby();
    PressRecord(driver(), run.main, folder.path(), kLongMs);
    for (const auto& [x, y] : path) {
      XMouseMove(kLeft + x, kTop + y);
      Pause(700);
    }
    XMouseMove(1800, 1000);
    Pause(300);
    const std::string avi = StopAndTakeAvi();
    const StreamFacts v = ExpectJoined(avi, kFrameW, kFrameH);
    const std::vector<Rgb> frames = AviFrames(avi, kFrameW, kFrameH, work.path());
    ASSERT_GT(frames.size(), 60u);
    size_t next = 0, shown = 0;
    for (size_t n = 0; n < frames.size(); ++n) {
      const Box b = BrightBox(frames[n].crop(kEmptyFrom, 0, kFrameW - kEmptyFrom, kFrameH));
      if (b.empty()) continue;
      ++shown;
      ASSERT_TRUE(on) << "frame " << n << " shows something at " << b.left + kEmptyFrom - kX << "," << b.top - kY;
      // The arrow's tip is its hotspot; its white body starts at most a
      // couple of pixels right of and below it.
      size_t at = path.size();
      for (size_t i = 0; i < path.size(); ++i) {
        const int dx = b.left + kEmptyFrom - kX - path[i].first, dy = b.top - kY - path[i].second;
        if (dx >= -1 && dx <= 3 && dy >= -1 && dy <= 3) {
          at = i;
        }
      }
      ASSERT_LT(at, path.size()) << "frame " << n << ": the pointer at " << b.left + kEmptyFrom - kX << "," << b.top - kY
                                 << " is at no point of the path";
      EXPECT_GE(at + 1, next) << "frame " << n << " goes back along the path";
      next = std::max(next, at + 1);
      EXPECT_LT(b.right - b.left, 40) << "frame " << n << ": one pointer's size";
      EXPECT_LT(b.bottom - b.top, 40) << "frame " << n;
    }
    std::cerr << "[e2e] pointer " << (on ? "on" : "off") << ": " << shown << " of " << frames.size()
              << " frames show it, path points reached: " << next << "\n";
    if (on) {
      // The pointer step's cost per grab as the recorder traced it, once a
      // second: grabs, mean and longest microseconds (figures only).
      for (const std::string& field : driver().call({"trace_take", std::to_string(run.pid)})) {
        const size_t at = field.find("●Pointer=");
        if (at != std::string::npos) std::cerr << "[e2e] " << field.substr(at) << "\n";
      }
      // A frame to look at, kept with the test's artifacts.
      RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-vf", "select=eq(n\\," + std::to_string(frames.size() / 2) + ")",
                 "-vframes", "1", E2eEnv::Get().artifactsDir() + "/" + CurrentTestName() + "-frame.png"});
      EXPECT_EQ(next, path.size()) << "every point of the path is in the recording";
      EXPECT_GT(shown, frames.size() / 2);
    }
    Close(run);
    EXPECT_EQ(Setting(folder, "マウスポインタ.txt"), on ? "1" : "0");
    EXPECT_GT(v.read_frames, 60);
    for (const std::string& n : ListFolder(out.path())) std::filesystem::remove(out.path() + "/" + n);
  }
}

// With "クリックを丸で表示" a ring in the held button's colour surrounds the
// pointer while the button is held, and no ring otherwise: left, nothing,
// right, nothing, over a held scene.
TEST_F(RecorderOptionsTest, AHeldButtonIsMarkedByARingOfItsColourOnlyWhileHeld) {
  StartScene();
  const Hwnd scene = driver().waitWindow("VemtraScene", "VemtraScene", 0, 30000);
  driver().send(scene, 0x8001 /* WM_APP + 1: hold */, 1, 0);
  StartRecorder();
  driver().command(run.main, kMenuClickMaru);
  WaitUntil([&] { return Setting(folder, "クリック表示.txt") == "1"; }, 10000, "the choice is saved");
  // The scene exactly: 480 x 300 in a 544 x 306 frame at (32, 3). The
  // pointer at the scene's top right, away from its square and text.
  SelectRange(100, 100, 580, 400, kIdNo);
  WaitStandby();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  XMouseMove(560, 120);
  Pause(1500);
  XMouseDown(1);
  Pause(1500);
  XMouseUp(1);
  Pause(1500);
  XMouseDown(3);
  Pause(1500);
  XMouseUp(3);
  Pause(1500);
  const std::string avi = StopAndTakeAvi();
  ExpectJoined(avi, 544, 306);
  const std::vector<Rgb> frames = AviFrames(avi, 544, 306, work.path());
  ASSERT_GT(frames.size(), 150u);
  // Each frame: L (the amber ring), R (the blue ring), - (no ring); runs of
  // one kind, in the order the buttons were held.
  std::string kinds;
  for (size_t n = 0; n < frames.size(); ++n) {
    const double left = RingShare(frames[n], 32 + 460, 3 + 20, 0xFFC800);
    const double right = RingShare(frames[n], 32 + 460, 3 + 20, 0x00A0FF);
    char k = '?';
    if (left > 0.6 && right < 0.05) k = 'L';
    if (right > 0.6 && left < 0.05) k = 'R';
    if (left < 0.05 && right < 0.05) k = '-';
    ASSERT_NE(k, '?') << "frame " << n << ": ring shares " << left << " and " << right;
    // With a ring, the pointer itself inside it, over the scene's dark blue.
    if (k != '-') {
      const Box pointer = BrightBox(frames[n].crop(32 + 460 - 8, 3 + 20 - 8, 20, 24));
      EXPECT_FALSE(pointer.empty()) << "frame " << n << " has no pointer at the ring's centre";
    }
    if (kinds.empty() || kinds.back() != k) kinds += k;
  }
  std::cerr << "[e2e] ring runs: " << kinds << "\n";
  // A frame to look at: the first with the left ring.
  for (size_t n = 0; n < frames.size(); ++n) {
    if (RingShare(frames[n], 32 + 460, 3 + 20, 0xFFC800) > 0.6) {
      RunOracle({"ffmpeg", "-v", "error", "-y", "-i", avi, "-vf", "select=eq(n\\," + std::to_string(n) + ")",
                 "-vframes", "1", E2eEnv::Get().artifactsDir() + "/" + CurrentTestName() + "-frame.png"});
      break;
    }
  }
  EXPECT_EQ(kinds, "-L-R-");
  Close(run);
}

// The pointer's own shape: over an edit control it is the I-beam, an
// inverting pointer, narrower than the arrow. Under Wine a program reads
// the shape only of the pointer over its own windows, so the edit is the
// recorder's own (the recording time on its main window); elsewhere the
// recorder draws the arrow.
TEST_F(RecorderOptionsTest, OverAnEditControlTheIBeamIsRecorded) {
  // The range window's buttons out of the way of the drag.
  WriteSetting(folder, "HanniBTPt.txt", "1500\r\n900\r\n");
  StartRecorder();
  const Rect edit = driver().rect(run.main, 1010);  // shown while recording
  // 448 x 252 from just left of and above the edit: frames of 464 x 260,
  // the range at (8, 4).
  const int left = std::max(0, edit.left - 20), top = std::max(0, edit.top - 20);
  XMouseMove(1800, 1000);
  SelectRange(left, top, left + 448, top + 252, kIdNo);
  WaitStandby();
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  driver().focus(run.main);
  Pause(1000);
  ASSERT_TRUE(driver().state(run.main, 1010).visible) << "the recording time shows";
  // On the empty screen below the window, then right of the edit's text
  // inside its border. (Under Wine the system hands out the foreground
  // thread's last pointer wherever the pointer is, so the arrow comes first.)
  const int ex = edit.right - 4, ey = edit.centerY();
  XMouseMove(left + 300, top + 200);
  Pause(1500);
  XMouseMove(ex, ey);
  Pause(1500);
  XMouseMove(1800, 1000);
  Pause(500);
  const std::string avi = StopAndTakeAvi();
  ExpectJoined(avi, 464, 260);
  const std::vector<Rgb> frames = AviFrames(avi, 464, 260, work.path());
  ASSERT_GT(frames.size(), 90u);
  // Whether pixel (x, y) of a frame differs from the first frame's.
  auto differs = [&](const Rgb& f, int x, int y) {
    if (x < 0 || y < 0 || x >= f.w || y >= f.h) return false;
    const unsigned char* p = f.at(x, y);
    const unsigned char* q = frames.front().at(x, y);
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 120;
  };
  // The I-beam: a column near the hotspot changed over at least 12 rows (the
  // recording time's digits, which change too, are lower), and next to
  // nothing right of it, where an arrow's body would be.
  auto ibeam = [&](const Rgb& f, int px, int py) {
    int tallest = 0, beside = 0;
    for (int x = px - 3; x <= px + 3; ++x) {
      int column = 0;
      for (int y = py - 10; y <= py + 10; ++y) column += differs(f, x, y);
      tallest = std::max(tallest, column);
    }
    for (int x = px + 5; x <= px + 12; ++x) {
      for (int y = py - 10; y <= py + 10; ++y) beside += differs(f, x, y);
    }
    return tallest >= 12 && beside <= 3;
  };
  // The arrow on the black screen: what changed there spans an arrow.
  auto arrow = [&](const Rgb& f, int px, int py) {
    Box b;
    for (int y = std::max(0, py - 30); y < std::min(f.h, py + 40); ++y) {
      for (int x = std::max(0, px - 30); x < std::min(f.w, px + 40); ++x) {
        if (!differs(f, x, y)) continue;
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
    }
    return !b.empty() && b.right - b.left >= 10 && b.bottom - b.top >= 16;
  };
  int ibeams = 0, arrows = 0;
  for (const Rgb& f : frames) {
    ibeams += ibeam(f, ex - left + 8, ey - top + 4);
    arrows += arrow(f, 300 + 8, 200 + 4);
  }
  std::cerr << "[e2e] frames with the I-beam over the edit: " << ibeams << ", with the arrow below: " << arrows
            << " of " << frames.size() << "\n";
  EXPECT_GT(ibeams, 20) << "about a second and a half over the edit";
  EXPECT_GT(arrows, 20) << "about a second and a half on the empty screen";
  Close(run);
}

// Three single-colour pictures dropped at once, one second each, and
// "スライドショー自動": the strip of the recording shows the three colours in
// turn. Then, in standby, a right-click removes the last slide and the show
// goes on with the others; a file that is no picture brings exactly one box
// and the show goes on. The range lies on the still desktop: the slides
// alone change what is recorded, from the first picture on.
TEST_F(RecorderOptionsTest, TheSlideshowShowsEveryDroppedPictureInTurnAndGoesOnAfterRemovalsAndBadFiles) {
  WriteSetting(folder, "ＳＳ秒数.txt", "1");
  StartRecorder();
  // 300 x 300 in a 544 x 306 frame: the panel gets the 244 columns right of it.
  SelectRange(100, 120, 400, 420, kIdNo);
  WaitStandby();
  const Hwnd panel = AttachPanel();
  const Rect pc = driver().clientRect(panel);
  std::vector<std::string> pictures;
  for (const char* colour : {"red", "lime", "blue"}) {
    pictures.push_back(work.path() + "/" + colour + ".bmp");
    RunOracle({"convert", "-size", "320x240", std::string("xc:") + colour, "-type", "TrueColor", "BMP3:" + pictures.back()});
  }
  XdndSource source(E2eEnv::Get().display());
  source.Drop(pc.centerX(), pc.centerY(), pictures);
  WaitUntil([&] { return driver().text(panel) == "3/200枚"; }, 30000, "the panel counts three slides");
  driver().click(run.main, 1015);  // スライドショー自動
  WaitUntil([&] { return driver().state(run.main, 1015).checked == 1; }, 10000, "スライドショー自動 is checked");

  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(5000);
  // The colours of a recording's strip (x 300 ... 533; the panel's last 10
  // columns are black), run by run.
  auto strip = [&](const std::string& avi) {
    ExpectJoined(avi, 544, 306);
    std::string runs;
    for (const Rgb& f : AviFrames(avi, 544, 306, work.path())) {
      const char c = MainColour(f.crop(300, 10, 234, 286));
      if (runs.empty() || runs.back() != c) runs += c;
    }
    std::filesystem::remove(avi);
    return runs;
  };
  std::string runs = strip(StopAndTakeAvi());
  std::cerr << "[e2e] colours of the strip, run by run: " << runs << "\n";
  EXPECT_EQ(runs.find('k'), std::string::npos) << "never a black strip";
  EXPECT_EQ(runs.find('?'), std::string::npos) << "one picture at a time";
  for (const char* turn : {"rgb", "gbr", "brg"}) {
    if (runs.find(turn) != std::string::npos) runs = turn;
  }
  EXPECT_EQ(runs.size(), 3u) << "the three colours in turn";

  // What the panel shows now and over the next seconds.
  auto now = [&] {
    return MainColour(
        ScreenPart(SaveScreenshot("panel"), pc.left + 20, pc.top + 20, 150, 150, false, 150, 150, work.path()));
  };
  auto shown = [&](int seconds) {
    std::string seen;
    for (int i = 0; i < seconds * 5; ++i) {
      const char c = now();
      if (seen.empty() || seen.back() != c) seen += c;
      Pause(200);
    }
    return seen;
  };
  // The right-click removes the last slide while it shows: at the moment it
  // comes up, so that the click lands within its second. A click that came
  // after its second removed nothing (the panel's title says "削除" when it
  // did), and is made again on the next turn of the blue slide.
  bool removed = false;
  for (int turn = 0; turn < 5 && !removed; ++turn) {
    char before = now();
    WaitUntil([&] {
      const char c = now();
      const bool up = c == 'b' && before != 'b';
      before = c;
      return up;
    }, 20000, "the blue slide, the last one, comes up", 0);
    driver().clickAt(pc.centerX(), pc.centerY(), "right");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!(removed = driver().text(panel) == "削除") && std::chrono::steady_clock::now() < until) Pause(100);
  }
  ASSERT_TRUE(removed) << "a right-click on the last slide removes it";
  const std::string after_removal = shown(4);
  std::cerr << "[e2e] after the removal: " << after_removal << "\n";
  EXPECT_EQ(after_removal.find('b'), std::string::npos) << "the removed slide is gone";
  EXPECT_NE(after_removal.find('r'), std::string::npos) << "the show goes on";
  EXPECT_NE(after_removal.find('g'), std::string::npos) << "the show goes on";

  const std::string text = work.path() + "/notes.txt";
  WriteFile(text, "not a picture");
  source.Drop(pc.centerX(), pc.centerY(), {text});
  const MessageBoxFacts box = driver().waitMessageBox(run.pid, 30000, "BmpLoad");
  Pause(1500);
  driver().answer(box.hwnd, kIdOk);
  driver().waitGone(box.hwnd, 10000);
  const std::string after_bad = shown(4);
  std::cerr << "[e2e] after the bad file: " << after_bad << "\n";
  EXPECT_EQ(driver().findWindow("#32770", "BmpLoad", run.pid), 0u) << "exactly one box";
  EXPECT_NE(after_bad.find('r'), std::string::npos) << "the show goes on";
  EXPECT_NE(after_bad.find('g'), std::string::npos) << "the show goes on";

  // And as recorded after both. Each recording ends with the panel taken
  // out of the next one until it is attached again, and a drop turns
  // "スライドショー自動" off: both are done again. Red and green in turn,
  // never the removed blue, never a black strip.
  driver().click(run.main, 1023);
  WaitUntil([&] { return driver().state(panel).visible; }, 10000, "the panel is shown");
  Pause(1000);
  if (driver().state(run.main, 1015).checked != 1) driver().click(run.main, 1015);
  WaitUntil([&] { return driver().state(run.main, 1015).checked == 1; }, 10000, "スライドショー自動 is checked again");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(4000);
  const std::string recorded = strip(StopAndTakeAvi());
  std::cerr << "[e2e] the strip recorded after the removal and the bad file: " << recorded << "\n";
  EXPECT_EQ(recorded.find('b'), std::string::npos) << "the removed slide is not recorded";
  EXPECT_EQ(recorded.find('k'), std::string::npos) << "never a black strip";
  EXPECT_EQ(recorded.find('?'), std::string::npos) << "one picture at a time";
  EXPECT_NE(recorded.find("rg"), std::string::npos) << "the show goes on: " << recorded;
  Close(run);
}

// Two recordings of one range: the first with the slideshow attached (a red
// picture in the strip beside the range), the second after the panel was
// closed. The second file's margins are black in every frame: the ring's
// slots are used again, and what the strip left in them must not show.
TEST_F(RecorderOptionsTest, AfterTheSlideshowIsClosedTheMarginsAreBlackInEveryFrame) {
  StartScene();
  StartRecorder();
  // 300 x 300 in a 544 x 306 frame: with the panel the range at (0, 3),
  // without it at (122, 3).
  SelectRange(100, 120, 400, 420, kIdNo);
  WaitStandby();
  const Hwnd panel = AttachPanel();
  const Rect pc = driver().clientRect(panel);
  const std::string red = work.path() + "/red.bmp";
  RunOracle({"convert", "-size", "320x240", "xc:red", "-type", "TrueColor", "BMP3:" + red});
  XdndSource source(E2eEnv::Get().display());
  source.Drop(pc.centerX(), pc.centerY(), {red});
  WaitUntil([&] { return driver().text(panel) == "1/200枚"; }, 30000, "the panel counts one slide");

  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(3000);
  const std::string first = StopAndTakeAvi();
  ExpectJoined(first, 544, 306);
  EXPECT_GT(RedShare(AviFrame(first, 40, 544, 306, work.path()).crop(300, 10, 234, 286)), 0.9) << "the strip";
  std::filesystem::rename(first, work.path() + "/first.avi");

  driver().post(panel, kWmClose, 0, 0);  // the panel's close box
  WaitUntil([&] { return !driver().state(panel).visible; }, 10000, "the panel is closed");
  PressRecord(driver(), run.main, folder.path(), kLongMs);
  Pause(3000);
  const std::string second = StopAndTakeAvi();
  ExpectJoined(second, 544, 306);
  const std::vector<Rgb> frames = AviFrames(second, 544, 306, work.path());
  ASSERT_GT(frames.size(), 60u);
  for (size_t n = 0; n < frames.size(); ++n) {
    long lit = 0;
    for (int y = 0; y < 306; ++y) {
      for (int x = 0; x < 544; ++x) {
        if (x >= 122 && x < 422 && y >= 3 && y < 303) continue;  // the range
        const unsigned char* p = frames[n].at(x, y);
        lit += p[0] + p[1] + p[2] > 30;
      }
    }
    ASSERT_EQ(lit, 0) << "frame " << n << " of the second recording has " << lit << " lit pixels outside the range";
  }
  Close(run);
}

}  // namespace
