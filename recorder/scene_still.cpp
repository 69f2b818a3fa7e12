/*
 * Keeps up to kSceneStillMax copies of the capture range taken during a recording and turns them
 * into JPEG files when the recording is finalised. SceneStillsCreate sizes the pictures and resets
 * the count, SceneStillCommand fills the next picture from the screen and stamps it with glRecMs,
 * and SceneStillsSave hands each picture to SceneJpgSave. SceneJpgSave writes a BMP and a quality
 * file into the product folder, runs Lumask.exe there, polls for its JPEG with WaitFileState and
 * copies it to a new name. glSceneCount is shared with the button text and decides which picture
 * the next still fills.
 */
#include "recorder/scene_still.h"

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/core/bmp_file.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/settings_file.h"
#include "recorder/capture_state.h"
#include "recorder/core/output_name.h"
#include "recorder/main_controls.h"
#include "recorder/range_window.h"
#include "recorder/recorder_globals.h"

FSFMBitmapDC glSceneGazouDC[kSceneStillMax];
std::atomic<int32_t> glSceneCount{0};
uint32_t glSceneTime[kSceneStillMax];
int32_t glJpgQuality = 70;

namespace {

// How long each poll in SceneJpgSave waits for an exchange file to appear or go before that step
// counts as failed.
constexpr int kWaitSeconds = 90;

void ButtonTextSet()
{
    char text[64];
    // The button shows how many pictures are left: with glSceneCount at 3 the number is
    // kSceneStillMax minus 3.
    std::snprintf(text, sizeof text, "静止画(残り%d枚)", kSceneStillMax - glSceneCount.load());
    SetWindowTextA(MainItem(kIdSceneStill), text);
}

// Ready: it exists and nobody else holds it open.
bool FileReady(const char* path)
{
    // Share mode 0 makes the open fail while any other handle to the file is open, so true means
    // the file exists and nobody else still holds it.
    HANDLE f = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(f);
    return true;
}

bool FileWriteExclusive(const char* path, const void* bytes, DWORD size)
{
    // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out until the handle
    // closes, so nobody opens a half-written file.
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD put = 0;
    // A short write counts as a failure too, not only a failed call.
    const bool ok = WriteFile(f, bytes, size, &put, nullptr) && put == size;
    CloseHandle(f);
    return ok;
}

}  // namespace

void SceneStillsCreate()
{
    for (int n = 0; n < kSceneStillMax; ++n) {
        // Deleted first so that a new range size takes effect: each picture is rebuilt at
        // glRecWidth x glRecHeight.
        BmpDCDeleteByFSFM(&glSceneGazouDC[n]);
        BmpDCCreateByFSFM(&glSceneGazouDC[n], "glSceneGazouDC", n, glRecWidth, glRecHeight, 32);
    }
    glSceneCount = 0;
    ButtonTextSet();
    EnableWindow(MainItem(kIdSceneStill), TRUE);
}

void SceneStillCommand()
{
    // Once every picture is used the command does nothing, which also keeps glSceneCount a valid
    // index below.
    if (glSceneCount > kSceneStillMax - 1) {
        return;
    }
    FSFMBitmapDC& picture = glSceneGazouDC[glSceneCount];
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (display != nullptr && picture.memDC != nullptr) {
        // Copies from the screen at the range's top-left corner, as many pixels as the picture
        // holds; without a display DC or picture DC the picture keeps its old contents but is
        // still counted.
        BitBlt(picture.memDC, 0, 0, picture.width, picture.height, display, glHanniLeft, glHanniTop, SRCCOPY);
    }
    // Stored per index so that the saved name carries the time of that still.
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

void SceneStillsSave(const std::string& base)
{
    // Clamped so that a count past the arrays never reads beyond glSceneTime or glSceneGazouDC.
    const int count = glSceneCount < kSceneStillMax ? glSceneCount.load() : kSceneStillMax;
    int failed = 0;
    StillFailure first = StillFailure::kNone;
    for (int k = 1; k <= count; ++k) {
        // What cannot come is not waited for: without Lumask, or after it
        // made nothing within its wait, the other stills fail the same way.
        if (first == StillFailure::kNoLumask || first == StillFailure::kLumaskSilent) {
            ++failed;
            continue;
        }
        std::snprintf(glStatusText, sizeof glStatusText, "静止画の処理 %d枚目", k);
        // Never over an existing file: a still of another recording of the
        // same name keeps its place.
        const std::string name = SceneStillName(base, k, glSceneTime[k - 1]);
        // The last four characters of the still's name are cut off before UniqueOutputName adds
        // ".jpg", choosing a name for which PathExists is false.
        const std::string target = UniqueOutputName(name.substr(0, name.size() - 4), ".jpg", PathExists);
        const StillFailure f = SceneJpgSave(target.c_str(), glSceneGazouDC[k - 1], glJpgQuality);
        if (f != StillFailure::kNone) {
            ++failed;
            // Only the first failure kind is kept, and it picks the reason the one box gives.
            // Example: with three stills and no Lumask.exe, the first returns kNoLumask and the
            // other two are counted without a try, so the box reports 3 of 3.
            first = first == StillFailure::kNone ? f : first;
        }
    }
    if (failed > 0) {
        MessageBoxA(glhMainWnd, StillsFailedText(failed, count, first).c_str(), "<(_ _)>静止画", MB_TOPMOST);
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
    // Flushes GDI's batched calls so that the BitBlt from SceneStillCommand has reached the pixel
    // memory before it is read.
    GdiFlush(); // the copy from the display is in the pixels
    const std::vector<uint8_t> file = BmpFileImage(picture.pixels, picture.width, picture.height);
    return FileWriteExclusive(path, file.data(), static_cast<DWORD>(file.size()));
}

int WaitFileState(const char* path, int mode, int seconds)
{
    // Sleep is passed in as the pause between polls; true from the wait becomes 1, and a timeout
    // becomes 0.
    return WaitForFileState([path] { return FileReady(path); }, mode == 1, seconds,
                            [](int ms) { Sleep(static_cast<DWORD>(ms)); })
               ? 1
               : 0;
}

StillFailure SceneJpgSave(const char* target, FSFMBitmapDC& picture, int quality)
{
    char jpg[MAX_PATH];
    char bmp[MAX_PATH];
    char txt[MAX_PATH];
    char exe[MAX_PATH];
    ProductPath(jpg, "\\■ToJpgJpgForPLK.jpg");
    ProductPath(bmp, "\\■ToJpgBmpForPX.bmp");
    ProductPath(txt, "\\ForLumask.txt");
    ProductPath(exe, "\\Lumask.exe");
    // kNoLumask here makes SceneStillsSave skip all later stills.
    if (!PathExists(exe)) {
        return StillFailure::kNoLumask;
    }
    // The exchange files of an earlier still go; the target is a new name.
    for (const char* path : {static_cast<const char*>(jpg), static_cast<const char*>(bmp),
                             static_cast<const char*>(txt)}) {
        DeleteFileA(path);
        // Mode 0 waits until the deleted file can no longer be opened, so an old JPEG is never
        // taken for the new one.
        if (!WaitFileState(path, 0, kWaitSeconds)) {
            return StillFailure::kCannotWrite;
        }
    }
    const std::array<char, 3> quality3 = LumaskQualityBytes(quality);
    // Both input files are complete and closed before Lumask is started.
    if (!FileWriteExclusive(txt, quality3.data(), 3) || !SceneBmpSave(bmp, picture)) {
        return StillFailure::kCannotWrite;
    }
    // Started in the product folder, where it finds its files, whatever the
    // recorder's own current folder has become.
    if (reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", exe, nullptr, glProductFolder, SW_SHOWNORMAL)) <= 32) {
        return StillFailure::kNoLumask;
    }
    // The JPEG counts as done only once it can be opened with no sharing, that is, once no other
    // handle holds it.
    if (!WaitFileState(jpg, 1, kWaitSeconds)) {
        return StillFailure::kLumaskSilent;
    }
    // TRUE makes the copy fail rather than overwrite an existing target.
    if (!CopyFileA(jpg, target, TRUE)) {
        return StillFailure::kCannotWrite;
    }
    // The last wait confirms that the copy exists and is closed.
    return WaitFileState(target, 1, kWaitSeconds) ? StillFailure::kNone : StillFailure::kCannotWrite;
}
