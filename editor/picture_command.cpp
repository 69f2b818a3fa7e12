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
    TitleMessage(glhMainWnd, "(ﾟーﾟ)　●●●● 画像ファイルはデスクトップに出ます。●●●● (ﾟーﾟ)", 10);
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
    if (std::strlen(path) >= MAX_PATH) {
        return;
    }
    GdiFlush();
    BmpSaveByDIBS(path, LoadEDSakiDC.pixels, LoadEDSakiDC.width, LoadEDSakiDC.height);
}
