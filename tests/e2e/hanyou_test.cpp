// The parameter dialog and the modal-window runner under Wine, shown by
// HanyouCheck.exe from rows sent on its standard input and driven as a user
// would: typing into number fields, dragging trackbars, clicking arrows,
// check boxes and radio buttons, Enter, OK and "キャンセル", moving the dialog.
#include <algorithm>
#include <memory>
#include <sstream>

#include "child_process.h"
#include "e2e_test.h"
#include "x_input.h"

using namespace vemtra_e2e;

namespace {

// Control ids of the dialog: row r's control is the base + r.
enum {
  kCaption = 100, kNumber = 200, kArrows = 300, kCheck = 400, kRadio = 500, kTrackbar = 600,
  kOk = 1, kCancel = 700, kNote = 114,
};
constexpr unsigned kTbmGetPos = 0x400;
constexpr unsigned kWmClose = 0x10;

const char kPosFile[] = "個人設定/　汎用ダイアログ個人設定ファイル.txt";

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, by)) out.push_back(part);
  return out;
}

// One HanyouCheck.exe under Wine, spoken to line by line.
class HanyouCheck {
 public:
  HanyouCheck() {
    const E2eEnv& env = E2eEnv::Get();
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{env.wine(), env.driverDir() + "/HanyouCheck.exe"},
                                              env.vars(), env.artifactsDir() + "/hanyou-check.log");
  }
  ~HanyouCheck() {
    process_->write("quit\n");
    int status = 0;
    if (!process_->wait(10000, status)) process_->kill();
  }

  void Send(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
    if (!process_->write(line + "\n")) throw E2eError("HanyouCheck: cannot send: " + line);
  }
  // The reply after "ok ".
  std::string Reply(int timeout_ms = 30000) {
    std::string reply;
    bool timed_out = false;
    if (!process_->readLine(reply, timeout_ms, timed_out)) {
      throw E2eError(std::string("HanyouCheck: no answer") + (timed_out ? " (timeout)" : " (ended)"));
    }
    if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    if (reply.rfind("ok", 0) != 0) throw E2eError("HanyouCheck: " + reply);
    return reply.size() > 3 ? reply.substr(3) : "";
  }
  std::string Call(const std::vector<std::string>& fields) {
    Send(fields);
    return Reply();
  }

 private:
  std::unique_ptr<ChildProcess> process_;
};

struct RowDef {
  int kind;
  std::string caption, value, upper, lower;
};

class HanyouTest : public E2eTest {
 protected:
  void SetUp() override {
    driver();
    check_ = std::make_unique<HanyouCheck>();
    check_->Call({"cd", ToWinPath(folder_.path())});
    owner_ = std::stoull(check_->Call({"owner"}));
  }
  void TearDown() override {
    check_.reset();
    E2eTest::TearDown();
  }

  void Describe(const std::string& title, const std::vector<RowDef>& rows) {
    check_->Call({"title", title});
    for (const RowDef& r : rows) check_->Call({"row", std::to_string(r.kind), r.caption, r.value, r.upper, r.lower});
  }

  // Shows the described dialog and waits until it has the keyboard.
  Hwnd Open(const std::string& title) {
    check_->Send({"show"});
    const Hwnd dlg = driver().waitWindow("NORMALDLG", title, 0, 30000);
    WaitUntil([&] { return driver().foreground() == dlg; }, 10000, "the dialog in front");
    return dlg;
  }

  // Result, button mode and the value texts of every row, once the dialog ended.
  std::vector<std::string> Result() { return Split(check_->Reply(), '\t'); }

  std::vector<std::string> Events() { return Split(check_->Call({"events"}), ' '); }

  static bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }

  void ClickControl(Hwnd dlg, int id) {
    const Rect r = driver().rect(dlg, id);
    driver().clickAt(r.centerX(), r.centerY());
  }

  // Clicks into a number field and replaces its text by typing.
  void Retype(Hwnd dlg, int row, const std::string& text) {
    ClickControl(dlg, kNumber + row);
    driver().key("END");
    for (int i = 0; i < 8; ++i) driver().key("BACK");
    driver().type(text);
    WaitUntil([&] { return driver().text(dlg, kNumber + row) == text; }, 5000, "typed text in row " + std::to_string(row));
  }

  // The up (or down) half of a row's arrows.
  void ClickArrow(Hwnd dlg, int row, bool up) {
    const Rect r = driver().rect(dlg, kArrows + row);
    driver().clickAt(r.centerX(), up ? r.top + r.height() / 4 : r.bottom - r.height() / 4);
  }

  // Drags a trackbar's thumb from the middle of the bar past one end.
  void DragTrackbar(Hwnd dlg, int row, bool toRight) {
    const Rect r = driver().rect(dlg, kTrackbar + row);
    driver().drag(r.centerX(), r.centerY(), toRight ? r.right + 60 : r.left - 60, r.centerY(), 12);
  }

  long long TrackbarPos(Hwnd dlg, int row) {
    for (const ControlFacts& c : driver().children(dlg)) {
      if (c.id == kTrackbar + row) return driver().send(c.hwnd, kTbmGetPos, 0, 0);
    }
    throw E2eError("no trackbar in row " + std::to_string(row));
  }

  std::string ExpectText(Hwnd dlg, int id, const std::string& expected) {
    std::string last;
    WaitUntil([&] { return (last = driver().text(dlg, id)) == expected; }, 5000,
              "control " + std::to_string(id) + " shows \"" + last + "\", not \"" + expected + "\"");
    return last;
  }

  TempFolder folder_;
  std::unique_ptr<HanyouCheck> check_;
  Hwnd owner_ = 0;
};

TEST_F(HanyouTest, TypedNumbersComeBackOnEnterHeldToTheirRowsBounds) {
  const std::string title = "（‘ v‘）/　画像の時間";
  Describe(title, {{7, "分", "0", "120", "0"},
                   {7, "秒", "5", "60", "0"},
                   {7, "1/100秒", "0", "100", "0"},
                   {3, "このあとすべて同じ時間にする", "0", "0", "0"}});
  const Hwnd dlg = Open(title);

  // The window: title, default place, and the owner disabled while it runs.
  EXPECT_TEXT_EQ(driver().text(dlg), title);
  const Rect win = driver().rect(dlg);
  EXPECT_EQ(win.left, 13);
  EXPECT_EQ(win.top, 50);
  EXPECT_FALSE(driver().state(owner_).enabled);

  // Controls of each kind in use, none of the unused rows.
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(driver().state(dlg, kCaption + r).visible);
    EXPECT_EQ(driver().state(dlg, kNumber + r).visible, r < 4);
    EXPECT_EQ(driver().state(dlg, kTrackbar + r).visible, r < 4);
    EXPECT_EQ(driver().state(dlg, kArrows + r).visible, r < 4);
    EXPECT_EQ(driver().state(dlg, kCheck + r).visible, r == 4);
    EXPECT_FALSE(driver().state(dlg, kRadio + r).visible);
  }
  EXPECT_FALSE(driver().state(dlg, kCaption + 5).visible);
  EXPECT_FALSE(driver().state(dlg, kNote).visible);
  EXPECT_TEXT_EQ(driver().text(dlg, kCaption + 3), "1/100秒");
  EXPECT_TEXT_EQ(driver().text(dlg, kNumber + 2), "5");
  EXPECT_TEXT_EQ(driver().text(dlg, kCancel), "キャンセル");

  // Layout: the trackbar starts after the widest number caption (wT + 20),
  // the field 200 and the arrows 300 further; rows 25 apart; four rows make
  // the window 10 + 100 + 80 high and 30 + wT + 320 + 20 wide.
  const Rect client = driver().clientRect(dlg);
  const Rect bar = driver().rect(dlg, kTrackbar + 1);
  const Rect field = driver().rect(dlg, kNumber + 1);
  const Rect arrows = driver().rect(dlg, kArrows + 1);
  const int wT = bar.left - client.left - 20;
  EXPECT_GT(wT, 0);
  EXPECT_EQ(bar.top - client.top, 10);
  EXPECT_EQ(bar.width(), 200);
  EXPECT_EQ(field.left - bar.left, 200);
  EXPECT_EQ(field.width(), 100);
  EXPECT_EQ(field.height(), 26);
  EXPECT_EQ(arrows.left - bar.left, 300);
  EXPECT_EQ(arrows.top, field.top - 2);
  EXPECT_EQ(driver().rect(dlg, kNumber + 3).top - field.top, 50);
  EXPECT_EQ(win.height(), 190);
  EXPECT_EQ(win.width(), 30 + wT + 320 + 20);
  const Rect ok = driver().rect(dlg, kOk);
  EXPECT_EQ(ok.left - client.left, 9);
  EXPECT_EQ(ok.top - client.top, 190 - 80);
  EXPECT_EQ(ok.width(), (win.width() - 10) / 2 - 5);
  EXPECT_EQ(driver().rect(dlg, kCancel).left - client.left, win.width() / 2);

  // Row 1's field has the focus with its text selected: typing replaces it.
  driver().type("2");
  ExpectText(dlg, kNumber + 1, "2");
  Retype(dlg, 2, "75");  // above 60
  Retype(dlg, 3, "-7");  // below 0
  ClickControl(dlg, kCheck + 4);
  WaitUntil([&] { return driver().state(dlg, kCheck + 4).checked == 1; }, 5000, "row 4 ticked");
  SaveScreenshotOf("typed", win.left, win.top, win.right, win.bottom);

  // Enter in a number field presses OK.
  ClickControl(dlg, kNumber + 1);
  driver().key("RETURN");
  EXPECT_EQ(Result(), (std::vector<std::string>{"1", "1", "2", "60", "0", "1"}));
  driver().waitGone(dlg);
  EXPECT_TRUE(driver().state(owner_).enabled);

  // The live preview heard every change, with the value held to the bounds.
  const std::vector<std::string> events = Events();
  EXPECT_TRUE(Has(events, "1=2"));
  EXPECT_TRUE(Has(events, "2=7"));
  EXPECT_TRUE(Has(events, "2=60"));
  EXPECT_TRUE(Has(events, "3=0"));
  EXPECT_TRUE(Has(events, "4=1"));

  // Closing wrote where the dialog stood.
  EXPECT_EQ(ReadFile(folder_.path() + "/" + kPosFile), "13\r\n50\r\n");
}

TEST_F(HanyouTest, TrackbarsArrowsAndOneRadioGroupThenCancelAndOk) {
  const std::string title = "明るさ";
  Describe(title, {{7, "±127", "0", "127", "-128"},
                   {4, "今の区間にかける", "1", "0", "0"},
                   {4, "全体にかける", "0", "0", "0"},
                   {4, "動画0にかける", "0", "0", "0"},
                   {3, "揺らす", "1", "0", "0"},
                   {3, "上下反転", "01", "0", "0"},
                   {7, "左右", "3", "100", "0"},
                   {7, "強さ", "50", "100", "0"}});
  const std::vector<std::string> unchanged = {"0", "1", "0", "0", "1", "01", "3", "50"};
  Hwnd dlg = Open(title);

  EXPECT_EQ(driver().state(dlg, kRadio + 2).checked, 1);
  EXPECT_EQ(driver().state(dlg, kRadio + 3).checked, 0);
  EXPECT_EQ(driver().state(dlg, kCheck + 5).checked, 1);
  EXPECT_EQ(driver().state(dlg, kCheck + 6).checked, 0);  // "01" is not "1"
  EXPECT_EQ(TrackbarPos(dlg, 8), 50);

  // A trackbar writes its position into its row's field.
  DragTrackbar(dlg, 1, true);
  ExpectText(dlg, kNumber + 1, "127");
  // The arrows of row 1 take its trackbar along...
  ClickArrow(dlg, 1, false);
  ExpectText(dlg, kNumber + 1, "126");
  EXPECT_EQ(TrackbarPos(dlg, 1), 126);
  // ...those of row 8 change only the field.
  DragTrackbar(dlg, 8, false);
  ExpectText(dlg, kNumber + 8, "0");
  ClickArrow(dlg, 8, true);
  ExpectText(dlg, kNumber + 8, "1");
  EXPECT_EQ(TrackbarPos(dlg, 8), 0);
  // Typing moves no trackbar.
  Retype(dlg, 7, "80");
  EXPECT_EQ(TrackbarPos(dlg, 7), 3);

  // Selecting row 4 clears rows 2 and 3, and leaves the check box of row 5.
  ClickControl(dlg, kRadio + 4);
  WaitUntil([&] { return driver().state(dlg, kRadio + 4).checked == 1; }, 5000, "row 4 selected");
  EXPECT_EQ(driver().state(dlg, kRadio + 2).checked, 0);
  EXPECT_EQ(driver().state(dlg, kRadio + 3).checked, 0);
  EXPECT_EQ(driver().state(dlg, kCheck + 5).checked, 1);
  const Rect win = driver().rect(dlg);
  SaveScreenshotOf("changed", win.left, win.top, win.right, win.bottom);

  ClickControl(dlg, kCancel);
  std::vector<std::string> result = Result();
  EXPECT_EQ(result[0], "-1");
  EXPECT_EQ(result[1], "0");  // button mode
  EXPECT_EQ(std::vector<std::string>(result.begin() + 2, result.end()), unchanged);
  const std::vector<std::string> events = Events();
  EXPECT_TRUE(Has(events, "1=127"));
  EXPECT_TRUE(Has(events, "1=126"));
  EXPECT_TRUE(Has(events, "8=1"));
  EXPECT_TRUE(Has(events, "4=1"));
  driver().waitGone(dlg);

  // The same description again starts from its values; OK by mouse.
  dlg = Open(title);
  EXPECT_EQ(driver().state(dlg, kRadio + 2).checked, 1);
  EXPECT_TEXT_EQ(driver().text(dlg, kNumber + 1), "0");
  ClickControl(dlg, kRadio + 3);
  ClickControl(dlg, kCheck + 6);
  WaitUntil([&] { return driver().state(dlg, kCheck + 6).checked == 1; }, 5000, "row 6 ticked");
  ClickControl(dlg, kOk);
  EXPECT_EQ(Result(), (std::vector<std::string>{"1", "1", "0", "0", "1", "0", "1", "1", "3", "50"}));
}

TEST_F(HanyouTest, TheDialogOpensWhereItWasLastClosedOrOnTheScreenAndShowsItsPicture) {
  // At most 13 rows: a 14th is refused.
  check_->Call({"title", "多すぎ"});
  for (int r = 1; r <= 14; ++r) {
    EXPECT_EQ(check_->Call({"row", "7", "行", "0", "10", "0"}), std::to_string(r <= 13 ? r + 1 : 14));
  }
  // Templates the program has no window for end at once with 0.
  EXPECT_EQ(check_->Call({"run", "Nothing"}), "0");
  EXPECT_EQ(check_->Call({"run", "PicMB"}), "0");

  const std::string title = "表示位置大きさ";
  const std::vector<RowDef> rows = {{7, "左右", "0", "640", "-640"}, {3, "原寸大", "0", "0", "0"}};
  Describe(title, rows);
  Hwnd dlg = Open(title);
  const Rect plain = driver().rect(dlg);
  EXPECT_EQ(plain.left, 13);
  EXPECT_EQ(plain.top, 50);

  // The user moves it (as a window manager does) and presses OK.
  RunCommand({"xdotool", "search", "--name", title, "windowmove", "400", "300"}, 10000);
  WaitUntil([&] { return driver().rect(dlg).left > 300; }, 10000, "the dialog moved");
  const Rect moved = driver().rect(dlg);
  ClickControl(dlg, kOk);
  EXPECT_EQ(Result()[0], "1");
  EXPECT_EQ(ReadFile(folder_.path() + "/" + kPosFile),
            std::to_string(moved.left) + "\r\n" + std::to_string(moved.top) + "\r\n");

  // The next one opens there, with a picture at the right of the rows.
  Describe(title, rows);
  EXPECT_EQ(check_->Call({"picture", "100", "75", "《クリックで中心点を指定できます》"}), "");
  dlg = Open(title);
  const Rect win = driver().rect(dlg);
  EXPECT_EQ(win.left, moved.left);
  EXPECT_EQ(win.top, moved.top);
  EXPECT_EQ(win.width(), plain.width() + 100);
  EXPECT_EQ(win.height(), 75 + 130);
  EXPECT_TRUE(driver().state(dlg, kNote).visible);
  EXPECT_TEXT_EQ(driver().text(dlg, kNote), "《クリックで中心点を指定できます》");
  const Rect client = driver().clientRect(dlg);
  const int picX = plain.width() - 10;  // client coordinates of the picture
  const int picY = 32;
  EXPECT_EQ(driver().rect(dlg, kNote).left - client.left, picX);
  const std::string shot = SaveScreenshotOf("picture", win.left, win.top, win.right, win.bottom);
  const int sx = client.left - win.left + picX;
  const int sy = client.top - win.top + picY;
  EXPECT_EQ(PixelAt(shot, sx, sy), 0xFFFFFFu);            // white frame
  EXPECT_EQ(PixelAt(shot, sx + 20, sy + 15), 0xFF0000u);  // red top-left quarter
  EXPECT_EQ(PixelAt(shot, sx + 75, sy + 55), 0x0000FFu);  // blue elsewhere

  // A click inside the dialog goes to the program with client coordinates.
  driver().clickAt(client.left + picX + 20, client.top + picY + 15);
  // Esc cancels.
  driver().key("ESC");
  EXPECT_EQ(Result()[0], "-1");
  EXPECT_TRUE(Has(Events(), "click:" + std::to_string(picX + 20) + "," + std::to_string(picY + 15)));

  // Stored where no screen is now (a monitor removed since): it opens on
  // the screen, as near to that place as it fits.
  WriteFile(folder_.path() + "/" + kPosFile, "5000\r\n4000\r\n");
  Describe(title, rows);
  dlg = Open(title);
  const Rect in = driver().rect(dlg);
  const auto [screen_w, screen_h] = driver().screenSize();
  EXPECT_EQ(in.right, screen_w) << "at the right edge";
  EXPECT_LE(in.bottom, screen_h);
  EXPECT_GE(in.bottom, screen_h - 60) << "at the bottom, above a task bar";
  driver().key("ESC");
  EXPECT_EQ(Result()[0], "-1");

  // Closed otherwise: 0, values unchanged, the owner enabled again.
  Describe(title, {{7, "左右", "5", "640", "-640"}});
  dlg = Open(title);
  Retype(dlg, 1, "9");
  driver().post(dlg, kWmClose, 0, 0);
  EXPECT_EQ(Result(), (std::vector<std::string>{"0", "0", "5"}));
  EXPECT_TRUE(driver().state(owner_).enabled);
}

// A command posted while the dialog ends (here by OK's hook, in the editor
// also a menu click arriving then) runs in the program's own loop after the
// dialog's run: a message box it opens stays until it is answered.
TEST_F(HanyouTest, ACommandPostedAsTheDialogEndsAsksAndWaitsForItsAnswer) {
  const std::string title = "明るさ";
  check_->Call({"okbox", "1"});
  for (const char* way : {"click", "enter"}) {
    SCOPED_TRACE(way);
    Describe(title, {{7, "±127", "40", "127", "-128"}});
    const Hwnd dlg = Open(title);
    if (std::string(way) == "click") {
      ClickControl(dlg, kOk);
    } else {
      driver().key("RETURN");
    }
    const MessageBoxFacts box = driver().waitMessageBox(0, 30000, "HanyouCheck");
    driver().waitGone(dlg);
    // The dialog is gone and its run over; the box is still up, waiting.
    EXPECT_EQ(driver().findWindow("#32770", "HanyouCheck"), box.hwnd);
    EXPECT_TRUE(driver().state(box.hwnd).visible);
    driver().answer(box.hwnd, "はい(Y)");
    EXPECT_EQ(Result(), (std::vector<std::string>{"1", "1", "40"}));
    EXPECT_TRUE(Has(Events(), "box:6")) << "the box was not answered by its Yes button";
  }
  check_->Call({"okbox", "0"});
}

}  // namespace
