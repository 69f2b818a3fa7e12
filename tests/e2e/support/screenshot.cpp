/*
 * Takes screen pictures with ImageMagick's command-line tools (import, convert, identify,
 * compare), run through RunCommand on the test display. TakeScreenshot grabs the root window.
 * SaveScreenshot names the file after the current test and a label in the artifacts folder, and
 * SaveScreenshotOf crops that file in place. The other functions read facts back by parsing the
 * tools' text or raw output, and throw E2eError when a tool fails.
 */
#include "screenshot.h"

#include <filesystem>

#include "child_process.h"
#include "e2e_env.h"
#include "e2e_error.h"

namespace vemtra_e2e {

std::string CurrentTestName();  // e2e_test.cpp

void TakeScreenshot(const std::string& png_path) {
  std::vector<std::string> argv = {"import", "-display", E2eEnv::Get().display(), "-window", "root", png_path};
  CommandResult r = RunCommand(argv, 30000, true, true);
  if (r.exit_code != 0) throw E2eError("screenshot failed: " + QuoteArgs(argv) + ": " + r.output);
}

std::string SaveScreenshot(const std::string& label) {
  std::filesystem::create_directories(E2eEnv::Get().artifactsDir());
  // A repeated test name and label overwrite the earlier file, e.g. "Suite.Case-end.png".
  std::string path = E2eEnv::Get().artifactsDir() + "/" + CurrentTestName() + "-" + label + ".png";
  TakeScreenshot(path);
  return path;
}

std::string SaveScreenshotOf(const std::string& label, int left, int top, int right, int bottom) {
  std::string path = SaveScreenshot(label);
  // ImageMagick geometry is WxH+X+Y with right and bottom exclusive: 10, 20, 110, 70 gives
  // "100x50+10+20".
  std::string geometry = std::to_string(right - left) + "x" + std::to_string(bottom - top) + "+" +
                         std::to_string(left) + "+" + std::to_string(top);
  // +repage drops the crop's page offset, so the saved PNG starts at 0,0.
  std::vector<std::string> argv = {"convert", path, "-crop", geometry, "+repage", path};
  CommandResult r = RunCommand(argv, 60000, false, true);
  if (r.exit_code != 0) throw E2eError("cannot crop " + path + ": " + r.output);
  return path;
}

long CountColours(const std::string& picture_path) {
  std::vector<std::string> argv = {"identify", "-format", "%k", picture_path};
  CommandResult r = RunCommand(argv, 60000, false);
  if (r.exit_code != 0) throw E2eError("cannot read " + picture_path + ": " + QuoteArgs(argv));
  // %k prints the number of unique colours. Output that is not a number makes stol throw
  // std::invalid_argument, not E2eError.
  return std::stol(r.output);
}

unsigned PixelAt(const std::string& picture_path, int x, int y) {
  // Each fx expression scales one channel from 0..1 to 0..255, so the output reads like "255 128
  // 0", which becomes 0xFF8000.
  std::vector<std::string> argv = {"convert", picture_path, "-format",
                                   "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                       "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                       "}.g)] %[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                       "}.b)]",
                                   "info:"};
  CommandResult r = RunCommand(argv, 60000, false);
  unsigned red, green, blue;
  if (r.exit_code != 0 || sscanf(r.output.c_str(), "%u %u %u", &red, &green, &blue) != 3) {
    throw E2eError("cannot read a pixel of " + picture_path + ": " + r.output);
  }
  return red << 16 | green << 8 | blue;
}

long PixelsDiffering(const std::string& a, const std::string& b) {
  // compare prints the count on stderr and exits 1 when pictures differ.
  std::vector<std::string> argv = {"compare", "-metric", "AE", a, b, "null:"};
  CommandResult r = RunCommand(argv, 60000, false, true);
  if (r.exit_code != 0 && r.exit_code != 1) throw E2eError("cannot compare " + a + " with " + b + ": " + r.output);
  // The AE metric counts differing pixels. Exit code 1 only means the pictures differ, so 0 and 1
  // are both parsed.
  return std::stol(r.output);
}

std::vector<unsigned> ScreenRow(int y, int x0, int x1)
{
    // A fixed file in the work folder, overwritten on each call.
    const std::string shot = E2eEnv::Get().workDir() + "/screen-row.png";
    TakeScreenshot(shot);
    // Crops a strip one pixel high and writes raw 8-bit RGB to stdout, 3 bytes per pixel: x0 = 10
    // and x1 = 13 give 9 bytes, or 3 values.
    CommandResult r = RunCommand({"convert", shot, "-crop",
                                  std::to_string(x1 - x0) + "x1+" + std::to_string(x0) + "+" + std::to_string(y),
                                  "-depth", "8", "rgb:-"},
                                 60000, false);
    if (r.exit_code != 0) throw E2eError("cannot read a screen row");
    std::vector<unsigned> row;
    // A trailing partial pixel is dropped.
    for (size_t i = 0; i + 2 < r.output.size(); i += 3) {
        row.push_back(static_cast<unsigned char>(r.output[i]) << 16 |
                      static_cast<unsigned char>(r.output[i + 1]) << 8 | static_cast<unsigned char>(r.output[i + 2]));
    }
    return row;
}

}  // namespace vemtra_e2e
