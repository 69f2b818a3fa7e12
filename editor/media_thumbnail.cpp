// KukanThumbnail: the small picture of a video segment.
#include <windows.h>

#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"

void KukanThumbnail(int e, int i)
{
    // An element or segment index out of range, or a segment that has no thumbnail picture, draws
    // nothing.
    if (e < 0 || e >= kElMax || i < 0 || i >= kKukanMax || glhKukanBmpDC[i].memDC == nullptr) {
        return;
    }
    HDC thumb = glhKukanBmpDC[i].memDC;
    SetStretchBltMode(thumb, HALFTONE);
    SetBrushOrgEx(thumb, 0, 0, nullptr);
    // A still picture has no frames: the whole BMP is shrunk to 38 x 38, whatever the segment's
    // start.
    if (glElAviFile[e] == kElPictureMark) {
        if (LoadBmpDC[e].memDC != nullptr) {
            StretchBlt(thumb, 0, 0, kThumbSize, kThumbSize, LoadBmpDC[e].memDC, 0, 0, LoadBmpDC[e].width,
                       LoadBmpDC[e].height, SRCCOPY);
            GdiFlush();
        }
        return;
    }
    // The segment's first source frame, read as 32-bit rows of the element's size; a positive
    // biHeight means bottom-up order.
    const uint8_t* frame = ElFrameGet(e, static_cast<uint32_t>(glKukanElStart[i]));
    if (frame == nullptr) {
        return; // the old pixels stay
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = glElWidth[e];
    bi.bmiHeader.biHeight = glElHeight[e];
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(thumb, 0, 0, kThumbSize, kThumbSize, 0, 0, glElWidth[e], glElHeight[e], frame, &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    // Flushes the batched GDI drawing so the thumbnail's pixels are complete before anything reads
    // them.
    GdiFlush();
}
