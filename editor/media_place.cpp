/*
 * Holds the steps every media load shares around the document's table work. LoadInsertPointSet
 * turns the drop point into an insertion index, measured against the bounding boxes of the target
 * track's segment regions. PreviewPicturesRecreate then rebuilds the fixed-size canvas before the
 * working pictures that follow the new display size. VideoLoadViewRefresh and WaveLoadViewRefresh
 * bring the up-down, frame text, time-bar regions and audio strips into line with the grown track,
 * then repaint.
 */
#include "editor/media_place.h"

#include <commctrl.h>

#include <string>

#include "editor/core/compose_frame.h"
#include "editor/core/document.h"
#include "editor/core/drop_rules.h"
#include "editor/editor_globals.h"
#include "editor/media_message.h"
#include "editor/preview_frame.h"
#include "editor/timeline_view.h"

namespace {

void HalftoneSet(FSFMBitmapDC* dc)
{
    if (dc->memDC != nullptr) {
        SetStretchBltMode(dc->memDC, HALFTONE);
        SetBrushOrgEx(dc->memDC, 0, 0, nullptr);
    }
}

// An old picture is deleted first, and a zero or negative size is raised to 1 so that a picture
// always gets created. Halftone mode must be followed by the brush-origin reset for halftone
// stretching to line up.
void PictureRecreate(FSFMBitmapDC* dc, const char* name, int num, int width, int height)
{
    if (dc->memDC != nullptr) {
        BmpDCDeleteByFSFM(dc);
    }
    BmpDCCreateByFSFM(dc, name, num, width > 0 ? width : 1, height > 0 ? height : 1, 32);
    HalftoneSet(dc);
}

// The strips of every audio segment: their widths follow the scale, which
// a load into either track may have changed.
void WaveStripsRedraw()
{
    for (int i = 0; i < glWaveKukanSuu; ++i) {
        if (glWaveKukanElNum[i] >= 0) {
            WaveKukanStripMake(glWaveKukanElNum[i], i);
        }
    }
}

}  // namespace

void EditBoxShow(const EditBox& box)
{
    if (box.Shown()) {
        MediaMessage(box.text.c_str(), box.title.c_str(), box.topmost ? MB_TOPMOST : MB_OK);
    }
}

void LoadInsertPointSet(uint8_t track, POINT pt)
{
    // Boxes are capped at kKukanMax entries; a segment without a region gives an all-zero box
    // rather than a stale one.
    RgnBox boxes[kKukanMax] = {};
    const int32_t count = track == 1 ? glKukanSuu : glWaveKukanSuu;
    HRGN* regions = track == 1 ? KukanRgn : WaveKukanRgn;
    for (int32_t i = 0; i < count && i < kKukanMax; ++i) {
        RECT r = {};
        if (regions[i] != nullptr) {
            GetRgnBox(regions[i], &r);
        }
        boxes[i] = {r.left, r.top, r.right, r.bottom};
    }
    const int32_t previous = track == 1 ? glNowKukanNum : glWaveNowKukanNum;
    // The segment current before the drop and glDropIndex both go to the drop rules along with the
    // boxes, so the index depends on more than the point alone.
    DropInsertPointSet(track, DropInsertIndex(boxes, count, pt.x, pt.y, glDropIndex, previous));
}

void PreviewPicturesRecreate()
{
    // The canvas keeps its fixed preview size; only the working pictures made next follow the new
    // segment's display size.
    PictureRecreate(&SairokuMemDC, "SairokuMemDC Vemtra_Editor", 0, kComposePreviewWidth, kComposePreviewHeight);
    PreviewPicturesCreate();
}

void VideoLoadViewRefresh(int halve)
{
    UpDownRangeSet(0, halve);
    // The position and the frame text both show glNowIndex, which the load may have moved.
    SendMessageA(MainItem(kIdUpDown), UDM_SETPOS32, 0, static_cast<LPARAM>(glNowIndex));
    SetWindowTextA(MainItem(kIdKoma), std::to_string(glNowIndex).c_str());
    TimeBarRgnSakusei();
    WaveTimeBarRgnSakusei();
    // Both tracks' regions are rebuilt because a video load can change the scale that the audio
    // strips are drawn at.
    WaveStripsRedraw();
    PositionTextsShow();
    // FALSE skips erasing the background; the paint draws the whole client area.
    InvalidateRect(glhMainWnd, nullptr, FALSE);
    ArrowCursor();
    TotalTimeShow();
}

void WaveLoadViewRefresh()
{
    UpDownRangeSet(1, 1);
    SendMessageA(MainItem(kIdWaveUpDown), UDM_SETPOS32, 0, static_cast<LPARAM>(glWaveNowIndex));
    SetWindowTextA(MainItem(kIdWaveKoma), std::to_string(glWaveNowIndex).c_str());
    TimeBarRgnSakusei();
    WaveTimeBarRgnSakusei();
    WaveStripsRedraw();
    PositionTextsShow();
    InvalidateRect(glhMainWnd, nullptr, FALSE);
}
