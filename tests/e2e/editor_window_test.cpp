// Vemtra_Editor.exe from start to close: the folder check, the main window
// with its menu bar and every control, the drop hints, the compact drop
// layout entered and left, the speed trackbar, the conversion service
// started and ended with the editor, and the file-map folder cleared.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_test.h"

using namespace vemtra_e2e;

namespace {

// Shared bound in milliseconds for the editor's first window, its start-up message and the first
// message box of a refused folder.
constexpr int kStartTimeoutMs = 60000;
// Posting this message closes the editor through its own message loop; Close then requires the
// process to exit with code 0.
constexpr unsigned kWmClose = 0x0010;
// TBM_GETPOS is WM_USER, and the two range queries follow it; each is sent to the trackbar and
// answers with a plain integer.
constexpr unsigned kTbmGetPos = 0x0400;
constexpr unsigned kTbmGetRangeMin = 0x0401;
constexpr unsigned kTbmGetRangeMax = 0x0402;
// Style values are used as masks: the checks require these bits to be set and allow other bits
// beside them.
constexpr unsigned kWsVisible = 0x10000000;
constexpr unsigned kWsExTopmost = 0x00000008;
constexpr unsigned kWsExClientEdge = 0x00000200;
constexpr unsigned kWsExAcceptFiles = 0x00000010;
constexpr unsigned kWsOverlappedWindow = 0x00CF0000;
constexpr unsigned kWsClipChildren = 0x02000000;
constexpr unsigned kBsAutoCheckBox = 0x3;
constexpr unsigned kBsMultiLine = 0x2000;
constexpr unsigned kEsMultiLine = 0x4;
constexpr unsigned kEsAutoHScroll = 0x80;
constexpr unsigned kEsReadOnly = 0x800;
constexpr unsigned kTbsBoth = 0x8;
constexpr unsigned kTbsNoTicks = 0x10;
constexpr unsigned kUdsHorz = 0x40;
constexpr unsigned kCbSetCurSel = 0x014E;
constexpr int kIdCodecList = 100;  // the codec dialog's list

// Compared whole against the main window's text; the layout toggles later replace it with
// kCompactTitle or kNormalTitle.
const char kStartTitle[] =
    "■　同種のAVI（fps,コーデック,画面サイズなどが同じ）を効果、半透明連結なしの結合か、１つの動画ファイル(avi)の後ろをカットするだけならすぐに終わります。　■";
const char kCompactTitle[] = "(*ﾟーﾟ)　●●●　動画をつなげたい位置に動画をドロップしやすくしています　●●●　";
const char kNormalTitle[] = "（‘ v‘）/　★　★　右クリックすると削除などができます。　★　★";
// The conversion service is a separate process, so it is found by this exact title among all
// top-level windows instead of by the editor's pid.
const char kPixconvTitle[] = "圧縮ファイルBMP変換だぞ";

// One running editor: pid is used to wait for its exit, and main is the handle every query and
// posted message goes to.
struct Editor {
  int pid = 0;
  Hwnd main = 0;
};

// The fixture starts and closes editors, finds the conversion service by its title and finds child
// controls by their ID.
class EditorWindowTest : public E2eTest {
 protected:
  // Starts the editor and waits until the start-up message is typed out.
  Editor Start(const ProductFolder& folder) {
    Editor run;
    run.pid = driver().start(folder.exe("Vemtra_Editor.exe"), folder.winPath());
    // The class NORMAL0 is matched for this pid only, so windows of other processes, such as the
    // menu reference window, cannot be taken for the editor.
    run.main = driver().waitWindow("NORMAL0", "", run.pid, kStartTimeoutMs);
    // Layout and title checks run only after the start-up text is complete, so none of them sees a
    // title that is still being written.
    WaitUntil([&] { return driver().text(run.main) == kStartTitle; }, kStartTimeoutMs, "the start-up message");
    return run;
  }
  void Close(const Editor& run) {
    driver().post(run.main, kWmClose, 0, 0);
    // A failing ASSERT here returns only from Close, so the calling test goes on and its later
    // checks still report.
    ASSERT_EQ(driver().waitExit(run.pid, 30000), 0);
  }
  // Each call scans every top-level window; 0 means no conversion service is running, which is
  // what the test expects before the editor starts.
  Hwnd PixconvWindow() {
    for (const WindowFacts& w : driver().windows(0)) {
      if (w.title == kPixconvTitle) return w.hwnd;
    }
    return 0;
  }
  // Returns the pid of the first window with the service's title, or 0; it scans the same list as
  // PixconvWindow, so both report the same window.
  int PixconvPid() {
    for (const WindowFacts& w : driver().windows(0)) {
      if (w.title == kPixconvTitle) return w.pid;
    }
    return 0;
  }
  // A missing ID records a non-fatal failure and returns 0, so the driver call that follows gets a
  // null handle instead of the test stopping.
  Hwnd Child(Hwnd parent, int id) {
    for (const ControlFacts& c : driver().children(parent)) {
      if (c.id == id) return c.hwnd;
    }
    ADD_FAILURE() << "no control " << id;
    return 0;
  }
};

// name is the last folder component the editor is started from; accepted says whether the main
// window should open or a refusal box should appear.
struct FolderCase {
  const char* name;
  bool accepted;
};

TEST_F(EditorWindowTest, OnlyAFolderEndingInAnAcceptedNameLetsTheEditorStart) {
  // The lower-case name is expected to be refused, so the comparison is case-sensitive; the
  // trailing 2 is refused because the accepted name must end the path.
  const FolderCase cases[] = {
      {"Vemtra_Editor_Free", true},
      {"MyVemtra_Editor", true},  // only the end of the path is compared
      {"vemtra_editor", false},
      {"Vemtra_Editor2", false},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own product folder, so a refused case can check that nothing was created
    // in it.
    ProductFolder folder(c.name);
    const int pid = driver().start(folder.exe("Vemtra_Editor.exe"), folder.winPath());
    // An accepted folder only has to reach the main window and exit with 0 after the close; the
    // start-up message is not awaited here.
    if (c.accepted) {
      const Hwnd main = driver().waitWindow("NORMAL0", "", pid, kStartTimeoutMs);
      driver().post(main, kWmClose, 0, 0);
      EXPECT_EQ(driver().waitExit(pid, 30000), 0);
      continue;
    }
    // A refused folder shows this box instead of the main window; answering 1 (IDOK) lets the
    // process exit with code 0.
    const MessageBoxFacts box = driver().waitMessageBox(pid, kStartTimeoutMs);
    EXPECT_TEXT_EQ(box.title, "Vemtra_Editor");
    EXPECT_TEXT_EQ(box.text,
                   "Vemtra_EditorはVemtraのフォルダの中に入れてお使いください。\r\nフォルダの名前も変えないでください。"
                   "フォルダ名はVemtraかVemtra_Freeにしてください。一旦終了します。");
    driver().answer(box.hwnd, 1);
    EXPECT_EQ(driver().waitExit(pid, 30000), 0);
    // The refusal comes before the settings and file-map folders are made, so neither exists
    // afterwards.
    EXPECT_FALSE(PathExists(folder.file("個人設定")));
    EXPECT_FALSE(PathExists(folder.file("ファイルマップフォルダ")));
  }
}

// x and y are relative to the main window's client area; w and h are the outer size of the
// control's rectangle.
struct ControlRow {
  int id;
  const char* cls;
  const char* text;
  int x, y, w, h;
  bool visible;
  unsigned style;    // bits that must be set besides WS_CHILD
  unsigned exStyle;  // WS_EX_CLIENTEDGE or 0
};

// R and T: the right end and the top of the time bar.
std::vector<ControlRow> MainControls(int r, int t) {
  constexpr unsigned kEdge = kWsExClientEdge;
  // Rows built from r and t follow the time bar, so their place depends on the screen width; the
  // others are fixed client coordinates, and 1014, 1020 and 1045 start hidden.
  return {
      {1000, "Button", "区切る", 573, 252, 165, 44, true, 0, 0},
      {1001, "Static", "コマ", r, t, 22, 17, true, 0, 0},
      {1002, "msctls_updown32", "", r + 72, t, 40, 40, true, kUdsHorz, 0},
      {1003, "Static", "合計時間", 879, 263, 50, 15, true, 0, 0},
      {1004, "Edit", "", 936, 260, 67, 20, true, 0, kEdge},
      {1005, "Static", "動画", 2, 316, 24, 15, true, 0, 0},
      {1006, "Static", "音", 6, 402, 15, 15, true, 0, 0},
      {1007, "Edit", "", r + 22, t, 50, 17, true, 0, kEdge},
      {1014, "Button", "保存処理再開", 840, 61, 88, 33, false, 0, 0},
      {1015, "Button", "保存処理を一時停止区間に　指定（モザイクなど）", 858, 28, 156, 31, true, kBsMultiLine, 0},
      {1016, "msctls_trackbar32", "", 878, 148, 122, 23, true, kTbsBoth | kTbsNoTicks, 0},
      {1017, "Static", "保存処理のスピード", 893, 133, 106, 11, true, 0, 0},
      {1018, "Static", "速", 1000, 151, 15, 16, true, 0, 0},
      {1019, "Static", "遅", 863, 153, 15, 14, true, 0, 0},
      {1020, "Button", "一時停止", 849, 61, 83, 32, false, 0, 0},
      {1021, "Edit", "", r + 22, t + 20, 50, 17, true, 0, kEdge},
      {1022, "Static", "時間", r, t + 20, 24, 17, true, 0, 0},
      {1027, "Button", "区間ごとに保存処理を一時停止する", 879, 231, 124, 29, true, kBsAutoCheckBox | kBsMultiLine, 0},
      {1028, "Static", "元の動画内の時間", r, t + 40, 60, 25, true, 0, 0},
      {1029, "Edit", "", r + 60, t + 40, 50, 17, true, 0, kEdge},
      {1030, "msctls_updown32", "", r + 72, t + 84, 40, 40, true, kUdsHorz, 0},
      {1031, "Edit", "", r + 22, t + 104, 50, 17, true, 0, kEdge},
      {1032, "Static", "時間", r, t + 104, 24, 17, true, 0, 0},
      {1033, "Edit", "", r + 60, t + 124, 50, 17, true, 0, kEdge},
      {1034, "Static", "元の音声内の時間", r, t + 124, 60, 25, true, 0, 0},
      {1035, "Static", "コマ", r, t + 84, 22, 17, true, 0, 0},
      {1036, "Edit", "", r + 22, t + 84, 50, 17, true, 0, kEdge},
      {1037, "Button", "ファイルをドロップしやすく　ウィンドウを変える", 585, 215, 151, 30, true, kBsMultiLine, 0},
      {1038, "Static", "現在の動画ファイル", 560, 34, 104, 13, true, 0, 0},
      {1039, "Edit", "", 559, 48, 243, 17, true, 0, kEdge},
      {1040, "Static", "現在の音声ファイル", 558, 71, 105, 12, true, 0, 0},
      {1041, "Edit", "", 558, 85, 243, 15, true, 0, kEdge},
      {1043, "Button", "保存処理を一時停止区間を　解除", 858, 62, 153, 30, true, kBsMultiLine, 0},
      {1044, "Button", "保存処理中の画面表示をする", 861, 100, 138, 23, true, kBsAutoCheckBox | kBsMultiLine, 0},
      {1045, "Button", "保存処理を停止", 940, 62, 92, 28, false, 0, 0},
      {1046, "Edit", "", 864, 199, 162, 21, true, kEsMultiLine | kEsAutoHScroll, kEdge},
      {1047, "Static", "保存ファイル名(拡張子なし)", 872, 183, 146, 15, true, 0, 0},
      {1048, "Button", "再生（無効果）", 556, 138, 78, 33, true, 0, 0},
      {1049, "Button", "停止", 646, 138, 44, 33, true, 0, 0},
      {1050, "Button", "再生前に戻す", 703, 140, 94, 23, true, 0, 0},
      {1051, "Button", "両方再生（動画＋音）", 598, 180, 163, 16, true, kBsAutoCheckBox, 0},
      {1052, "Button", "画像ファイルにする", 560, 105, 133, 26, true, 0, 0},
      {1053, "Edit", "", 742, 5, 35, 17, true, kEsReadOnly, kEdge},
      {1054, "Static", "現在指定されている保存コーデック", 560, 8, 178, 11, true, 0, 0},
  };
}

// The menu bar as the user reads it: bar items (0) and their popups (1).
const std::vector<std::pair<int, std::string>> kMenuBar = {
    {0, "なめらか(&N)"},
    {1, "なめらか(&A)"},
    {0, "モザイクの大きさ(&Z)"},
    {0, "ぼかし(&B)"},
    {0, "色合い(&I)"},
    {1, "色合い(&C)"},
    {1, "彩度(&S)"},
    {0, "明るさ(&A)"},
    {1, "明るさ(&L)"},
    {1, "コントラスト(&C)"},
    {0, "半透明連結(&H)"},
    {1, "前の区間と連結(&M)"},
    {1, "前後を連結(&Z)"},
    {1, "全ての境目を半透明連結に指定(&A)"},
    {1, "前の連結を解除(&X)"},
    {1, "前後を解除(&J)"},
    {1, "全ての境目の半透明連結を解除(&K)"},
    {1, "重ねる秒数を変える(&B)"},
    {0, "音(&S)"},
    {1, "音量(&V)"},
    {1, "音を動画の選択範囲に混ぜる(&M)"},
    {1, "音ずれ補正(&Z)"},
    {0, "表示位置,大きさ(&W)"},
    {1, "位置、大きさ(&I)"},
    {1, "範囲限定(&G)"},
    {1, "反転(&H)"},
    {1, "自動で動かす(&A)"},
    {0, "再生(&P)"},
    {1, "効果をつけて全てを再生　(&A)"},
    {1, "再生する長さ(&L)"},
    {0, "最後をそろえる(&L)"},
    {1, "動画区間の最後にそろえる(&D)"},
    {1, "音区間の最後にそろえる(&O)"},
    {0, "圧縮設定(&C)"},
    {0, "編集した動画を保存(&V)"},
    {0, "編集(&E)"},
    {1, "元に戻す(&U)\tCtrl+Z"},
    {1, "やり直す(&R)\tCtrl+Y"},
    {1, "プロジェクトとして保存(&J)"},
};

// The mnemonic letters of the bar items that open a popup.
const char* const kPopupKeys[] = {"N", "I", "A", "H", "S", "W", "P", "L", "E"};

// The checks run in this order: the window, then its controls, the trackbar, the menus, the codec
// dialog, the drop hints, the layout toggle, the shutdown and a restart.
TEST_F(EditorWindowTest, MainWindowMenusControlsLayoutAndShutdown) {
  ProductFolder folder("Vemtra");
  // The pid is checked before the editor starts, so the service found later is the one running
  // with this editor.
  const int pixconvBefore = PixconvPid();
  EXPECT_EQ(pixconvBefore, 0) << "a conversion service runs before the editor";
  // A leftover conversion output is planted before the start; the shutdown checks expect it to be
  // gone.
  WriteFile(folder.file("PXが変換保存.bmp"), "left by a conversion");
  Editor run = Start(folder);
  const auto [screenW, screenH] = driver().screenSize();
  (void)screenH;

  // The window: its place and size, styles, and no box at start.
  const Rect rect = driver().rect(run.main);
  // The window sits at 40,100, is 100 pixels narrower than the screen and 550 high; the compact
  // and restored layouts are compared against this rect.
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 100);
  EXPECT_EQ(rect.width(), screenW - 100);
  EXPECT_EQ(rect.height(), 550);
  const auto [style, exStyle] = driver().style(run.main);
  EXPECT_EQ(style & (kWsOverlappedWindow | kWsVisible | kWsClipChildren),
            kWsOverlappedWindow | kWsVisible | kWsClipChildren);
  EXPECT_TRUE(exStyle & kWsExAcceptFiles);
  // #32770 is the dialog class that message boxes use, so no box of this pid may exist right after
  // the start.
  EXPECT_EQ(driver().findWindow("#32770", "", run.pid), 0u) << "a message box appeared";

  // Every control.
  const Rect client = driver().clientRect(run.main);
  // The time bar starts 32 pixels into the client area and is the screen width minus 270 wide; on
  // a 1920-pixel screen r is 32 + 1650 = 1682, which puts up-down 1002 at x 1754.
  const int barRight = 32 + (screenW - 270);
  for (const ControlRow& row : MainControls(barRight, 300)) {
    SCOPED_TRACE("control " + std::to_string(row.id));
    // Class names are compared without case, so a control created as BUTTON still matches the
    // row's Button.
    EXPECT_STRCASEEQ(driver().className(run.main, row.id).c_str(), row.cls);
    // The text of trackbars and up-down controls is not compared; only their class, place, size
    // and styles are.
    if (std::string(row.cls) != "msctls_trackbar32" && std::string(row.cls) != "msctls_updown32") {
      EXPECT_TEXT_EQ(driver().text(run.main, row.id), row.text);
    }
    EXPECT_EQ(driver().state(run.main, row.id).visible, row.visible);
    const Rect r = driver().rect(run.main, row.id);
    // Screen rects minus the client origin give the client-relative x and y that the rows hold.
    EXPECT_EQ(r.left - client.left, row.x);
    EXPECT_EQ(r.top - client.top, row.y);
    EXPECT_EQ(r.width(), row.w);
    EXPECT_EQ(r.height(), row.h);
    const auto [cs, cx] = driver().style(run.main, row.id);
    EXPECT_EQ(cs & row.style, row.style);
    // Only the client-edge bit of the extended style is compared, so row.exStyle can only be kEdge
    // or 0.
    EXPECT_EQ(cx & kWsExClientEdge, row.exStyle);
  }
  // 1 is BST_CHECKED: only the show-frames box starts checked, and the other two check boxes start
  // clear.
  EXPECT_EQ(driver().state(run.main, 1044).checked, 1) << "show frames while saving";
  EXPECT_EQ(driver().state(run.main, 1027).checked, 0);
  EXPECT_EQ(driver().state(run.main, 1051).checked, 0);

  // The speed trackbar runs from 0 to 100; Home and End reach its ends.
  const Hwnd speed = Child(run.main, 1016);
  EXPECT_EQ(driver().send(speed, kTbmGetRangeMin, 0, 0), 0);
  EXPECT_EQ(driver().send(speed, kTbmGetRangeMax, 0, 0), 100);
  const Rect speedRect = driver().rect(run.main, 1016);
  // The click gives the trackbar keyboard focus so that End and Home reach it; any move the click
  // causes is overridden by End.
  driver().clickAt(speedRect.centerX(), speedRect.centerY());
  driver().key("END");
  // The position is polled because the key arrives in the editor's own message loop after key()
  // returns.
  WaitUntil([&] { return driver().send(speed, kTbmGetPos, 0, 0) == 100; }, 5000, "the trackbar at its right end");
  driver().key("HOME");
  WaitUntil([&] { return driver().send(speed, kTbmGetPos, 0, 0) == 0; }, 5000, "the trackbar at its left end");

  // The menu bar and each popup look exactly like a reference window's
  // with the same items (no process can read another's menus under Wine).
  {
    // The driver builds a window with the same items and gives it the editor's rect, so both bars
    // are drawn at the same width.
    const Hwnd reference = driver().menuWindow("メニュー見本", rect, kMenuBar);
    const Rect refClient = driver().clientRect(reference);
    const int menuHigh = 19;
    // Each bar shot is the 19-pixel strip directly above the client top, 1100 pixels wide from the
    // client's left edge.
    auto barShot = [&](const std::string& label, const Rect& c) {
      return SaveScreenshotOf(label, c.left, c.top - menuHigh, c.left + 1100, c.top);
    };
    const std::string refBar = barShot("menu-reference", refClient);
    // Popups are opened with Alt and each mnemonic in kPopupKeys order, so the reference shots and
    // the editor shots pair up by index.
    auto popupShots = [&](Hwnd owner, const std::string& who) {
      std::vector<std::string> shots;
      driver().focus(owner);
      for (const char* key : kPopupKeys) {
        // A popup that does not open at once (Wine may drop the key while
        // the menu bar leaves the keyboard mode of the one before) is asked
        // for again after Esc.
        Hwnd popup = 0;
        for (int attempt = 0;; ++attempt) {
          driver().keyDown("MENU");
          driver().key(key);
          driver().keyUp("MENU");
          try {
            WaitUntil([&] { return (popup = driver().findWindow("#32768", "")) != 0; }, 5000,
                      "the popup of " + std::string(key));
            break;
          } catch (const E2eError&) {
            // The third failed try rethrows the WaitUntil error and ends the test.
            if (attempt == 2) throw;
            driver().key("ESC");
            driver().key("ESC");
            driver().focus(owner);
          }
        }
        const Rect p = driver().rect(popup);
        shots.push_back(SaveScreenshotOf(who + "-popup-" + key, p.left, p.top, p.right, p.bottom));
        // Two presses of Esc: the first closes the popup, the second leaves the menu bar's
        // keyboard mode before the next key is sent.
        driver().key("ESC");
        driver().key("ESC");
        // Waiting until no #32768 window is left keeps the next Alt press from reaching a popup
        // that is still open.
        WaitUntil([&] { return driver().findWindow("#32768", "") == 0; }, 5000, "the popup closed");
      }
      return shots;
    };
    const std::vector<std::string> refPopups = popupShots(reference, "reference");
    // The reference is closed and waited gone before any editor shot is taken, since it was placed
    // at the editor's rect.
    driver().post(reference, kWmClose, 0, 0);
    driver().waitGone(reference);
    const std::string editorBar = barShot("menu-editor", client);
    // The comparison is pixel-exact; both screenshot paths are printed so the two images can be
    // compared by hand.
    EXPECT_EQ(PixelsDiffering(refBar, editorBar), 0) << refBar << " / " << editorBar;
    const std::vector<std::string> editorPopups = popupShots(run.main, "editor");
    for (size_t i = 0; i < refPopups.size(); ++i) {
      EXPECT_EQ(PixelsDiffering(refPopups[i], editorPopups[i]), 0) << refPopups[i] << " / " << editorPopups[i];
    }
  }

  // "圧縮設定(&C)" chosen from the keyboard opens the codec dialog; the
  // choice shows beside "現在指定されている保存コーデック" and is kept in the
  // editor's own record.
  driver().focus(run.main);
  // 圧縮設定 opens no popup (it is not in kPopupKeys), so Alt+C opens the codec dialog at once.
  driver().keyDown("MENU");
  driver().key("C");
  driver().keyUp("MENU");
  const Hwnd chooser = driver().waitWindow("#32770", "（‘ v‘）このソフトでは使えないコーデックもあります。", run.pid);
  driver().send(Child(chooser, kIdCodecList), kCbSetCurSel, 1, 0);  // the screen codec
  // Button 1 is IDOK, which accepts the list selection.
  driver().click(chooser, 1);
  driver().waitGone(chooser);
  WaitUntil([&] { return driver().text(run.main, 1053) == "ZMBV"; }, 10000, "ZMBV shown in 1053");
  // The codec record in the settings folder is checked by its size only, 64 bytes, not by its
  // content.
  EXPECT_EQ(std::filesystem::file_size(folder.file("個人設定/CompDataSairoku.txt")), 64u);

  // Both bars show their drop hints while nothing is loaded.
  SaveScreenshotOf("empty", rect.left, rect.top, rect.right, rect.bottom);
  // The strip starts at the bar's left edge and runs from y 300 to 436, which holds both bar
  // labels at 316 and 402; more than four colours means hint text was drawn.
  const std::string bars = SaveScreenshotOf("empty-bars", client.left + 32, client.top + 300, client.left + 32 + 600,
                                            client.top + 436);
  EXPECT_GT(CountColours(bars), 4) << "the hints are drawn in the bars: " << bars;

  // The compact layout, twice in and out.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    driver().click(run.main, 1037);
    WaitUntil([&] { return driver().text(run.main) == kCompactTitle; }, 30000, "the compact layout's message");
    const Rect small = driver().rect(run.main);
    EXPECT_EQ(small.left, rect.left);
    EXPECT_EQ(small.width(), rect.width());
    // Left, width and bottom stay while the height becomes 200, so with a start rect of 100 to 650
    // the compact window's top is 450.
    EXPECT_EQ(small.height(), 200);
    EXPECT_EQ(small.bottom, rect.bottom);
    EXPECT_TRUE(driver().style(run.main).second & kWsExTopmost);
    const Rect smallClient = driver().clientRect(run.main);
    EXPECT_TEXT_EQ(driver().text(run.main, 1037), "ウィンドウを元に戻す");
    const Rect button = driver().rect(run.main, 1037);
    EXPECT_EQ(std::make_pair(button.left - smallClient.left, button.top - smallClient.top), std::make_pair(177, 54));
    EXPECT_EQ(std::make_pair(button.width(), button.height()), std::make_pair(851, 31));
    const Rect douga = driver().rect(run.main, 1005);
    EXPECT_EQ(std::make_pair(douga.left - smallClient.left, douga.top - smallClient.top), std::make_pair(2, 25));
    const Rect oto = driver().rect(run.main, 1006);
    EXPECT_EQ(std::make_pair(oto.left - smallClient.left, oto.top - smallClient.top), std::make_pair(6, 109));
    // These controls are hidden in the compact layout, while the play button 1048 stays visible.
    for (int id : {1052, 1038, 1039, 1040, 1041, 1000, 1002, 1030, 1043, 1015, 1044, 1017, 1019, 1016, 1018, 1047,
                   1046, 1027}) {
      EXPECT_FALSE(driver().state(run.main, id).visible) << id;
    }
    EXPECT_TRUE(driver().state(run.main, 1048).visible);
    if (round == 0) {
      SaveScreenshotOf("compact", small.left, small.top, small.right, small.bottom);
    }

    driver().click(run.main, 1037);
    WaitUntil([&] { return driver().text(run.main) == kNormalTitle; }, 30000, "the normal layout's message");
    const Rect back = driver().rect(run.main);
    // Leaving the compact layout gives back the exact start rect, so the first client rect is
    // still valid for the checks that follow.
    EXPECT_EQ(std::make_pair(back.left, back.top), std::make_pair(rect.left, rect.top));
    EXPECT_EQ(std::make_pair(back.width(), back.height()), std::make_pair(rect.width(), rect.height()));
    EXPECT_FALSE(driver().style(run.main).second & kWsExTopmost);
    EXPECT_TEXT_EQ(driver().text(run.main, 1037), "ファイルをドロップしやすく　ウィンドウを変える");
    const Rect button2 = driver().rect(run.main, 1037);
    EXPECT_EQ(std::make_pair(button2.left - client.left, button2.top - client.top), std::make_pair(585, 215));
    // The restored button's size is checked separately from the control table, using the values
    // that hold after a round trip.
    EXPECT_EQ(std::make_pair(button2.width(), button2.height()), std::make_pair(151, 31));
    const Rect douga2 = driver().rect(run.main, 1005);
    EXPECT_EQ(std::make_pair(douga2.left - client.left, douga2.top - client.top), std::make_pair(2, 316));
    for (int id : {1052, 1000, 1016, 1046, 1027}) {
      EXPECT_TRUE(driver().state(run.main, id).visible) << id;
    }
  }

  // The conversion service runs with the editor and ends with it; the
  // file-map folder and the pattern pictures go at the end.
  const Hwnd pixconv = PixconvWindow();
  ASSERT_NE(pixconv, 0u) << "Pixconv is not running";
  const int pixconvPid = PixconvPid();
  EXPECT_TRUE(driver().running(pixconvPid));  // keeps its exit code readable
  // Both files exist while the editor runs; after the close the whole file-map folder and both
  // pattern pictures must be gone.
  EXPECT_TRUE(PathExists(folder.file("ファイルマップフォルダ/MainWndMemDC Vemtra_Editor0.txt")));
  EXPECT_TRUE(PathExists(folder.file("RgnCheckPatBmp0.bmp")));
  Close(run);
  // The service's exit is awaited only after the editor's exit, with its own 30-second bound and
  // exit code 0.
  EXPECT_EQ(driver().waitExit(pixconvPid, 30000), 0) << "Pixconv ended with the editor";
  EXPECT_FALSE(PathExists(folder.file("ファイルマップフォルダ")));
  EXPECT_FALSE(PathExists(folder.file("RgnCheckPatBmp0.bmp")));
  EXPECT_FALSE(PathExists(folder.file("RgnCheckPatBmp1.bmp")));
  EXPECT_FALSE(PathExists(folder.file("PXが変換保存.bmp"))) << "the conversion output goes at the end";
  // The settings folder stays after a normal end, and it holds the codec record that the next
  // start reads.
  EXPECT_TRUE(IsDirectory(folder.file("個人設定")));

  // The next start reads the render's codec record.
  Editor again = Start(folder);
  // A fresh start in the same folder shows the codec chosen before, read back from that record.
  EXPECT_TEXT_EQ(driver().text(again.main, 1053), "ZMBV");
  Close(again);
}

}  // namespace
