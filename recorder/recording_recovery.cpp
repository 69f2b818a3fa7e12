#include "recorder/recording_recovery.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/compressed_stream.h"
#include "codec/vfw/vfw_codec.h"
#include "codec/video_codec.h"
#include "common/avi/avi_reader.h"
#include "common/avi/avi_writer.h"
#include "common/avi/compressed_stream_info.h"
#include "common/avi/editable_stream.h"
#include "common/avi/save_streams.h"
#include "common/core/sjis_path.h"
#include "common/core/wave_file.h"
#include "common/win/file_map.h"
#include "common/win/product_folder.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_ring.h"
#include "recorder/core/recovery_record.h"
#include "recorder/recording_record.h"
#include "recorder/save_folder.h"

namespace avi = vemtra::avi;

namespace {

// What the start-up found and did, for the message shown once the main
// window is up.
struct RecoveryOutcome {
    bool found = false;
    std::string folder;
    std::vector<std::string> delivered;  // file names in the output folder
    std::vector<int> lost;               // file numbers that could not be rebuilt
};
RecoveryOutcome glRecovery;

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string NameOf(const std::string& path)
{
    return PathFileNamePart(path);
}

bool WriteAll(HANDLE h, const void* data, uint32_t bytes)
{
    DWORD written = 0;
    return WriteFile(h, data, bytes, &written, nullptr) && written == bytes;
}

// The record, read with no one else holding it: false when it is missing,
// or kept open by a recorder that is recording now.
bool RecordRead(const char* path, std::string* text, bool* busy)
{
    *busy = false;
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *busy = GetLastError() == ERROR_SHARING_VIOLATION;
        return false;
    }
    const DWORD size = GetFileSize(h, nullptr);
    bool ok = size != INVALID_FILE_SIZE && size < 1024 * 1024;
    if (ok) {
        text->assign(size, '\0');
        DWORD got = 0;
        ok = size == 0 || (ReadFile(h, &(*text)[0], size, &got, nullptr) && got == size);
    }
    CloseHandle(h);
    return ok;
}

// Writes `wanted` bytes of 16-bit sound as a WAV file at `path`: the first
// `recorded` bytes from file n's sound buffer, silence after them. False
// when the file could not be written whole.
bool SoundWrite(int n, uint32_t recorded, uint32_t wanted, int channels, int sampleRate, const char* path)
{
    char bufPath[MAX_PATH];
    std::snprintf(bufPath, sizeof bufPath, "%s\\Vemtra_Free_glWaveP%d.txt", glFileMapFolder, n);
    HANDLE src = CreateFileA(bufPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (src == INVALID_HANDLE_VALUE) {
        recorded = 0;
    } else {
        LARGE_INTEGER size = {};
        GetFileSizeEx(src, &size);
        recorded = static_cast<uint32_t>(std::min<int64_t>(recorded, size.QuadPart));
    }
    HANDLE dst = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = dst != INVALID_HANDLE_VALUE;
    if (ok) {
        uint8_t header[kWaveHeaderBytes];
        WaveHeaderBuild(header, wanted, channels, sampleRate);
        ok = WriteAll(dst, header, kWaveHeaderBytes);
        std::vector<uint8_t> block(1 << 20);
        for (uint32_t done = 0; ok && done < wanted;) {
            const uint32_t step = std::min<uint32_t>(wanted - done, static_cast<uint32_t>(block.size()));
            const uint32_t fromBuf = done < recorded ? std::min(step, recorded - done) : 0;
            DWORD got = 0;
            if (fromBuf > 0 && (!ReadFile(src, block.data(), fromBuf, &got, nullptr) || got != fromBuf)) {
                got = 0;  // what cannot be read is silence
            }
            std::fill(block.begin() + got, block.begin() + step, 0);
            ok = WriteAll(dst, block.data(), step);
            done += step;
        }
        const uint8_t pad = 0;
        ok = ok && (wanted % 2 == 0 || WriteAll(dst, &pad, 1));
        ok = CloseHandle(dst) && ok;
        if (!ok) {
            DeleteFileA(path);
        }
    }
    if (src != INVALID_HANDLE_VALUE) {
        CloseHandle(src);
    }
    return ok;
}

// The frames of the pictures the writer had not yet written, from the
// ring's file-backed pictures, compressed as the writer would have done it
// into `path`; their stream, or null.
std::shared_ptr<avi::FileStream> TailWrite(const avi::StreamInfo& info, const RecoveryRing& ring,
                                           const std::vector<int32_t>& slots, const char* path)
{
    const int64_t w = ring.width, h = ring.height;
    if (slots.empty() || w <= 0 || h <= 0 || w * h > (int64_t(1) << 26)) {
        return nullptr;
    }
    auto codec = vemtra::codec::CompressorForHandler(info.fccHandler, 0);
    std::unique_ptr<avi::AviWriter> writer = avi::AviWriter::Create(path);
    if (!codec || !writer) {
        return nullptr;
    }
    avi::StreamInfo tailInfo = info;
    tailInfo.dwLength = 0;
    const int stream = writer->CreateStream(tailInfo);
    vemtra::codec::CompressedVideoStream video(*writer, stream, std::move(codec), 10);
    std::vector<uint8_t> header;
    avi::ByteWriter hw(header);
    hw.U32(40);
    hw.U32(static_cast<uint32_t>(w));
    hw.U32(static_cast<uint32_t>(h));
    hw.U16(1);
    hw.U16(32);
    hw.U32(0);
    hw.U32(static_cast<uint32_t>(w * h * 4));
    hw.Zeros(16);
    if (stream < 0 || !video.SetFormat(header.data(), header.size())) {
        return nullptr;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    int32_t loaded = -1;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (slots[k] != loaded) {
            char slotPath[MAX_PATH];
            std::snprintf(slotPath, sizeof slotPath, "%s\\Vemtra_glBufBMP%d.txt", glFileMapFolder, slots[k]);
            HANDLE f = CreateFileA(slotPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD got = 0;
            const bool read = f != INVALID_HANDLE_VALUE &&
                              ReadFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &got, nullptr) &&
                              got == pixels.size();
            if (f != INVALID_HANDLE_VALUE) {
                CloseHandle(f);
            }
            if (!read) {
                break;  // the frames up to here still count
            }
            loaded = slots[k];
        }
        if (!video.Write(static_cast<int64_t>(k), pixels.data(), k == 0 ? avi::kAviIfKeyFrame : 0)) {
            break;
        }
    }
    if (!writer->Close()) {
        return nullptr;
    }
    writer.reset();
    std::unique_ptr<avi::AviFile> file = avi::AviFile::Open(path);
    return file ? file->GetStream(avi::kStreamTypeVideo, 0) : nullptr;
}

// The output folder of the recording, or the desktop when it cannot be
// written any more (as the finalisation does).
std::string OutputFolder(const RecoveryRecord& r)
{
    if (!r.folder.empty() && FolderWritable(r.folder.c_str())) {
        return r.folder;
    }
    char desktop[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOP, FALSE);
    return desktop;
}

std::string BaseName(const RecoveryRecord& r, const std::string& folder)
{
    // The files the finalisation delivered before the crash keep their
    // company.
    if (!r.outBase.empty()) {
        return r.outBase;
    }
    if (r.typed.empty()) {
        return OutBaseNameByTime(folder, r.start);
    }
    return folder + "\\" + FileNameClean(r.typed);
}

// Delivers file f of the record: its video as far as it was written, its
// sound cut to the same length. False when nothing could be delivered.
bool FileRecover(RecoveryRecord& r, RecoveryFile& f, const std::string& base, const char* recordPath)
{
    // Results of a finalisation cut off while writing them are incomplete.
    for (const std::string* target : {&f.aviTarget, &f.wavTarget}) {
        if (!target->empty()) {
            DeleteFileA(target->c_str());
        }
    }
    char videoPath[MAX_PATH];
    VideoPath(videoPath, f.number);
    std::unique_ptr<avi::AviFile> file = avi::AviFile::OpenUnclosed(videoPath, vemtra::codec::ChunkIsKeyFrame);
    std::shared_ptr<avi::FileStream> video = file ? file->GetStream(avi::kStreamTypeVideo, 0) : nullptr;
    if (!video) {
        DebugTrace("●Recovery 動画なし", f.number, f.frames);
        return false;
    }
    char bufPath[MAX_PATH];
    std::snprintf(bufPath, sizeof bufPath, "%s\\Vemtra_Free_glWaveP%d.txt", glFileMapFolder, f.number);
    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    uint32_t bufferBytes = UINT32_MAX;
    if (GetFileAttributesExA(bufPath, GetFileExInfoStandard, &facts) && facts.nFileSizeHigh == 0) {
        bufferBytes = facts.nFileSizeLow;
    }
    std::shared_ptr<avi::EditableStream> videoEdit = avi::CreateEditableStream(video);
    if (!videoEdit) {
        return false;
    }
    // The pictures still in the ring follow what the writer had written.
    char tailPath[MAX_PATH];
    std::snprintf(tailPath, sizeof tailPath, "%s\\Video%dTail.avi", glProductFolder, f.number);
    std::shared_ptr<avi::FileStream> tail;
    if (r.ring.file == f.number) {
        const std::vector<int32_t> slots = RecoveryTailSlots(r.ring, static_cast<int32_t>(video->Length()),
                                                             f.soundBytes, CaptureTimingCal(r.sampleRate, r.channels));
        tail = TailWrite(video->Info(), r.ring, slots, tailPath);
        if (tail && !avi::EditStreamPaste(*videoEdit, videoEdit->Length(), tail, 0, -1)) {
            tail.reset();
        }
        DebugTrace("●Recovery ring, pictures, frames, pasted", static_cast<long>(r.ring.slots.size()),
                   static_cast<long>(slots.size()), tail ? static_cast<long>(tail->Length()) : -1L);
    }
    const RecoveredLength len = RecoveredLengthCal(static_cast<int32_t>(videoEdit->Length()), f.soundBytes,
                                                   bufferBytes, r.frameMs, r.sampleRate, r.channels);
    DebugTrace("●Recovery file, found, frames, bytes", f.number, static_cast<long>(videoEdit->Length()), len.frames,
               static_cast<long>(len.soundBytes));
    if (len.frames <= 0 ||
        (len.frames < videoEdit->Length() && !avi::EditStreamCut(*videoEdit, len.frames, videoEdit->Length() - len.frames))) {
        DeleteFileA(tailPath);
        return false;
    }
    avi::StreamInfo vi = videoEdit->Info();
    const avi::StreamRate rate = avi::RecorderStreamRate(static_cast<int>(1000.0f / r.frameMs));
    vi.dwScale = rate.dwScale;
    vi.dwRate = rate.dwRate;
    avi::EditStreamSetStreamInfo(*videoEdit, vi);

    const std::string aviTarget = UniqueOutputName(base, ".avi", Exists);
    const bool wavOut = r.withSound && r.wavWanted;
    const std::string wavTarget =
        wavOut ? UniqueOutputName(base + "s" + std::to_string(f.number), ".wav", Exists) : std::string();
    // Named in the record before they are written: a crash now leaves
    // incomplete files that the next start removes.
    f.aviTarget = aviTarget;
    f.wavTarget = wavTarget;
    RecoveryRecordFile record;
    if (record.Open(recordPath)) {
        record.Write(r);
        record.Close();
    }

    std::vector<std::shared_ptr<avi::MediaStream>> streams{videoEdit};
    char audio[MAX_PATH];
    AudioPath(audio, f.number);
    const std::string wavPath = wavOut ? wavTarget : std::string(audio);
    if (r.withSound) {
        if (!SoundWrite(f.number, len.recordedBytes, len.soundBytes, r.channels, r.sampleRate, wavPath.c_str())) {
            return false;
        }
        std::shared_ptr<avi::FileStream> sound = avi::StreamOpenFromFile(wavPath, avi::kStreamTypeAudio, 0);
        std::shared_ptr<avi::EditableStream> soundEdit = sound ? avi::CreateEditableStream(sound) : nullptr;
        if (!soundEdit) {
            return false;
        }
        streams.push_back(soundEdit);
    }
    const bool saved = avi::SaveStreams(aviTarget, streams);
    streams.clear();
    videoEdit.reset();
    tail.reset();
    DeleteFileA(tailPath);
    if (!wavOut) {
        DeleteFileA(audio);
    }
    if (!saved) {
        if (wavOut) {
            DeleteFileA(wavTarget.c_str());
        }
        return false;
    }
    glRecovery.delivered.push_back(NameOf(aviTarget));
    if (wavOut) {
        glRecovery.delivered.push_back(NameOf(wavTarget));
    }
    return true;
}

}  // namespace

void RecoveryRun()
{
    char recordPath[MAX_PATH];
    RecRecordPath(recordPath);
    std::string text;
    bool busy = false;
    if (!RecordRead(recordPath, &text, &busy)) {
        return;  // no recording was cut off, or it is still running
    }
    glRecovery = RecoveryOutcome{};
    glRecovery.found = true;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    RecoveryRecord r;
    if (!RecoveryRecordParse(text, &r)) {
        // Nothing says which files belong to the recording or how long its
        // sound is: it cannot be rebuilt.
        glRecovery.lost.push_back(0);
    } else {
        const std::string base = BaseName(r, r.outBase.empty() ? OutputFolder(r) : std::string());
        glRecovery.folder = PathFolderPart(base);
        for (RecoveryFile& f : r.files) {
            if (f.delivered) {
                continue;
            }
            char videoPath[MAX_PATH];
            VideoPath(videoPath, f.number);
            // A file in which no frame was written is not delivered by the
            // finalisation either.
            if (f.frames == 0 && !Exists(videoPath)) {
                continue;
            }
            if (FileRecover(r, f, base, recordPath)) {
                f.delivered = 1;
            } else if (f.frames > 0) {
                glRecovery.lost.push_back(f.number);
            }
            f.aviTarget.clear();
            f.wavTarget.clear();
            RecoveryRecordFile record;
            if (record.Open(recordPath)) {
                record.Write(r);
                record.Close();
            }
        }
        for (const RecoveryFile& f : r.files) {
            char path[MAX_PATH];
            VideoPath(path, f.number);
            DeleteFileA(path);
            AudioPath(path, f.number);
            DeleteFileA(path);
            std::snprintf(path, sizeof path, "%s\\Video%dTail.avi", glProductFolder, f.number);
            DeleteFileA(path);
        }
    }
    char joined[MAX_PATH];
    ProductPath(joined, "\\.avi");
    DeleteFileA(joined);
    DeleteFileA(recordPath);
    if (glRecovery.delivered.empty() && glRecovery.lost.empty()) {
        glRecovery.found = false;  // a recording stopped before its first frame
    }
    SetCursor(old);
}

void RecoveryReport()
{
    if (!glRecovery.found) {
        return;
    }
    std::string text;
    const char* title = "（‘ v‘）/録画を復元しました";
    if (!glRecovery.delivered.empty()) {
        text = "前回、録画の途中でVemtraが終了してしまったので、そこまでに録画した分を保存しました。\r\n\r\n";
        for (const std::string& name : glRecovery.delivered) {
            text += name + "\r\n";
        }
        text += "\r\n保存先：" + glRecovery.folder;
    } else {
        title = "<(;_ _)>";
        text = "前回、録画の途中でVemtraが終了してしまいました。録画した分は復元できませんでした。";
    }
    for (int n : glRecovery.lost) {
        if (n == 0 || glRecovery.delivered.empty()) {
            continue;
        }
        char line[96];
        std::snprintf(line, sizeof line, "\r\nファイル番号 %d は復元できませんでした。", n);
        text += line;
    }
    glRecovery = RecoveryOutcome{};
    MessageBoxA(glhMainWnd, text.c_str(), title, MB_TOPMOST);
}
