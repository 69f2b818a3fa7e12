#include "editor/editor_resources.h"

#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/media_load.h"
#include "editor/undo_commands.h"

void EditorPicturesCreate()
{
    for (int i = 0; i < kKukanMax; ++i) {
        if (BmpDCCreateByFSFM(&glhKukanBmpDC[i], "glhKukanBmpDC Vemtra_Editor", i, kThumbSize, kThumbSize, 32)) {
            glKukanThumbBits[i] = glhKukanBmpDC[i].pixels;
        }
        if (BmpDCCreateByFSFM(&glhWaveKukanBmpDC[i], "glhWaveKukanBmpDC Vemtra_Editor", i, glTimeBarWidth,
                              kWaveStripHeight, 32)) {
            glWaveKukanStripBits[i] = glhWaveKukanBmpDC[i].pixels;
        }
    }
}

void EditorPicturesRelease()
{
    BmpDCDeleteByFSFM(&LoadEDMotoDC);
    BmpDCDeleteByFSFM(&LoadEDSakiDC);
    BmpDCDeleteByFSFM(&MainWndMemDC);
    for (int i = 0; i < kKukanMax; ++i) {
        BmpDCDeleteByFSFM(&glhKukanBmpDC[i]);
        BmpDCDeleteByFSFM(&glhWaveKukanBmpDC[i]);
        if (LoadBmpDC[i].memDC != nullptr) {
            BmpDCDeleteByFSFM(&LoadBmpDC[i]);
        }
    }
    BmpDCDeleteByFSFM(&SairokuMemDC);
}

void ElementsRelease()
{
    MediaElementsRelease();
}

void EditorDropFiles(HDROP drop)
{
    // Elements exist only from the first drop on: their release by the
    // document (through the undo history, which holds what a step may bring
    // back) is installed before it.
    UndoInstall();
    DropFiles(drop);
}
