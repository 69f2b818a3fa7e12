#include "recorder/scene_still.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/core/bmp_file.h"
#include "common/win/product_folder.h"
#include "recorder/capture_state.h"
#include "recorder/main_controls.h"
#include "recorder/range_window.h"
#include "recorder/recorder_globals.h"

FSFMBitmapDC glSceneGazouDC[kSceneStillMax];
std::atomic<int32_t> glSceneCount{0};
uint32_t glSceneTime[kSceneStillMax];
int32_t glJpgQuality = 70;

namespace {

constexpr int kWaitSeconds = 90;

void ButtonTextSet()
{
    char text[64];
    std::snprintf(text, sizeof text, "静止画(残り%d枚)", kSceneStillMax - glSceneCount.load());
    SetWindowTextA(MainItem(kIdSceneStill), text);
}

// Ready: it exists and nobody else holds it open.
bool FileReady(const char* path)
{
    HANDLE f = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(f);
    return true;
}

bool FileWriteExclusive(const char* path, const void* bytes, DWORD size)
{
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD put = 0;
    const bool ok = WriteFile(f, bytes, size, &put, nullptr) && put == size;
    CloseHandle(f);
    return ok;
}

}  // namespace

void SceneStillsCreate()
{
    for (int n = 0; n < kSceneStillMax; ++n) {
        BmpDCDeleteByFSFM(&glSceneGazouDC[n]);
        BmpDCCreateByFSFM(&glSceneGazouDC[n], "glSceneGazouDC", n, glRecWidth, glRecHeight, 32);
    }
    glSceneCount = 0;
    ButtonTextSet();
    EnableWindow(MainItem(kIdSceneStill), TRUE);
}

void SceneStillCommand()
{
    if (glSceneCount > kSceneStillMax - 1) {
        return;
    }
    FSFMBitmapDC& picture = glSceneGazouDC[glSceneCount];
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display != nullptr && picture.memDC != nullptr) {
        BitBlt(picture.memDC, 0, 0, picture.width, picture.height, display, glHanniLeft, glHanniTop, SRCCOPY);
    }
    glSceneTime[glSceneCount] = static_cast<uint32_t>(glRecMs.load());
    ++glSceneCount;
    ButtonTextSet();
    if (glSceneCount == kSceneStillMax) {
        EnableWindow(MainItem(kIdSceneStill), FALSE);
    }
    if (display != nullptr) {
        DeleteDC(display);
    }
}

void SceneStillsSave()
{
    const int count = glSceneCount < kSceneStillMax ? glSceneCount.load() : kSceneStillMax;
    for (int k = 1; k <= count; ++k) {
        std::snprintf(glStatusText, sizeof glStatusText, "静止画の処理 %d枚目", k);
        const std::string name = SceneStillName(glOutBaseName, k, glSceneTime[k - 1]);
        SceneJpgSave(name.c_str(), glSceneGazouDC[k - 1], glJpgQuality);
    }
}

void SceneStillsRelease()
{
    for (FSFMBitmapDC& picture : glSceneGazouDC) {
        BmpDCDeleteByFSFM(&picture);
    }
}

bool SceneBmpSave(const char* path, FSFMBitmapDC& picture)
{
    if (picture.pixels == nullptr) {
        return false;
    }
    GdiFlush(); // the copy from the display is in the pixels
    const std::vector<uint8_t> file = BmpFileImage(picture.pixels, picture.width, picture.height);
    return FileWriteExclusive(path, file.data(), static_cast<DWORD>(file.size()));
}

int WaitFileState(const char* path, int mode, int seconds)
{
    return WaitForFileState([path] { return FileReady(path); }, mode == 1, seconds,
                            [](int ms) { Sleep(static_cast<DWORD>(ms)); })
               ? 1
               : 0;
}

int SceneJpgSave(const char* target, FSFMBitmapDC& picture, int quality)
{
    char jpg[MAX_PATH];
    char bmp[MAX_PATH];
    char txt[MAX_PATH];
    char exe[MAX_PATH];
    ProductPath(jpg, "\\■ToJpgJpgForPLK.jpg");
    ProductPath(bmp, "\\■ToJpgBmpForPX.bmp");
    ProductPath(txt, "\\ForLumask.txt");
    ProductPath(exe, "\\Lumask.exe");

    for (const char* path : {target, static_cast<const char*>(jpg), static_cast<const char*>(bmp),
                             static_cast<const char*>(txt)}) {
        DeleteFileA(path);
        if (!WaitFileState(path, 0, kWaitSeconds)) {
            return 0;
        }
    }
    const std::array<char, 3> quality3 = LumaskQualityBytes(quality);
    FileWriteExclusive(txt, quality3.data(), 3);
    if (!WaitFileState(txt, 1, kWaitSeconds)) {
        return 0;
    }
    SceneBmpSave(bmp, picture);
    if (!WaitFileState(bmp, 1, kWaitSeconds)) {
        return 0;
    }
    // Started in the product folder, where it finds its files, whatever the
    // recorder's own current folder has become.
    ShellExecuteA(nullptr, "open", exe, nullptr, glProductFolder, SW_SHOWNORMAL);
    if (!WaitFileState(jpg, 1, kWaitSeconds)) {
        return 0;
    }
    CopyFileA(jpg, target, FALSE);
    return WaitFileState(target, 1, kWaitSeconds);
}
