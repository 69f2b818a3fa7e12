// Undo and redo through the real window: a split and a brightness, Ctrl+Z
// twice brings the time bar and the boundaries' trace line back to before
// the split, once more takes the load back (and Ctrl+Y brings it again),
// Ctrl+Y and Ctrl+Shift+Z bring both edits back; the hints in the title
// name the steps; the saved edit in the settings folder follows every step
// and is gone after a normal end.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor_render_e2e.h"

using namespace vemtra_e2e;

namespace {

class EditorUndoTest : public EditorRenderE2eTest {
 protected:
  void Start() {
    folder_ = std::make_unique<ProductFolder>("Vemtra");
    // The parameter dialog opens away from the preview and the bar.
    std::filesystem::create_directories(folder_->file("個人設定"));
    WriteFile(folder_->file("個人設定/　汎用ダイアログ個人設定ファイル.txt"), "1100\r\n560\r\n");
    StartFrom(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  }
  // The last boundaries line the editor traced since the last call.
  std::string LastBoundaries() {
    std::string last;
    for (const std::string& field : driver().call({"trace_take", std::to_string(pid_)})) {
      const size_t at = field.find("Kukan");
      if (at != std::string::npos) last = field.substr(at);
    }
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
    return last;
  }
  std::string WaitBoundaries(const std::string& want) {
    std::string seen;
    WaitUntil(
        [&] {
          const std::string l = LastBoundaries();
          if (!l.empty()) seen = l;
          return seen == want;
        },
        30000, "the trace line " + want);
    return seen;
  }
  void Keys(bool shift, const char* key) {
    driver().focus(main_);
    driver().keyDown("CTRL");
    if (shift) driver().keyDown("SHIFT");
    driver().key(key);
    if (shift) driver().keyUp("SHIFT");
    driver().keyUp("CTRL");
  }
  void WaitTitle(const std::string& text) {
    WaitUntil([&] { return driver().text(main_) == text; }, 30000, "the title " + text);
  }
  // Brightness +40 on the selected segment through the menu bar.
  void Brighten() {
    for (int attempt = 0;; ++attempt) {
      driver().focus(main_);
      driver().keyDown("MENU");
      driver().key("A");
      driver().keyUp("MENU");
      try {
        WaitUntil([&] { return driver().findWindow("#32768", "") != 0; }, 3000, "the popup of 明るさ");
        break;
      } catch (const E2eError&) {
        if (attempt == 2) throw;
        driver().key("ESC");
        driver().key("ESC");
      }
    }
    driver().key("L");
    const Hwnd dlg = driver().waitWindow("NORMALDLG", "明るさ", pid_, 30000);
    driver().setText(dlg, kHanyouNumber + 1, "40");
    driver().click(dlg, kHanyouOk);
    driver().waitGone(dlg);
  }
  void ProjectSave() {
    for (int attempt = 0;; ++attempt) {
      driver().focus(main_);
      driver().keyDown("MENU");
      driver().key("E");
      driver().keyUp("MENU");
      try {
        WaitUntil([&] { return driver().findWindow("#32768", "") != 0; }, 3000, "the popup of 編集");
        break;
      } catch (const E2eError&) {
        if (attempt == 2) throw;
        driver().key("ESC");
        driver().key("ESC");
      }
    }
    driver().key("J");
  }
  std::string SavedEdit() {
    const std::string path = folder_->file("個人設定/編集中のデータ.txt");
    return std::filesystem::exists(path) ? ReadFile(path) : "";
  }
};

TEST_F(EditorUndoTest, SplitBrightenUndoTwiceRedoTwice) {
  Start();
  driver().call({"trace_start"});
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  RecordingMake(a, "0x808080", 90, 440);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {a});
  WaitUntil([&] { return Upper(kIdUpDown) == 89; }, 30000, "the recording loaded");
  WaitUntil([&] { return SavedEdit().find("KukanSuu=1\r\n") != std::string::npos; }, 15000,
            "the saved edit of the load");
  const int total = 90;
  const std::vector<unsigned> before = BarRow(kBarTop + 6);

  // Split in the middle, then brighten the new segment.
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(45, total)), Y(kKnobTop + 20), 8);
  WaitUntil([&] { return Number(kIdKoma) > 30; }, 15000, "the knob in the middle");
  const int p = Number(kIdKoma);
  ASSERT_LT(p, 60);
  Press(kIdKugiru);
  const std::string split = "Kukan 0 " + std::to_string(p) + " 90 | Wave 0";
  WaitBoundaries(split);
  WaitText(kIdKoma, std::to_string(p + 1));
  const std::vector<unsigned> afterSplit = BarRow(kBarTop + 6);
  ASSERT_NE(afterSplit, before);
  Brighten();
  WaitUntil([&] { return SavedEdit().find("Akarusa=0 40 ") != std::string::npos; }, 15000,
            "the saved edit of the brightness");

  // Ctrl+Z: the brightness goes, the hint names it.
  Keys(false, "Z");
  WaitTitle("（‘ v‘）/　「明るさ」を元に戻しました。Ctrl+Yでやり直せます。");
  WaitUntil([&] { return SavedEdit().find("Akarusa=0 0 ") != std::string::npos; }, 15000,
            "the saved edit without the brightness");
  // Ctrl+Z: the split goes; bar and trace line as before it.
  Keys(false, "Z");
  WaitTitle("（‘ v‘）/　「区切る」を元に戻しました。Ctrl+Yでやり直せます。");
  WaitBoundaries("Kukan 0 90 | Wave 0");
  WaitUntil([&] { return BarRow(kBarTop + 6) == before; }, 15000, "the bar as before the split");
  EXPECT_NE(SavedEdit().find("KukanSuu=1\r\n"), std::string::npos);
  // The load is a step too; then there is nothing more to undo.
  Keys(false, "Z");
  WaitTitle("（‘ v‘）/　「読み込み」を元に戻しました。Ctrl+Yでやり直せます。");
  WaitBoundaries("Kukan 0 | Wave 0");
  Keys(false, "Z");
  WaitTitle("（‘ v‘）/　元に戻せる操作はもうありません。");
  Keys(false, "Y");
  WaitTitle("（‘ v‘）/　「読み込み」をやり直しました。");
  WaitBoundaries("Kukan 0 90 | Wave 0");
  WaitUntil([&] { return BarRow(kBarTop + 6) == before; }, 15000, "the bar of the load again");

  // Ctrl+Y, then Ctrl+Shift+Z: both edits come back.
  Keys(false, "Y");
  WaitTitle("（‘ v‘）/　「区切る」をやり直しました。");
  WaitBoundaries(split);
  WaitUntil([&] { return BarRow(kBarTop + 6) == afterSplit; }, 15000, "the bar split again");
  Keys(true, "Z");
  WaitTitle("（‘ v‘）/　「明るさ」をやり直しました。");
  WaitUntil([&] { return SavedEdit().find("Akarusa=0 40 ") != std::string::npos; }, 15000,
            "the saved edit with the brightness again");
  WaitBoundaries(split);

  // A normal end removes the saved edit.
  Close();
  EXPECT_FALSE(std::filesystem::exists(folder_->file("個人設定/編集中のデータ.txt")));
}

// Edits, then the editor killed: the next start asks to restore the edit;
// after yes the time bar and the trace line are those before the kill, and
// a save renders the same file as a save made before the kill.
TEST_F(EditorUndoTest, AKilledEditorRestoresTheLastEditAtTheNextStart) {
  Start();
  driver().call({"trace_start"});
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  const std::string b = media.path() + "/b.avi";
  RecordingMake(a, "0x808080", 90, 440);
  RecordingMake(b, "0x2040C0", 60, 660);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {a, b});
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "both recordings loaded");
  const int total = 150;
  driver().clickAt(X(PosX(20, total)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(45, total)), Y(kKnobTop + 20), 8);
  WaitUntil([&] { return Number(kIdKoma) > 30 && Number(kIdKoma) < 60; }, 15000, "the knob in a's middle");
  const int p = Number(kIdKoma);
  Press(kIdKugiru);
  const std::string split = "Kukan 0 " + std::to_string(p) + " 90 150 | Wave 0";
  WaitBoundaries(split);
  Brighten();
  WaitUntil([&] { return SavedEdit().find("Akarusa=0 40 0 ") != std::string::npos; }, 15000,
            "the saved edit of the brightness");
  // Edits write the saved edit, a render does not: the restore shows the
  // time bar as the last edit left it.
  const std::vector<unsigned> bar = BarRow(kBarTop + 6);
  // What a save gives before the kill (the render: two segments, one of
  // them brightened).
  WriteFile(folder_->file("個人設定/CompDataSairoku.txt"), CodecRecord());
  desktop_ = DesktopFolder();
  const std::string result = desktop_ + "/ae.avi";
  std::filesystem::remove(result);
  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(result));
  const std::vector<std::string> video = PacketHashes(result, "v"), sound = PacketHashes(result, "a");
  std::filesystem::remove(result);

  driver().kill(pid_);
  driver().waitExit(pid_, 30000);
  ASSERT_FALSE(SavedEdit().empty()) << "the saved edit stays after the kill";

  pid_ = driver().start(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  main_ = driver().waitWindow("NORMAL0", "", pid_, kStartTimeoutMs);
  const MessageBoxFacts ask = driver().waitMessageBox(pid_, 60000);
  EXPECT_TEXT_EQ(ask.title, "（‘ v‘）/　編集の復元");
  EXPECT_NE(ask.text.find("最後の編集の状態を元に戻しますか"), std::string::npos) << ask.text;
  driver().answer(ask.hwnd, 6);  // IDYES
  driver().waitGone(ask.hwnd);
  client_ = driver().clientRect(main_);
  WaitBoundaries(split);
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "the restored time bar's length");
  WaitUntil([&] { return BarRow(kBarTop + 6) == bar; }, 15000, "the time bar as before the kill");
  EXPECT_NE(SavedEdit().find("Akarusa=0 40 0 "), std::string::npos);
  EXPECT_EQ(driver().findWindow("#32770", "", pid_), 0u) << "a box after the restore";
  Save();
  RenderDone();
  ASSERT_TRUE(PathExists(result));
  EXPECT_EQ(PacketHashes(result, "v"), video) << "the restored edit renders the same pictures";
  EXPECT_EQ(PacketHashes(result, "a"), sound) << "the restored edit renders the same sound";
  std::filesystem::remove(result);
  Close();
  EXPECT_TRUE(SavedEdit().empty());
}

// A damaged saved edit: after yes, the box and an empty time bar.
TEST_F(EditorUndoTest, ADamagedSavedEditGivesTheBoxAndAnEmptyTimeline) {
  folder_ = std::make_unique<ProductFolder>("Vemtra");
  std::filesystem::create_directories(folder_->file("個人設定"));
  const std::string damaged = "Vemtra_Editor 1\r\nKukanSuu=3\r\nKukanPos=0 1";
  WriteFile(folder_->file("個人設定/編集中のデータ.txt"), damaged);
  pid_ = driver().start(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  main_ = driver().waitWindow("NORMAL0", "", pid_, kStartTimeoutMs);
  const MessageBoxFacts ask = driver().waitMessageBox(pid_, 60000);
  driver().answer(ask.hwnd, 6);
  driver().waitGone(ask.hwnd);
  const MessageBoxFacts box = driver().waitMessageBox(pid_, 30000);
  EXPECT_TEXT_EQ(box.title, "（；‘ v‘）/　読み込めません");
  EXPECT_NE(box.text.find("壊れているか途中までしかない"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("タイムラインは空にしました"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("編集中のデータ（読めなかったもの）.txt」として残してあります"), std::string::npos) << box.text;
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);
  client_ = driver().clientRect(main_);
  barWidth_ = driver().screenSize().first - 270;
  EXPECT_EQ(Upper(kIdUpDown), 0) << "an empty time bar";
  EXPECT_TRUE(SavedEdit().empty()) << "the damaged saved edit is no longer asked about";
  EXPECT_EQ(ReadFile(folder_->file("個人設定/編集中のデータ（読めなかったもの）.txt")), damaged)
      << "what could not be read is kept aside";
  Close();
}

// A project saved on the desktop, the editor ended and started again, the
// project dropped: the same timeline. A damaged project dropped onto it:
// the question, the box and an empty timeline.
TEST_F(EditorUndoTest, AProjectSavedAndDroppedGivesTheSameTimelineADamagedOneAnEmptyOne) {
  Start();
  driver().call({"trace_start"});
  TempFolder media;
  const std::string a = media.path() + "/a.avi";
  const std::string b = media.path() + "/b.avi";
  RecordingMake(a, "0x808080", 90, 440);
  RecordingMake(b, "0x2040C0", 60, 660);
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {a, b});
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "both recordings loaded");
  const int total = 150;
  driver().clickAt(X(PosX(20, total)), Y(kBarTop + 27));
  WaitText(kIdKoma, "0");
  driver().drag(X(kBarLeft), Y(kKnobTop + 20), X(PosX(45, total)), Y(kKnobTop + 20), 8);
  WaitUntil([&] { return Number(kIdKoma) > 30 && Number(kIdKoma) < 60; }, 15000, "the knob in a's middle");
  const int p = Number(kIdKoma);
  Press(kIdKugiru);
  const std::string split = "Kukan 0 " + std::to_string(p) + " 90 150 | Wave 0";
  WaitBoundaries(split);
  Brighten();
  const std::vector<unsigned> bar = BarRow(kBarTop + 6);

  const std::string project = DesktopFolder() + "/undo-e2e.vep";
  std::filesystem::remove(project);
  driver().setText(main_, 1046, "undo-e2e");
  ProjectSave();
  WaitTitle("（‘ v‘）/　プロジェクトを「undo-e2e.vep」としてデスクトップに保存しました。ドロップすると開きます。");
  ASSERT_TRUE(std::filesystem::exists(project));
  EXPECT_EQ(ReadFile(project).rfind("Vemtra_Editor 1\r\n", 0), 0u);
  Close();

  StartFrom(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  EXPECT_EQ(driver().findWindow("#32770", "", pid_), 0u) << "no restore question after a normal end";
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {project});
  WaitBoundaries(split);
  WaitUntil([&] { return Upper(kIdUpDown) == 149; }, 30000, "the project's time bar");
  WaitUntil([&] { return BarRow(kBarTop + 6) == bar; }, 15000, "the time bar as saved");

  // A damaged project onto a timeline that is not empty.
  const std::string damaged = media.path() + "/damaged.vep";
  std::string text = ReadFile(project);
  WriteFile(damaged, text.substr(0, text.size() / 2));
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {damaged});
  const MessageBoxFacts ask = driver().waitMessageBox(pid_, 30000);
  EXPECT_NE(ask.text.find("damaged.vep"), std::string::npos) << ask.text;
  driver().answer(ask.hwnd, 6);
  driver().waitGone(ask.hwnd);
  const MessageBoxFacts box = driver().waitMessageBox(pid_, 30000);
  EXPECT_TEXT_EQ(box.title, "（；‘ v‘）/　読み込めません");
  EXPECT_NE(box.text.find("damaged.vep"), std::string::npos) << box.text;
  driver().answer(box.hwnd, 1);
  driver().waitGone(box.hwnd);
  WaitBoundaries("Kukan 0 | Wave 0");
  WaitUntil(
      [&] {
        for (unsigned c : BarRow(kBarTop + 6))
          if (c == kEven || c == kOdd || c == kPink) return false;
        return true;
      },
      15000, "no segment left on the bar");
  Close();
  std::filesystem::remove(project);
}

}  // namespace
