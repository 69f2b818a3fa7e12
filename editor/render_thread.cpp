#include "editor/render_thread.h"

#include <windows.h>
#include <mmsystem.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <atomic>
#include <cstring>

#include "common/core/comp_data_record.h"
#include "common/win/comp_data.h"
#include "common/win/hanyou_dialog.h"
#include "common/core/settings_text.h"
#include "common/win/compressed_stream_create.h"
#include "common/win/product_folder.h"
#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/effect_values.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/render_loop.h"
#include "editor/core/mozaic_regions.h"
#include "editor/core/render_handover.h"
#include "editor/core/render_state.h"
#include "editor/core/timeline_clock.h"
#include "editor/drop_layout.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/mozaic_window.h"
#include "editor/preview_sound.h"

namespace {

HANDLE glSairokuThread = nullptr;
// The frame last shown while rendering, for the window's repaints: the
// render's own canvas goes when the render ends.
// The render's frame for the window's paint (render_handover.h).
SairokuShownFrame glSairokuShown;
// A close of the window asked for during the render.
std::atomic<bool> glSairokuCloseAsked{false};
int32_t glSaiseiNagasaSec = 3;  // the last answer of "再生する長さ(&L)"
int32_t glSaiseiWaveSliderX = 0;
uint32_t glSaiseiWaveNowIndex = 0;  // the audio position before a play with effects

const char* const kSpeedHint = "★　保存処理のスピードを調節したり、一時停止して効果をつけることができます　★";
const char* const kTeishiIdleCaption = "現在の区間先頭をモザイクなど保存処理一時停止に指定";

// The editing controls hidden while a save renders.
const int kEditControls[] = {kIdKugiru, kIdSaisei, kIdSaiseiStop, kIdSaiseiMae, kIdGazou, kIdDropLayout,
                             kIdTeishiKukanKaijo, kIdRyouhouSaisei};

void CodecPath(char* path) { ProductPath(path, "\\個人設定\\CompDataSairoku.txt"); }

void Show(int id, bool shown) { ShowWindow(MainItem(id), shown ? SW_SHOW : SW_HIDE); }

void ElLastDibsForget()
{
    for (int32_t el = 0; el < kElMax; ++el) {
        ComposeElForget(el);
    }
}

// The codec chooser was cancelled: nothing was rendered (false).
bool NotStarted()
{
    MessageBoxA(glhMainWnd,
                glSairokuKind == 0 ? "（；‘ v‘）/　圧縮方式が選ばれなかったので、保存処理は始まっていません。"
                                   : "（；‘ v‘）/　圧縮方式が選ばれなかったので、効果をつけての再生は始まっていません。",
                "<(;_ _)>圧縮方式", MB_OK);
    return false;
}

class WinHost : public SairokuHost {
  std::unique_ptr<vemtra::codec::FrameReader> incoming_;

 public:
  bool CodecReady() override
  {
      char path[MAX_PATH];
      CodecPath(path);
      if (!CompDataLoad(path)) {
          MessageBoxA(glhMainWnd, "圧縮方式を選択してください。", "", MB_OK);
          if (!CompDataChoose(path)) {
              return NotStarted();
          }
      }
      while (glCompVars.fccHandler == kFccDib || glCompVars.fccHandler == 0) {
          MessageBoxA(glhMainWnd, "すみません。無圧縮はできません。", "<(;_ _)>", MB_OK);
          if (!CompDataChoose(path)) {
              return NotStarted();
          }
      }
      SetWindowTextA(MainItem(kIdCodecCode), CompDataCodeText(glCompVars).c_str());
      return true;
  }
  bool VideoOpen(const std::string& path, float fps, std::unique_ptr<vemtra::avi::AviWriter>* file,
                 std::unique_ptr<vemtra::codec::CompressedVideoStream>* stream) override
  {
      glCompFrameWidth = kGamenWidth;
      glCompFrameHeight = kGamenHeight;
      CompInputFormatSet(kGamenWidth, kGamenHeight);
      DeleteFileA(path.c_str());
      if (CreateCompressedStream(path.c_str(), static_cast<int>(fps), file, stream)) {
          return true;
      }
      MessageBoxA(glhMainWnd, "圧縮ストリームの作成に失敗しました。\r\n圧縮方式を変更するなどしてください。",
                  "<(;_ _)>圧縮ストリームの作成", MB_OK | MB_ICONEXCLAMATION);
      return false;
  }
  vemtra::codec::FrameReader* Frames(int32_t el) override
  {
      if (el < 0 || el >= kElMax) {
          return nullptr;
      }
      if (glElAviFile[el] == kElPictureMark) {
          glElPictureBits[el] = LoadBmpDC[el].pixels;
          return nullptr;
      }
      return glElGetFrame[el].get();
  }
  // The incoming segment of a cross-fade decodes with a decompressor of its
  // own, so that both segments read their frames in order.
  vemtra::codec::FrameReader* IncomingFrames(int32_t el) override
  {
      incoming_.reset();
      if (el >= 0 && el < kElMax && glElVideoStream[el]) {
          incoming_ = vemtra::codec::FrameReader::Open(glElVideoStream[el]);
      }
      return incoming_.get();
  }
  void IncomingRelease() override
  {
      // The dialogs' previews reuse an element's last picture: none may
      // point into the decoder that goes.
      ElLastDibsForget();
      incoming_.reset();
  }
  void Hint(const char* text) override { TitleMessage(glhMainWnd, text, 1); }
  void PausedShow(bool beep) override
  {
      Show(kIdSairokuSaikai, true);
      Show(kIdIchijiTeishi, false);
      if (beep) {
          MessageBeep(0);
      }
  }
  void PauseTick() override
  {
      InvalidateRect(glhMainWnd, nullptr, FALSE);
      Sleep(200);
  }
  void FrameShow(const DibView& canvas) override
  {
      glSairokuShown.Put(canvas.bits, static_cast<size_t>(canvas.width) * canvas.height * 4);
      HDC dc = GetDC(glhMainWnd);
      if (dc != nullptr) {
          BITMAPINFO bi = {};
          bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
          bi.bmiHeader.biWidth = canvas.width;
          bi.bmiHeader.biHeight = canvas.height;
          bi.bmiHeader.biPlanes = 1;
          bi.bmiHeader.biBitCount = 32;
          SetDIBitsToDevice(dc, 0, 0, canvas.width, canvas.height, 0, 0, 0, canvas.height, canvas.bits, &bi,
                            DIB_RGB_COLORS);
          ReleaseDC(glhMainWnd, dc);
      }
  }
  void Box(const EditBox& box) override
  {
      MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), box.topmost ? MB_TOPMOST : MB_OK);
  }
  void JoinProgress(int32_t k, int32_t n) override
  {
      char text[200];
      std::snprintf(text, sizeof text, "Vemtra <(_ _)>処理中です。お待ちください 音声結合処理%d/%d\r\n", k + 1, n);
      SetWindowTextA(glhMainWnd, text);
  }
};

std::string OutputBoxText()
{
    char text[MAX_PATH] = {};
    GetWindowTextA(MainItem(kIdFileName), text, sizeof text);
    return text;
}

// Pairs that could not be joined stay in the product folder: where.
void KeptPairsBox(const SairokuResult& result)
{
    if (result.keptPairs.empty()) {
        return;
    }
    std::string text = result.path.empty() ? "（；‘ v‘）/　作った動画をひとつのファイルにまとめられませんでした。"
                                           : "（；‘ v‘）/　作った動画の一部を、ひとつのファイルにまとめられませんでした。";
    text += "まとめられなかった分は、映像と音声のファイルのまま次の場所に残しました。\r\n";
    const size_t shown = result.keptPairs.size() <= 8 ? result.keptPairs.size() : 6;
    for (size_t i = 0; i < shown; ++i) {
        text += "\r\n" + result.keptPairs[i];
    }
    if (shown < result.keptPairs.size()) {
        text += "\r\n…ほか" + std::to_string(result.keptPairs.size() - shown) + "個（同じフォルダ）";
    }
    MessageBoxA(glhMainWnd, text.c_str(), "編集した動画をファイル保存", MB_OK | MB_ICONEXCLAMATION);
}

// What became of a save: where its file is, and why it is shorter than the
// edit when it is.
void EndBoxes(const SairokuResult& result)
{
    const char* const title = "編集した動画をファイル保存";
    if (!result.path.empty()) {
        char sound[MAX_PATH];
        std::snprintf(sound, sizeof sound, "%s\\お.wav", glBuhinFolder);
        PlaySoundA(sound, nullptr, SND_ASYNC | SND_FILENAME);
        if (result.keptInFolder) {
            const std::string text =
                "（；‘ v‘）/　デスクトップにファイルを出せなかったので、保存した動画は次の場所に残しました。\r\n\r\n" +
                result.path;
            MessageBoxA(glhMainWnd, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
        } else {
            MessageBoxA(glhMainWnd, "（‘ v‘）/再録END　デスクトップにファイルが出ます。", "", MB_OK);
        }
    } else if (result.pairs > 0 && result.keptPairs.empty()) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　保存した動画をひとつのファイルにまとめられませんでした。", title,
                    MB_OK | MB_ICONEXCLAMATION);
    }
    KeptPairsBox(result);
    // The end box alone would pass a shortened file off as the whole edit.
    const char* const part = result.path.empty()    ? "ファイルは作れませんでした。"
                             : result.keptInFolder ? "残したファイルは、ここまでに作れた分だけです。"
                                                   : "デスクトップのファイルは、ここまでに作れた分だけです。";
    if (result.codecFailed) {
        const std::string text =
            std::string("（；‘ v‘）/　圧縮方式（コーデック）がフレームを圧縮できなかったので、保存処理はここで終わりました。") +
            part + "\r\n圧縮方式を変えてやりなおしてください。";
        MessageBoxA(glhMainWnd, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    } else if (result.cutShort) {
        const std::string text =
            std::string("（；‘ v‘）/　作業ファイルを書き込めなくなった（ドライブの空きがない）ので、保存処理はここで終わりました。") +
            part;
        MessageBoxA(glhMainWnd, text.c_str(), title, MB_OK);
    }
}

DWORD WINAPI SairokuThread(LPVOID)
{
    const bool save = glSairokuKind == 0;
    if (save) {
        for (int id : kEditControls) {
            Show(id, false);
        }
        Show(kIdSairokuStop, true);
        SetWindowTextA(MainItem(kIdTeishiKukanShitei), "モザイクを入れる");
        const int pos = static_cast<int>(SendMessageA(MainItem(kIdSpeed), TBM_GETPOS, 0, 0));
        glSairokuWait = (100 - pos) * 100;
        glSairokuTeishiFlag = 0;
        Show(kIdIchijiTeishi, true);
    }
    if (!save) {
        // A play with effects runs at full speed and unpaused, whatever a
        // save's pause left in the flags; its pause points are a save's.
        glSairokuWait = 0;
        glSairokuTeishiFlag = 0;
        Show(kIdTeishiKukanShitei, false);
        Show(kIdTeishiKukanKaijo, false);
    }
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    if (save) {
        TitleMessage(glhMainWnd, kSpeedHint, 1);
    }

    WinHost host;
    SairokuParams params;
    params.folder = glProductFolder;
    params.desktop = glDesktopFolder;
    params.outputName = OutputBoxText();
    params.save = save;
    const SairokuResult result = SairokuRun(host, params);
    ElLastDibsForget();

    if (save) {
        EndBoxes(result);
    }

    // Cleanup.
    glSairokuTeishiFlag = 0;
    glSairokuStop = 0;
    Show(kIdSairokuStop, false);
    Show(kIdIchijiTeishi, false);
    Show(kIdSairokuSaikai, false);
    for (int id : kEditControls) {
        Show(id, true);
    }
    SetWindowTextA(MainItem(kIdTeishiKukanShitei), kTeishiIdleCaption);
    Show(kIdTeishiKukanShitei, true);
    if (!save) {
        KeptPairsBox(result);
        if (!result.path.empty()) {
            ShellExecuteA(nullptr, "open", result.path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        glSairokuKind = 0;
        glNowIndex = glSairokuStart;
        // The audio position too, not only its knob: the render moved it.
        glWaveNowIndex = glSaiseiWaveNowIndex;
        glWaveSliderX = glSaiseiWaveSliderX;
        MenuEnableSet(1);
        ArrowCursor();
    }
    NowLookup();
    // The preview shows the element's frame last used; the render left it
    // at the last frame it rendered, not at the position returned to.
    if (glNowElNum >= 0 && glNowElNum < kElMax) {
        glElLastIndex[glNowElNum] = glNowIndexInNowEl;
    }
    WaveNowLookup();
    HANDLE self = glSairokuThread;
    glSairokuThread = nullptr;
    glSairokuChuu = 0;
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    CloseHandle(self);
    // A close asked for meanwhile (often right after the end box, which
    // shows before this cleanup) is carried out now.
    PostMessageA(glhMainWnd, kWmSairokuEnded, 0, 0);
    return 0;
}

}  // namespace

bool SairokuSoundBufferReady()
{
    // The render writes its sound out every megabyte: 16 MB leave room for
    // what waits while the working volume is full.
    constexpr int64_t kBytes = int64_t{16} << 20;
    if (glSairokuWaveP == nullptr) {
        glSairokuWaveP = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(kBytes)));
        glSairokuWavePSize = kBytes;
    }
    return glSairokuWaveP != nullptr;
}

namespace {

// No memory for the render's sound: the box, and nothing starts (false).
bool SoundBufferOrBox()
{
    if (SairokuSoundBufferReady()) {
        return true;
    }
    MessageBoxA(glhMainWnd, "（；‘ v‘）/　メモリが足りないので始められません。ほかのソフトを閉じてから、もう一度やってください。",
                "<(;_ _)>メモリ不足", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

}  // namespace

void SairokuStart()
{
    if (!SoundBufferOrBox()) {
        return;
    }
    PreviewSoundStop();
    glSairokuShown.Forget();
    glSairokuGamenFlag = 1;
    SendMessageA(MainItem(kIdSairokuGamen), BM_SETCHECK, BST_CHECKED, 0);
    glSairokuEnd = SairokuSaveEnd();
    glSairokuStop = 0;
    // The normal layout, here on the window's thread: once the render runs
    // the layout button is refused.
    if (glDropLayoutFlag) {
        DropLayoutToggle();
    }
    glSairokuChuu = 1;
    DWORD id = 0;
    glSairokuThread = CreateThread(nullptr, 0, SairokuThread, nullptr, 0, &id);
    if (glSairokuThread == nullptr) {
        glSairokuChuu = 0;
    }
}

void SairokuCloseLater()
{
    glSairokuCloseAsked = true;
}

bool SairokuCloseDue()
{
    if (glSairokuChuu) {
        return false; // another render began meanwhile: wait for its end
    }
    return glSairokuCloseAsked.exchange(false);
}

void SairokuButtonsIdle()
{
    if (glSairokuChuu) {
        return;
    }
    glSairokuTeishiFlag = 0;
    glSairokuStop = 0;
    Show(kIdSairokuStop, false);
    Show(kIdIchijiTeishi, false);
    Show(kIdSairokuSaikai, false);
    // The render thread emptied the regions; a drag it ended is ended here.
    MozaicRenderEnd();
}

void SairokuPauseCommand()
{
    if (!glSairokuChuu) {
        SairokuButtonsIdle();
        return;
    }
    glSairokuTeishiFlag = 1;
    Show(kIdIchijiTeishi, false);
    Show(kIdSairokuSaikai, true);
    SendMessageA(MainItem(kIdSpeed), TBM_SETPOS, TRUE, 0);
    glSairokuWait = 10000;
}

void SairokuResumeCommand()
{
    if (!glSairokuChuu) {
        // The render ended while the stop question was open.
        SairokuButtonsIdle();
        return;
    }
    glSairokuTeishiFlag = 0;
    Show(kIdIchijiTeishi, true);
    Show(kIdSairokuSaikai, false);
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}

void SairokuStopCommand()
{
    if (!glSairokuChuu) {
        return;
    }
    glSairokuTeishiFlag = 1; // the render waits while the user answers
    if (MessageBoxA(glhMainWnd, "本当に停止しますか？（ここまで作成したファイルは残します）", "保存処理を停止",
                    MB_YESNO | MB_TOPMOST) == IDYES &&
        MessageBoxA(glhMainWnd, "（‘ v‘）/　ほんとーーーに停止しますか？（ここまで作成したファイルは残します）",
                    "保存処理を停止", MB_YESNO | MB_TOPMOST) == IDYES) {
        glSairokuStop = 1;
        // An answer given after the render's end stops nothing: the flags
        // would stop or pause the next render.
        SairokuButtonsIdle();
        return;
    }
    SairokuResumeCommand();
}

void TeishiKukanShiteiCommand()
{
    const char* title = "保存処理一時停止指定";
    if (glSairokuChuu) {
        MozaicButtonCommand();
        return;
    }
    if (glLoadSuu == 0) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　動画や画像がドロップされていません", title, MB_OK);
        return;
    }
    if (glWaveTrackFlag == 1) {
        MessageBoxA(glhMainWnd,
                    "（‘ v‘）/　一時停止は動画区間で指定します。間違いがあるといけないので、一時停止したい動画区間を選択してから再度行ってください。",
                    title, MB_OK);
        return;
    }
    glKukanTeishi[glNowKukanNum] = 1;
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    TitleMessage(glhMainWnd,
                 " （‘ v‘）/　この区間先頭を保存処理一時停止指定しました。(モザイクを実際に入れるのは保存処理のときです。)★★★",
                 1);
}

void TeishiKukanKaijoCommand()
{
    const char* title = "保存処理一時停止指定解除";
    if (glLoadSuu == 0) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　動画や画像がドロップされていないです", title, MB_OK);
        return;
    }
    if (glWaveTrackFlag == 1) {
        MessageBoxA(glhMainWnd,
                    "（‘ v‘）/　一時停止は動画区間で指定します。間違いがあるといけないので、一時停止したい動画区間を選択してから再度行ってください。",
                    title, MB_OK);
        return;
    }
    glKukanTeishi[glNowKukanNum] = 0;
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    TitleMessage(glhMainWnd, " ●●●●●（‘ v‘）/　保存処理一時停止指定を解除しました。●●●●●", 1);
}

void KoukaSaiseiCommand()
{
    if (glSairokuChuu) {
        return;
    }
    if (glLoadSuu == 0) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　動画や画像がドロップされていないので調節するモノがありません", "音量", MB_OK);
        return;
    }
    if (!SoundBufferOrBox()) {
        return;
    }
    TitleMessage(glhMainWnd, "【再生する長さを指定できます。時間がかかるので短めにお願いします】", 1);
    MenuEnableSet(0);
    // Seconds of the result from here on, as the render will make it.
    const float most = static_cast<float>(ClockSecondsLeft(TimelineClockMake(), glNowIndex));
    HanyouDialogBegin("再生　長さを指定 ★時間がかかるので短めに");
    HanyouRowAdd(kHanyouKindNumber, "秒数（★時間がかかるので短めに）", "3", most, 0);
    if (HanyouDialog(glhMainWnd) != 1) {
        MenuEnableSet(1);
        return;
    }
    const double seconds = HanyouRowValue(1);
    glSairokuKind = 1;
    glSairokuGamenFlag = 0;
    NowLookup();
    glSairokuStart = glNowIndex;
    glSaiseiWaveSliderX = glWaveSliderX;
    glSaiseiWaveNowIndex = glWaveNowIndex;
    glSairokuEnd = SairokuSaveEnd();
    glSairokuPlayFrames = ClockPlayFrames(TimelineClockMake(), seconds);
    glHanyouPreviewFlag = 0;
    glSairokuStop = 0;
    if (glDropLayoutFlag) {
        DropLayoutToggle();
    }
    glSairokuChuu = 1;
    DWORD id = 0;
    glSairokuThread = CreateThread(nullptr, 0, SairokuThread, nullptr, 0, &id);
    if (glSairokuThread == nullptr) {
        glSairokuChuu = 0;
        MenuEnableSet(1);
    }
}

void SaiseiNagasaCommand()
{
    TitleMessage(glhMainWnd, "●●●● 再生する長さを指定できます。●●●●", 1);
    HanyouDialogBegin("再生　長さを指定 ");
    HanyouRowAdd(kHanyouKindNumber, "秒数", NumToText(glSaiseiNagasaSec).c_str(), 3600, 0);
    if (HanyouDialog(glhMainWnd) != 1) {
        return;
    }
    const int32_t sec = static_cast<int32_t>(HanyouRowValue(1));
    // While a render runs the position is the render's: the next play caps
    // the seconds itself.
    glSaiseiNagasaSec = glSairokuChuu ? sec : std::min(sec, ClockSecondsLeft(TimelineClockMake(), glNowIndex, true));
}

void SairokuCodecChoose()
{
    char path[MAX_PATH];
    CodecPath(path);
    CompDataChoose(path);
    while (glCompVars.fccHandler == kFccDib) {
        MessageBoxA(glhMainWnd, "すみません。無圧縮はできません。", "<(;_ _)>", MB_OK);
        CompDataChoose(path);
    }
    SetWindowTextA(MainItem(kIdCodecCode), CompDataCodeText(glCompVars).c_str());
}

void SairokuFramePaint(HDC dc)
{
    if (!glSairokuGamenFlag) {
        return;
    }
    glSairokuShown.Read([dc](const uint8_t* bits, size_t bytes) {
        if (bytes < static_cast<size_t>(kGamenWidth) * kGamenHeight * 4) {
            return;
        }
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kGamenWidth;
        bi.bmiHeader.biHeight = kGamenHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, kGamenWidth, kGamenHeight, 0, 0, 0, kGamenHeight, bits, &bi, DIB_RGB_COLORS);
    });
}

SairokuWindowTurn::SairokuWindowTurn(SairokuAction action)
{
    if (!glSairokuChuu) {
        return;
    }
    lock_ = std::unique_lock<std::mutex>(SairokuHandover());
    const EditBox box =
        SairokuActionRefusal(action, glSairokuChuu != 0, glSairokuKind == 0, glSairokuPauseHeld.load() != 0);
    if (!box.Shown()) {
        return;
    }
    lock_.unlock();
    allowed_ = false;
    MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

bool SairokuActionAllowed(SairokuAction action)
{
    const EditBox box =
        SairokuActionRefusal(action, glSairokuChuu != 0, glSairokuKind == 0, glSairokuPauseHeld.load() != 0);
    if (!box.Shown()) {
        return true;
    }
    MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
    return false;
}
