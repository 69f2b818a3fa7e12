#include "editor/picture_command.h"

#include <cstdio>
#include <cstring>

#include "common/core/sjis_path.h"
#include "common/win/bmp_save.h"
#include "editor/core/document.h"
#include "editor/editor_globals.h"
#include "editor/preview_frame.h"

namespace {

// The file-name part of a path (the whole text when it has no folder).
const char* FileNamePart(const char* path)
{
    const std::size_t k = PathLastSeparator(path);
    return k == std::string::npos ? path : path + k + 1;
}

}  // namespace

void GazouFileCommand()
{
    // Nothing loaded means no frame: no empty picture is written.
    if (glLoadSuu == 0 || glNowElNum < 0 || glNowElNum >= kElMax || glElAviFile[glNowElNum] == 0) {
        return;
    }
    PreviewFrameMake();
    if (LoadEDSakiDC.pixels == nullptr || LoadEDSakiDC.width <= 0 || LoadEDSakiDC.height <= 0) {
        return;
    }
    char path[MAX_PATH * 2];
    std::snprintf(path, sizeof path, "%s\\%s%06d%s", glDesktopFolder, FileNamePart(glElName[glNowElNum]),
                  static_cast<int>(glNowIndexInNowEl), ".bmp");
    // The hint says where the picture is only when it is there.
    if (std::strlen(path) >= MAX_PATH) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　ファイル名が長すぎるので、画像ファイルを作れません。", "画像ファイルにする", MB_OK);
        return;
    }
    GdiFlush();
    if (!BmpSaveByDIBS(path, LoadEDSakiDC.pixels, LoadEDSakiDC.width, LoadEDSakiDC.height)) {
        MessageBoxA(glhMainWnd, "（；‘ v‘）/　画像ファイルをデスクトップに書き込めませんでした。（ドライブの空きがないかもしれません）",
                    "画像ファイルにする", MB_OK);
        return;
    }
    TitleMessage(glhMainWnd, "(ﾟーﾟ)　●●●● 画像ファイルはデスクトップに出ます。●●●● (ﾟーﾟ)", 10);
}
