/*
 * Runs the cross-fade and sound menu commands and the audio shift. The checks and edits themselves
 * are done by core functions that return an EditBox; when the box has text it is shown and the
 * command stops before any redraw. Commands that change join flags redraw only the affected tracks
 * and the total time. The volume command keeps its own waveOut device open while its dialog is up,
 * replaying a loop at each slider change until VolLoopStop closes the device.
 */
#include "editor/fade_commands.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/core/wave_err_text.h"
#include "common/win/hanyou_dialog.h"
#include "editor/core/cross_fade.h"
#include "editor/core/document.h"
#include "editor/core/effect_store.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/render_state.h"
#include "editor/core/sound_ops.h"
#include "editor/core/timebar_geometry.h"
#include "editor/editor_globals.h"
#include "editor/main_window.h"
#include "editor/preview_sound.h"
#include "editor/render_thread.h"
#include "editor/timeline_view.h"

namespace {

const char* const kRenketsuHint =
    "（；‘ v‘）/　●●●　半透明連結は再生してみるか、保存してみないと効果はわかりません。●●●";
const char* const kKoukaHint =
    "【部分的に効果をつけたいときは、その部分を区切って新しい区間を作り、選択(クリック)してから効果をかけます。（元のファイルは変化しません。）】";
constexpr int kHintSpeed = 2;

// The items greyed while the volume dialog is open.
const UINT kVolGreyed[] = {kMenuBokashi, kMenuIroai, kMenuContrast, kMenuSaido, kMenuAkarusa, kMenuMaeRenketsu, kMenuHozon};

void Repaint() { InvalidateRect(glhMainWnd, nullptr, FALSE); }

void BoxShow(const EditBox& box) {
  if (box.Shown()) MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), box.topmost ? MB_TOPMOST : MB_OK);
}

std::string Num(int32_t v) { return std::to_string(v); }

int32_t RowNow(int32_t row) {
  char t[kHanyouTextBytes];
  if (!HanyouRowNowText(row, t, sizeof t)) return 0;
  return static_cast<int32_t>(std::strtod(t, nullptr));
}
bool RowChecked(int32_t row) { return HanyouValueChecked(glHanyouRows[row].value); }

// The tracks whose flags changed are drawn again.
void TracksRedraw(bool video, bool audio) {
  if (video) TimeBarRgnSakusei();
  if (audio) WaveTimeBarRgnSakusei();
  // A fade shortens the result.
  TotalTimeShow();
  PositionTextsShow();
  Repaint();
}

void RenketsuOne(bool zengo) {
  // The track is read from glWaveTrackFlag before the change, so only the edited track is redrawn:
  // the audio track when the flag is 1, otherwise the video track.
  const bool wave = glWaveTrackFlag == 1;
  const EditBox box = RenketsuSet(zengo);
  // A box from RenketsuSet means nothing was set, so neither the hint nor a redraw follows.
  if (box.Shown()) {
    BoxShow(box);
    return;
  }
  TitleMessage(glhMainWnd, kRenketsuHint, kHintSpeed);
  TracksRedraw(!wave, wave);
}

void KaijoOne(bool zengo) {
  const bool wave = glWaveTrackFlag == 1;
  // Clearing has no refusal box, so the hint and the redraw always follow.
  RenketsuKaijo(zengo);
  TitleMessage(glhMainWnd, kRenketsuHint, kHintSpeed);
  TracksRedraw(!wave, wave);
}

void RenketsuAll(bool set) {
  const EditBox box = RenketsuAllNothingBox();
  if (box.Shown()) {
    BoxShow(box);
    return;
  }
  // Both track checkboxes start checked; row 1 is the video track and row 2 the audio track, for
  // setting and for clearing alike.
  if (set) {
    TitleMessage(glhMainWnd, "●●●　全ての境目を半透明連結に指定　●●●", kHintSpeed);
    HanyouDialogBegin("全ての境目を半透明連結に指定");
    HanyouRowAdd(kHanyouKindCheck, "動画の全ての境目を半透明連結", "1", 0, 0);
    HanyouRowAdd(kHanyouKindCheck, "音の全ての境目を半透明連結", "1", 0, 0);
  } else {
    TitleMessage(glhMainWnd, "●●●　全ての境目の半透明連結を解除　●●●", kHintSpeed);
    HanyouDialogBegin("全ての境目の半透明連結を解除");
    HanyouRowAdd(kHanyouKindCheck, "動画の全ての境目の半透明連結を解除", "1", 0, 0);
    HanyouRowAdd(kHanyouKindCheck, "音の全ての境目の半透明連結を解除", "1", 0, 0);
  }
  // These dialogs have no live preview, so any hook left by another command is cleared before
  // opening; a cancel changes nothing.
  glHanyouPreviewProc = nullptr;
  if (HanyouDialog(glhMainWnd) != 1) return;
  const bool video = RowChecked(1), audio = RowChecked(2);
  RenketsuAllSet(video, audio, set ? 1 : 0);
  TracksRedraw(video, audio);
}

void KasaneByou() {
  if (glWaveTrackFlag == 0) TitleMessage(glhMainWnd, "【全体の共通です。動画と音では別々に指定できます。】", kHintSpeed);
  HanyouDialogBegin("■■■ 半透明連結で重ねる秒数");
  // Overlap lengths are shown in thousandths of a second, so 0.5 seconds appears as 500; they may
  // be set from 33.333333 (a thirtieth of a second) to 3000, and RenketsuSecSet receives the row
  // values in that unit.
  HanyouRowAdd(kHanyouKindNumber, "動画の秒数（1000＝１秒）", Num(static_cast<int32_t>(glRenketsuSec * 1000.0f)).c_str(),
               3000, 33.333333f);
  HanyouRowAdd(kHanyouKindNumber, "音の　秒数（1000＝１秒）",
               Num(static_cast<int32_t>(glWaveRenketsuSec * 1000.0f)).c_str(), 3000, 33.333333f);
  glHanyouPreviewProc = nullptr;
  if (HanyouDialog(glhMainWnd) != 1) return;
  RenketsuSecSet(HanyouRowValue(1), HanyouRowValue(2));
  TotalTimeShow();
  PositionTextsShow();
}

// ---- Volume ----------------------------------------------------------------

HWAVEOUT glVolOut;
WAVEHDR glVolHdr;
// kVolLoopBytes / 2 + 1 samples of 16 bits hold at least kVolLoopBytes bytes.
std::vector<int16_t> glVolBuf(kVolLoopBytes / 2 + 1);

void VolLoopStop() {
  if (glVolOut == nullptr) return;
  // The reset returns the playing buffer before the unprepare; the handle is then nulled, so a
  // second stop does nothing.
  waveOutReset(glVolOut);
  waveOutUnprepareHeader(glVolOut, &glVolHdr, sizeof glVolHdr);
  waveOutClose(glVolOut);
  glVolOut = nullptr;
}

bool WaveCheck(MMRESULT r, const char* call) {
  if (r == MMSYSERR_NOERROR) return true;
  MessageBoxA(glhMainWnd, WaveErrText(r).c_str(), call, MB_OK);
  return false;
}

// Every change of the slider: the loop at the current position at that
// volume.
void VolPreview(int32_t row) {
  // Only row 1, the volume slider, triggers a replay; VolLive receives the value before the device
  // checks.
  if (row != 1) return;
  const int32_t value = RowNow(1);
  VolLive(value);
  const VolLoop loop = VolLoopPlan();
  // Without an output device there is nothing to hear; the value is kept.
  if (loop.sound == nullptr || glWaveOutSuu == 0) return;
  // A device left open by the previous change is reset and its header unprepared before the same
  // buffer is refilled; otherwise a device is opened for 44100 Hz mono 16-bit sound (2 bytes per
  // sample, 88200 bytes per second), with its messages sent to the main window.
  if (glVolOut != nullptr) {
    waveOutReset(glVolOut);
    waveOutUnprepareHeader(glVolOut, &glVolHdr, sizeof glVolHdr);
  } else {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 44100;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 88200;
    if (!WaveCheck(waveOutOpen(&glVolOut, glWaveOutDevice, &f, reinterpret_cast<DWORD_PTR>(glhMainWnd), 0, CALLBACK_WINDOW),
                   "waveOutOpen")) {
      glVolOut = nullptr;
      return;
    }
  }
  VolLoopFill(loop, value, glVolBuf.data());
  glVolHdr = {};
  glVolHdr.lpData = reinterpret_cast<LPSTR>(glVolBuf.data());
  glVolHdr.dwBufferLength = static_cast<DWORD>(loop.length);
  // A single header marked as both loop start and loop end is played 1000 times, so the loop keeps
  // sounding until the next change or VolLoopStop.
  glVolHdr.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  glVolHdr.dwLoops = 1000;
  if (!WaveCheck(waveOutPrepareHeader(glVolOut, &glVolHdr, sizeof glVolHdr), "waveOutPrepareHeader")) return;
  WaveCheck(waveOutWrite(glVolOut, &glVolHdr, sizeof glVolHdr), "waveOutWrite");
}

// Every item of kVolGreyed gets state 0 while greyed and 1 when restored, and the menu bar is then
// redrawn.
void MenuGrey(bool grey) {
  for (UINT id : kVolGreyed) MenuItemSet(nullptr, glhMainMenu, id, grey ? 0 : 1);
  DrawMenuBar(glhMainWnd);
}

void VolumeCommand() {
  const EditBox guard = VolGuard();
  if (guard.Shown()) {
    BoxShow(guard);
    return;
  }
  TitleMessage(glhMainWnd, kKoukaHint, kHintSpeed);
  // The menus are greyed and the preview flags set before VolOpen, whose result presets the
  // slider.
  MenuGrey(true);
  glHanyouPreviewFlag = 1;
  glHanyouCommand = kHanyouVol;
  HanyouDialogBegin("音量");
  const int32_t now = VolOpen();
  const bool wave = glWaveTrackFlag == 1;
  HanyouRowAdd(kHanyouKindNumber, "0～100 (50でそのまま)", Num(now).c_str(), 100, 0);
  // Row 1 is the volume from 0 to 100 and rows 2 to 4 are the scope; their labels name the stream
  // of the selected track, and the third label also carries the selected element's number on that
  // track.
  HanyouRowAdd(kHanyouKindRadio, wave ? "音ストリームの今の区間にかける" : "動画ストリームの今の区間にかける", "1", 0, 0);
  HanyouRowAdd(kHanyouKindRadio, wave ? "音ストリーム全体にかける" : "動画ストリーム全体にかける", "0", 0, 0);
  const std::string third = std::string(VolElLabelHead()) + Num(wave ? glWaveNowElNum : glNowElNum) + "にかける";
  HanyouRowAdd(kHanyouKindRadio, third.c_str(), "0", 0, 0);
  glHanyouPreviewProc = VolPreview;
  const bool ok = HanyouDialog(glhMainWnd) == 1;
  // The loop is stopped before the store, so no sound plays on after the dialog; on cancel VolOpen
  // is called again, as at the start, after VolLive has changed the value during the preview.
  VolLoopStop();
  if (ok) VolStore(EffectScopeFrom(RowChecked(2), RowChecked(3), RowChecked(4)), static_cast<int32_t>(HanyouRowValue(1)));
  else VolOpen();
  MenuGrey(false);
  glHanyouPreviewFlag = 0;
  glHanyouCommand = kHanyouNone;
  // The hook is cleared here, whereas the effect commands rely on EffectCommand to install theirs
  // each time.
  glHanyouPreviewProc = nullptr;
  Repaint();
}

// ---- Sync correction and mixing -------------------------------------------

void OtoZureCommand() {
  const EditBox guard = OtoZureGuard();
  if (guard.Shown()) {
    BoxShow(guard);
    return;
  }
  TitleMessage(glhMainWnd, "●●●　音ずれ補正は選択されている（ピンク色）動画の全体にかかります　●●●", kHintSpeed);
  HanyouDialogBegin("音ずれ補正 ");
  // With no valid selected element, element 0 supplies the preset frame count.
  const int32_t e = glNowElNum >= 0 && glNowElNum < kElMax ? glNowElNum : 0;
  HanyouRowAdd(kHanyouKindNumber, "ずらすコマ数（音を早くする場合はプラス）", Num(glElOtoZureKoma[e]).c_str(), 1000, -1000);
  HanyouRowAdd(kHanyouKindCheck, "再生チェックする", "1", 0, 0);
  glHanyouPreviewProc = nullptr;
  if (HanyouDialog(glhMainWnd) != 1) return;
  // The checkbox is read before OtoZureApply, and the playback check runs only after the repaint.
  const bool check = RowChecked(2);
  OtoZureApply(static_cast<int32_t>(HanyouRowValue(1)));
  Repaint();
  if (check) KoukaSaiseiCommand();
}

void OtoMazeCommand() {
  const EditBox guard = MixGuard();
  if (guard.Shown()) {
    BoxShow(guard);
    return;
  }
  // A mix is taken back by 元に戻す like every other edit; the question says
  // so rather than that it cannot be.
  if (MessageBoxA(glhMainWnd,
                  "本当に混ぜていいですか？\r\n（元のファイルは変化しません。混ぜる前には「編集」の「元に戻す」で戻せます）",
                  "動画の選択区間の音に混ぜる", MB_YESNO) != IDYES)
    return;
  // The mix runs only after a Yes answer, and the current segment's display is then refreshed.
  MixApply();
  NowKukanRefresh();
  TitleMessage(glhMainWnd, " ♪♪♪♪♪♪　音混ぜ完了しました！　♪♪♪♪♪♪　", kHintSpeed);
  Repaint();
}

}  // namespace

bool FadeCommandId(int id) {
  switch (id) {
    case kMenuMaeRenketsu:
    case kMenuZengoRenketsu:
    case kMenuZenRenketsu:
    case kMenuMaeKaijo:
    case kMenuZengoKaijo:
    case kMenuZenKaijo:
    case kMenuKasaneByou:
    case kMenuOnryou:
    case kMenuOtoMaze:
    case kMenuOtozure: return true;
    default: return false;
  }
}

bool FadeCommand(int id) {
  // Checking the id first keeps the preview sound playing for ids that are not these commands.
  if (!FadeCommandId(id)) return false;
  PreviewSoundStop();
  switch (id) {
    case kMenuMaeRenketsu: RenketsuOne(false); break;
    case kMenuZengoRenketsu: RenketsuOne(true); break;
    case kMenuZenRenketsu: RenketsuAll(true); break;
    case kMenuMaeKaijo: KaijoOne(false); break;
    case kMenuZengoKaijo: KaijoOne(true); break;
    case kMenuZenKaijo: RenketsuAll(false); break;
    case kMenuKasaneByou: KasaneByou(); break;
    case kMenuOnryou: VolumeCommand(); break;
    case kMenuOtoMaze: OtoMazeCommand(); break;
    // Only kMenuOtozure reaches the default, since the id was checked above.
    default: OtoZureCommand(); break;
  }
  Repaint();
  return true;
}

// The audio shift of the right-click menu: when WaveShift returns no box, every audio segment's
// waveform strip is rebuilt from its element, and then the track region, the scale rule and the
// current audio segment are brought up to date.
void OtoZurashiCommand() {
  PreviewSoundStop();
  const EditBox box = WaveShift();
  if (box.Shown()) {
    BoxShow(box);
    return;
  }
  for (int32_t i = 0; i < glWaveKukanSuu; ++i) WaveKukanStripMake(glWaveKukanElNum[i], i);
  WaveTimeBarRgnSakusei();
  ScaleRuleApply();
  WaveNowKukanRefresh();
  Repaint();
}
