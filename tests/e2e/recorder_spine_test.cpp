// Vemtra.exe from start to close: the windows and controls it creates, the
// defaults of a first start, the settings files written at close and read
// at the next start, the stop timer, the help windows, the start-up files.
#include <filesystem>
#include <iostream>
#include <map>

#include "recorder_e2e.h"

using namespace vemtra_e2e;

namespace {

// Win32 CB_GETCOUNT: sent to the output-folder combo box 1030, it returns how many folders its
// list holds.
constexpr unsigned kCbGetCount = 0x0146;
// Win32 UDM_GETPOS32 (WM_USER + 114): sent to up-down control 1018, it returns the slideshow
// seconds, 10 on a first start.
constexpr unsigned kUdmGetPos32 = 0x0400 + 114;
// Compared whole against what PixelAt returns for a point below the buttons while nothing is
// recording.
constexpr unsigned kIdleGreen = 0x07DA9B;

// Base of every parameterized fixture below, so each one gets AllSettings next to the
// RecorderE2eTest helpers.
class RecorderSpineTest : public RecorderE2eTest {
 protected:
  // Every settings file after a close, by name.
  static std::map<std::string, std::string> AllSettings(const ProductFolder& folder) {
    std::map<std::string, std::string> files;
    // The twelve files both close tests compare; keying them by name lets EXPECT_EQ against an
    // expected map show which file differs.
    for (const char* name : {"MainWnd.txt", "Smoothing.txt", "Saizenmen.txt", "fps.txt", "ＲＥＣタイマー.txt",
                             "保存先指定.txt", "音声ファイルいらない.txt", "ＳＳ秒数.txt", "横切れ防止.txt",
                             "MonoStereo.txt", "簡単操作モード.txt", "glRecDoujiDougaClickFlag.txt"}) {
      files[name] = Setting(folder, name);
    }
    return files;
  }
};

TEST_F(RecorderSpineTest, FirstStartWithAnEmptySettingsFolderGivesTheDefaults) {
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);

  // With no MainWnd.txt the window takes the default place (0, 0) and the easy-mode size 375 x
  // 106.
  Rect rect = driver().rect(run.main);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.width(), 375);
  EXPECT_EQ(rect.height(), 106);
  // Ids follow the table in the next test: 1022 easy mode, 1002 stop-timer button, 1029 always on
  // top, 1010 recording time, 1011 codec code.
  EXPECT_EQ(driver().state(run.main, 1022).checked, 1) << "easy mode";
  EXPECT_EQ(driver().state(run.main, 1002).checked, 0) << "stop timer";
  EXPECT_TEXT_EQ(driver().text(run.main, 1002), "停止タイマーOFF状態");
  EXPECT_EQ(driver().state(run.main, 1029).checked, 0) << "always on top";
  EXPECT_TEXT_EQ(driver().text(run.main, 1010), "00:00:00");
  EXPECT_TEXT_EQ(driver().text(run.main, 1011), "");
  // The up-down position is the same value that close writes to ＳＳ秒数.txt.
  EXPECT_EQ(driver().send(Child(run.main, 1018), kUdmGetPos32, 0, 0), 10) << "slideshow seconds";
  // The default output folder is the desktop; its path depends on the machine, so it is read here
  // and reused to build the expected 保存先指定.txt.
  const std::string desktop = driver().text(run.main, 1030);
  EXPECT_NE(desktop.find("Desktop"), std::string::npos) << desktop;
  EXPECT_TRUE(driver().exists(desktop)) << desktop;
  // #32770 is the dialog class, so 0 means the process showed no message box during start.
  EXPECT_EQ(driver().findWindow("#32770", "", run.pid), 0u) << "a message box appeared";
  Close(run);

  // Multi-line files end every line with CRLF and one-value files have none; MainWnd.txt holds
  // left, top, right, bottom, so 0, 0, 375, 106 is the 375 x 106 window at the origin.
  std::map<std::string, std::string> expected = {
      {"MainWnd.txt", "0\r\n0\r\n375\r\n106\r\n"},
      {"Smoothing.txt", "1"},
      {"Saizenmen.txt", "0"},
      {"fps.txt", "30\r\n"},
      {"ＲＥＣタイマー.txt", "0\r\n"},
      {"保存先指定.txt", desktop + "\r\n"},
      {"音声ファイルいらない.txt", "0"},
      {"ＳＳ秒数.txt", "10"},
      {"横切れ防止.txt", "0"},
      {"MonoStereo.txt", "2"},
      {"簡単操作モード.txt", "1"},
      {"glRecDoujiDougaClickFlag.txt", "0"},
  };
  EXPECT_EQ(AllSettings(folder), expected);
}

// One expected child; x and y are relative to the client origin, x < 0 skips all geometry and h <
// 0 skips only the height.
struct ControlRow {
  int id;
  const char* cls;
  const char* text;
  int x, y, w, h;
  bool visible;
};

TEST_F(RecorderSpineTest, MainWindowHasEveryControlWithItsClassTextPlaceAndVisibility) {
  const ControlRow rows[] = {
      {1000, "Edit", "", 418, 16, 27, 16, true},
      {1001, "Static", "分", 445, 18, 12, 14, true},
      {1002, "Button", "停止タイマーOFF状態", 369, 33, 133, 17, true},
      {1003, "Edit", "", 370, 16, 20, 16, true},
      {1004, "Static", "時間", 390, 18, 24, 14, true},
      {1005, "Edit", "", 461, 16, 27, 16, true},
      {1006, "Static", "秒", 488, 18, 13, 14, true},
      {1007, "Button", "一時停止 ||　(pauseキー(キーボード右上))", 197, 5, 85, 45, false},
      {1008, "Button", "停止■　（escキー(キーボード左上)）", 283, 5, 85, 45, false},
      {1009, "Static", "録画時間", 100, 2, 48, 12, false},
      {1010, "Edit", "00:00:00", 149, 0, 46, 17, false},
      {1011, "Edit", "", 215, 1, 37, 15, true},
      {1012, "Static", "―― 停止タイマー　――", 370, 1, 129, 15, true},
      {1013, "Edit", "", 59, 37, 141, 16, false},
      {1014, "Static", "ファイル名", 3, 39, 54, 12, true},
      {1015, "Button", "スライドショー自動", 764, 42, 119, 13, false},
      {1016, "Static", "秒", 917, 46, 12, 11, false},
      {1017, "Edit", "10", 886, 42, 28, 15, false},
      {1018, "msctls_updown32", "", -1, -1, -1, -1, false},  // moved next to its buddy
      {1019, "Button", "範囲指定", 203, 22, 64, 28, true},
      {1020, "Button", "録画！", 273, 21, 90, 29, false},
      {1021, "Button", "同じ範囲を録画", 270, 24, 87, 22, false},
      {1022, "Button", "簡単操作モード", 256, 4, 100, 13, true},
      {1023, "Button", "スライドショーを付ける", 773, 22, 121, 18, false},
      {1024, "Edit", "", 80, 21, 38, 15, false},
      {1025, "Static", "録画タイマー", 12, 24, 67, 11, false},
      {1026, "Static", "秒", 118, 24, 14, 13, false},
      {1027, "Button", "静止画(残り?枚)", 959, 24, 107, 30, false},
      {1028, "Button", "最新版?", 10, 2, 52, 18, true},
      {1029, "Button", "常に手前に表示", 992, 2, 103, 16, true},
      {1030, "ComboBox", "", 546, 0, 372, -1, true},  // the closed box is one line high
      {1031, "Static", "←ここを押す", 918, 2, 67, 13, true},
      {1032, "Static", "保存先", 510, 2, 36, 12, true},
      {1033, "Button", "圧縮設定", 156, 0, 58, 18, true},
      {1034, "Button", "プチ巻き戻し <<", 77, 32, 120, 25, false},
      {1035, "Button", "ファイル名決定", 205, 39, 84, 18, false},
      {1036, "Static", "ファイル番号", 103, 19, 86, 13, false},
  };
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);
  // Control rects come in screen coordinates, so the client origin is subtracted before comparing
  // with the table.
  const Rect client = driver().clientRect(run.main);
  for (const ControlRow& row : rows) {
    SCOPED_TRACE("control " + std::to_string(row.id));
    // Win32 class names are case-insensitive, so the comparison ignores case.
    EXPECT_STRCASEEQ(driver().className(run.main, row.id).c_str(), row.cls);
    // The combo box text is the machine's output folder, which other tests check.
    if (row.id != 1030) {
      EXPECT_TEXT_EQ(driver().text(run.main, row.id), row.text);
    }
    EXPECT_EQ(driver().state(run.main, row.id).visible, row.visible);
    // Only the up-down row has x < 0; it places itself beside its buddy edit.
    if (row.x < 0) continue;
    const Rect r = driver().rect(run.main, row.id);
    EXPECT_EQ(r.left - client.left, row.x);
    EXPECT_EQ(r.top - client.top, row.y);
    EXPECT_EQ(r.width(), row.w);
    // Only the combo box row has h < 0.
    if (row.h >= 0) {
      EXPECT_EQ(r.height(), row.h);
    }
  }
  // Pause (1007), stop (1008) and still image (1027) start disabled before any recording, while
  // range selection (1019) is enabled.
  EXPECT_FALSE(driver().state(run.main, 1007).enabled);
  EXPECT_FALSE(driver().state(run.main, 1008).enabled);
  EXPECT_FALSE(driver().state(run.main, 1027).enabled);
  EXPECT_TRUE(driver().state(run.main, 1019).enabled);

  // The other windows exist from the start, hidden.
  const std::map<std::string, std::string> titles = {
      {"NORMAL1", "Vemtra"},         {"NORMAL2", "Vemtra ヘルプ"},
      {"NORMAL3", "SlideShow1"},     {"NORMAL5", "圧縮設定の説明"},
      {"NORMAL8", "（‘ v‘）/Vemtra_Freeの枠（動かせます）"},
      {"NORMAL9", ""},               {"NORMAL10", ""},
      {"NORMAL11", ""},
  };
  // The range window covers the screen with its client area at (0, 0); the
  // frame's top bar is as wide as the provisional range (720).
  const auto [sw, sh] = driver().screenSize();
  // Holds every titles key except NORMAL1 and NORMAL3, which have their own checks; any other
  // class missing here would make sizes.at throw.
  std::map<std::string, std::pair<int, int>> sizes = {
      {"NORMAL2", {245, 360}}, {"NORMAL5", {480, 69}},
      {"NORMAL8", {720, 44}},  {"NORMAL9", {480, 360}}, {"NORMAL10", {480, 360}}, {"NORMAL11", {480, 360}},
  };
  // Class to title of each listed window found; the final comparison fails on an absent window or
  // a wrong title, and a repeated class keeps the later title.
  std::map<std::string, std::string> seen;
  for (const WindowFacts& w : driver().windows(run.pid)) {
    if (titles.count(w.cls)) {
      seen[w.cls] = w.title;
      EXPECT_FALSE(w.visible) << w.cls;
      const Rect r = driver().rect(w.hwnd);
      if (w.cls == "NORMAL1") {
        const Rect c = driver().clientRect(w.hwnd);
        EXPECT_EQ(std::make_pair(c.left, c.top), std::make_pair(0, 0));
        // The frame is the screen plus both borders plus 100 and 300: with r.left = -8 and r.top =
        // -30 on 1920 x 1080 it is 1920 + 16 + 100 = 2036 wide and 1080 + 60 + 300 = 1440 high.
        EXPECT_EQ(std::make_pair(r.width(), r.height()),
                  std::make_pair(sw - 2 * r.left + 100, sh - 2 * r.top + 300));
        continue;
      }
      if (w.cls == "NORMAL3") {
        // The slideshow panel sizes itself for its 200 x 400 picture at (200, 200).
        const Rect c = driver().clientRect(w.hwnd);
        // Position is checked on the window rect but size on the client rect, since the picture
        // sets the client size.
        EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(200, 200));
        EXPECT_EQ(std::make_pair(c.width(), c.height()), std::make_pair(200, 400));
        continue;
      }
      EXPECT_EQ(std::make_pair(r.width(), r.height()), sizes.at(w.cls)) << w.cls;
    }
  }
  EXPECT_EQ(seen, titles);
  Close(run);
}

TEST_F(RecorderSpineTest, SettingsChangedInTheWindowAreWrittenAtCloseAndReadBack) {
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);
  // Leaving easy mode widens the window to 1100; the wait lets the resize finish before the next
  // inputs.
  driver().click(run.main, 1022);  // easy mode off: full width
  WaitUntil([&] { return driver().rect(run.main).width() == 1100; }, 5000, "the window becomes 1100 wide");
  driver().click(run.main, 1029);  // always on top
  // Each of these menu commands moves one file off its first-start value: Smoothing 1 to 0, 横切れ防止
  // 0 to 1, MonoStereo 2 to 1, 音声ファイルいらない 0 to 1, glRecDoujiDougaClickFlag 0 to 1.
  driver().command(run.main, 1053);  // smooth mode off
  driver().command(run.main, 1055);  // prevent side clipping on
  driver().command(run.main, 1056);  // mono
  driver().command(run.main, 1059);  // no separate sound file
  driver().command(run.main, 1062);  // click at recording start
  // Only always on top is awaited; the menu commands are checked through the files after close.
  WaitUntil([&] { return driver().state(run.main, 1029).checked == 1; }, 5000, "always on top is checked");
  const std::string desktop = driver().text(run.main, 1030);
  Close(run);

  // Left stays 0, so the right edge in MainWnd.txt is the new width 1100; 簡単操作モード 0 and Saizenmen
  // 1 record the two clicks.
  std::map<std::string, std::string> expected = {
      {"MainWnd.txt", "0\r\n0\r\n1100\r\n106\r\n"},
      {"Smoothing.txt", "0"},
      {"Saizenmen.txt", "1"},
      {"fps.txt", "30\r\n"},
      {"ＲＥＣタイマー.txt", "0\r\n"},
      {"保存先指定.txt", desktop + "\r\n"},
      {"音声ファイルいらない.txt", "1"},
      {"ＳＳ秒数.txt", "10"},
      {"横切れ防止.txt", "1"},
      {"MonoStereo.txt", "1"},
      {"簡単操作モード.txt", "0"},
      {"glRecDoujiDougaClickFlag.txt", "1"},
  };
  const std::map<std::string, std::string> written = AllSettings(folder);
  EXPECT_EQ(written, expected);

  // The next start reads every value back, and closing again writes the same bytes.
  run = Start(folder);
  EXPECT_EQ(driver().rect(run.main).width(), 1100);
  EXPECT_EQ(driver().state(run.main, 1022).checked, 0);
  EXPECT_EQ(driver().state(run.main, 1029).checked, 1);
  Close(run);
  // Equal bytes after a second close show that every file is read and written back the same way.
  EXPECT_EQ(AllSettings(folder), written);
}

// file is the whole MainWnd.txt written before start; left and top are where the window must then
// appear.
struct WindowPlaceCase {
  const char* name;
  const char* file;
  int left, top;
};

// googletest prints a parameter through this, so failures name the case and not its raw bytes.
void PrintTo(const WindowPlaceCase& c, std::ostream* os) { *os << c.name; }

class MainWndPlaceTest : public RecorderSpineTest, public ::testing::WithParamInterface<WindowPlaceCase> {};

TEST_P(MainWndPlaceTest, WindowGoesWhereMainWndTxtSaysUnlessThatIsOffScreen) {
  ProductFolder folder("Vemtra");
  WriteSetting(folder, "MainWnd.txt", GetParam().file);
  Recorder run = Start(folder);
  Rect rect = driver().rect(run.main);
  EXPECT_EQ(rect.left, GetParam().left);
  EXPECT_EQ(rect.top, GetParam().top);
  // The size is 375 x 106 in every case, even in RightEdgeLeftOf200 whose file spans 150 - (-900)
  // = 1050.
  EXPECT_EQ(rect.width(), 375);
  EXPECT_EQ(rect.height(), 106);
  Close(run);
}

// OnScreen keeps (300, 400); RightEdgeLeftOf200 has right edge 150 and BelowTheScreen has top 5000
// and no final line end, and both fall back to (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Places, MainWndPlaceTest,
    ::testing::Values(WindowPlaceCase{"OnScreen", "300\r\n400\r\n675\r\n506\r\n", 300, 400},
                      WindowPlaceCase{"RightEdgeLeftOf200", "-900\r\n300\r\n150\r\n406\r\n", 0, 0},
                      WindowPlaceCase{"BelowTheScreen", "100\r\n5000\r\n475\r\n5106", 0, 0}),
    [](const ::testing::TestParamInfo<WindowPlaceCase>& info) { return std::string(info.param.name); });

// Three files written as given, plus the values expected after start and close; ssByouAfter is
// both the up-down position and the file's text.
struct ValueFilesCase {
  const char* name;
  const char* monoStereo;
  const char* smoothing;
  const char* ssByou;
  const char* monoStereoAfter;
  const char* smoothingAfter;
  int ssByouAfter;
};

void PrintTo(const ValueFilesCase& c, std::ostream* os) { *os << c.name; }

class ValueFilesTest : public RecorderSpineTest, public ::testing::WithParamInterface<ValueFilesCase> {};

TEST_P(ValueFilesTest, ValuesOutsideTheirRangeFallBackToTheDefaults) {
  const ValueFilesCase& c = GetParam();
  ProductFolder folder("Vemtra");
  WriteSetting(folder, "MonoStereo.txt", c.monoStereo);
  WriteSetting(folder, "Smoothing.txt", c.smoothing);
  WriteSetting(folder, "ＳＳ秒数.txt", c.ssByou);
  Recorder run = Start(folder);
  EXPECT_EQ(driver().send(Child(run.main, 1018), kUdmGetPos32, 0, 0), c.ssByouAfter);
  Close(run);
  EXPECT_EQ(Setting(folder, "MonoStereo.txt"), c.monoStereoAfter);
  EXPECT_EQ(Setting(folder, "Smoothing.txt"), c.smoothingAfter);
  // ＳＳ秒数.txt is written with no line end, so its bytes equal the decimal text of the position.
  EXPECT_EQ(Setting(folder, "ＳＳ秒数.txt"), std::to_string(c.ssByouAfter));
}

// ThreeTwoMinusFive turns 3, 2, -5 into 2, 0, 10, so a bad Smoothing gives 0 though a first start
// gives 1; in ZeroOneZero 0 is out of range for MonoStereo and seconds; MonoOffTwentyFive keeps
// its values and drops the CRLF after 1.
INSTANTIATE_TEST_SUITE_P(
    Files, ValueFilesTest,
    ::testing::Values(ValueFilesCase{"ThreeTwoMinusFive", "3", "2", "-5", "2", "0", 10},
                      ValueFilesCase{"ZeroOneZero", "0", "1", "0", "2", "1", 10},
                      ValueFilesCase{"MonoOffTwentyFive", "1\r\n", "0", "25", "1", "0", 25}),
    [](const ::testing::TestParamInfo<ValueFilesCase>& info) { return std::string(info.param.name); });

// before is written to file ahead of start and after is the exact content expected once the
// program closes.
struct FileRoundTripCase {
  const char* name;
  const char* file;
  const char* before;
  const char* after;
};

void PrintTo(const FileRoundTripCase& c, std::ostream* os) { *os << c.name; }

class FileRoundTripTest : public RecorderSpineTest, public ::testing::WithParamInterface<FileRoundTripCase> {};

TEST_P(FileRoundTripTest, ASettingsFileReadAtStartIsWrittenBackAtClose) {
  const FileRoundTripCase& c = GetParam();
  ProductFolder folder("Vemtra");
  WriteSetting(folder, c.file, c.before);
  Recorder run = Start(folder);
  Close(run);
  EXPECT_EQ(Setting(folder, c.file), c.after);
}

// fps 7 and 15 are kept, 0 and 120 become 30; ＲＥＣタイマー.txt keeps the second line's value and writes
// 0 for a one-line file; 7 becomes 0, 3 and 5 become 1, and Saizenmen 2 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FileRoundTripTest,
    ::testing::Values(FileRoundTripCase{"Fps15", "fps.txt", "15\r\n", "15\r\n"},
                      FileRoundTripCase{"Fps7KeepsItsRate", "fps.txt", "7", "7\r\n"},
                      FileRoundTripCase{"Fps0", "fps.txt", "0", "30\r\n"},
                      FileRoundTripCase{"Fps120", "fps.txt", "120\r\n", "30\r\n"},
                      FileRoundTripCase{"RecTimerSecondLine", "ＲＥＣタイマー.txt", "0\r\n5\r\n", "5\r\n"},
                      FileRoundTripCase{"RecTimerOwnFile", "ＲＥＣタイマー.txt", "5\r\n", "0\r\n"},
                      FileRoundTripCase{"YokogireOn", "横切れ防止.txt", "1", "1"},
                      FileRoundTripCase{"YokogireSeven", "横切れ防止.txt", "7", "0"},
                      FileRoundTripCase{"OnseiIranaiWithLineEnd", "音声ファイルいらない.txt", "1\r\n", "1"},
                      FileRoundTripCase{"ClickThree", "glRecDoujiDougaClickFlag.txt", "3", "1"},
                      FileRoundTripCase{"EasyModeFive", "簡単操作モード.txt", "5", "1"},
                      FileRoundTripCase{"SaizenmenTwo", "Saizenmen.txt", "2", "0"}),
    [](const ::testing::TestParamInfo<FileRoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(RecorderSpineTest, OutputFolderFileKeepsWritableFoldersAndFallsBackToTheDesktop) {
  ProductFolder folder("Vemtra");
  // Both folders sit next to the product folder, outside it.
  const std::string outA = folder.path() + "/../outA";
  const std::string outC = folder.path() + "/../outC";
  std::filesystem::create_directories(outA);
  std::filesystem::create_directories(outC);
  // Its contents are checked after close, so testing outA for writing must leave this file as it
  // is.
  WriteFile(outA + "/TEST.txt", "mine");  // a user's file of the name the test file would take
  // weakly_canonical resolves the .. and ToWinPath gives the form that the combo box text is
  // compared with.
  const std::string winA = ToWinPath(std::filesystem::weakly_canonical(outA).string());
  const std::string winC = ToWinPath(std::filesystem::weakly_canonical(outC).string());

  // A one-byte line is skipped; writable folders are kept in their order.
  WriteSetting(folder, "保存先指定.txt", winA + "\r\nB\r\n" + winC + "\r\n");
  Recorder run = Start(folder);
  EXPECT_TEXT_EQ(driver().text(run.main, 1030), winA);
  // Two items, winA and winC; B is dropped and winA, the first line, is shown.
  EXPECT_EQ(driver().send(Child(run.main, 1030), kCbGetCount, 0, 0), 2);
  Close(run);
  // The file is rewritten without B, each kept folder followed by CRLF.
  EXPECT_EQ(Setting(folder, "保存先指定.txt"), winA + "\r\n" + winC + "\r\n");
  EXPECT_EQ(ReadFile(outA + "/TEST.txt"), "mine");

  // Folders that are gone fall back to the desktop.
  WriteSetting(folder, "保存先指定.txt", "Z:\\no\\such\\folder\r\nQ\r\nZ:\\gone\\too\r\n");
  run = Start(folder);
  const std::string text = driver().text(run.main, 1030);
  EXPECT_NE(text.find("Desktop"), std::string::npos) << text;
  // The list then holds only the desktop.
  EXPECT_EQ(driver().send(Child(run.main, 1030), kCbGetCount, 0, 0), 1);
  Close(run);
  // Close writes back the single desktop folder.
  EXPECT_EQ(Setting(folder, "保存先指定.txt"), text + "\r\n");
}

// record is the whole CompData.txt and shown is the text expected in edit 1011.
struct CodecCodeCase {
  const char* name;
  std::string record;
  const char* shown;
};

void PrintTo(const CodecCodeCase& c, std::ostream* os) { *os << c.name; }

// A 64-byte compressor record whose codec code (offset 16) is `code`.
std::string CompRecord(const std::string& code) {
  // The first byte is 64, the same number as the record's length; every byte other than the four
  // at 16 stays NUL.
  std::string record(64, '\0');
  record[0] = 64;
  // Overwrites bytes 16 to 19; a code not four bytes long would change the record's length, so
  // every caller passes exactly four.
  record.replace(16, 4, code);
  return record;
}

class CodecCodeTest : public RecorderSpineTest, public ::testing::WithParamInterface<CodecCodeCase> {};

TEST_P(CodecCodeTest, CompDataTxtShowsTheCodecsCodeBesideTheButton) {
  ProductFolder folder("Vemtra");
  WriteSetting(folder, "CompData.txt", GetParam().record);
  Recorder run = Start(folder);
  EXPECT_TEXT_EQ(driver().text(run.main, 1011), GetParam().shown);
  Close(run);
  // Equal bytes include LongerFile's five extra bytes.
  EXPECT_EQ(Setting(folder, "CompData.txt"), GetParam().record) << "the record is only read";
}

// NulEndsTheCode shows AB because the NUL at byte 18 ends the text; a longer file still shows its
// code; the 40-byte file shows nothing though bytes 16 to 19 lie within it.
INSTANTIATE_TEST_SUITE_P(
    Records, CodecCodeTest,
    ::testing::Values(CodecCodeCase{"FourLetters", CompRecord("ZMBV"), "ZMBV"},
                      CodecCodeCase{"NulEndsTheCode", CompRecord(std::string("AB\0D", 4)), "AB"},
                      CodecCodeCase{"LongerFile", CompRecord("XVID") + "extra", "XVID"},
                      CodecCodeCase{"ShorterThanARecord", CompRecord("ZMBV").substr(0, 40), ""}),
    [](const ::testing::TestParamInfo<CodecCodeCase>& info) { return std::string(info.param.name); });

TEST_F(RecorderSpineTest, CodecButtonOpensTheChooserAndCancellingChangesNothing) {
  ProductFolder folder("Vemtra");
  WriteSetting(folder, "CompData.txt", CompRecord("ZMBV"));
  Recorder run = Start(folder);
  driver().click(run.main, 1033);
  // waitWindow matches the class, the exact caption and the process.
  const Hwnd chooser = driver().waitWindow("#32770", " XviDがおすすめ(圧縮設定の説明をご覧下さい)", run.pid);
  driver().answer(chooser, 2);  // IDCANCEL
  driver().waitGone(chooser);
  // Cancelling leaves both the shown code and CompData.txt as they were.
  EXPECT_TEXT_EQ(driver().text(run.main, 1011), "ZMBV");
  Close(run);
  EXPECT_EQ(Setting(folder, "CompData.txt"), CompRecord("ZMBV"));
}

TEST_F(RecorderSpineTest, StopTimerArmsOnlyWithATimeAndAnyFieldChangeDisarmsIt) {
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);
  // Polls up to 5 seconds for the stop-timer button's text, then checks its checked state.
  auto expectTimer = [&](int checked, const char* text) {
    std::string last;
    WaitUntil([&] { return (last = driver().text(run.main, 1002)) == text; }, 5000,
              std::string("stop-timer text \"") + text + "\", seen \"" + last + "\"");
    EXPECT_EQ(driver().state(run.main, 1002).checked, checked);
  };
  // Hours (1003), minutes (1000) and seconds (1005) are all zero, so a click must leave the timer
  // off.
  driver().setText(run.main, 1003, "0");
  driver().setText(run.main, 1000, "0");
  driver().setText(run.main, 1005, "0");
  driver().click(run.main, 1002);
  // After a click the off text has a space after タイマー, unlike the first-start caption.
  expectTimer(0, "停止タイマー OFF状態");

  // 1 h 30 min with seconds still 0: a nonzero time lets the click arm the timer.
  driver().setText(run.main, 1003, "1");
  driver().setText(run.main, 1000, "30");
  driver().click(run.main, 1002);
  expectTimer(1, "停止タイマー ON ●");

  // Changing any field, here seconds, disarms the timer with no click.
  driver().setText(run.main, 1005, "5");
  expectTimer(0, "停止タイマー OFF状態");
  Close(run);
}

TEST_F(RecorderSpineTest, HelpCodecAdviceAndOutputFolderExplanation) {
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);

  driver().command(run.main, 1050);  // 使い方(&T)
  Hwnd help = driver().waitWindow("NORMAL2", "Vemtra ヘルプ", run.pid);
  const Rect mainRect = driver().rect(run.main);
  const Rect helpRect = driver().rect(help);
  // The help window opens 2 right and 8 down from the main window.
  EXPECT_EQ(helpRect.left, mainRect.left + 2);
  EXPECT_EQ(helpRect.top, mainRect.top + 8);
  EXPECT_EQ(helpRect.width(), 245);
  EXPECT_EQ(helpRect.height(), 360);
  const std::string usage = "（‘ v‘）/●● 使い方 ●● このウィンドウは動画の上にかぶらない位置に移動させて形を調節して使えます。\r\n";
  // Only the first paragraph is compared, up to its CRLF.
  EXPECT_EQ(driver().text(help, 1010).substr(0, usage.size()), usage);
  // Prints the screenshot path so the window can be looked at by hand.
  std::cout << "help window: " << SaveScreenshot("help-window") << std::endl;
  driver().command(help, 1067);  // 音(&O)
  const std::string sound = "<(;_ _)>●● 音が無い！ ●● \r\n";
  WaitUntil([&] { return driver().text(help, 1010).substr(0, sound.size()) == sound; }, 5000, "the sound topic");
  driver().command(help, 1071);  // 閉じる
  driver().waitGone(help);
  driver().command(run.main, 1050);  // shows the topic last chosen
  help = driver().waitWindow("NORMAL2", "Vemtra ヘルプ", run.pid);
  // Reopening shows the sound topic again, not the usage text.
  EXPECT_EQ(driver().text(help, 1010).substr(0, sound.size()), sound);

  driver().command(run.main, 1049);  // 圧縮設定の説明(&A)
  Hwnd advice = driver().waitWindow("NORMAL5", "圧縮設定の説明", run.pid);
  bool found = false;
  // The recommendation line is searched among all children of the advice window, not under one id.
  for (const ControlFacts& c : driver().children(advice)) {
    found = found || c.text == "（‘ v‘）/　コーデック　Xvid (uManiac) のインストールをお勧めします。（無料）";
  }
  EXPECT_TRUE(found);

  driver().command(run.main, 1051);  // 保存先指定(&H)
  MessageBoxFacts box = driver().waitMessageBox(run.pid);
  EXPECT_TEXT_EQ(box.title, "保存先のかえ方");
  EXPECT_TEXT_EQ(box.text,
                 "（‘ v‘）/保存先を変えたいときは、保存したいフォルダの『中』にあるファイルかフォルダをどれでもいいから"
                 "メインウィンドウにドロップしてください。\r\nデスクトップならデスクトップ上にあるファイルかフォルダでOKです。");
  // 1 is IDOK.
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);
  Close(run);
}

TEST_F(RecorderSpineTest, StartMakesFiftySoundBufferFilesAndCloseRemovesTheScratchFiles) {
  ProductFolder folder("Vemtra");
  // Seven old files: the first five must be gone right after start, Video3.avi and ForLumask.txt
  // only after close.
  for (const char* name : {"Audio0.wav", "Audio50.wav", "Video.avi", "vs.avi", "CAviTest2.avi", "Video3.avi", "ForLumask.txt"}) {
    WriteFile(folder.file(name), "old");
  }
  Recorder run = Start(folder);
  for (const char* name : {"Audio0.wav", "Audio50.wav", "Video.avi", "vs.avi", "CAviTest2.avi"}) {
    EXPECT_FALSE(PathExists(folder.file(name))) << name << " is a leftover of an earlier run";
  }
  // Buffers 0 to 49 each have the same size, 328104000 bytes.
  for (int n = 0; n < 50; ++n) {
    const std::string path = folder.file("ファイルマップフォルダ/Vemtra_Free_glWaveP" + std::to_string(n) + ".txt");
    // ASSERT ends the test on a missing file, so file_size is never called on an absent path,
    // where it would throw.
    ASSERT_TRUE(PathExists(path)) << path;
    EXPECT_EQ(std::filesystem::file_size(path), 328104000u) << path;
  }
  EXPECT_TRUE(PathExists(folder.file("ファイルマップフォルダ/AlphaBlendBBTableC0.txt")));
  EXPECT_TRUE(PathExists(folder.file("ファイルマップフォルダ/Vemtra_glMainWndMemDC0.txt")));
  Close(run);
  EXPECT_FALSE(PathExists(folder.file("Video3.avi")));
  EXPECT_FALSE(PathExists(folder.file("ForLumask.txt")));
  // Close removes the buffer folder with all its files.
  EXPECT_FALSE(PathExists(folder.file("ファイルマップフォルダ")));
}

TEST_F(RecorderSpineTest, ScreenshotsOfEasyAndNormalMode) {
  ProductFolder folder("Vemtra");
  Recorder run = Start(folder);
  // Taken once in easy mode and reused for the point checked after the switch to normal mode.
  const Rect client = driver().clientRect(run.main);
  // Below the buttons the window shows its off-screen picture: idle green.
  const std::string easy = SaveScreenshot("easy-mode");
  EXPECT_EQ(PixelAt(easy, client.left + 150, client.top + 56), kIdleGreen) << easy;

  driver().click(run.main, 1022);
  WaitUntil([&] { return driver().rect(run.main).width() == 1100; }, 5000, "the window becomes 1100 wide");
  const std::string normal = SaveScreenshot("normal-mode");
  // x 700 lies in the part added when the window widens from 375 to 1100, so the new width must
  // show the idle green too.
  EXPECT_EQ(PixelAt(normal, client.left + 700, client.top + 56), kIdleGreen) << normal;
  std::cout << "screenshots: " << easy << " " << normal << std::endl;
  Close(run);
}

}  // namespace
