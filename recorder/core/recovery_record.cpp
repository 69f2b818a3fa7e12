#include "recorder/core/recovery_record.h"

#include "recorder/core/batch_plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <share.h>
#endif

namespace {

constexpr const char* kMagic = "Vemtra recording 1";

// Lines of the text, without their line ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Whole decimal numbers of a line, separated by spaces; false when the line
// holds anything else or not `count` of them.
bool Numbers(const std::string& line, int count, long long* out)
{
    const char* p = line.c_str();
    for (int i = 0; i < count; ++i) {
        while (*p == ' ') {
            ++p;
        }
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) {
            return false;
        }
        out[i] = v;
        p = end;
    }
    while (*p == ' ') {
        ++p;
    }
    return p == line.c_str() + line.size();  // a zero byte is no end of the line
}

bool InRange(long long v, long long lo, long long hi)
{
    return v >= lo && v <= hi;
}

}  // namespace

std::string RecoveryRecordText(const RecoveryRecord& r)
{
    char line[160];
    std::string text = kMagic;
    text += "\r\n";
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d\r\n", r.start.month, r.start.day, r.start.hour,
                  r.start.minute, r.start.second, r.start.milliseconds);
    text += line;
    text += r.folder + "\r\n";
    text += r.typed + "\r\n";
    text += r.outBase + "\r\n";
    // The frame rate as a whole number gives back the very frame time the
    // engine counted with (1000 / 30 in single precision).
    std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\r\n", r.withSound, r.wavWanted, r.channels,
                  r.sampleRate, static_cast<int>(1000.0f / r.frameMs + 0.5f), r.quality, r.stills);
    text += line;
    std::snprintf(line, sizeof line, "%d\r\n", static_cast<int>(r.files.size()));
    text += line;
    for (const RecoveryFile& f : r.files) {
        std::snprintf(line, sizeof line, "%d %ld %lu %d\r\n", f.number, static_cast<long>(f.frames),
                      static_cast<unsigned long>(f.soundBytes), f.delivered);
        text += line;
        text += f.aviTarget + "\r\n";
        text += f.wavTarget + "\r\n";
    }
    const RecoveryRing& g = r.ring;
    std::snprintf(line, sizeof line, "%d %ld %ld %ld %d %d\r\n", g.file, static_cast<long>(g.framesBefore),
                  static_cast<long>(g.width), static_cast<long>(g.height), static_cast<int>(g.slots.size()),
                  static_cast<int>(g.copies.size()));
    text += line;
    auto list = [&](const auto& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            std::snprintf(line, sizeof line, i == 0 ? "%lu" : " %lu", static_cast<unsigned long>(values[i]));
            text += line;
        }
        text += "\r\n";
    };
    list(g.slots);
    list(g.stamps);
    list(g.copies);
    text += "end\r\n";
    return text;
}

namespace {

// Reads the record's text into *r as far as it is whole: the header, then
// each file's lines, then the ring. True when the whole record was read,
// closed by its "end" line. What could not be read keeps its default
// (*r starts as a default record); a file is added only when all its lines
// were read, and the ring only when whole.
bool ParseInto(const std::string& text, RecoveryRecord* r)
{
    const std::vector<std::string> lines = Lines(text);
    size_t i = 0;
    auto next = [&](std::string* line) {
        if (i >= lines.size()) {
            return false;
        }
        *line = lines[i++];
        return true;
    };
    std::string line;
    long long v[6];
    if (!next(&line) || line != kMagic) {
        return false;
    }
    if (!next(&line) || !Numbers(line, 6, v) || !InRange(v[0], 1, 12) || !InRange(v[1], 1, 31) ||
        !InRange(v[2], 0, 23) || !InRange(v[3], 0, 59) || !InRange(v[4], 0, 59) || !InRange(v[5], 0, 999)) {
        return false;
    }
    r->start = LocalTime{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                         static_cast<int>(v[3]), static_cast<int>(v[4]), static_cast<int>(v[5])};
    std::string folder, typed, outBase;
    if (!next(&folder) || !next(&typed) || !next(&outBase)) {
        return false;
    }
    r->folder = folder;
    r->typed = typed;
    r->outBase = outBase;
    // The quality and the stills came last, later: a record without them
    // is read too.
    long long o[7] = {0, 0, 0, 0, 0, 0, 0};
    if (!next(&line) || !(Numbers(line, 7, o) || Numbers(line, 6, o) || Numbers(line, 5, o)) ||
        !InRange(o[0], 0, 1) || !InRange(o[1], 0, 1) || !InRange(o[2], 1, 2) || !InRange(o[3], 1, 1000000) ||
        !InRange(o[4], 1, 99) || !InRange(o[5], 0, 10000) || !InRange(o[6], 0, 100)) {
        return false;
    }
    std::copy(o, o + 5, v);
    r->quality = static_cast<int>(o[5]);
    r->stills = static_cast<int>(o[6]);
    r->withSound = static_cast<int>(v[0]);
    r->wavWanted = static_cast<int>(v[1]);
    r->channels = static_cast<int>(v[2]);
    r->sampleRate = static_cast<int>(v[3]);
    r->frameMs = 1000.0f / static_cast<float>(v[4]);
    if (!next(&line) || !Numbers(line, 1, v) || !InRange(v[0], 0, kRecoveryFileMax)) {
        return false;
    }
    const int count = static_cast<int>(v[0]);
    int previous = 0;
    for (int k = 0; k < count; ++k) {
        RecoveryFile f;
        if (!next(&line) || !Numbers(line, 4, v) || !InRange(v[0], previous + 1, kRecoveryFileMax) ||
            !InRange(v[1], 0, INT32_MAX) || !InRange(v[2], 0, UINT32_MAX) || !InRange(v[3], 0, 1)) {
            return false;
        }
        f.number = static_cast<int>(v[0]);
        f.frames = static_cast<int32_t>(v[1]);
        f.soundBytes = static_cast<uint32_t>(v[2]);
        f.delivered = static_cast<int>(v[3]);
        previous = f.number;
        if (!next(&f.aviTarget) || !next(&f.wavTarget)) {
            return false;
        }
        r->files.push_back(f);
    }
    if (!next(&line) || !Numbers(line, 6, v) || !InRange(v[0], 0, kRecoveryFileMax) || !InRange(v[1], 0, INT32_MAX) ||
        !InRange(v[2], 0, 1 << 15) || !InRange(v[3], 0, 1 << 15) || !InRange(v[4], 0, kRingSlotMax) ||
        !InRange(v[5], 0, v[4])) {
        return false;
    }
    RecoveryRing g;
    g.file = static_cast<int>(v[0]);
    g.framesBefore = static_cast<int32_t>(v[1]);
    g.width = static_cast<int32_t>(v[2]);
    g.height = static_cast<int32_t>(v[3]);
    const int pictures = static_cast<int>(v[4]);
    const int batch = static_cast<int>(v[5]);
    std::vector<long long> values(static_cast<size_t>(kRingSlotMax) + 1);
    if (!next(&line) || !Numbers(line, pictures, values.data())) {
        return false;
    }
    for (int k = 0; k < pictures; ++k) {
        if (!InRange(values[k], 0, kRingSlotMax - 1)) {
            return false;
        }
        g.slots.push_back(static_cast<int32_t>(values[k]));
    }
    if (!next(&line) || !Numbers(line, pictures, values.data())) {
        return false;
    }
    for (int k = 0; k < pictures; ++k) {
        if (!InRange(values[k], 0, UINT32_MAX)) {
            return false;
        }
        g.stamps.push_back(static_cast<uint32_t>(values[k]));
    }
    if (!next(&line) || !Numbers(line, batch, values.data())) {
        return false;
    }
    // A picture may be planned for many more frames than its own time on
    // screen gives (the frames the video lacks behind the sound are made up
    // by repeats); the batch as a whole stays within a bound.
    long long planned = 0;
    for (int k = 0; k < batch; ++k) {
        if (!InRange(values[k], 0, kRecoveryBatchFramesMax)) {
            return false;
        }
        planned += values[k];
        g.copies.push_back(static_cast<int32_t>(values[k]));
    }
    if (planned > kRecoveryBatchFramesMax) {
        return false;
    }
    if (!next(&line) || line != "end") {
        return false;
    }
    r->ring = g;
    return true;
}

}  // namespace

bool RecoveryRecordParse(const std::string& text, RecoveryRecord* out)
{
    RecoveryRecord r;
    if (!ParseInto(text, &r)) {
        return false;
    }
    *out = r;
    return true;
}

RecoveryRecord RecoveryRecordSalvage(const std::string& text)
{
    RecoveryRecord r;
    ParseInto(text, &r);
    return r;
}

std::vector<int32_t> RecoveryTailSlots(const RecoveryRing& ring, int32_t found, uint32_t soundBytes,
                                       const CaptureTiming& t)
{
    std::vector<int32_t> tail;
    if (ring.file == 0 || found < ring.framesBefore || ring.copies.size() > ring.slots.size()) {
        return tail;
    }
    // The rest of the batch the writer was writing, as it had planned it.
    int64_t skip = found - ring.framesBefore;
    int32_t batchFrames = 0;
    for (size_t i = 0; i < ring.copies.size(); ++i) {
        for (int32_t c = 0; c < ring.copies[i]; ++c, ++batchFrames) {
            if (skip > 0) {
                --skip;
            } else {
                tail.push_back(ring.slots[i]);
            }
        }
    }
    if (skip > 0) {
        return {};  // the file holds frames the record knows nothing of
    }
    // The pictures after it, as the file's last batch.
    const size_t first = ring.copies.size();
    const int32_t count = static_cast<int32_t>(ring.slots.size() - first);
    if (count <= 0) {
        return tail;
    }
    BatchInput in{};
    in.start = 0;
    in.size = count;
    in.beyond = 0;
    in.endSlot = count;
    in.flush = 1;
    in.endWaveBytes = std::max(soundBytes, ring.stamps.back());
    // A damaged record may claim sound far beyond its pictures: the tail
    // is planned for an hour of frames at the most.
    const double mostBytes = (double(ring.framesBefore) + batchFrames + kRecoveryBatchFramesMax) * t.frameMs * t.bytesPerMs;
    if (in.endWaveBytes > mostBytes) {
        in.endWaveBytes = static_cast<uint32_t>(mostBytes);
    }
    for (int32_t i = 0; i < count; ++i) {
        in.waveBytes[i] = ring.stamps[first + i];
        const uint32_t next = i + 1 < count ? ring.stamps[first + i + 1] : in.endWaveBytes;
        in.slotMs[i] = SlotMsCal(next, in.waveBytes[i], t.bytesPerMs);
        in.change[i] = 1;
    }
    const BatchPlan plan = BatchPlanMake(in, ring.framesBefore + batchFrames, t, false);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t c = 0; c < plan.copies[i]; ++c) {
            tail.push_back(ring.slots[first + i]);
        }
    }
    return tail;
}

RecoveredLength RecoveredLengthCal(int32_t framesFound, uint32_t soundRecorded, uint32_t bufferBytes, float frameMs,
                                   int sampleRate, int channels)
{
    const uint64_t oneFrame = SoundBytesForFrames(1, frameMs, sampleRate, channels);
    const uint64_t limit = std::min<uint64_t>(uint64_t(soundRecorded) + oneFrame, bufferBytes);
    // The largest frame count whose sound fits (the byte count grows with
    // the frames).
    int32_t lo = 0, hi = std::max<int32_t>(framesFound, 0);
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (SoundBytesForFrames(mid, frameMs, sampleRate, channels) <= limit) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    const uint32_t bytes = SoundBytesForFrames(lo, frameMs, sampleRate, channels);
    return RecoveredLength{lo, bytes, std::min(bytes, soundRecorded)};
}

bool RecoveryRecordFile::Create(const std::string& path)
{
    Close();
#ifdef _WIN32
    // Others may read it, no one else may write it: a second recorder
    // started meanwhile sees that this recording is alive.
    file_ = _fsopen(path.c_str(), "w+b", _SH_DENYWR);
#else
    file_ = std::fopen(path.c_str(), "w+b");
#endif
    if (file_ == nullptr) {
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    longest_ = 0;
    return true;
}

bool RecoveryRecordFile::Open(const std::string& path)
{
    Close();
    file_ = std::fopen(path.c_str(), "r+b");
    if (file_ == nullptr) {
        return false;
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    longest_ = size > 0 ? static_cast<size_t>(size) : 0;
    return true;
}

bool RecoveryRecordFile::Write(const RecoveryRecord& record)
{
    if (file_ == nullptr) {
        return false;
    }
    text_ = RecoveryRecordText(record);
    // Spaces over what is left of a longer text keep the file tidy.
    const size_t length = text_.size();
    if (length < longest_) {
        text_.append(longest_ - length, ' ');
    }
    longest_ = std::max(longest_, length);
    return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(text_.data(), 1, text_.size(), file_) == text_.size();
}

void RecoveryRecordFile::Close()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}
