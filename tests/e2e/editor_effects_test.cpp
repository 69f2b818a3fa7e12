// The effect commands of the editor, chosen from the menu bar with the
// keyboard as a user does: their boxes with nothing loaded and on the audio
// track, their dialogs' captions and rows, the live preview read from the
// screen, cancel, the scopes, and the position dialog's thumbnail.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor_e2e.h"

using namespace vemtra_e2e;

namespace {

constexpr int kIdNowWaveFile = 1041;
// Parameter dialog: row r's caption 100 + r, number field 200 + r, check
// box 400 + r, radio button 500 + r; OK 1, "キャンセル" 700, picture note 114.
constexpr int kCaption = 100, kNumber = 200, kCheck = 400, kRadio = 500, kOk = 1, kCancel = 700, kNote = 114;

constexpr unsigned kGrey = 0x646464;  // the first recording's colour
constexpr unsigned kBlue = 0x3264C8;  // the second's

// A command of the menu bar: Alt with the bar's letter, then the item's
// letter when the entry is a popup.
struct Menu {
  const char* bar;
  const char* item;  // nullptr: the bar entry is the command
};
const Menu kAkarusa{"A", "L"}, kContrast{"A", "C"}, kSaido{"I", "S"}, kIroai{"I", "C"}, kBokashi{"B", nullptr},
    kMozaic{"Z", nullptr}, kNameraka{"N", "A"}, kIchi{"W", "I"}, kGentei{"W", "G"}, kHanten{"W", "H"},
    kJidou{"W", "A"};

const char* const kNoLoad = "（；‘ v‘）/　動画や画像がドロップされていないので調節するモノがありません";

class EditorEffectsTest : public EditorE2eTest {
 protected:
  void Start() {
    folder_ = std::make_unique<ProductFolder>("Vemtra");
    // The parameter dialog opens where it was last closed: away from the
    // preview, whose pixels the tests read.
    std::filesystem::create_directories(folder_->file("個人設定"));
    WriteFile(folder_->file("個人設定/　汎用ダイアログ個人設定ファイル.txt"), "1100\r\n560\r\n");
    StartFrom(folder_->exe("Vemtra_Editor.exe"), folder_->winPath());
  }
  // A one-colour recording, 160 x 120 at 30 fps with a tone: 640 x 480 on
  // the canvas at (107, 0), 400 x 300 at (66, 0) in the preview.
  static void ColourRecordingMake(const std::string& path, unsigned colour, int frames) {
    char c[16];
    std::snprintf(c, sizeof c, "0x%06X", colour);
    RecordingMake(path, c, frames, 440);
  }

  void Choose(const Menu& m) {
    // A popup that does not open at once (the menu bar may still be in its
    // keyboard mode after a box) is asked for again after Esc.
    for (int attempt = 0;; ++attempt) {
      driver().focus(main_);
      driver().keyDown("MENU");
      driver().key(m.bar);
      driver().keyUp("MENU");
      if (m.item == nullptr) return;
      try {
        WaitUntil([&] { return driver().findWindow("#32768", "") != 0; }, 3000, std::string("the popup of ") + m.bar);
        break;
      } catch (const E2eError&) {
        if (attempt == 2) throw;
        driver().key("ESC");
        driver().key("ESC");
      }
    }
    driver().key(m.item);
  }
  // The box a command shows; answered with OK.
  void ExpectBox(const Menu& m, const std::string& text, const std::string& title) {
    Choose(m);
    const MessageBoxFacts box = driver().waitMessageBox(pid_, 15000);
    EXPECT_TEXT_EQ(box.text, text);
    EXPECT_TEXT_EQ(box.title, title);
    driver().answer(box.hwnd, 1);
    driver().waitGone(box.hwnd);
  }
  Hwnd Dialog(const Menu& m, const std::string& title) {
    Choose(m);
    return driver().waitWindow("NORMALDLG", title, pid_, 30000);
  }
  void Dismiss(Hwnd dlg, int button) {
    driver().click(dlg, button);
    driver().waitGone(dlg);
  }
  // A pixel of the preview picture (533 x 300 at the window's top left).
  unsigned Preview(int x, int y) {
    const std::string shot = E2eEnv::Get().workDir() + "/editor-effects-preview.png";
    TakeScreenshot(shot);
    return PixelAt(shot, X(x), Y(y));
  }
  void WaitPreview(int x, int y, unsigned colour, const std::string& what) {
    unsigned seen = 0;
    WaitUntil([&] { return (seen = Preview(x, y)) == colour; }, 15000, what);
  }
  void Select(int pos, int total) {
    driver().clickAt(X(PosX(pos, total) + 2), Y(kBarTop + 27));
    WaitUntil([&] { return driver().text(main_, kIdKoma) == std::to_string(pos); }, 15000,
              "the selection at " + std::to_string(pos));
  }
};

TEST_F(EditorEffectsTest, GuardBoxesWithNothingLoadedAndOnTheAudioTrack) {
  Start();
  struct Guard {
    Menu menu;
    const char* text;
    const char* title;
  };
  // Nothing loaded. The flip command does not look (its dialog opens).
  const Guard empty[] = {
      {kAkarusa, kNoLoad, "明るさ"},
      {kContrast, kNoLoad, "コントラスト"},
      {kSaido, kNoLoad, "彩度"},
      {kIroai, kNoLoad, "色合い"},
      {kBokashi, kNoLoad, "明るさ"},
      {kMozaic, kNoLoad, "モザイクの大きさ"},
      {kGentei, "（；‘ v‘）/　動画や画像がドロップされていないのです。", "表示範囲限定"},
      {kIchi, kNoLoad, "表示位置大きさ"},
      {kJidou, kNoLoad, "明るさ"},
      {kNameraka, "（；‘ v‘）/　画像がドロップされていないので調節するモノがありません", "明るさ"},
  };
  for (const Guard& g : empty) ExpectBox(g.menu, g.text, g.title);
  Dismiss(Dialog(kHanten, "■ 反転 ■"), kCancel);

  // A recording, then a sound: the audio track is the active one.
  TempFolder media;
  const std::string a = media.path() + "/a.avi", tone = media.path() + "/tone.wav";
  ColourRecordingMake(a, kGrey, 30);
  Ffmpeg("-f lavfi -i 'aevalsrc=0.5*sin(2*PI*300*t):s=44100' -t 2 -c:a pcm_s16le '" + tone + "'");
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {a});
  WaitUntil([&] { return Upper(kIdUpDown) == 29; }, 30000, "the recording loaded");
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + kWaveOffset + 27), {tone});
  WaitUntil([&] { return driver().text(main_, kIdNowWaveFile) == "tone.wav"; }, 30000, "the tone loaded");
  auto onAudio = [](const char* what) {
    return std::string("（‘ v‘）/　") + what + "は動画や画像にかけます。動画区間をピンクにしてから行ってください。";
  };
  const Guard audio[] = {
      {kAkarusa, nullptr, "明るさ"},   {kContrast, nullptr, "コントラスト"}, {kSaido, nullptr, "彩度"},
      {kIroai, nullptr, "色合い"},     {kBokashi, nullptr, "明るさ"},        {kGentei, nullptr, "表示範囲限定"},
      {kIchi, nullptr, "表示位置大きさ"}, {kHanten, nullptr, "反転"},         {kJidou, nullptr, "明るさ"},
  };
  const char* const words[] = {"明るさ", "コントラスト", "彩度", "色合い", "ぼかし", "表示範囲限定", "表示位置大きさ", "反転", "明るさ"};
  for (size_t i = 0; i < std::size(audio); ++i) ExpectBox(audio[i].menu, onAudio(words[i]), audio[i].title);
  // The mosaic size does not look at the track.
  Dismiss(Dialog(kMozaic, "■□■ モザイクの大きさ"), kCancel);
  // "なめらか" toggles and says so in the title.
  Choose(kNameraka);
  WaitUntil([&] { return driver().text(main_) == "★●★●★　なめらかな動画にします　★●★●★"; }, 15000, "smooth on");
  Choose(kNameraka);
  WaitUntil([&] { return driver().text(main_) == "----　なめらかを解除しました　----"; }, 15000, "smooth off");
}

struct Row {
  int kind;  // kNumber, kCheck or kRadio
  const char* caption;
  const char* value;  // the number's text, or "1"/"0" for check boxes and radio buttons
};

// The rows of an open dialog as the user sees them.
void ExpectRows(Driver& d, Hwnd dlg, const std::vector<Row>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const Row& row = rows[i];
    EXPECT_TEXT_EQ(d.text(dlg, kCaption + r), row.caption) << "row " << r;
    if (row.kind == kNumber) {
      EXPECT_TEXT_EQ(d.text(dlg, kNumber + r), row.value) << "row " << r;
    } else {
      EXPECT_EQ(d.state(dlg, row.kind + r).checked, row.value[0] == '1' ? 1 : 0) << "row " << r;
    }
  }
}

TEST_F(EditorEffectsTest, DialogsLivePreviewCancelScopesAndThePositionThumbnail) {
  Start();
  TempFolder media;
  const std::string a = media.path() + "/a.avi", b = media.path() + "/b.avi";
  ColourRecordingMake(a, kGrey, 30);
  ColourRecordingMake(b, kBlue, 30);
  // a, b, then a again: segments 0 and 2 show element 0, segment 1 element 1.
  source_->Drop(X(kBarLeft + 100), Y(kBarTop + 27), {a, b});
  WaitUntil([&] { return Upper(kIdUpDown) == 59; }, 30000, "two recordings loaded");
  source_->Drop(X(kBarLeft + barWidth_ - 5), Y(kBarTop + 27), {a});
  WaitUntil([&] { return Upper(kIdUpDown) == 89; }, 30000, "the first recording again");
  const int total = 90;
  Select(60, total);
  const int px = 266, py = 150;  // inside the preview picture
  WaitPreview(px, py, kGrey, "the grey recording in the preview");

  // Brightness: caption, rows, hint; the live preview raises the grey by
  // the number typed; cancel brings the stored value back.
  const std::vector<Row> scope0 = {{kRadio, "今の区間にかける", "1"}, {kRadio, "全体にかける", "0"},
                                   {kRadio, "動画0にかける", "0"}};
  auto withScope = [&](std::vector<Row> rows) {
    rows.insert(rows.end(), scope0.begin(), scope0.end());
    return rows;
  };
  Hwnd dlg = Dialog(kAkarusa, "明るさ");
  EXPECT_TEXT_EQ(driver().text(main_),
                 "【部分的に効果をつけたいときは、その部分を区切って新しい区間を作り、選択(クリック)してから効果をかけます。（元のファイルは変化しません。）】");
  ExpectRows(driver(), dlg, withScope({{kNumber, "±127", "0"}}));
  driver().setText(dlg, kNumber + 1, "40");
  WaitPreview(px, py, 0x8C8C8C, "the preview brightened by 40 while the dialog is open");
  Dismiss(dlg, kCancel);
  WaitPreview(px, py, kGrey, "the preview as stored after cancel");

  // The third scope: only the segments of element 0 get it.
  dlg = Dialog(kAkarusa, "明るさ");
  driver().setText(dlg, kNumber + 1, "40");
  driver().click(dlg, kRadio + 4);
  Dismiss(dlg, kOk);
  WaitPreview(px, py, 0x8C8C8C, "segment 2 brightened");
  Select(30, total);
  WaitPreview(px, py, kBlue, "segment 1 (the other element) unchanged");
  Select(0, total);
  WaitPreview(px, py, 0x8C8C8C, "segment 0 (element 0) brightened");
  // The dialog starts from the stored value.
  dlg = Dialog(kAkarusa, "明るさ");
  EXPECT_TEXT_EQ(driver().text(dlg, kNumber + 1), "40");
  Dismiss(dlg, kCancel);

  // The other dialogs: caption and rows; cancel changes nothing.
  struct Dlg {
    Menu menu;
    const char* title;
    std::vector<Row> rows;
  };
  const Dlg dialogs[] = {
      {kContrast, "（‘ v‘）/0コントラスト（明暗）", withScope({{kNumber, "強さ", "0"}})},
      {kSaido, "（‘ v‘）/0 彩度（色の強さ）", withScope({{kNumber, "色の強さ", "0"}})},
      {kIroai, "（‘ v‘）/0の色合い",
       withScope({{kNumber, "赤の強さ", "0"}, {kNumber, "緑の強さ", "0"}, {kNumber, "青の強さ", "0"}})},
      {kBokashi, "ぼかし（保存処理に時間がかかります　<(_ _)>）", withScope({{kNumber, "0～4", "0"}})},
      {kMozaic, "■□■ モザイクの大きさ", {{kNumber, "強さ", "15"}}},
      {kHanten, "■ 反転 ■", withScope({{kCheck, "左右反転", "0"}, {kCheck, "上下反転", "0"}})},
      {kGentei, "表示範囲限定",
       withScope({{kNumber, "左端", "0"}, {kNumber, "上端", "0"}, {kNumber, "右端", "0"}, {kNumber, "下端", "0"}})},
      {kJidou, "自動で動かす ",
       {{kRadio, "下から上", "0"}, {kRadio, "上から下", "0"}, {kRadio, "左から右", "0"}, {kRadio, "右から左", "0"},
        {kCheck, "揺らす", "0"}, {kRadio, "８の字に動かす", "0"}, {kRadio, "全ての区間を適当に", "0"}}},
  };
  for (const Dlg& d : dialogs) {
    dlg = Dialog(d.menu, d.title);
    ExpectRows(driver(), dlg, d.rows);
    Dismiss(dlg, kCancel);
  }
  // A live contrast of 64 runs before the stored brightness 40: the grey
  // 100 gives d = trunc((127 - 100) x 0.5) = 13, so 87, then 127;
  // cancelled, the preview is 140 again.
  dlg = Dialog(kContrast, "（‘ v‘）/0コントラスト（明暗）");
  driver().setText(dlg, kNumber + 1, "64");
  WaitPreview(px, py, 0x7F7F7F, "contrast 64 before brightness 40 in the preview");
  Dismiss(dlg, kCancel);
  WaitPreview(px, py, 0x8C8C8C, "contrast cancelled");

  // Position and size: 13 rows and the thumbnail (100 x 75 for 160 x 120,
  // element pixels 1.6 per thumbnail pixel). A click 25 pixels right and
  // down of its corner puts the element's (40, 40) at the canvas centre:
  // x = 427 - 40 x 640 / 160, y = 240 - 40 x 640 / 160.
  dlg = Dialog(kIchi, "表示位置大きさ");
  ExpectRows(driver(), dlg,
             {{kNumber, "左右", "107"},
              {kNumber, "画面 左端 中央 右端", "0"},
              {kNumber, "上下", "0"},
              {kNumber, "画面 上端 中央 下端", "0"},
              {kNumber, "縮小拡大", "4000"},
              {kRadio, "画面横幅にあわせる", "0"},
              {kRadio, "画面縦幅にあわせる", "0"},
              {kRadio, "原寸大", "0"},
              {kNumber, "横に縮小拡大", "4000"},
              {kNumber, "縦に縮小拡大", "4000"},
              {kCheck, "表示中の区間の「最初」の状態とする（動かすとき）", "1"},
              {kCheck, "表示中の区間の「最後」の状態とする（動かすとき）", "1"},
              {kCheck, "次の区間のはじめの状態にコピーする", "0"}});
  EXPECT_TEXT_EQ(driver().text(dlg, kNote), "《クリックで中心点を指定できます》");
  const Rect note = driver().rect(dlg, kNote);
  driver().clickAt(note.left + 25, note.top + 30 + 25);
  WaitUntil([&] { return driver().text(dlg, kNumber + 1) == "267" && driver().text(dlg, kNumber + 3) == "80"; },
            15000, "rows 1 and 3 at the centred place, seen " + driver().text(dlg, kNumber + 1) + ", " +
                       driver().text(dlg, kNumber + 3));
  // The preview shows the picture there: its left edge at 267 x 0.625.
  WaitPreview(int(267 * 0.625f) + 2, py, 0x8C8C8C, "the moved picture in the preview");
  EXPECT_EQ(Preview(int(267 * 0.625f) - 3, py), 0u) << "black left of the moved picture";
  Dismiss(dlg, kCancel);
  WaitPreview(66 + 2, py, 0x8C8C8C, "the picture back in its place after cancel");
}

}  // namespace
