/*
 * Walks the user through enabling a recording device with a chain of picture message boxes and
 * plain message boxes. RecDeviceGuide enters GuideRun, which shows two introduction boxes and then
 * up to two yes/no questions. A yes leads to StereoMixerGuide, which always ends the program, and
 * two noes lead to RealtekSteps. The startup flag decides whether a cancel ends the program or
 * returns to the main window.
 */
#include "recorder/setup_guide.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "recorder/picture_message_box.h"
#include "recorder/recorder_globals.h"

namespace {

// The same values as IDYES, IDNO and IDCANCEL; PicMB's answers are compared with them.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr int kCancel = 2;
constexpr int kClosed = 0;

// A guide picture of the parts folder.
const char* Picture(const char* tail)
{
    // One static buffer: each call overwrites the last path, so the result must be used before the
    // next call.
    static char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s%s", glBuhinFolder, tail);
    return path;
}

[[noreturn]] void ProgramEnd()
{
    // std::exit runs static destructors and atexit handlers, but the locals of the calling frames
    // are not destroyed.
    std::exit(0);
}

// The driver-download steps 5 to 12. A cancel, or "yes" at the end, leaves
// the guide: the start-up variant ends the program, the menu variant goes
// back to the main window.
void RealtekSteps(bool startup)
{
    struct Step {
        const char* title;
        const char* text;
    };
    static const Step kSteps[] = {
        {"（；‘ v‘）/ステミキが出ない！",
         "ドライバをダウンロードすると使える場合があります。\r\nまず、「REALTEK」というサイトに行ってください。カニのマークの英語のサイトです。"},
        {"（；‘ v‘）/REALTEK", "上の方にある「Downloads」を押してください。"},
        {"（；‘ v‘）/REALTEK", "「High Definition Audio Codecs（SoftWare）」を押してください。"},
        {"（；‘ v‘）/REALTEK", "「I accept to the above」にチェックを入れて「Next」を押します。"},
        {"（；‘ v‘）/REALTEK",
         "一覧の中からお使いのＯＳのビット数を探します。\r\nVistaなら32bit,Windows8なら64bitです。\r\nWindows7でbit数がわからない場合はPC画面左下の「スタート」→「コントロールパネル」→「システムとセキュリティ」→「システム」\r\nビット数は「システムの種類」などというところに書いてあります。\r\n"},
        {"（；‘ v‘）/REALTEK", "その行の右の方にあるCNとかUS3など押せるところを押してください。"},
        {"（；‘ v‘）/REALTEK", "画面下に出る「実行」を押すとダウンロードとインストールが始まります。"},
    };
    // Each pass shows all seven steps in order; a NO at the final question starts the pass again
    // from the first step.
    for (;;) {
        for (const Step& s : kSteps) {
            if (MessageBoxA(nullptr, s.text, s.title, MB_TOPMOST | MB_OKCANCEL) == IDCANCEL) {
                if (startup) {
                    ProgramEnd();
                }
                return;
            }
        }
        // YES, CANCEL and the close box all leave the guide the same way; only NO repeats the
        // steps.
        const int answer = MessageBoxA(nullptr,
                                       "インストールが終わったらもう一度起動してください。Vemtraはいったん閉じます。よろしいですか？もう一度REALTEKの説明をはじめから見たい場合は「NO」を押してください。",
                                       "（；‘ v‘）/REALTEK", MB_TOPMOST | MB_YESNOCANCEL);
        if (answer == IDNO) {
            continue;
        }
        if (startup) {
            ProgramEnd();
        }
        return;
    }
}

// The device steps 1 to 4 and what follows them.
void GuideRun(bool startup)
{
    PicMB(nullptr,
          startup ? "（‘ v‘）/　PC（パソコン）の録音デバイスが無効です。\r\nVemtraで録音するためには録音デバイスを有効にする必要があります。\r\nこれから説明いたします。"
                  : "（‘ v‘）/　Vemtra_Freeで録音するためには録音デバイスを有効にする必要があります。\r\nこれから説明いたします。",
          startup ? "Vemtroをご利用いただきありがとうございます。" : "Vemtro_Freeをご利用いただきありがとうございます。",
          "", kPicMBOk);
    PicMB(nullptr,
          "（‘ v‘）/　タスクトレイ（通常はPC画面右下）にあるスピーカのアイコンを右クリックして、録音デバイスを選択してください。\r\nまたは、画面左下の「スタート」→「コントロールパネル」→「ハードウェアとサウンド」または「サウンドとオーディオデバイス」→「オーディオデバイスの管理」→「録音」",
          startup ? "Vemtroの準備の説明" : "Vemtro_Freeの準備の説明", Picture("\\スピーカ右クリック.bmp"), kPicMBOk);

    struct Question {
        const char* title;
        const char* text;
        const char* picture;
    };
    const Question questions[] = {
        {"ステレオミキサーがありますか？",
         "録音デバイス画面に「ステレオミキサー」など(マイク、ライン以外)の録音デバイスがありますか？",
         "\\録音デバイス.bmp"},
        {"（；‘ v‘）/無い場合",
         "無い場合は空白で右クリックして「無効なデバイスの表示」をします。\r\n「ステレオミキサー」などの録音デバイスが出ましたか？",
         "\\無効なデバイスの表示　.bmp"},
    };
    for (const Question& q : questions) {
        // Example: at start-up, No to the first question goes on to the second; No again falls
        // through to RealtekSteps, while Cancel ends the program.
        const int answer = PicMB(nullptr, q.text, q.title, Picture(q.picture), kPicMBYesNoCancel);
        if (answer == kYes) {
            // StereoMixerGuide ends the program, so no code after this call runs.
            StereoMixerGuide();
        }
        if (answer == kCancel && startup) {
            ProgramEnd();
        }
        // Here the guide also ends on a cancel in the menu variant and on the close box (0) in
        // either variant.
        if (answer != kNo) {
            return; // cancelled or closed
        }
    }
    RealtekSteps(startup);
}

}  // namespace

void RecDeviceGuide(int startup)
{
    if (startup) {
        GuideRun(true);
        return;
    }
    // Only the menu variant hides the main window, and it shows it again when the guide returns.
    ShowWindow(glhMainWnd, SW_HIDE);
    GuideRun(false);
    ShowWindow(glhMainWnd, SW_SHOW);
}

void StereoMixerGuide()
{
    // Repeats the enable step for as long as the user picks "back" on the volume step.
    for (;;) {
        PicMB(nullptr, "「ステレオミキサー」などの録音デバイスを右クリックして「有効」を押してください",
              "（‘ v‘）/ステミキが出た！", Picture("\\ステレオミキサー右クリック.bmp"), kPicMBOk);
        const int answer = PicMB(nullptr,
                                 "ボリューム設定をします。「ステレオミキサー」などの録音デバイスをもう一度右クリックして「プロパティ」を押してください。",
                                 "（‘ v‘）/ボリューム設定", Picture("\\ステレオミキサー右クリック 有効.bmp"), kPicMBNextBack);
        if (answer == kNo) {
            continue; // "前に戻る"
        }
        // Here a cancel ends the program in both variants, not only at start-up.
        if (answer == kCancel) {
            ProgramEnd();
        }
        break; // "次に進む" or the close box
    }
    PicMB(nullptr,
          "「ステレオミキサー」なら、上の方に書いてある「レベル」をクリックして音量を70くらいにしてください。\r\nこれが録音の音量です。あとでも調節できます。",
          "（‘ v‘）/ボリューム設定", Picture("\\ステレオミキサーの音量.bmp"), kPicMBOk);
    MessageBoxA(nullptr, "いったんVemtra_Freeを閉じます。もう一度Vemtra_Freeを起動してください。", "（‘ v‘）/ボリューム設定",
                MB_TOPMOST);
    ProgramEnd();
}
