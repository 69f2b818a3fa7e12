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
#include "common/win/settings_file.h"
#include "common/win/program.h"
#include "common/win/trace.h"
#include "recorder/capture_ring.h"
#include "recorder/core/recovery_record.h"
#include "recorder/recording_record.h"
#include "recorder/recovery_guard.h"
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
    std::vector<std::string> kept;       // why files were kept for the next start
    int stills = 0;                      // scene stills that were lost
};
RecoveryOutcome glRecovery;

// Why a file could not be delivered.
// kEmpty: there was nothing to deliver (no frame was written).
enum class Failure { kNone, kEmpty, kVideo, kDiskFull, kPathLong, kFolderGone, kWrite };

// Where the pieces of one recording lie: the product folder's scratch files
// and the record, and the file-map folder's sound buffers and ring
// pictures. A recording being recovered is first moved into a place of its
// own ("復元待ち\<k>" in both folders), where the recorder's and the
// editor's clearing and a new recording leave it alone until it has been
// delivered.
struct Place {
    std::string product, map;
};

constexpr int kPlaceMax = 20;

Place Live()
{
    return Place{glProductFolder, glFileMapFolder};
}

Place Held(int k)
{
    const std::string tail = "\\復元待ち\\" + std::to_string(k);
    return Place{std::string(glProductFolder) + tail, std::string(glFileMapFolder) + tail};
}

std::string Named(const char* format, int n)
{
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}
std::string VideoName(int n) { return Named("Video%d.avi", n); }
std::string AudioName(int n) { return Named("Audio%d.wav", n); }
std::string TailName(int n) { return Named("Video%dTail.avi", n); }
std::string BufferName(int n) { return Named("Vemtra_Free_glWaveP%d.txt", n); }
std::string SlotName(int slot) { return Named("Vemtra_glBufBMP%d.txt", slot); }
const char kRecordName[] = "録画中.txt";

std::string NameOf(const std::string& path)
{
    return PathFileNamePart(path);
}

// A piece of the recording held at `at`: there once it has been moved,
// otherwise still where the recorder left it (a start cut off while moving
// it leaves some pieces in each place).
std::string Piece(const Place& at, bool map, const std::string& name)
{
    const std::string held = (map ? at.map : at.product) + "\\" + name;
    if (PathExists(held)) {
        return held;
    }
    const Place live = Live();
    return (map ? live.map : live.product) + "\\" + name;
}

// Moves a piece into the recording's own place (nothing when it is there
// or missing).
void PieceHold(const Place& at, bool map, const std::string& name)
{
    const std::string held = (map ? at.map : at.product) + "\\" + name;
    const std::string from = Piece(at, map, name);
    if (from != held && PathExists(from)) {
        MoveFileExA(from.c_str(), held.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

void PieceDelete(const Place& at, bool map, const std::string& name)
{
    const Place live = Live();
    DeleteFileA(((map ? at.map : at.product) + "\\" + name).c_str());
    DeleteFileA(((map ? live.map : live.product) + "\\" + name).c_str());
}

bool WriteAll(HANDLE h, const void* data, uint32_t bytes)
{
    DWORD written = 0;
    return WriteFile(h, data, bytes, &written, nullptr) && written == bytes;
}

// The record, read with no one else holding it: false when it is missing,
// or kept open by a recorder that is recording now.
bool RecordRead(const std::string& path, std::string* text, bool* busy)
{
    *busy = false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

void RecordWrite(const RecoveryRecord& r, const std::string& path)
{
    RecoveryRecordFile record;
    if (record.Open(path) || record.Create(path)) {
        record.Write(r);
        record.Close();
    }
}

// Writes `wanted` bytes of 16-bit sound as a WAV file at `path`: the first
// `recorded` bytes from the sound buffer `buffer`, silence after them. False
// when the file could not be written whole.
bool SoundWrite(const std::string& buffer, uint32_t recorded, uint32_t wanted, int channels, int sampleRate,
                const char* path)
{
    HANDLE src = CreateFileA(buffer.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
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
// (with the recording's quality) into `path`; their stream, or null.
std::shared_ptr<avi::FileStream> TailWrite(const avi::StreamInfo& info, const RecoveryRecord& r, const Place& at,
                                           const std::vector<int32_t>& slots, const char* path)
{
    const RecoveryRing& ring = r.ring;
    const int64_t w = ring.width, h = ring.height;
    if (slots.empty() || w <= 0 || h <= 0 || w * h > (int64_t(1) << 26)) {
        return nullptr;
    }
    auto codec = vemtra::codec::CompressorForHandler(info.fccHandler, r.quality);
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
            const std::string slotPath = Piece(at, true, SlotName(slots[k]));
            HANDLE f = CreateFileA(slotPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

uint64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts)) {
        return 0;
    }
    return (static_cast<uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
}

// Why the output files `avi` (and `wav`) could not be written, taking
// `bytes` in all.
Failure OutputFailure(const std::string& avi, const std::string& wav, uint64_t bytes)
{
    if (avi.size() >= MAX_PATH || wav.size() >= MAX_PATH) {
        return Failure::kPathLong;
    }
    const std::string folder = PathFolderPart(avi);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Failure::kFolderGone;
    }
    ULARGE_INTEGER free = {};
    if (GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr) && free.QuadPart < bytes) {
        return Failure::kDiskFull;
    }
    return Failure::kWrite;
}

// Delivers file f of the record held at `at`: its video as far as it was
// written, its sound cut to the same length. kNone when it was delivered.
Failure FileRecover(RecoveryRecord& r, RecoveryFile& f, const std::string& base, const Place& at,
                    const std::string& recordPath)
{
    // Results of a finalisation or a recovery cut off while writing them
    // are incomplete.
    for (const std::string* target : {&f.aviTarget, &f.wavTarget}) {
        if (!target->empty()) {
            DeleteFileA(target->c_str());
        }
    }
    const std::string videoPath = Piece(at, false, VideoName(f.number));
    std::unique_ptr<avi::AviFile> file = avi::AviFile::OpenUnclosed(videoPath, vemtra::codec::ChunkIsKeyFrame);
    std::shared_ptr<avi::FileStream> video = file ? file->GetStream(avi::kStreamTypeVideo, 0) : nullptr;
    if (!video) {
        DebugTrace("●Recovery 動画なし", f.number, f.frames);
        return Failure::kVideo;
    }
    const std::string bufPath = Piece(at, true, BufferName(f.number));
    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    uint32_t bufferBytes = UINT32_MAX;
    if (GetFileAttributesExA(bufPath.c_str(), GetFileExInfoStandard, &facts) && facts.nFileSizeHigh == 0) {
        bufferBytes = facts.nFileSizeLow;
    }
    std::shared_ptr<avi::EditableStream> videoEdit = avi::CreateEditableStream(video);
    if (!videoEdit) {
        return Failure::kVideo;
    }
    // The pictures still in the ring follow what the writer had written.
    const std::string tailPath = at.product + "\\" + TailName(f.number);
    std::shared_ptr<avi::FileStream> tail;
    if (r.ring.file == f.number) {
        const std::vector<int32_t> slots = RecoveryTailSlots(r.ring, static_cast<int32_t>(video->Length()),
                                                             f.soundBytes, CaptureTimingCal(r.sampleRate, r.channels));
        tail = TailWrite(video->Info(), r, at, slots, tailPath.c_str());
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
        const bool empty = videoEdit->Length() == 0;
        tail.reset();
        DeleteFileA(tailPath.c_str());
        return empty ? Failure::kEmpty : Failure::kVideo;
    }
    avi::StreamInfo vi = videoEdit->Info();
    const avi::StreamRate rate = avi::RecorderStreamRate(static_cast<int>(1000.0f / r.frameMs));
    vi.dwScale = rate.dwScale;
    vi.dwRate = rate.dwRate;
    avi::EditStreamSetStreamInfo(*videoEdit, vi);

    const std::string aviTarget = UniqueOutputName(base, ".avi", PathExists);
    const bool wavOut = r.withSound && r.wavWanted;
    const std::string wavTarget =
        wavOut ? UniqueOutputName(base + "s" + std::to_string(f.number), ".wav", PathExists) : std::string();
    const uint64_t outBytes = FileSize(videoPath) + FileSize(tailPath) + uint64_t(len.soundBytes) * (wavOut ? 2 : 1);
    // Named in the record before they are written: a crash now leaves
    // incomplete files that the next start removes.
    f.aviTarget = aviTarget;
    f.wavTarget = wavTarget;
    RecordWrite(r, recordPath);

    std::vector<std::shared_ptr<avi::MediaStream>> streams{videoEdit};
    const std::string audio = at.product + "\\" + AudioName(f.number);
    const std::string wavPath = wavOut ? wavTarget : audio;
    bool saved = true;
    if (r.withSound) {
        saved = SoundWrite(bufPath, len.recordedBytes, len.soundBytes, r.channels, r.sampleRate, wavPath.c_str());
        std::shared_ptr<avi::FileStream> sound =
            saved ? avi::StreamOpenFromFile(wavPath, avi::kStreamTypeAudio, 0) : nullptr;
        std::shared_ptr<avi::EditableStream> soundEdit = sound ? avi::CreateEditableStream(sound) : nullptr;
        saved = soundEdit != nullptr;
        if (saved) {
            streams.push_back(soundEdit);
        }
    }
    saved = saved && avi::SaveStreams(aviTarget, streams);
    const Failure failure = saved ? Failure::kNone : OutputFailure(aviTarget, wavTarget, outBytes);
    streams.clear();
    videoEdit.reset();
    tail.reset();
    DeleteFileA(tailPath.c_str());
    if (!wavOut) {
        DeleteFileA(audio.c_str());
    }
    if (!saved) {
        DeleteFileA(aviTarget.c_str());
        if (wavOut) {
            DeleteFileA(wavTarget.c_str());
        }
        return failure;
    }
    glRecovery.delivered.push_back(NameOf(aviTarget));
    if (wavOut) {
        glRecovery.delivered.push_back(NameOf(wavTarget));
    }
    return Failure::kNone;
}

std::string FailureText(Failure failure, int n, const std::string& folder)
{
    char head[64];
    std::snprintf(head, sizeof head, "ファイル番号 %d：", n);
    switch (failure) {
    case Failure::kVideo:
        return head + std::string("録画中の動画ファイルを読めませんでした。");
    case Failure::kDiskFull:
        return head + std::string("保存先のディスクの空きが足りません。（") + folder + "）";
    case Failure::kPathLong:
        return head + std::string("保存先のフォルダのパスが長すぎます。（") + folder + "）";
    case Failure::kFolderGone:
        return head + std::string("保存先のフォルダがありません。（") + folder + "）";
    case Failure::kWrite:
    case Failure::kNone:
    case Failure::kEmpty:
        break;
    }
    return head + std::string("保存先に書き込めませんでした。（") + folder + "）";
}

// The record of a recording held at `at`, or the files found there when
// it cannot be read whole: each "Video<n>.avi" is then rebuilt with the
// sound its buffer holds.
RecoveryRecord RecordOf(const std::string& text, const Place& at)
{
    RecoveryRecord r;
    if (RecoveryRecordParse(text, &r)) {
        return r;
    }
    r = RecoveryRecordSalvage(text);
    r.ring = RecoveryRing{};  // no ring without a whole record
    for (int n = 1; n <= kRecoveryFileMax; ++n) {
        const bool listed = std::any_of(r.files.begin(), r.files.end(),
                                        [n](const RecoveryFile& f) { return f.number == n; });
        if (listed || !PathExists(Piece(at, false, VideoName(n)))) {
            continue;
        }
        RecoveryFile f;
        f.number = n;
        f.frames = 1;
        f.soundBytes = UINT32_MAX;  // as far as the video goes (the buffer bounds it)
        r.files.push_back(f);
    }
    std::sort(r.files.begin(), r.files.end(),
              [](const RecoveryFile& a, const RecoveryFile& b) { return a.number < b.number; });
    DebugTrace("●Recovery 記録が不完全, files", static_cast<long>(r.files.size()));
    return r;
}

// Keeps a file that could not be delivered, with its sound buffer, for the
// next start.
void FileHold(const Place& at, int n)
{
    PieceHold(at, false, VideoName(n));
    PieceHold(at, true, BufferName(n));
}

void FileForget(const Place& at, int n)
{
    PieceDelete(at, false, VideoName(n));
    PieceDelete(at, false, AudioName(n));
    PieceDelete(at, false, TailName(n));
    PieceDelete(at, true, BufferName(n));
}

// Recovers the recording held at `at`: delivers every file that can be,
// keeps the rest there for the next start. True when nothing is left.
bool HeldRecover(const Place& at)
{
    const std::string recordPath = at.product + "\\" + kRecordName;
    std::string text;
    bool busy = false;
    if (!RecordRead(recordPath, &text, &busy)) {
        return !busy;
    }
    glRecovery.found = true;
    RecoveryRecord r = RecordOf(text, at);
    // The scene stills are not rebuilt (the finalisation makes them into
    // JPEG files through Lumask): the user is told how many were lost.
    glRecovery.stills += r.stills;
    r.stills = 0;
    const std::string base = BaseName(r, r.outBase.empty() ? OutputFolder(r) : std::string());
    glRecovery.folder = PathFolderPart(base);
    bool left = false;
    for (RecoveryFile& f : r.files) {
        if (f.delivered) {
            FileForget(at, f.number);
            continue;
        }
        // A file in which no frame was written is not delivered by the
        // finalisation either.
        if (f.frames == 0 && !PathExists(Piece(at, false, VideoName(f.number))) && r.ring.file != f.number) {
            f.delivered = 1;
            FileForget(at, f.number);
            continue;
        }
        const Failure failure = FileRecover(r, f, base, at, recordPath);
        f.aviTarget.clear();
        f.wavTarget.clear();
        if (failure == Failure::kNone || failure == Failure::kEmpty) {
            f.delivered = 1;
            FileForget(at, f.number);
        } else {
            left = true;
            glRecovery.lost.push_back(f.number);
            glRecovery.kept.push_back(FailureText(failure, f.number, PathFolderPart(base)));
            FileHold(at, f.number);
        }
        RecordWrite(r, recordPath);
    }
    // The ring's pictures go with the file they belong to.
    std::vector<int32_t> slots = r.ring.slots;
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    const bool ringLeft = std::any_of(r.files.begin(), r.files.end(), [&](const RecoveryFile& f) {
        return f.number == r.ring.file && !f.delivered;
    });
    for (int32_t slot : slots) {
        if (ringLeft) {
            PieceHold(at, true, SlotName(slot));
        } else {
            PieceDelete(at, true, SlotName(slot));
        }
    }
    if (left) {
        return false;
    }
    DeleteFileA(recordPath.c_str());
    RemoveDirectoryA(at.product.c_str());
    RemoveDirectoryA(at.map.c_str());
    return true;
}

// Moves the record of a recording cut off by a crash into a place of its
// own (the first free one); false when there is none or no free place. The
// record goes first and alone (a rename): from then on the recording is
// held there, its other pieces found where they still are.
bool LiveAdopt()
{
    const std::string live = Live().product + "\\" + kRecordName;
    std::string text;
    bool busy = false;
    if (!RecordRead(live, &text, &busy)) {
        return false;  // no recording was cut off, or it is still running
    }
    for (int k = 1; k <= kPlaceMax; ++k) {
        const Place at = Held(k);
        if (PathExists(at.product + "\\" + kRecordName)) {
            continue;
        }
        for (const std::string& root : {Live().product + "\\復元待ち", Live().map + "\\復元待ち"}) {
            CreateDirectoryA(root.c_str(), nullptr);
        }
        CreateDirectoryA(at.product.c_str(), nullptr);
        CreateDirectoryA(at.map.c_str(), nullptr);
        return MoveFileExA(live.c_str(), (at.product + "\\" + kRecordName).c_str(), 0) != 0;
    }
    return false;
}

// A recording the user cancelled is never delivered: its record and
// pieces go (a crash came before the finalisation had deleted them).
void LiveCancelledDrop()
{
    char cancel[MAX_PATH];
    RecRecordCancelPath(cancel);
    const std::string live = Live().product + "\\" + kRecordName;
    std::string text;
    bool busy = false;
    if (!PathExists(cancel) || !RecordRead(live, &text, &busy)) {
        return;
    }
    const Place at = Live();
    const RecoveryRecord r = RecordOf(text, at);
    for (const RecoveryFile& f : r.files) {
        FileForget(at, f.number);
    }
    for (int32_t slot : r.ring.slots) {
        PieceDelete(at, true, SlotName(slot));
    }
    DeleteFileA(live.c_str());
    DeleteFileA(cancel);
}

}  // namespace

namespace {

// A recording waits for its recovery: held, or cut off and left live (not
// one that another recorder is recording now).
bool RecoveryPending()
{
    std::string text;
    bool busy = false;
    if (RecordRead(Live().product + "\\" + kRecordName, &text, &busy)) {
        return true;
    }
    for (int k = 1; k <= kPlaceMax; ++k) {
        if (PathExists(Held(k).product + "\\" + kRecordName)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void RecoveryRun()
{
    RecoveryGuard guard;
    if (!RecoveryPending()) {
        return;
    }
    guard.Show();
    glRecovery = RecoveryOutcome{};
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    LiveCancelledDrop();
    LiveAdopt();
    bool left = false;
    for (int k = 1; k <= kPlaceMax; ++k) {
        if (!HeldRecover(Held(k))) {
            left = true;
        }
    }
    if (!left) {
        RemoveDirectoryA((Live().product + "\\復元待ち").c_str());
        RemoveDirectoryA((Live().map + "\\復元待ち").c_str());
    }
    char joined[MAX_PATH];
    ProductPath(joined, "\\.avi");
    DeleteFileA(joined);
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
    } else if (!glRecovery.kept.empty()) {
        title = "<(;_ _)>";
        text = "前回、録画の途中でVemtraが終了してしまいました。録画した分を保存できませんでした。";
    } else {
        title = "<(;_ _)>";
        text = "前回、録画の途中でVemtraが終了してしまいました。録画した分は復元できませんでした。";
    }
    if (!glRecovery.kept.empty()) {
        text += "\r\n";
        for (const std::string& why : glRecovery.kept) {
            text += "\r\n" + why;
        }
        text += "\r\n\r\n録画した分は消さずに残してあります。次回の起動時にもう一度保存します。";
    }
    if (glRecovery.stills > 0) {
        char line[128];
        std::snprintf(line, sizeof line, "\r\n\r\n録画中に撮った静止画 %d 枚は復元できませんでした。", glRecovery.stills);
        text += line;
    }
    glRecovery = RecoveryOutcome{};
    MessageBoxA(glhMainWnd, text.c_str(), title, MB_TOPMOST);
}
