/*
 * Window-side part of the editing commands. Each command calls its table operation in editor/core,
 * shows any refusal box that comes back, and otherwise ends in ViewRefresh. ViewRefresh rebuilds
 * the regions, the strips, the position controls and the total time. glWaveTrackFlag decides per
 * command whether the audio track or the video track is edited. The picture length command reads
 * minutes, seconds and hundredths from the general dialog. It passes PictureSilenceMake to
 * PictureLengthApply to rebuild a picture element's silent sound.
 */
#include "editor/edit_commands.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "common/win/hanyou_dialog.h"
#include "common/win/trace.h"
#include "editor/core/document.h"
#include "editor/core/kukan_edit.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/kukan_step.h"
#include "editor/core/load_tables.h"
#include "editor/core/picture_length.h"
#include "editor/core/popup_items.h"
#include "editor/core/soroe_mode.h"
#include "editor/core/timebar_geometry.h"
#include "editor/audio_decode.h"
#include "editor/drop_layout.h"
#include "editor/editor_globals.h"
#include "editor/fade_commands.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"
#include "editor/media_message.h"
#include "editor/preview_frame.h"
#include "editor/preview_sound.h"
#include "editor/timeline_view.h"

namespace {

const char* const kKugiruText =
    "（‘ v‘）/　■■■　別の区間を選択（ピンク色）したいときは、その区間をクリックしてください。　■■■　動画ファイル(avi)の後ろをカットするだけなら、後ろの区間をピンクにして右クリックします。";
const char* const kWaveKugiruText =
    "（‘ v‘）/　■■　別の区間を選択（ピンク色）したいときは、その区間をクリックしてください。　■■　動画の後ろをカットするだけなら、後ろの区間をピンクにして右クリックし削除して保存";
const char* const kCopyText =
    "（‘ v‘）/　●●●貼り付けたい場所にスライダ（白いやつ）を移動させて、右クリックして「貼り付け」を選択してください。";

// Nothing shows unless the box is set; the topmost flag picks MB_TOPMOST over a plain MB_OK.
void BoxShow(const EditBox& box)
{
    if (box.Shown()) {
        MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), box.topmost ? MB_TOPMOST : MB_OK);
    }
}

void UpDownPos(int id, uint32_t pos)
{
    SendMessageA(MainItem(id), UDM_SETPOS32, 0, static_cast<LPARAM>(pos));
}

// The boundaries of both tracks as one trace line each, for diagnosis.
void BoundariesTrace()
{
    std::string text = "Kukan";
    for (int k = 0; k < glKukanPosSuu && k < kKukanPosMax; ++k) {
        text += " " + std::to_string(glKukanPos[k]);
    }
    text += " | Wave";
    for (int k = 0; k < glWaveKukanPosSuu && k < kKukanPosMax; ++k) {
        // A trailing "g" marks a boundary that starts a gap, meaning a negative element number.
        // The k < glWaveKukanSuu test is needed because there is one more boundary than segments.
        text += " " + std::to_string(glWaveKukanPos[k]) + (k < glWaveKukanSuu && glWaveKukanElNum[k] < 0 ? "g" : "");
    }
    text += "\r\n";
    OutputDebugStringA(text.c_str());
}

// What every command ends with: regions, the changed segment's thumbnail,
// the strips (their widths follow the scale), the position controls and
// the total time.
void ViewRefresh(int thumbKukan)
{
    TimeBarRgnSakusei();
    WaveTimeBarRgnSakusei();
    // Passing -1 skips the thumbnail: the callers do this for audio changes and for commands that
    // move several segments.
    if (thumbKukan >= 0 && thumbKukan < glKukanSuu) {
        KukanThumbnail(glKukanElNum[thumbKukan], thumbKukan);
    }
    for (int i = 0; i < glWaveKukanSuu; ++i) {
        // Gaps have no element, so they get no strip.
        if (glWaveKukanElNum[i] >= 0) {
            WaveKukanStripMake(glWaveKukanElNum[i], i);
        }
    }
    UpDownRangeSet(0, 1);
    UpDownRangeSet(1, 1);
    UpDownPos(kIdUpDown, glNowIndex);
    UpDownPos(kIdWaveUpDown, glWaveNowIndex);
    // The slider x positions are recomputed from the indices, because the scale may have changed
    // with the tables.
    glSliderX = PosToX(glNowIndex);
    glWaveSliderX = PosToX(glWaveNowIndex);
    PositionTextsShow();
    TotalTimeShow();
    BoundariesTrace();
    NowKukanRefresh(); // the selected segment's settings for the preview picture
}

void Split()
{
    BusyCursor();
    const bool wave = glWaveTrackFlag == 1;
    // A shown box means the split was refused and nothing changed, so the view is left as it was.
    const EditBox b = KukanSplit();
    if (b.Shown()) {
        ArrowCursor();
        BoxShow(b);
        return;
    }
    ViewRefresh(wave ? -1 : glNowKukanNum);
    TitleMessage(glhMainWnd, wave ? kWaveKugiruText : kKugiruText, 3);
    ArrowCursor();
}

void Copy()
{
    if (glWaveTrackFlag == 1) {
        const EditBox b = WaveKukanCopy();
        if (b.Shown()) {
            BoxShow(b);
            return;
        }
    } else {
        KukanCopy();
    }
    // The hint appears only when the copy buffer actually holds a segment.
    if (glCopyKukan.valid) {
        TitleMessage(glhMainWnd, kCopyText, 10);
    }
}

void Paste()
{
    const bool wave = glWaveTrackFlag == 1;
    // The busy cursor is shown only when the track still has room.
    if ((wave ? glWaveKukanSuu : glKukanSuu) < kKukanMax) {
        BusyCursor();
    }
    int32_t k = -1;
    const EditBox b = wave ? WaveKukanPaste(&k) : KukanPaste(&k);
    ArrowCursor();
    if (b.Shown()) {
        BoxShow(b);
        ViewRefresh(-1); // a split before a refused paste stays
        return;
    }
    // With no box and no pasted index there is nothing to redraw.
    if (k < 0) {
        return;
    }
    if (!wave) {
        // Only video changes need the preview pictures built again.
        PreviewPicturesCreate();
    }
    ViewRefresh(wave ? -1 : k);
}

void Delete()
{
    BusyCursor();
    if (glWaveTrackFlag == 1) {
        WaveKukanDelete();
    } else {
        KukanDelete();
        PreviewPicturesCreate();
    }
    ViewRefresh(-1);
    ArrowCursor();
}

void Cut()
{
    const bool wave = glWaveTrackFlag == 1;
    const EditBox b = wave ? WaveKukanCut() : KukanCut();
    if (b.Shown()) {
        BoxShow(b);
        return;
    }
    if (!wave) {
        PreviewPicturesCreate();
    }
    ViewRefresh(-1);
}

void Step(int direction)
{
    KukanStep(direction);
    if (glWaveTrackFlag == 1) {
        UpDownPos(kIdWaveUpDown, glWaveNowIndex);
        InvalidateRect(glhMainWnd, nullptr, FALSE);
    } else {
        NowKukanRefresh();
    }
}

}  // namespace

// A picture's new silence of `samples` samples in its file-backed block.
void PictureSilenceMake(int32_t el, size_t samples)
{
    // The old block is freed before a new one is made for the same slot. When creation fails, the
    // element's sound becomes null with 0 samples. The wave header then follows whatever
    // ElSoundSet stored.
    BufDeleteByFSFM(&glElWaveBuf[el]);
    int16_t* silence = reinterpret_cast<int16_t*>(
        BufCreateByFSFM(&glElWaveBuf[el], kElWaveBlockName, el, samples * kElBytesPerSample, 0));
    if (silence != nullptr) {
        ZeroMemory(silence, samples * kElBytesPerSample);
    }
    ElSoundSet(0, el, silence, silence != nullptr ? samples : 0);
    ElWaveHdrSet(&glElWaveHdr[el], glElWaveData[el], glElWaveSize[el]);
}

namespace {

void PictureLengthChange()
{
    // The compact layout is left first, so the dialog opens over the full window.
    if (glDropLayoutFlag) {
        DropLayoutToggle();
    }
    PreviewSoundStop();
    // With nothing loaded, a box is shown and the document stays unchanged.
    if (glLoadSuu == 0) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　画像がドロップされていないので調節するモノがありません", "明るさ",
                    MB_TOPMOST);
        return;
    }
    NowLookup();
    const PictureLengthFields f = PictureLengthNow();
    TitleMessage(glhMainWnd, "★●★　区間の長さを変えられるのは画像だけです。★●★", 3);
    HanyouDialogBegin("画像区間の長さ");
    HanyouRowAdd(kHanyouKindNumber, "分", std::to_string(f.minutes).c_str(), 120, 0);
    HanyouRowAdd(kHanyouKindNumber, "秒", std::to_string(f.seconds).c_str(), 60, 0);
    HanyouRowAdd(kHanyouKindNumber, "1/100秒", std::to_string(f.hundredths).c_str(), 100, 0);
    HanyouRowAdd(kHanyouKindRadio, "今の区間にかける", "1", 0, 0);
    HanyouRowAdd(kHanyouKindRadio, "全ての画像区間にかける", "0", 0, 0);
    // The dialog's preview callback is detached while it runs and put back afterwards, whatever
    // the result.
    void (*preview)(int32_t) = glHanyouPreviewProc;
    glHanyouPreviewProc = nullptr;
    const int32_t result = HanyouDialog(glhMainWnd);
    glHanyouPreviewProc = preview;
    // Only result 1 applies the change; any other result cancels it.
    if (result != 1) {
        return;
    }
    // The dialog rows count from 1: 1 is minutes, 2 seconds, 3 hundredths; row 5 is the "all
    // picture segments" radio button.
    const float t = PictureLengthSeconds(static_cast<int32_t>(HanyouRowValue(1)),
                                         static_cast<int32_t>(HanyouRowValue(2)),
                                         static_cast<int32_t>(HanyouRowValue(3)));
    const bool all = HanyouRowValue(5) != 0;
    PictureLengthApply(t, all, PictureSilenceMake);
    ViewRefresh(glNowKukanNum);
}

}  // namespace

void EditViewRefreshAll()
{
    // Every segment's thumbnail is redrawn, not just the selected one.
    for (int i = 0; i < glKukanSuu; ++i) {
        KukanThumbnail(glKukanElNum[i], i);
    }
    PreviewPicturesCreate();
    // The lookups run before ViewRefresh, which reads the current positions.
    NowLookup();
    WaveNowLookup();
    ViewRefresh(-1);
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}

void KugiruCommand()
{
    Split();
}

void RightClickCommand(int id)
{
    switch (id) {
    case kPopupCopy: Copy(); break;
    case kPopupPaste: Paste(); break;
    case kPopupDelete: Delete(); break;
    case kPopupCut: Cut(); break;
    case kPopupMaeKukan: Step(-1); break;
    case kPopupTsugiKukan: Step(1); break;
    case kPopupKukanNagasa:
        // Segment length can only be changed on the video track.
        if (glWaveTrackFlag == 0) {
            PictureLengthChange();
        }
        break;
    case kPopupOtoZurashi: OtoZurashiCommand(); break;
    default: break;
    }
}

void SoroeCommand(int id)
{
    PreviewSoundStop();
    const SoroeChange c = id == kMenuSoroeDouga ? SoroeDouga() : SoroeOto();
    // State 2 checks the item and state 3 unchecks it without changing whether it is enabled.
    MenuItemSet("", glhMainMenu, kMenuSoroeDouga, c.videoChecked ? 2 : 3);
    MenuItemSet("", glhMainMenu, kMenuSoroeOto, c.audioChecked ? 2 : 3);
    TotalTimeShow();  // the result ends with the track it names
    TitleMessage(glhMainWnd, c.text, c.speed);
}
