// The record of a recording in progress, kept beside its scratch files so
// that a recording cut off by a crash, a killed process or a forced
// shutdown can be finalised at the next start (recording_recovery.cpp).
//
// It is a small text file, "録画中.txt" in the product folder, rewritten in
// place by the writer once per batch and by the split and the finalisation:
// per real file how many frames were written and how many sound bytes had
// been recorded by then, and what the finalisation needs to name and place
// the results (the start time, the output folder and the typed name of the
// moment "録画！" was pressed, the sound options). It is deleted when the
// finalisation has delivered everything.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "recorder/core/capture_timing.h"
#include "recorder/core/output_name.h"

constexpr int kRecoveryFileMax = 49;  // real files 1 … 49
// The most frames a record's batch may plan (an hour at 60 frames a
// second): far more than any batch, a bound for a damaged record.
constexpr int32_t kRecoveryBatchFramesMax = 216000;

struct RecoveryFile {
    int number = 0;           // 1 … 49: "Video<n>.avi", sound buffer n
    int32_t frames = 0;       // frames written when the record was last written
    uint32_t soundBytes = 0;  // sound bytes recorded in the file by then
    int delivered = 0;        // 1 once its results are in the output folder
    // The output files being written for it (empty: none yet). A crash
    // leaves them incomplete, so the recovery removes them first.
    std::string aviTarget, wavTarget;
};

// The pictures the writer had not yet written when it last planned a batch:
// they wait in the ring's file-backed pictures ("Vemtra_glBufBMP" + slot in
// the file-map folder), which outlive the process.
struct RecoveryRing {
    int file = 0;               // the file they belong to (0: none)
    int32_t framesBefore = 0;   // frames the file had before the batch
    int32_t width = 0, height = 0;  // the written frame
    std::vector<int32_t> slots;     // ring slots: the batch's pictures, then those after it
    std::vector<uint32_t> stamps;   // sound bytes of the file at each picture's grab
    std::vector<int32_t> copies;    // frames planned for each picture of the batch
};

struct RecoveryRecord {
    LocalTime start = {};    // local time of "録画！"
    std::string folder;      // output folder
    std::string typed;       // name in the file-name box (empty: named by the start time)
    std::string outBase;     // output path without extension, once the finalisation has chosen it
    int withSound = 1;       // 0: "音を入れない"
    int wavWanted = 1;       // 0: "音声ファイルいらない"
    int channels = 2;
    int sampleRate = 44100;
    float frameMs = 1000.0f / 30;
    int quality = 0;         // the codec's quality setting of the recording
    int stills = 0;          // scene stills taken (their pictures are not kept)
    std::vector<RecoveryFile> files;  // in file-number order
    RecoveryRing ring;
};

// The record as text: one value per line, closed by a line "end" (what
// follows it is ignored, so a shorter text may overwrite a longer one).
std::string RecoveryRecordText(const RecoveryRecord& record);
// False when the text is no whole record (cut off, or not a record).
bool RecoveryRecordParse(const std::string& text, RecoveryRecord* record);
// What can be read of a record that is not whole (a write torn by a power
// cut): the values up to the first that cannot be read, the files whose
// lines are all whole, the ring only when whole; defaults for the rest.
RecoveryRecord RecoveryRecordSalvage(const std::string& text);

// What is delivered of one file: its video cut to the frames whose sound
// was recorded, and exactly as many sound bytes as those frames last.
struct RecoveredLength {
    int32_t frames;
    uint32_t soundBytes;    // bytes of the WAV file
    uint32_t recordedBytes; // of them, bytes taken from the sound buffer (the rest is silence)
};
// `framesFound`: whole frames in the file; `soundRecorded`: the record's
// sound bytes; `bufferBytes`: size of the sound buffer. The writer follows
// the sound clock, so a frame's sound was recorded before the frame was
// written; frames beyond the recorded sound (more than one frame's worth)
// are dropped.
RecoveredLength RecoveredLengthCal(int32_t framesFound, uint32_t soundRecorded, uint32_t bufferBytes, float frameMs,
                                   int sampleRate, int channels);

// The ring slot of every frame still to be written after the `found`
// frames of file `ring.file`: what was left of the batch being written, as
// planned, then the pictures after it, placed by time as the writer places
// a file's last batch (the sound recorded by the batch's planning,
// `soundBytes`, being its end). Empty when the file holds fewer frames than
// the record had counted before the batch.
std::vector<int32_t> RecoveryTailSlots(const RecoveryRing& ring, int32_t found, uint32_t soundBytes,
                                       const CaptureTiming& t);

// The record file, rewritten in place with plain unbuffered writes (no
// flush to the disk: the system keeps the bytes of a killed process).
class RecoveryRecordFile {
public:
    // Creates (or replaces) the file; false when it cannot be created.
    bool Create(const std::string& path);
    // Opens an existing record to write it anew in place (never empty in
    // between, so a crash leaves the old record or the new one).
    bool Open(const std::string& path);
    // Writes the record over the file's start.
    bool Write(const RecoveryRecord& record);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    ~RecoveryRecordFile() { Close(); }

private:
    std::FILE* file_ = nullptr;
    size_t longest_ = 0;
    std::string text_;
};
