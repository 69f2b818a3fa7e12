/*
 * Composes the frame at the video slider into the preview canvas SairokuMemDC. LoadEDMotoDC and
 * LoadEDSakiDC are working pictures at 0.625 of the display size, handed to the compositor as its
 * preview pair. PreviewCompose clears the canvas to black and recreates the working pictures
 * whenever their size no longer matches. It then runs the compositor on the current element with
 * the selected segment's mirror flags. glPreviewDrawn records whether the compositor ran, and
 * PreviewFrameMake reports it as 1 or 0. During a render nothing is drawn, because the
 * compositor's buffers belong to the render.
 */
#include "editor/preview_frame.h"

#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"

namespace {

// A display of 853 x 480 maps onto the full 533 x 300 canvas: 853 x 0.625 = 533.1, truncated to
// 533, and 480 x 0.625 = 300.
constexpr float kPreviewScale = 0.625f;
bool glPreviewDrawn = false;

// A picture that does not exist gives an empty view, so the compositor gets no pointer to stale
// pixels.
DibView View(const FSFMBitmapDC& pic)
{
    return pic.memDC != nullptr ? DibView{pic.pixels, pic.width, pic.height} : DibView{};
}

void Halftone(FSFMBitmapDC& pic)
{
    if (pic.memDC != nullptr) {
        SetStretchBltMode(pic.memDC, HALFTONE);
        SetBrushOrgEx(pic.memDC, 0, 0, nullptr);
    }
}

// A zero size leaves the picture deleted and absent, so View then hands out an empty view.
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
    // The cast truncates: a width of 101 gives 63.125, which becomes 63.
    const int w = static_cast<int>(static_cast<float>(glNowW) * kPreviewScale);
    const int h = static_cast<int>(static_cast<float>(glNowH) * kPreviewScale);
    // With no current element the pictures are numbered 0.
    const int num = glNowElNum >= 0 ? glNowElNum : 0;
    Recreate(LoadEDMotoDC, "LoadEDMotoDC Vemtra_Editor", num, w, h);
    Recreate(LoadEDSakiDC, "LoadEDSakiDC Vemtra_Editor", num, w, h);
    glComposePair[kPairPreview] = WorkPair{View(LoadEDMotoDC), View(LoadEDSakiDC)};
}

int PreviewFrameMake()
{
    PreviewCompose();
    return glPreviewDrawn ? 1 : 0;
}

void PreviewCompose()
{
    // Cleared first so that every early return reports "not drawn".
    glPreviewDrawn = false;
    if (glSairokuChuu) {
        return; // the compositor's canvas and frames are the render's now
    }
    if (SairokuMemDC.memDC == nullptr) {
        BmpDCCreateByFSFM(&SairokuMemDC, "SairokuMemDC Vemtra_Editor", 0, kComposePreviewWidth, kComposePreviewHeight, 32);
        Halftone(SairokuMemDC);
    }
    if (SairokuMemDC.memDC == nullptr) {
        return;
    }
    RECT all = {0, 0, SairokuMemDC.width, SairokuMemDC.height};
    // The black fill comes before the checks, so a slider with no element or segment under it
    // shows a black canvas.
    FillRect(SairokuMemDC.memDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    GdiFlush();
    int32_t e = glNowElNum;
    if (e < 0 || e >= kElMax || glElAviFile[e] == 0 || glNowKukanNum < 0 || glNowKukanNum >= kKukanMax) {
        return;
    }
    const int w = static_cast<int>(static_cast<float>(glNowW) * kPreviewScale);
    const int h = static_cast<int>(static_cast<float>(glNowH) * kPreviewScale);
    // The working pictures are rebuilt only when their size differs from the current display size
    // x 0.625.
    if (LoadEDSakiDC.memDC == nullptr || LoadEDSakiDC.width != w || LoadEDSakiDC.height != h) {
        PreviewPicturesCreate();
    }
    if (LoadEDSakiDC.memDC == nullptr) {
        return;
    }
    glComposeCanvas = View(SairokuMemDC);
    glComposePair[kPairPreview] = WorkPair{View(LoadEDMotoDC), View(LoadEDSakiDC)};
    // The stored mirror flags of the selected segment; the rest are the
    // current values (the live preview of an open dialog writes them).
    int32_t lr = glKukanHantenLR[glNowKukanNum], ud = glKukanHantenUD[glNowKukanNum];
    // A still picture passes no frame reader; the compositor takes its pixels from elsewhere.
    glPreviewDrawn = ComposeFrame(e, glElAviFile[e] == kElPictureMark ? nullptr : glElGetFrame[e].get(),
                                  glElLastIndex[e], glNowX, glNowY, glNowW, glNowH, glNowGenteiLeft, glNowGenteiTop,
                                  glNowGenteiRight, glNowGenteiBottom, lr, ud, 0);
}
