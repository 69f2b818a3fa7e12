/*
 * Keeps an in-memory RecoveryRecord and passes it whole to the record file after each change, so
 * the file follows each step of a recording. RecRecordBegin creates the record. RecRecordFileOpen
 * adds an entry as each split opens a file. The writer's batches and waits refresh the ring
 * snapshot and the counts. The finalisation then writes final counts, names its output targets,
 * marks them delivered, and RecRecordEnd deletes the record and the cancel mark. The updates after
 * RecRecordBegin do nothing while the record file is not open.
 */
#include "recorder/recording_record.h"

#include <windows.h>

#include <algorithm>

#include "common/win/comp_data.h"
#include "common/win/product_folder.h"
#include "recorder/capture_state.h"
#include "recorder/core/recovery_record.h"
#include "recorder/recorder_globals.h"
#include "recorder/scene_still.h"
#include "recorder/wave_rec.h"

namespace {

// The record as last written; every function changes it and then writes it.
RecoveryRecord glRecord;
RecoveryRecordFile glRecordFile;
// Used by RecRecordWaiting to write at most once every 200 ms.
DWORD glRecordWrittenMs;  // when the writer last wrote the record

// Linear search by file number. It returns null for a file that RecRecordFileOpen never added, and
// callers then ignore that file.
RecoveryFile* FileEntry(int n)
{
    for (RecoveryFile& f : glRecord.files) {
        if (f.number == n) {
            return &f;
        }
    }
    return nullptr;
}

// The `pending` pictures of file n from ring slot `start`, not yet planned.
void RingNote(int n, int32_t start, int32_t pending, int32_t bmpSuu)
{
    RecoveryRing& ring = glRecord.ring;
    ring.file = n;
    ring.framesBefore = glFileWritten[n];
    ring.width = glFrameLayout.writeWidth;
    ring.height = glFrameLayout.writeHeight;
    // Only the latest ring snapshot is kept; each note replaces the previous one.
    ring.slots.clear();
    ring.stamps.clear();
    ring.copies.clear();
    // The count is clamped to 0 … bmpSuu. For example, pending -3 gives 0, and pending 12 with
    // bmpSuu 8 gives 8. Slots follow one another from start, wrapping through RingSlotAdd, each
    // with its sound byte stamp.
    const int32_t count = std::min(std::max(pending, 0), bmpSuu);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = RingSlotAdd(start, i, bmpSuu);
        ring.slots.push_back(slot);
        ring.stamps.push_back(glSlotWaveBytes[slot]);
    }
}

// Writes the record as it stands, with the stills taken by now.
void RecordWrite()
{
    // The still count is refreshed on every write, so any write carries the stills taken so far.
    glRecord.stills = glSceneCount.load();
    glRecordFile.Write(glRecord);
}

void Counts(RecoveryFile* f, uint32_t soundBytes)
{
    f->frames = glFileWritten[f->number];
    f->soundBytes = soundBytes;
}

}  // namespace

void RecRecordPath(char* dest)
{
    ProductPath(dest, "\\録画中.txt");
}

bool RecRecordBusy()
{
    // If this process has the record open, the record on disk is our own recording and does not
    // count as busy.
    if (glRecordFile.IsOpen()) {
        return false;  // ours
    }
    char path[MAX_PATH];
    RecRecordPath(path);
    // Share mode 0 makes the open fail with a sharing violation while another handle holds the
    // file. A missing file gives a different error, which counts as not busy.
    HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

void RecRecordCancelPath(char* dest)
{
    ProductPath(dest, "\\録画キャンセル.txt");
}

void RecRecordCancel()
{
    char path[MAX_PATH];
    RecRecordCancelPath(path);
    // CREATE_ALWAYS creates or truncates the mark; only its existence matters.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
    }
}

void RecRecordBegin(const char* folder, const char* typed)
{
    char cancel[MAX_PATH];
    RecRecordCancelPath(cancel);
    // A mark left by an earlier recording would otherwise mark this new one as cancelled.
    DeleteFileA(cancel);
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Starting from an empty record drops the files and ring of any earlier recording.
    glRecord = RecoveryRecord{};
    glRecord.start = LocalTime{st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    glRecord.folder = folder;
    glRecord.typed = typed;
    // The two option flags are stored inverted: set "no sound" gives withSound 0, and set "no WAV
    // file" gives wavWanted 0.
    glRecord.withSound = glOtoNashiFlag ? 0 : 1;
    glRecord.wavWanted = glOnseiFileIranaiFlag ? 0 : 1;
    glRecord.channels = glChannels;
    glRecord.sampleRate = glSampleRate;
    glRecord.frameMs = glTiming.frameMs;
    glRecord.quality = static_cast<int>(glCompVars.lQ);
    char path[MAX_PATH];
    RecRecordPath(path);
    // Without the record the recording still runs; it only cannot be
    // recovered after a crash.
    if (glRecordFile.Create(path)) {
        RecordWrite();
    }
}

void RecRecordFileOpen(int n)
{
    // Numbers run from 1 to kRecoveryFileMax and are each added once; the standby's file 0 and
    // repeated opens are ignored.
    if (!glRecordFile.IsOpen() || n < 1 || n > kRecoveryFileMax || FileEntry(n) != nullptr) {
        return;
    }
    // The files before it are closed: their counts are final, their
    // pictures all written.
    glRecord.ring = RecoveryRing{};
    for (RecoveryFile& f : glRecord.files) {
        // Closed files take their final sound bytes from glFileWaveBytes.
        Counts(&f, glFileWaveBytes[f.number]);
    }
    RecoveryFile f;
    f.number = n;
    glRecord.files.push_back(f);
    RecordWrite();
}

void RecRecordBatch(int n, const BatchPlan& plan, int32_t pending, int32_t bmpSuu)
{
    if (n < 1 || !glRecordFile.IsOpen()) {
        return;
    }
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr) {
        return;
    }
    // The ring covers at least every planned frame. For example, pending 2 with plan.size 5 notes
    // 5 slots when bmpSuu is at least 5.
    RingNote(n, plan.start, std::max(pending, plan.size), bmpSuu);
    // The copies are set after RingNote, which clears them.
    glRecord.ring.copies.assign(plan.copies, plan.copies + plan.size);
    // The stamps were taken before this count: it covers every picture.
    Counts(f, glFileWaveBytes[n] + WaveRunBytes(timeGetTime()));
    RecordWrite();
    glRecordWrittenMs = timeGetTime();
}

void RecRecordWaiting(int n, int32_t batchStart, int32_t bmpSuu)
{
    // The DWORD subtraction stays correct when timeGetTime wraps. A call within 200 ms of the last
    // write returns without writing.
    if (n < 1 || !glRecordFile.IsOpen() || timeGetTime() - glRecordWrittenMs < 200) {
        return;
    }
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr) {
        return;
    }
    RingNote(n, batchStart, glFilePending[n], bmpSuu);
    Counts(f, glFileWaveBytes[n] + WaveRunBytes(timeGetTime()));
    RecordWrite();
    glRecordWrittenMs = timeGetTime();
}

void RecRecordCounts(int last)
{
    if (!glRecordFile.IsOpen()) {
        return;
    }
    // Once the writer has ended, no pictures are pending, so the ring snapshot is dropped before
    // the final counts.
    glRecord.ring = RecoveryRing{};
    for (int n = 1; n <= last; ++n) {
        if (RecoveryFile* f = FileEntry(n)) {
            Counts(f, glFileWaveBytes[n]);
        }
    }
    RecordWrite();
}

void RecRecordDelivering(int n, const std::string& base, const std::string& avi, const std::string& wav)
{
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr || !glRecordFile.IsOpen()) {
        return;
    }
    // The base path is shared by all files of the recording, so one value serves every file.
    glRecord.outBase = base;
    f->aviTarget = avi;
    f->wavTarget = wav;
    RecordWrite();
}

void RecRecordDelivered(int n)
{
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr || !glRecordFile.IsOpen()) {
        return;
    }
    f->delivered = 1;
    RecordWrite();
}

void RecRecordEnd()
{
    if (!glRecordFile.IsOpen()) {
        return;
    }
    // The record is closed first so that this run's handle no longer holds it. After the reset,
    // later updates do nothing because the record file is no longer open.
    glRecordFile.Close();
    glRecord = RecoveryRecord{};
    char path[MAX_PATH];
    RecRecordPath(path);
    DeleteFileA(path);
    RecRecordCancelPath(path);
    DeleteFileA(path);
}
