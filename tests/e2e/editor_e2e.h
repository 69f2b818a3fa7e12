// Base of the editor's end-to-end tests that work on a loaded time bar:
// start the editor, map back-buffer points to the screen, read rows of the
// bar from screenshots, read the position controls, make small recordings.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e_test.h"
#include "x_drop.h"

namespace vemtra_e2e {

class EditorE2eTest : public E2eTest {
 protected:
  static constexpr int kStartTimeoutMs = 60000;
  static constexpr unsigned kWmClose = 0x0010;
  static constexpr unsigned kUdmGetRange = 0x0400 + 102;
  static constexpr unsigned kUdmGetPos32 = 0x0400 + 114;
  static constexpr int kBarLeft = 32, kBarTop = 300, kWaveOffset = 84, kKnobTop = 354;
  static constexpr int kIdKugiru = 1000, kIdUpDown = 1002, kIdGoukei = 1004, kIdKoma = 1007;
  static constexpr int kIdWaveUpDown = 1030, kIdWaveKoma = 1036, kIdNowFile = 1039;
  static constexpr int kIdSaisei = 1048, kIdSaiseiMae = 1050, kIdRyouhou = 1051;
  static constexpr int kHanyouNumber = 200, kHanyouOk = 1;
  static constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0x000000;
  static constexpr unsigned kEven = 0x0064FF, kOdd = 0x00C8FF, kPink = 0xFA32FA;

  void Start() {
    folder_ = std::make_unique<ProductFolder>("Vemtra");
    StartFrom(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  }
  // The editor `exe` started in `folder` (Windows paths), up to its
  // start-up message.
  void StartFrom(const std::string& exe, const std::string& folder) {
    pid_ = driver().start(exe, folder);
    main_ = driver().waitWindow("NORMAL0", "", pid_, kStartTimeoutMs);
    WaitUntil([&] { return driver().text(main_).rfind("■", 0) == 0 && driver().text(main_).size() > 100; },
              kStartTimeoutMs, "the start-up message");
    client_ = driver().clientRect(main_);
    barWidth_ = driver().screenSize().first - 270;
    source_ = std::make_unique<XdndSource>(E2eEnv::Get().display());
  }
  void Close() {
    driver().post(main_, kWmClose, 0, 0);
    EXPECT_EQ(driver().waitExit(pid_, 30000), 0);
  }

  static void Ffmpeg(const std::string& args) {
    CommandResult r = RunCommand({"bash", "-c", "ffmpeg -nostdin -v error -y " + args}, 120000, false, true);
    if (r.exit_code != 0) throw E2eError("ffmpeg " + args + ": " + r.output);
  }
  // A recording of one colour (exactly), ZMBV 32 bits, 30 fps, with a tone
  // at half scale.
  static void RecordingMake(const std::string& path, const std::string& colour, int frames, int tone_hz) {
    Ffmpeg("-f lavfi -i color=c=" + colour + ":s=160x120:r=30,format=bgr0 -f lavfi -i 'aevalsrc=0.5*sin(2*PI*" +
           std::to_string(tone_hz) + "*t):s=44100' -frames:v " + std::to_string(frames) + " -t " + std::to_string(frames / 30.0) +
           " -c:v zmbv -pix_fmt bgr0 -c:a pcm_s16le -ac 1 '" + path + "'");
  }

  // The desktop of the Wine prefix's user, where the editor writes its
  // results and pictures.
  static std::string DesktopFolder() {
    const std::string users = E2eEnv::Get().var("WINEPREFIX") + "/drive_c/users";
    for (const auto& entry : std::filesystem::directory_iterator(users))
      if (entry.path().filename() != "Public" && std::filesystem::exists(entry.path() / "Desktop"))
        return (entry.path() / "Desktop").string();
    throw E2eError("no desktop folder below " + users);
  }

  // Screen point of back-buffer point (x, y): the buffer is copied one
  // pixel lower into the window.
  int X(int x) const { return client_.left + x; }
  int Y(int y) const { return client_.top + 1 + y; }
  std::vector<unsigned> BarRow(int y) { return ScreenRow(Y(y), X(kBarLeft), X(kBarLeft + barWidth_)); }
  Hwnd Child(int id) {
    for (const ControlFacts& c : driver().children(main_)) {
      if (c.id == id) return c.hwnd;
    }
    ADD_FAILURE() << "no control " << id;
    return 0;
  }
  int Upper(int id) { return static_cast<int>(driver().send(Child(id), kUdmGetRange, 0, 0) & 0xFFFF); }
  void WaitText(int id, const std::string& text, int timeout_ms = 30000) {
    std::string seen;
    WaitUntil([&] { return (seen = driver().text(main_, id)) == text; }, timeout_ms,
              "edit " + std::to_string(id) + " showing " + text + ", seen " + seen);
  }
  int Number(int id) { return std::stoi("0" + driver().text(main_, id)); }
  // x of a position on the bar at `total` positions (back-buffer x).
  int PosX(int pos, int total) const {
    return kBarLeft + static_cast<int>(pos / (static_cast<float>(total) / barWidth_));
  }
  // A real click on a button of the main window.
  void Press(int id) {
    const Rect r = driver().rect(main_, id);
    driver().clickAt(r.centerX(), r.centerY());
  }

  std::unique_ptr<ProductFolder> folder_;
  std::unique_ptr<XdndSource> source_;
  int pid_ = 0;
  Hwnd main_ = 0;
  Rect client_;
  int barWidth_ = 0;
};

// Colours alike within the rounding of a halftone stretch.
inline bool NearColour(unsigned a, unsigned b, int tolerance = 4) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

inline int CountOf(const std::vector<unsigned>& row, unsigned colour) {
  int n = 0;
  for (unsigned c : row) n += c == colour;
  return n;
}

}  // namespace vemtra_e2e
