#include "recorder/recording_record.h"

#include <windows.h>

#include "common/win/product_folder.h"
#include "recorder/capture_state.h"
#include "recorder/core/recovery_record.h"
#include "recorder/recorder_globals.h"
#include "recorder/wave_rec.h"

namespace {

RecoveryRecord glRecord;
RecoveryRecordFile glRecordFile;

RecoveryFile* FileEntry(int n)
{
    for (RecoveryFile& f : glRecord.files) {
        if (f.number == n) {
            return &f;
        }
    }
    return nullptr;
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

void RecRecordBegin(const char* folder, const char* typed)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    glRecord = RecoveryRecord{};
    glRecord.start = LocalTime{st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
    glRecord.folder = folder;
    glRecord.typed = typed;
    glRecord.withSound = glOtoNashiFlag ? 0 : 1;
    glRecord.wavWanted = glOnseiFileIranaiFlag ? 0 : 1;
    glRecord.channels = glChannels;
    glRecord.sampleRate = glSampleRate;
    glRecord.frameMs = glTiming.frameMs;
    char path[MAX_PATH];
    RecRecordPath(path);
    // Without the record the recording still runs; it only cannot be
    // recovered after a crash.
    if (glRecordFile.Create(path)) {
        glRecordFile.Write(glRecord);
    }
}

void RecRecordFileOpen(int n)
{
    if (!glRecordFile.IsOpen() || n < 1 || n > kRecoveryFileMax || FileEntry(n) != nullptr) {
        return;
    }
    // The files before it are closed: their counts are final.
    for (RecoveryFile& f : glRecord.files) {
        Counts(&f, glFileWaveBytes[f.number]);
    }
    RecoveryFile f;
    f.number = n;
    glRecord.files.push_back(f);
    glRecordFile.Write(glRecord);
}

void RecRecordBatch(int n)
{
    if (n < 1 || !glRecordFile.IsOpen()) {
        return;
    }
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr) {
        return;
    }
    Counts(f, glFileWaveBytes[n] + WaveRunBytes(timeGetTime()));
    glRecordFile.Write(glRecord);
}

void RecRecordCounts(int last)
{
    if (!glRecordFile.IsOpen()) {
        return;
    }
    for (int n = 1; n <= last; ++n) {
        if (RecoveryFile* f = FileEntry(n)) {
            Counts(f, glFileWaveBytes[n]);
        }
    }
    glRecordFile.Write(glRecord);
}

void RecRecordDelivering(int n, const std::string& base, const std::string& avi, const std::string& wav)
{
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr || !glRecordFile.IsOpen()) {
        return;
    }
    glRecord.outBase = base;
    f->aviTarget = avi;
    f->wavTarget = wav;
    glRecordFile.Write(glRecord);
}

void RecRecordDelivered(int n)
{
    RecoveryFile* f = FileEntry(n);
    if (f == nullptr || !glRecordFile.IsOpen()) {
        return;
    }
    f->delivered = 1;
    glRecordFile.Write(glRecord);
}

void RecRecordEnd()
{
    if (!glRecordFile.IsOpen()) {
        return;
    }
    glRecordFile.Close();
    glRecord = RecoveryRecord{};
    char path[MAX_PATH];
    RecRecordPath(path);
    DeleteFileA(path);
}
