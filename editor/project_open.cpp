/*
 * Rebuilds a saved edit in the window. The document image is restored, each element's file is
 * opened into its slot while the result is recorded in Opened, and the sound operations are
 * replayed; a mix whose sound is off the track may open a temporary audio slot. The image is then
 * restored again, so the saved values stand, and each element is compared with what opening gave.
 * Elements that are missing or differ have their segments dropped and are named in one box. Around
 * this sit the dropped-file open, the save to the desktop and the restore after an abnormal end.
 */
#include "editor/project_open.h"

#include <windows.h>

#include <string>

#include "common/win/pixconv_client.h"
#include "common/win/product_folder.h"
#include "editor/core/document_image.h"
#include "editor/core/kukan_lookup.h"
#include "editor/core/project_restore.h"
#include "editor/core/save_name.h"
#include "editor/core/timebar_geometry.h"
#include "editor/core/undo_history.h"
#include "editor/core/waveform_strip.h"
#include "editor/edit_commands.h"
#include "editor/editor_globals.h"
#include "editor/media_elements.h"
#include "editor/media_load.h"
#include "editor/undo_commands.h"

namespace {

const char* const kRestoreTitle = "（‘ v‘）/　編集の復元";

// True only for an existing file that is not a folder; an empty path gives false without a system
// call.
bool Exists(const std::string& path)
{
    const DWORD a = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The saved path first, then the alternative one; an empty string when neither exists.
std::string Where(const std::string& path, const std::string& moved)
{
    if (Exists(path)) {
        return path;
    }
    return Exists(moved) ? moved : "";
}

// Case-insensitive suffix test; the name must be longer than the four suffix characters.
bool IsBmp(const std::string& path)
{
    return path.size() > 4 && lstrcmpiA(path.c_str() + path.size() - 4, ".bmp") == 0;
}

// What an opened element turned out to be, to compare with the document.
struct Opened {
    bool ok = false;
    uintptr_t file = 0;
    int32_t width = 0, height = 0;
    uint32_t length = 0;
    int32_t waveSize = 0;
};
Opened video[kElMax];
Opened wave[kElMax];
int tempWave = -1;  // an audio slot opened only for a mix's sound
// The path opened into tempWave, compared case-sensitively by the second test.
std::string tempWavePath;

// The sound source for SoundOpsReplay. samples is the element's bytes / 2. The order is: a track
// slot opened from the same path (case-insensitive), then the temporary slot for that path, then
// the path opened into the first empty slot. Only one temporary slot exists at a time, and null
// means the path could not be opened.
const int16_t* MixSoundOf(const char* path, int32_t* samples)
{
    for (int w = 0; w < kElMax; ++w) {
        if (wave[w].ok && lstrcmpiA(glWaveElSourcePath[w], path) == 0 && glWaveElData[w] != nullptr) {
            *samples = glWaveElSize[w] / 2;
            return glWaveElData[w];
        }
    }
    if (tempWave >= 0 && tempWavePath == path) {
        *samples = glWaveElSize[tempWave] / 2;
        return glWaveElData[tempWave];
    }
    // A sound mixed and then taken off the track: opened for the mix only.
    if (tempWave >= 0) {
        WaveElWin32Release(tempWave);
        glWaveElData[tempWave] = nullptr;
        tempWave = -1;
    }
    for (int w = 0; w < kElMax && tempWave < 0; ++w) {
        // The loop ends at the first successful open, since tempWave becomes >= 0.
        if (glWaveElAviFile[w] == 0 && Exists(path) && WaveOpenInto(path, w)) {
            tempWave = w;
            tempWavePath = path;
        }
    }
    if (tempWave < 0) {
        return nullptr;
    }
    *samples = glWaveElSize[tempWave] / 2;
    return glWaveElData[tempWave];
}

// Every element of the document from its file into its slot.
void ElementsOpen(const ProjectRead& read)
{
    for (int e = 0; e < kElMax; ++e) {
        video[e] = Opened{};
        if (glElAviFile[e] == 0) {
            continue;
        }
        const bool picture = glElAviFile[e] == kElPictureMark;
        const std::string path = Where(read.elPath[e], read.elPathNear[e]);
        if (path.empty()) {
            continue;
        }
        // The size is read before opening; for a picture, half of it in samples becomes its
        // silence.
        const int32_t size = glElWaveSize[e];
        Opened& o = video[e];
        if (picture) {
            char bmp[MAX_PATH];
            lstrcpynA(bmp, path.c_str(), MAX_PATH);
            // A picture that is not a bmp goes through PixconvConvert, with the product folder's
            // converted file deleted before the conversion.
            if (!IsBmp(path)) {
                ProductPath(bmp, "\\PXが変換保存.bmp");
                DeleteFileA(bmp);
                lstrcpynA(bmp, path.c_str(), MAX_PATH);
                PixconvConvert(glhPixconvWnd, bmp);
            }
            o.ok = PictureReadInto(bmp, e);
            if (o.ok) {
                // The picture's silence; its length commands come again below.
                PictureSilenceMake(e, static_cast<size_t>(size) / 2);
                o.file = kElPictureMark;
                o.width = LoadBmpDC[e].width;
                o.height = LoadBmpDC[e].height;
            }
        } else {
            // The values the open set in the slot are recorded; the second DocImageRestore
            // overwrites the slot, and these are compared with it.
            o.ok = AviOpenInto(path.c_str(), e);
            o.file = glElAviFile[e];
            o.width = glElWidth[e];
            o.height = glElHeight[e];
            o.length = glElLength[e];
        }
        // Copied whether or not the open succeeded, cut to kElNameBytes.
        lstrcpynA(glElSourcePath[e], path.c_str(), kElNameBytes);
    }
    for (int w = 0; w < kElMax; ++w) {
        wave[w] = Opened{};
        if (glWaveElAviFile[w] == 0) {
            continue;
        }
        const std::string path = Where(read.wavePath[w], read.wavePathNear[w]);
        if (path.empty()) {
            continue;
        }
        Opened& o = wave[w];
        // The document's stream-open value is put back after WaveOpenInto.
        const bool open = glWaveElStreamOpen[w] != 0;
        o.ok = WaveOpenInto(path.c_str(), w);
        o.file = glWaveElAviFile[w];
        o.waveSize = glWaveElSize[w];
        glWaveElStreamOpen[w] = open;
        lstrcpynA(glWaveElSourcePath[w], path.c_str(), kElNameBytes);
    }
}

}  // namespace

void ProjectOpen(const ProjectRead& read)
{
    UndoInstall();
    BusyCursor();
    // First restore: the slots' file marks tell ElementsOpen which slots to open.
    DocImageRestore(read.image);
    ElementsOpen(read);
    // Elements that failed to open are skipped by the replay.
    bool skip[kElMax];
    for (int e = 0; e < kElMax; ++e) {
        skip[e] = !video[e].ok;
    }
    tempWave = -1;
    SoundOpsReplay(skip, MixSoundOf, PictureSilenceMake);
    // The temporary slot is released and its peaks cleared, so no audio slot stays taken by a
    // mix's source.
    if (tempWave >= 0) {
        WaveElWin32Release(tempWave);
        glWaveElData[tempWave] = nullptr;
        glWaveElPeaks[tempWave] = WavePeaks{};
        tempWave = -1;
    }
    // Sound sizes after the replay, compared with the saved sizes once the image is restored
    // again.
    int32_t videoSize[kElMax];
    for (int e = 0; e < kElMax; ++e) {
        videoSize[e] = glElWaveSize[e];
    }

    // The document's own values again; the open files behind them.
    DocImageRestore(read.image);
    bool videoGone[kElMax] = {}, waveGone[kElMax] = {};
    std::string names;
    for (int e = 0; e < kElMax; ++e) {
        if (glElAviFile[e] != 0) {
            const Opened& o = video[e];
            const bool picture = glElAviFile[e] == kElPictureMark;
            // Gone when not opened, or when the size, the length (video only) or the replayed
            // sound size differs. Example: a file re-encoded to another length is dropped.
            videoGone[e] = !o.ok || o.width != glElWidth[e] || o.height != glElHeight[e] ||
                           (!picture && o.length != glElLength[e]) || videoSize[e] != glElWaveSize[e];
            // A slot that failed keeps kElFileMark, not its saved file value.
            glElAviFile[e] = o.ok ? o.file : kElFileMark;
            if (videoGone[e]) {
                // Named by the saved path, or by the element's name when no path was saved.
                names += std::string("\r\n") + (read.elPath[e].empty() ? glElName[e] : read.elPath[e].c_str());
            }
        }
        if (glWaveElAviFile[e] != 0) {
            const Opened& o = wave[e];
            waveGone[e] = !o.ok || o.waveSize != glWaveElSize[e];
            glWaveElAviFile[e] = o.ok ? o.file : kElFileMark;
            if (waveGone[e]) {
                names += std::string("\r\n") + (read.wavePath[e].empty() ? glWaveElName[e] : read.wavePath[e].c_str());
            }
        }
    }
    ProjectSegmentsDrop(videoGone, waveGone);
    ScaleRuleApply();
    NowLookup();
    WaveNowLookup();
    // Undo is cleared after the drops, so no step leads back across the open.
    UndoClear();
    EditViewRefreshAll();
    SavedEditWrite();
    ArrowCursor();
    if (!names.empty()) {
        const std::string text =
            "（；‘ v‘）/　次のファイルが見つからないか、保存したときと変わっていたので、その区間を外しました。" + names;
        MessageBoxA(glhMainWnd, text.c_str(), kRestoreTitle, MB_OK | MB_TOPMOST);
    }
}

namespace {

const char* const kProjectTitle = "（‘ v‘）/　プロジェクト";

// read is true only when the file opened and is under 64 MiB (64 << 20 bytes); a failed ReadFile
// gives empty text with read still true.
std::string FileText(const char* path, bool* read)
{
    *read = false;
    std::string text;
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return text;
    }
    const DWORD size = GetFileSize(h, nullptr);
    if (size != INVALID_FILE_SIZE && size < (64u << 20)) {
        text.resize(size);
        DWORD got = 0;
        if (!ReadFile(h, text.data(), size, &got, nullptr)) {
            got = 0;
        }
        text.resize(got);
        *read = true;
    }
    CloseHandle(h);
    return text;
}

const char* NamePart(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A Shift_JIS lead byte skips its trail byte, so a trail byte equal to a backslash is
        // never taken for a separator.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && p[1] != 0) {
            ++p;
        } else if (c == '\\' || c == '/') {
            name = p + 1;
        }
    }
    return name;
}

// Every segment off both tracks, their elements freed, no step kept.
void TimelineEmpty()
{
    bool all[kElMax];
    for (bool& b : all) {
        b = true;
    }
    ProjectSegmentsDrop(all, all);
    glCopyKukan.valid = 0;
    UndoClear();
    EditViewRefreshAll();
    SavedEditWrite();
}

}  // namespace

void ProjectFileOpen(const char* path)
{
    const char* name = NamePart(path);
    // Asks only when either track holds segments.
    if (glKukanSuu > 0 || glWaveKukanSuu > 0) {
        const std::string ask = std::string("（‘ v‘）/　今の編集を閉じて、プロジェクト「") + name + "」を開きますか？";
        if (MessageBoxA(glhMainWnd, ask.c_str(), kProjectTitle, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
            return;
        }
    }
    UndoInstall();
    bool read = false;
    const std::string text = FileText(path, &read);
    const ProjectRead r = ProjectParse(text, path);
    // Emptied before the result is checked, so a file that fails leaves an empty timeline.
    TimelineEmpty();
    if (r.result != ProjectReadResult::kOk) {
        const EditBox box = ProjectReadBox(r.result, name);
        MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), MB_OK | MB_TOPMOST);
        return;
    }
    ProjectOpen(r);
}

void ProjectSaveCommand()
{
    char typed[MAX_PATH] = {};
    GetWindowTextA(MainItem(kIdFileName), typed, sizeof typed);
    const std::string refused = SaveNameForbidden(typed);
    if (!refused.empty()) {
        MessageBoxA(glhMainWnd, SaveNameForbiddenText(refused).c_str(), "<(;_ _)>保存ファイル名", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // An empty name box gives the default name.
    const std::string file = std::string(typed[0] != 0 ? typed : "編集データ") + ".vep";
    const std::string path = std::string(glDesktopFolder) + "\\" + file;
    // Any existing entry, a folder too, asks before overwriting.
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string ask = "（‘ v‘）/　デスクトップに「" + file + "」がもうあります。上書きしますか？";
        if (MessageBoxA(glhMainWnd, ask.c_str(), kProjectTitle, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
            return;
        }
    }
    if (!TextWriteWhole(path.c_str(), ProjectText(path.c_str()))) {
        const std::string text = "（；‘ v‘）/　「" + file + "」をデスクトップに書けませんでした。";
        MessageBoxA(glhMainWnd, text.c_str(), kProjectTitle, MB_OK | MB_TOPMOST);
        return;
    }
    const std::string hint = "（‘ v‘）/　プロジェクトを「" + file + "」としてデスクトップに保存しました。ドロップすると開きます。";
    TitleMessage(glhMainWnd, hint.c_str(), 3);
}

void SavedEditRestoreAsk()
{
    char path[MAX_PATH];
    ProductPath(path, "\\個人設定\\編集中のデータ.txt");
    bool got = false;
    const std::string text = FileText(path, &got);
    // No saved edit, or one over 64 MiB, shows nothing.
    if (!got) {
        return;
    }
    const int answer = MessageBoxA(glhMainWnd,
                                   "（‘ v‘）/　前回の編集は、Vemtra_Editorが正しく終了しないまま終わっていました。\r\n"
                                   "最後の編集の状態を元に戻しますか？",
                                   kRestoreTitle, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    if (answer != IDYES) {
        // Answering no deletes the saved edit, so the question does not come again.
        DeleteFileA(path);
        return;
    }
    const ProjectRead read = ProjectParse(text, path);
    if (read.result != ProjectReadResult::kOk) {
        // What cannot be read here (a damaged file, or one a newer editor
        // wrote) is kept aside rather than deleted: it is the user's work.
        const char* const asideName = "編集中のデータ（読めなかったもの）.txt";
        char aside[MAX_PATH];
        ProductPath(aside, (std::string("\\個人設定\\") + asideName).c_str());
        EditBox box = ProjectReadBox(read.result, "編集中のデータ.txt");
        // Replaces an earlier aside file; the note is added only when the move succeeded.
        if (MoveFileExA(path, aside, MOVEFILE_REPLACE_EXISTING) != 0) {
            box.text += std::string("\r\n元のファイルは「個人設定\\") + asideName + "」として残してあります。";
        }
        MessageBoxA(glhMainWnd, box.text.c_str(), box.title.c_str(), MB_OK | MB_TOPMOST);
        return;
    }
    ProjectOpen(read);
}
