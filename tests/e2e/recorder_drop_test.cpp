// Dropping files on Vemtra's main window chooses the output folder. The drop
// is made the way a file manager makes it, through the X drag-and-drop
// protocol (XDND), which Wine turns into WM_DROPFILES for the window under
// the point when it accepts files.
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_test.h"
#include "x_drop.h"

using namespace vemtra_e2e;

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kCbGetCount = 0x0146;

class RecorderDropTest : public E2eTest {};

TEST_F(RecorderDropTest, DroppedFilesSetTheOutputFolderWithoutDuplicatesAndAFourthReplacesEntryTwo) {
  ProductFolder folder("Vemtra");
  const std::string base = std::filesystem::weakly_canonical(folder.path() + "/..").string();
  for (const char* sub : {"outB", "outC", "outD"}) {
    std::filesystem::create_directories(base + "/" + sub);
    WriteFile(base + "/" + sub + "/clip.avi", "x");
  }
  WriteFile(base + "/outB/other.wav", "y");

  const int pid = driver().start(folder.exe("Vemtra.exe"), folder.winPath());
  const Hwnd main = driver().waitWindow("NORMAL0", "Vemtra_Free", pid, kStartTimeoutMs);
  WaitForPathWhileRunning(folder.file("ファイルマップフォルダ/BusyMeterBmpCreate11.txt"), pid, kStartTimeoutMs);
  Hwnd combo = 0;
  for (const ControlFacts& c : driver().children(main)) {
    if (c.id == 1030) combo = c.hwnd;
  }
  ASSERT_NE(combo, 0u);
  const std::string desktop = driver().text(main, 1030);
  const Rect client = driver().clientRect(main);
  const int x = client.left + 150;  // the window's own surface, below the buttons
  const int y = client.top + 56;

  XdndSource source(E2eEnv::Get().display());
  auto dropAndExpect = [&](const std::string& file, const std::string& folderLinux, long count) {
    SCOPED_TRACE(file);
    source.Drop(x, y, {file});
    const std::string expected = ToWinPath(folderLinux);
    std::string seen;
    WaitUntil([&] { return (seen = driver().text(main, 1030)) == expected; }, 5000,
              "output folder " + expected + ", seen " + seen);
    EXPECT_EQ(driver().send(combo, kCbGetCount, 0, 0), count);
  };
  dropAndExpect(base + "/outB/clip.avi", base + "/outB", 2);
  dropAndExpect(base + "/outB/other.wav", base + "/outB", 2);  // same folder: no duplicate
  dropAndExpect(base + "/outC/clip.avi", base + "/outC", 3);
  dropAndExpect(base + "/outD/clip.avi", base + "/outD", 3);   // fourth folder: entry 2 (outC) goes
  dropAndExpect(base + "/outB", base, 3);                      // a dropped folder selects its parent
  driver().post(main, kWmClose, 0, 0);
  ASSERT_EQ(driver().waitExit(pid, 30000), 0);

  // The current folder first, then the other list entries.
  EXPECT_EQ(ReadFile(folder.file("個人設定/保存先指定.txt")),
            ToWinPath(base) + "\r\n" + desktop + "\r\n" + ToWinPath(base + "/outB") + "\r\n");
}

}  // namespace
