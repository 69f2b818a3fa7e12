// Any bytes as the record "録画中.txt" left by a crash or a power cut:
// reading it whole or in part, and planning the frames of the pictures it
// lists, must neither crash nor read outside what it holds; a record read
// whole is written back to the same record, and what is read in part holds
// only files in order within 1 … 49.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recorder/core/capture_timing.h"
#include "recorder/core/recovery_record.h"
#include "recorder/core/ring_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecoveryRecord whole;
    if (RecoveryRecordParse(text, &whole)) {
        RecoveryRecord again;
        if (!RecoveryRecordParse(RecoveryRecordText(whole), &again) ||
            RecoveryRecordText(again) != RecoveryRecordText(whole)) {
            std::abort();
        }
        const CaptureTiming t = CaptureTimingCal(whole.sampleRate, whole.channels);
        for (const RecoveryFile& f : whole.files) {
            const auto slots = RecoveryTailSlots(whole.ring, whole.ring.framesBefore, f.soundBytes, t);
            for (int32_t s : slots) {
                if (s < 0 || s >= kRingSlotMax) std::abort();
            }
            RecoveredLengthCal(f.frames, f.soundBytes, UINT32_MAX, whole.frameMs, whole.sampleRate, whole.channels);
        }
    }
    const RecoveryRecord part = RecoveryRecordSalvage(text);
    int previous = 0;
    for (const RecoveryFile& f : part.files) {
        if (f.number <= previous || f.number > kRecoveryFileMax) std::abort();
        previous = f.number;
    }
    return 0;
}
