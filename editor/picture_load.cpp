// PictureLoad and PictureConvertLoad: a still picture onto the video track,
// shown for a duration the user gives once or for every later picture.
#include <windows.h>

#include <string>

#include "common/core/sjis_path.h"
#include "common/win/file_map.h"
#include "common/win/hanyou_dialog.h"
#include "common/win/pixconv_client.h"
#include "common/win/product_folder.h"
#include "common/win/trace.h"
#include "editor/core/document.h"
#include "editor/core/document_image.h"
#include "editor/core/drop_rules.h"
#include "editor/core/load_tables.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"
#include "editor/media_message.h"
#include "editor/media_place.h"
#include "editor/timeline_view.h"

namespace {

const char* FileNamePart(const char* path)
{
    const std::size_t k = PathLastSeparator(path, true);
    return k == std::string::npos ? path : path + k + 1;
}

// Asks for the picture's duration in the parameter dialog; OK sets
// glPictureSeconds (whole seconds) and, when ticked, skips the question for
// every later picture. Cancel keeps the duration.
void PictureSecondsAsk()
{
    const std::string title = "【画像の時間を指定できます。キャンセルなら" + std::to_string(glPictureSeconds) + "秒になります】";
    SetWindowTextA(glhMainWnd, title.c_str());

    HanyouDialogBegin("（‘ v‘）/　画像の時間");
    HanyouRowAdd(kHanyouKindNumber, "分", "0", 120, 0);
    HanyouRowAdd(kHanyouKindNumber, "秒", "5", 60, 0);
    HanyouRowAdd(kHanyouKindNumber, "1/100秒", "0", 100, 0);
    HanyouRowAdd(kHanyouKindCheck, "このあとすべて同じ時間にする", "0", 0, 0);
    // No live preview while the question is open.
    void (*preview)(int32_t) = glHanyouPreviewProc;
    glHanyouPreviewProc = nullptr;
    const int32_t result = HanyouDialog(glhMainWnd);
    glHanyouPreviewProc = preview;
    if (result != 1) {
        return;
    }
    glPictureSeconds = PictureSecondsFromDialog(static_cast<int32_t>(HanyouRowValue(1)),
                                                static_cast<int32_t>(HanyouRowValue(2)),
                                                static_cast<int32_t>(HanyouRowValue(3)));
    if (HanyouRowValue(4) != 0) {
        glPictureSameTimeFlag = 1;
    }
}

// Loads the BMP into LoadBmpDC[e] at its own size. False when it cannot be
// read.
bool PictureRead(const char* bmpPath, int e)
{
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageA(nullptr, bmpPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (loaded == nullptr) {
        return false;
    }
    BITMAP bm = {};
    GetObjectA(loaded, sizeof bm, &bm);
    if (LoadBmpDC[e].memDC != nullptr) {
        BmpDCDeleteByFSFM(&LoadBmpDC[e]);
    }
    bool ok = bm.bmWidth > 0 && bm.bmHeight > 0 &&
              BmpDCCreateByFSFM(&LoadBmpDC[e], "LoadBmpDC", e, bm.bmWidth, bm.bmHeight, 32) != 0;
    if (ok) {
        HDC dc = CreateCompatibleDC(LoadBmpDC[e].memDC);
        HGDIOBJ old = SelectObject(dc, loaded);
        ok = BitBlt(LoadBmpDC[e].memDC, 0, 0, bm.bmWidth, bm.bmHeight, dc, 0, 0, SRCCOPY) != 0;
        SelectObject(dc, old);
        DeleteDC(dc);
        if (!ok) {
            BmpDCDeleteByFSFM(&LoadBmpDC[e]);
        }
    }
    DeleteObject(loaded);
    if (!ok && LoadBmpDC[e].memDC != nullptr && LoadBmpDC[e].hBmp == nullptr) {
        // The bitmap could not be made (a full disk): the record still holds
        // its drawing surface and backing file, and every later picture in
        // this slot would fail on it. Give both back.
        DeleteDC(LoadBmpDC[e].memDC);
        if (LoadBmpDC[e].hFile != nullptr && LoadBmpDC[e].hFile != INVALID_HANDLE_VALUE) {
            CloseHandle(LoadBmpDC[e].hFile);
        }
        LoadBmpDC[e] = FSFMBitmapDC{};
    }
    // The compositor reads the picture's pixels from here.
    glElPictureBits[e] = ok ? LoadBmpDC[e].pixels : nullptr;
    return ok;
}

// "前の区間と連結" on the video track for segment i: its start is
// cross-faded; segment 0 and the entry after the last never are.
void MaeRenketsuSet(int i)
{
    if (i >= 0 && i < kKukanMax) {
        glKukanRenketsu[i] = 1;
    }
    glKukanRenketsu[0] = 0;
    if (glKukanSuu < kKukanMax) {
        glKukanRenketsu[glKukanSuu] = 0;
    }
}

}  // namespace

bool PictureReadInto(const char* bmpPath, int e)
{
    return PictureRead(bmpPath, e);
}

void PictureLoad(const char* bmpPath, POINT pt, const char* namePath)
{
    const EditBox refused = PictureSlotTake(FileNamePart(namePath));
    if (refused.Shown()) {
        EditBoxShow(refused);
        return;
    }
    const int e = glLoadNum;
    BusyCursor();
    if (!glPictureSameTimeFlag) {
        PictureSecondsAsk();
    }
    const EditBox tooShort = PictureLoadRefusal(glPictureSeconds);
    if (tooShort.Shown()) {
        // The next picture asks for its length again.
        glPictureSameTimeFlag = 0;
        ArrowCursor();
        EditBoxShow(tooShort);
        return;
    }
    if (!PictureRead(bmpPath, e)) {
        const std::string text = std::string("画像ファイルの読み込みに失敗") + bmpPath;
        MediaMessage(text.c_str(), "BmpLoad", MB_OK, false);
        ArrowCursor();
        return;
    }
    PictureElementRegister(e, LoadBmpDC[e].width, LoadBmpDC[e].height);
    lstrcpynA(glElSourcePath[e], namePath, kElNameBytes);

    // The picture's sound is silence of its duration.
    const size_t samples = PictureSilenceSamples(glPictureSeconds);
    int16_t* silence = reinterpret_cast<int16_t*>(
        BufCreateByFSFM(&glElWaveBuf[e], kElWaveBlockName, e, samples * kElBytesPerSample, 0));
    if (silence != nullptr) {
        ZeroMemory(silence, samples * kElBytesPerSample);
    }
    ElSoundSet(0, e, silence, silence != nullptr ? samples : 0);
    ElWaveHdrSet(&glElWaveHdr[e], glElWaveData[e], glElWaveSize[e]);

    LoadInsertPointSet(1, pt);
    const EditBox pasteRefused = VideoLoadPlace();
    if (pasteRefused.Shown()) {
        ArrowCursor();
        EditBoxShow(pasteRefused);
        return;
    }
    PreviewPicturesRecreate();

    const int k = glNowKukanNum;
    MaeRenketsuSet(k);
    if (k + 1 < glKukanSuu) {
        MaeRenketsuSet(k + 1);
    }
    KukanThumbnail(e, k);
    DebugTrace("PictureLoad glLoadNum glElLength glKukanSuu glTotalFrames glPictureSeconds", e,
               static_cast<long>(glElLength[e]), glKukanSuu, static_cast<long>(glTotalFrames), glPictureSeconds);
    VideoLoadViewRefresh(0);
    SetWindowTextA(glhMainWnd, "（‘ v‘）/　------ 右クリックするとコピー、貼り付けなどのメニューが出ます。------");
}

void PictureConvertLoad(const char* path, POINT pt)
{
    // A conversion that fails must not leave the previous picture to be
    // loaded in place of this one.
    char bmpPath[MAX_PATH];
    ProductPath(bmpPath, "\\PXが変換保存.bmp");
    DeleteFileA(bmpPath);
    lstrcpynA(bmpPath, path, MAX_PATH);
    PixconvConvert(glhPixconvWnd, bmpPath);
    PictureLoad(bmpPath, pt, path);
}
