/*
 * Runs the effect menu commands through the shared parameter dialog. Each command calls Prepare
 * for its guards, then fills the dialog rows: value rows first, numbered from 1, and for some
 * commands three scope rows after them. It then calls Run, which sets glHanyouCommand so that
 * EffectPreview, installed by EffectCommand, can copy each row change into the glNow* values and
 * repaint. On OK the command reads the rows and passes them to a store function together with the
 * chosen scope. End then clears the preview state, and when it is given a cancel result it reloads
 * the selected segment's values. The position and size command adds a clickable thumbnail of the
 * selected element.
 */
#include "editor/effect_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/win/hanyou_dialog.h"
#include "editor/core/area_scale.h"
#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/drop_layout.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/preview_frame.h"
#include "editor/preview_sound.h"
#include "editor/timeline_view.h"

namespace {

const char* const kNoLoadText = "（；‘ v‘）/　動画や画像がドロップされていないので調節するモノがありません";
const char* const kKoukaHint =
    "【部分的に効果をつけたいときは、その部分を区切って新しい区間を作り、選択(クリック)してから効果をかけます。（元のファイルは変化しません。）】";
const char* const kBokashiHint = "◎◎◎◎ 　ぼかしは保存処理に時間がかかります。部分的にかけることをお勧めします。◎◎◎◎";
const char* const kGenteiHint = "（‘ v‘）/　------ 右クリックするとコピー、貼り付けなどのメニューが出ます。------";
const char* const kIchiHint =
    "（‘ v‘）/　------ 動画の中で動かすときは、はじめの状態を指定してから最後の状態を指定します。------";
const char* const kJidouHint = "●　<(_ _)>　 画像や動画を自動で移動、拡大縮小などができます <(_ _)>　●";
const char* const kMozaicHint = "（‘ v‘）/　------ モザイクの■□■の１つ分の大きさ　------";
constexpr int kHintSpeed = 2;

// The boxes of a command for an empty timeline and for the audio track;
// a null text means that check is not made.
struct Guard {
  const char* noLoadText;
  const char* noLoadTitle;
  const char* waveText;
  const char* waveTitle;
};

const Guard kAkarusaGuard = {kNoLoadText, "明るさ",
                             "（‘ v‘）/　明るさは動画や画像にかけます。動画区間をピンクにしてから行ってください。", "明るさ"};
const Guard kContrastGuard = {
    kNoLoadText, "コントラスト",
    "（‘ v‘）/　コントラストは動画や画像にかけます。動画区間をピンクにしてから行ってください。", "コントラスト"};
const Guard kSaidoGuard = {kNoLoadText, "彩度",
                           "（‘ v‘）/　彩度は動画や画像にかけます。動画区間をピンクにしてから行ってください。", "彩度"};
const Guard kIroaiGuard = {kNoLoadText, "色合い",
                           "（‘ v‘）/　色合いは動画や画像にかけます。動画区間をピンクにしてから行ってください。", "色合い"};
const Guard kBokashiGuard = {kNoLoadText, "明るさ",
                             "（‘ v‘）/　ぼかしは動画や画像にかけます。動画区間をピンクにしてから行ってください。", "明るさ"};
const Guard kGenteiGuard = {
    "（；‘ v‘）/　動画や画像がドロップされていないのです。", "表示範囲限定",
    "（‘ v‘）/　表示範囲限定は動画や画像にかけます。動画区間をピンクにしてから行ってください。", "表示範囲限定"};
const Guard kIchiGuard = {
    kNoLoadText, "表示位置大きさ",
    "（‘ v‘）/　表示位置大きさは動画や画像にかけます。動画区間をピンクにしてから行ってください。", "表示位置大きさ"};
const Guard kHantenGuard = {nullptr, nullptr,
                            "（‘ v‘）/　反転は動画や画像にかけます。動画区間をピンクにしてから行ってください。", "反転"};
const Guard kMozaicGuard = {kNoLoadText, "モザイクの大きさ", nullptr, nullptr};

void Box(const char* text, const char* title) { MessageBoxA(glhMainWnd, text, title, MB_OK | MB_TOPMOST); }

// Steps 1 to 3 of every command: the normal layout, no preview sound, the
// guards. False when a box was shown.
bool Prepare(const Guard& g) {
  if (glDropLayoutFlag) DropLayoutToggle();
  PreviewSoundStop();
  // The empty-timeline box is checked first, so with nothing loaded it is the only box shown even
  // on the audio track; a null text skips its check, as for the flip.
  if (g.noLoadText != nullptr && glLoadSuu == 0) {
    Box(g.noLoadText, g.noLoadTitle);
    return false;
  }
  if (g.waveText != nullptr && glWaveTrackFlag == 1) {
    Box(g.waveText, g.waveTitle);
    return false;
  }
  return true;
}

std::string Num(int32_t v) { return std::to_string(v); }

// Reads a row's text as it stands in the open dialog, not its committed value, so the preview
// follows typing; the text is parsed as a double and truncated toward zero, so "12.7" gives 12 and
// "-3.9" gives -3, and an unreadable row gives 0.
int32_t RowNow(int32_t row) {
  char t[kHanyouTextBytes];
  if (!HanyouRowNowText(row, t, sizeof t)) return 0;
  return static_cast<int32_t>(std::strtod(t, nullptr));
}

// After the dialog closes, RowInt reads the committed value, and RowChecked tests whether a row's
// value is checked, for radios and checkboxes alike.
int32_t RowInt(int32_t row) { return static_cast<int32_t>(HanyouRowValue(row)); }
bool RowChecked(int32_t row) { return HanyouValueChecked(glHanyouRows[row].value); }

// Range-checks glNowElNum before indexing, so with no selection (a negative number) the element
// does not count as a picture.
bool SelectedIsPicture() {
  return glNowElNum >= 0 && glNowElNum < kElMax && glElAviFile[glNowElNum] == kElPictureMark;
}

// The three scope rows after the value rows; returns the first's number.
int32_t ScopeRowsAdd(bool gazou = false) {
  // Taking glHanyouNextRow before adding makes the result the first radio's row: 2 after one value
  // row, 4 after the three hue rows; the first radio is preset, so the current segment is the
  // default scope.
  const int32_t first = glHanyouNextRow;
  HanyouRowAdd(kHanyouKindRadio, "今の区間にかける", "1", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "全体にかける", "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, EffectScopeElLabel(gazou).c_str(), "0", 0, 0);
  return first;
}

// The three flags go to EffectScopeFrom in row order, so the rows must stay in the order in which
// ScopeRowsAdd adds them.
EffectScope ScopeRead(int32_t first) {
  return EffectScopeFrom(RowChecked(first), RowChecked(first + 1), RowChecked(first + 2));
}

void Repaint() { InvalidateRect(glhMainWnd, nullptr, FALSE); }

// Runs the described dialog with the preview flag set; true on OK.
bool Run(int32_t command) {
  // Both globals are set before the dialog opens because EffectPreview picks its case from
  // glHanyouCommand on every row change.
  glHanyouPreviewFlag = 1;
  glHanyouCommand = command;
  const bool ok = HanyouDialog(glhMainWnd) == 1;
  return ok;
}

// After a dialog: on cancel the preview shows the selected segment's own
// settings again.
void End(bool ok = true) {
  // Commands that call End() with no argument never reload here; mosaic size, display range and
  // position put back their own values before they call it.
  if (!ok) NowValuesLoad(glNowKukanNum);
  glHanyouPreviewFlag = 0;
  glHanyouCommand = kHanyouNone;
  Repaint();
}

// ---- Live preview ----------------------------------------------------------

int32_t glGenteiPreview[4];  // the display range rows while its dialog is open
// The element size last shown by the preview; IchiAfterPreview compares against it, so the preview
// pictures are rebuilt only when the size really changed.
int32_t glIchiPrevW, glIchiPrevH;
// Element pixels per thumbnail pixel, set by ThumbnailMake: a 640-wide element in a 100-wide
// thumbnail gives 6.4.
float glThumbFactor;

void IchiAfterPreview() {
  if (glNowW != glIchiPrevW || glNowH != glIchiPrevH) PreviewPicturesCreate();
  glIchiPrevW = glNowW;
  glIchiPrevH = glNowH;
  if (glSairokuChuu) IchiRenderStore();
}

// Live preview hook for every effect dialog. It chooses by glHanyouCommand and row and writes the
// changed row's current value into the glNow* value used for display. A row the command does not
// map still repaints, while commands with no case here, such as flip and automatic motion, return
// without repainting.
void EffectPreview(int32_t row) {
  const int32_t v = RowNow(row);
  switch (glHanyouCommand) {
    case kHanyouIroai:
      if (row == 1) glNowRTsuyosa = v;
      if (row == 2) glNowGTsuyosa = v;
      if (row == 3) glNowBTsuyosa = v;
      break;
    case kHanyouContrast:
      if (row == 1) glNowContrastTsuyosa = v;
      break;
    case kHanyouSaido:
      if (row == 1) glNowSaidoTsuyosa = v;
      break;
    case kHanyouAkarusa:
      if (row == 1) glNowAkarusa = v;
      break;
    case kHanyouBokashi:
      if (row == 1) glNowBokashi = v;
      break;
    case kHanyouMozaicSize:
      if (row == 1) glMozaicSize = v;
      break;
    case kHanyouGentei:
      // All four range rows are kept in glGenteiPreview because NowGenteiFromStored needs the
      // whole rectangle while each change brings only one row; GenteiCommand seeds the array
      // before the dialog opens.
      if (row >= 1 && row <= 4) {
        glGenteiPreview[row - 1] = v;
        // Shown as the render will show them: scaled to the current size.
        NowGenteiFromStored(glGenteiPreview[0], glGenteiPreview[1], glGenteiPreview[2], glGenteiPreview[3]);
      }
      break;
    case kHanyouIchi:
      // When a row change moves the center, rows 1 and 3 are rewritten with the recomputed glNowX
      // and glNowY so that the dialog matches the preview.
      if (IchiRowChange(row, v)) {
        HanyouRowNowSet(1, Num(glNowX).c_str());
        HanyouRowNowSet(3, Num(glNowY).c_str());
      }
      IchiAfterPreview();
      break;
    default: return;
  }
  Repaint();
}

// Click on the thumbnail of the position dialog: the click is taken relative to the thumbnail's
// top-left corner, clicks outside it are ignored, and IchiThumbClick receives the offset with
// glThumbFactor; rows 1 and 3 then show the new center, as after a typed change.
void IchiThumbClickProc(HWND, int32_t x, int32_t y) {
  if (glHanyouCommand != kHanyouIchi || glHanyouPicture == nullptr) return;
  const int32_t dx = x - glHanyouPictureLeft, dy = y - glHanyouPictureTop;
  if (dx < 0 || dy < 0 || dx >= glHanyouPicture->width || dy >= glHanyouPicture->height) return;
  IchiThumbClick(dx, dy, glThumbFactor);
  HanyouRowNowSet(1, Num(glNowX).c_str());
  HanyouRowNowSet(3, Num(glNowY).c_str());
  IchiAfterPreview();
  Repaint();
}

// ---- The commands ------------------------------------------------------------

// Brightness, contrast, saturation, hue and blur: value rows from the
// current values, then the scope rows.
void ValueCommand(int32_t command) {
  const Guard* g = nullptr;
  const char* hint = kKoukaHint;
  switch (command) {
    case kHanyouAkarusa: g = &kAkarusaGuard; break;
    case kHanyouContrast: g = &kContrastGuard; break;
    case kHanyouSaido: g = &kSaidoGuard; break;
    case kHanyouIroai: g = &kIroaiGuard; break;
    // Every other command given here is blur, which also gets its own hint.
    default: g = &kBokashiGuard, hint = kBokashiHint; break;
  }
  if (!Prepare(*g)) return;
  TitleMessage(glhMainWnd, hint, kHintSpeed);
  int32_t scope = 0;
  // Each value row is preset from the current value and allows -128 to 127 (blur 0 to 4), so an OK
  // without changes stores what was already there.
  switch (command) {
    case kHanyouAkarusa:
      HanyouDialogBegin("明るさ");
      HanyouRowAdd(kHanyouKindNumber, "±127", Num(glNowAkarusa).c_str(), 127, -128);
      break;
    case kHanyouContrast:
      HanyouDialogBegin("（‘ v‘）/0コントラスト（明暗）");
      HanyouRowAdd(kHanyouKindNumber, "強さ", Num(glNowContrastTsuyosa).c_str(), 127, -128);
      break;
    case kHanyouSaido:
      HanyouDialogBegin("（‘ v‘）/0 彩度（色の強さ）");
      HanyouRowAdd(kHanyouKindNumber, "色の強さ", Num(glNowSaidoTsuyosa).c_str(), 127, -128);
      break;
    case kHanyouIroai:
      HanyouDialogBegin("（‘ v‘）/0の色合い");
      HanyouRowAdd(kHanyouKindNumber, "赤の強さ", Num(glNowRTsuyosa).c_str(), 127, -128);
      HanyouRowAdd(kHanyouKindNumber, "緑の強さ", Num(glNowGTsuyosa).c_str(), 127, -128);
      HanyouRowAdd(kHanyouKindNumber, "青の強さ", Num(glNowBTsuyosa).c_str(), 127, -128);
      break;
    default:
      HanyouDialogBegin("ぼかし（保存処理に時間がかかります　<(_ _)>）");
      HanyouRowAdd(kHanyouKindNumber, "0～4", Num(glNowBokashi).c_str(), 4, 0);
      break;
  }
  scope = ScopeRowsAdd();
  const bool ok = Run(command);
  // The committed values are copied into the glNow* globals before each store call, since the
  // store functions receive only the scope.
  if (ok) {
    const EffectScope s = ScopeRead(scope);
    switch (command) {
      case kHanyouAkarusa: glNowAkarusa = RowInt(1), AkarusaStore(s); break;
      case kHanyouContrast: glNowContrastTsuyosa = RowInt(1), ContrastStore(s); break;
      case kHanyouSaido: glNowSaidoTsuyosa = RowInt(1), SaidoStore(s); break;
      case kHanyouIroai:
        glNowRTsuyosa = RowInt(1), glNowGTsuyosa = RowInt(2), glNowBTsuyosa = RowInt(3);
        IroaiStore(s);
        break;
      default: glNowBokashi = RowInt(1), BokashiStore(s); break;
    }
  }
  // Passing the result lets a cancel reload the segment's own values over whatever the preview
  // changed.
  End(ok);
}

void MozaicSizeCommand() {
  if (!Prepare(kMozaicGuard)) return;
  TitleMessage(glhMainWnd, kMozaicHint, kHintSpeed);
  HanyouDialogBegin("■□■ モザイクの大きさ");
  HanyouRowAdd(kHanyouKindNumber, "強さ", Num(glMozaicSize).c_str(), 100, 1);
  // The mosaic size is a single global with no scope rows; the preview writes glMozaicSize as the
  // row changes, so the value from before the dialog is kept and put back on cancel.
  const int32_t before = glMozaicSize;
  if (Run(kHanyouMozaicSize)) glMozaicSize = RowInt(1);
  else glMozaicSize = before;
  End();
}

void HantenCommand() {
  if (!Prepare(kHantenGuard)) return;
  // With no valid selected segment, segment 0 supplies the checkbox presets.
  const int32_t s = glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? glNowKukanNum : 0;
  HanyouDialogBegin("■ 反転 ■");
  HanyouRowAdd(kHanyouKindCheck, "左右反転", glKukanHantenLR[s] == 1 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindCheck, "上下反転", glKukanHantenUD[s] == 1 ? "1" : "0", 0, 0);
  const int32_t scope = ScopeRowsAdd();
  // The flip has no live preview, so only OK changes anything; the two checkbox values go to
  // HantenStore as they are.
  if (Run(kHanyouHanten)) HantenStore(ScopeRead(scope), RowInt(1), RowInt(2));
  End();
}

void GenteiCommand() {
  if (!Prepare(kGenteiGuard)) return;
  TitleMessage(glhMainWnd, kGenteiHint, kHintSpeed);
  const int32_t s = glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? glNowKukanNum : 0;
  // The preview array starts from the stored range, so the first row change keeps the other three
  // sides as they were.
  glGenteiPreview[0] = glKukanGenteiLeft[s];
  glGenteiPreview[1] = glKukanGenteiTop[s];
  glGenteiPreview[2] = glKukanGenteiRight[s];
  glGenteiPreview[3] = glKukanGenteiBottom[s];
  HanyouDialogBegin("表示範囲限定");
  HanyouRowAdd(kHanyouKindNumber, "左端", Num(glKukanGenteiLeft[s]).c_str(), static_cast<float>(glNowW), 0);
  HanyouRowAdd(kHanyouKindNumber, "上端", Num(glKukanGenteiTop[s]).c_str(), static_cast<float>(glNowH), 0);
  // The right and bottom rows run from minus the current width or height up to 0, while left and
  // top run from 0 up to it.
  HanyouRowAdd(kHanyouKindNumber, "右端", Num(glKukanGenteiRight[s]).c_str(), 0, static_cast<float>(-glNowW));
  HanyouRowAdd(kHanyouKindNumber, "下端", Num(glKukanGenteiBottom[s]).c_str(), 0, static_cast<float>(-glNowH));
  const int32_t scope = ScopeRowsAdd(SelectedIsPicture());
  // The displayed range is recomputed from the stored values whether or not OK was pressed, which
  // also drops the preview values after a cancel.
  if (Run(kHanyouGentei)) GenteiStore(ScopeRead(scope), RowInt(1), RowInt(2), RowInt(3), RowInt(4));
  // The current range from the selected segment, scaled to its size.
  NowGenteiFromStored(glKukanGenteiLeft[s], glKukanGenteiTop[s], glKukanGenteiRight[s], glKukanGenteiBottom[s]);
  End();
}

// The selected element at the current frame as a thumbnail whose longer
// side is 100 pixels, in "glHDBmpDC Vemtra_Editor".
FSFMBitmapDC glHDBmpDC;

// Returns false, so the dialog gets no picture, when no element is selected, its size is not
// positive or no pixels are available. A picture element supplies its loaded bitmap; any other
// element supplies its frame at glNowIndexInNowEl. The longer side becomes 100 and the other side
// is scaled to at least 1: 640 x 480 gives 100 x 75, and 300 x 1000 gives 30 x 100.
bool ThumbnailMake() {
  const int32_t e = glNowElNum;
  if (e < 0 || e >= kElMax || glElAviFile[e] == 0) return false;
  const int32_t ew = glElWidth[e], eh = glElHeight[e];
  if (ew <= 0 || eh <= 0) return false;
  const uint8_t* bits =
      glElAviFile[e] == kElPictureMark ? LoadBmpDC[e].pixels : ElFrameGet(e, glNowIndexInNowEl);
  if (bits == nullptr) return false;
  int32_t tw = 100, th = 100;
  if (ew >= eh) th = std::max<int32_t>(1, eh * 100 / ew);
  else tw = std::max<int32_t>(1, ew * 100 / eh);
  // The previous thumbnail is deleted first because its size may differ.
  if (glHDBmpDC.memDC != nullptr) BmpDCDeleteByFSFM(&glHDBmpDC);
  if (!BmpDCCreateByFSFM(&glHDBmpDC, "glHDBmpDC Vemtra_Editor", 0, tw, th, 32)) return false;
  // GdiFlush completes pending GDI work on the new bitmap before its pixels are written directly.
  GdiFlush();
  AreaScaleTopLeft(bits, ew, eh, DibView{glHDBmpDC.pixels, tw, th}, tw, th);
  glThumbFactor = static_cast<float>(ew) / static_cast<float>(tw);
  return true;
}

void IchiCommand() {
  if (!Prepare(kIchiGuard)) return;
  TitleMessage(glhMainWnd, kIchiHint, kHintSpeed);
  const int32_t e = glNowElNum;
  const int32_t ew = glElWidth[e], eh = glElHeight[e];
  HanyouDialogBegin("表示位置大きさ");
  if (ThumbnailMake()) {
    glHanyouPicture = &glHDBmpDC;
    std::snprintf(glHanyouPictureNote, sizeof glHanyouPictureNote, "%s", "《クリックで中心点を指定できます》");
  }
  IchiOpen();
  // Scales are in thousandths of the element's size: a 640-wide element shown 320 wide gives 500;
  // all three scale rows allow up to five times the width scale.
  const int32_t scale = ew > 0 ? glNowW * 1000 / ew : 1000;
  const int32_t scaleW = ew > 0 ? glNowW * 1000 / ew : 1000;
  const int32_t scaleH = eh > 0 ? glNowH * 1000 / eh : 1000;
  // Rows are numbered from 1 in the order they are added; EffectPreview relies on rows 1 and 3
  // being the horizontal and vertical positions, and the OK path relies on rows 11 to 13 being the
  // three checkboxes.
  HanyouRowAdd(kHanyouKindNumber, "左右", Num(glNowX).c_str(), static_cast<float>(ew), static_cast<float>(-ew));
  HanyouRowAdd(kHanyouKindNumber, "画面 左端 中央 右端", "0", 1, -1);
  HanyouRowAdd(kHanyouKindNumber, "上下", Num(glNowY).c_str(), static_cast<float>(eh), static_cast<float>(-eh));
  HanyouRowAdd(kHanyouKindNumber, "画面 上端 中央 下端", "0", 1, -1);
  HanyouRowAdd(kHanyouKindNumber, "縮小拡大", Num(scale).c_str(), static_cast<float>(5 * scale), 0);
  HanyouRowAdd(kHanyouKindRadio, "画面横幅にあわせる", "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "画面縦幅にあわせる", "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "原寸大", "0", 0, 0);
  HanyouRowAdd(kHanyouKindNumber, "横に縮小拡大", Num(scaleW).c_str(), static_cast<float>(5 * scale), 0);
  HanyouRowAdd(kHanyouKindNumber, "縦に縮小拡大", Num(scaleH).c_str(), static_cast<float>(5 * scale), 0);
  HanyouRowAdd(kHanyouKindCheck, "表示中の区間の「最初」の状態とする（動かすとき）", "1", 0, 0);
  HanyouRowAdd(kHanyouKindCheck, "表示中の区間の「最後」の状態とする（動かすとき）", "1", 0, 0);
  HanyouRowAdd(kHanyouKindCheck, "次の区間のはじめの状態にコピーする", "0", 0, 0);
  // The size is recorded before the dialog opens, so the first preview compares against the
  // opening size.
  glIchiPrevW = glNowW;
  glIchiPrevH = glNowH;
  // The thumbnail click handler is installed only for this dialog and removed after it.
  glHanyouClickProc = IchiThumbClickProc;
  if (Run(kHanyouIchi)) {
    IchiOk(RowChecked(11), RowChecked(12), RowChecked(13));
  } else {
    IchiCancel();
    // After IchiCancel, the preview pictures are rebuilt when the size last previewed differs from
    // the current one.
    if (glNowW != glIchiPrevW || glNowH != glIchiPrevH) PreviewPicturesCreate();
  }
  glHanyouClickProc = nullptr;
  End();
}

void JidouCommand() {
  if (!Prepare(kAkarusaGuard)) return;
  TitleMessage(glhMainWnd, kJidouHint, kHintSpeed);
  const int32_t s = glNowKukanNum >= 0 && glNowKukanNum < kKukanMax ? glNowKukanNum : 0;
  // The stored motion number presets the controls: 1 to 4 select the four directions, 5 sets the
  // checkbox, and both 6 and 7 select the figure-eight radio.
  const uint8_t k = glKukanJidou[s];
  HanyouDialogBegin("自動で動かす ");
  HanyouRowAdd(kHanyouKindRadio, "下から上", k == 1 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "上から下", k == 2 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "左から右", k == 3 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "右から左", k == 4 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindCheck, "揺らす", k == 5 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "８の字に動かす", k == 6 || k == 7 ? "1" : "0", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, "全ての区間を適当に", "0", 0, 0);
  if (Run(kHanyouJidou)) {
    // The first checked row of 1 to 4 wins, then row 6, then row 7 as kJidouTekitou, and with none
    // checked the choice is 0; the checkbox of row 5 is passed separately, together with
    // GetTickCount.
    int32_t choice = 0;
    for (int32_t row = 1; row <= 4; ++row)
      if (choice == 0 && RowChecked(row)) choice = row;
    if (choice == 0 && RowChecked(6)) choice = 6;
    if (choice == 0 && RowChecked(7)) choice = kJidouTekitou;
    JidouApply(choice, RowChecked(5), GetTickCount());
    // After applying, the current segment is looked up again and its display refreshed.
    NowLookup();
    NowKukanRefresh();
  }
  End();
}

// Toggles glNamerakaFlag and the menu mark without a dialog; its only guard is an empty timeline,
// and unlike the other commands it neither calls Prepare nor stops the preview sound.
void NamerakaCommand() {
  if (glLoadSuu == 0) {
    Box("（；‘ v‘）/　画像がドロップされていないので調節するモノがありません", "明るさ");
    return;
  }
  if (glNamerakaFlag == 1) {
    MenuItemSet(nullptr, glhMainMenu, kMenuNameraka, 3);
    TitleMessage(glhMainWnd, "----　なめらかを解除しました　----", kHintSpeed);
    glNamerakaFlag = 0;
  } else {
    MenuItemSet(nullptr, glhMainMenu, kMenuNameraka, 2);
    TitleMessage(glhMainWnd, "★●★●★　なめらかな動画にします　★●★●★", kHintSpeed);
    glNamerakaFlag = 1;
  }
  // Fades are measured at the smoothed rate.
  TotalTimeShow();
  PositionTextsShow();
}

}  // namespace

// Lists the same ids that EffectCommand's switch runs, so the two lists must be changed together.
bool EffectCommandId(int id) {
  switch (id) {
    case kMenuAkarusa:
    case kMenuContrast:
    case kMenuSaido:
    case kMenuIroai:
    case kMenuBokashi:
    case kMenuMozaicSize:
    case kMenuHanten:
    case kMenuGentei:
    case kMenuIchiOokisa:
    case kMenuJidou:
    case kMenuNameraka: return true;
    default: return false;
  }
}

bool EffectCommand(int id) {
  // The preview hook is installed before every command, including those EffectPreview ignores,
  // because the volume command in fade_commands also sets glHanyouPreviewProc.
  glHanyouPreviewProc = EffectPreview;
  switch (id) {
    case kMenuAkarusa: ValueCommand(kHanyouAkarusa); return true;
    case kMenuContrast: ValueCommand(kHanyouContrast); return true;
    case kMenuSaido: ValueCommand(kHanyouSaido); return true;
    case kMenuIroai: ValueCommand(kHanyouIroai); return true;
    case kMenuBokashi: ValueCommand(kHanyouBokashi); return true;
    case kMenuMozaicSize: MozaicSizeCommand(); return true;
    case kMenuHanten: HantenCommand(); return true;
    case kMenuGentei: GenteiCommand(); return true;
    case kMenuIchiOokisa: IchiCommand(); return true;
    case kMenuJidou: JidouCommand(); return true;
    case kMenuNameraka: NamerakaCommand(); return true;
    default: return false;
  }
}
