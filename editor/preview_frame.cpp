#include "editor/preview_frame.h"

#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"

namespace {

constexpr float kPreviewScale = 0.625f;

void Halftone(FSFMBitmapDC& pic)
{
    if (pic.memDC != nullptr) {
        SetStretchBltMode(pic.memDC, HALFTONE);
        SetBrushOrgEx(pic.memDC, 0, 0, nullptr);
    }
}

void Recreate(FSFMBitmapDC& pic, const char* name, int num, int w, int h)
{
    if (pic.memDC != nullptr) {
        BmpDCDeleteByFSFM(&pic);
    }
    if (w > 0 && h > 0) {
        BmpDCCreateByFSFM(&pic, name, num, w, h, 32);
        Halftone(pic);
    }
}

}  // namespace

void PreviewPicturesCreate()
{
    const int w = static_cast<int>(static_cast<float>(glNowW) * kPreviewScale);
    const int h = static_cast<int>(static_cast<float>(glNowH) * kPreviewScale);
    const int num = glNowElNum >= 0 ? glNowElNum : 0;
    Recreate(LoadEDMotoDC, "LoadEDMotoDC Vemtra_Editor", num, w, h);
    Recreate(LoadEDSakiDC, "LoadEDSakiDC Vemtra_Editor", num, w, h);
}

int PreviewFrameMake()
{
    const int e = glNowElNum;
    if (e < 0 || e >= kElMax || glElAviFile[e] == 0) {
        return 0;
    }
    const int w = static_cast<int>(static_cast<float>(glNowW) * kPreviewScale);
    const int h = static_cast<int>(static_cast<float>(glNowH) * kPreviewScale);
    if (LoadEDSakiDC.memDC == nullptr || LoadEDSakiDC.width != w || LoadEDSakiDC.height != h) {
        PreviewPicturesCreate();
    }
    if (LoadEDSakiDC.memDC == nullptr) {
        return 0;
    }
    if (glElAviFile[e] == kElPictureMark) {
        if (LoadBmpDC[e].memDC == nullptr) {
            return 0;
        }
        StretchBlt(LoadEDSakiDC.memDC, 0, 0, w, h, LoadBmpDC[e].memDC, 0, 0, LoadBmpDC[e].width, LoadBmpDC[e].height,
                   SRCCOPY);
        GdiFlush();
        return 1;
    }
    const uint8_t* frame = ElFrameGet(e, glElLastIndex[e]);
    if (frame == nullptr) {
        return 0;
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = glElWidth[e];
    bi.bmiHeader.biHeight = glElHeight[e];
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(LoadEDSakiDC.memDC, 0, 0, w, h, 0, 0, glElWidth[e], glElHeight[e], frame, &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    GdiFlush();
    return 1;
}

void PreviewCompose()
{
    if (SairokuMemDC.memDC == nullptr) {
        BmpDCCreateByFSFM(&SairokuMemDC, "SairokuMemDC Vemtra_Editor", 0, kPreviewWidth, kPreviewHeight, 32);
        Halftone(SairokuMemDC);
    }
    if (SairokuMemDC.memDC == nullptr) {
        return;
    }
    RECT all = {0, 0, SairokuMemDC.width, SairokuMemDC.height};
    FillRect(SairokuMemDC.memDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (PreviewFrameMake()) {
        const int x = static_cast<int>(static_cast<float>(glNowX) * kPreviewScale);
        const int y = static_cast<int>(static_cast<float>(glNowY) * kPreviewScale);
        BitBlt(SairokuMemDC.memDC, x, y, LoadEDSakiDC.width, LoadEDSakiDC.height, LoadEDSakiDC.memDC, 0, 0, SRCCOPY);
    }
}
