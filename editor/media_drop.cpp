// DropFiles: the WM_DROPFILES handler. The files of one drop are loaded in
// sorted order; the drop height chooses the track of the AVI and WAV files.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "editor/core/drop_rules.h"
#include "editor/editor_globals.h"
#include "editor/media_load.h"
#include "editor/media_place.h"
#include "editor/project_open.h"

void DropFiles(HDROP drop)
{
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    // The first 50 in sorted order, whatever order the shell reports.
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = {};
        DragQueryFileA(drop, i, path, MAX_PATH);
        paths.emplace_back(path);
    }
    paths = DropOrder(paths);
    glDropFileSuu = static_cast<int32_t>(paths.size());

    POINT pt = {};
    DragQueryPoint(drop, &pt);
    const uint8_t dropTrack = DropTrackFromY(pt.y);

    bool finished = true;
    for (glDropIndex = 0; glDropIndex < glDropFileSuu && finished; ++glDropIndex) {
        // A WAV sent from the video row to the audio track leaves the row
        // of the files after it as it was.
        glDropTrack = dropTrack;
        const char* path = paths[static_cast<size_t>(glDropIndex)].c_str();
        switch (DropActionChoose(path, glDropTrack)) {
        case DropAction::kPicture:
            PictureLoad(path, pt, path);
            break;
        case DropAction::kPictureConvert:
            PictureConvertLoad(path, pt);
            break;
        case DropAction::kWave:
            WaveLoad(path, pt);
            break;
        case DropAction::kAvi:
            finished = AviLoad(path, pt) != 0;
            break;
        case DropAction::kWaveFromVideoRow:
            glDropTrack = 2;
            WaveLoad(path, pt);
            break;
        case DropAction::kProject:
            ProjectFileOpen(path);
            finished = false;
            break;
        case DropAction::kWrong:
            EditBoxShow(MachigaiDropBox());
            finished = false;
            break;
        }
    }
    DragFinish(drop);
    if (finished) {
        TitleMessage(glhMainWnd,
                     "（‘ v‘）/　------ 削除したい部分や効果を付けたい部分があったら、その部分を区切ってください（元のファイルは変化しません）★追加したいファイルをドロップできます。------",
                     3);
    }
}
