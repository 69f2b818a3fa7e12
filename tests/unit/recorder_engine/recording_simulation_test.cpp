// A recording run in simulated time through the real planning, the real
// screen codec and the real AVI writer: a capture tick every 16 ms with
// jitter and stalls, a sound device that starts delivering late, delivers in
// chunks and runs on a clock of its own, a writer that outputs batches at a
// given cost per frame and sometimes falls behind. Every file must end with
// as many frames as its sound lasts, every output frame must show the
// picture grabbed at its moment of the sound (lip sync, from the first frame
// on), the ring must never overwrite a picture before it is written, and
// memory must not grow from one file to the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "codec/compressed_stream.h"
#include "codec/zmbv_encoder.h"
#include "codec/zmbv_format.h"
#include "common/avi/avi_reader.h"
#include "common/avi/avi_writer.h"
#include "common/avi/compressed_stream_info.h"
#include "common/avi/riff_bytes.h"
#include "recorder/core/batch_plan.h"
#include "recorder/core/blend_table.h"
#include "recorder/core/capture_rules.h"
#include "recorder/core/capture_timing.h"
#include "recorder/core/change_measure.h"
#include "recorder/core/ring_size.h"
#include "recorder/core/smooth_blend.h"
#include "recorder/core/sound_clock.h"
#include "recorder/core/wave_position.h"
#include "recorder/core/wave_silent_bytes.h"
#include "recorder/core/writer_pace.h"
#include "tests/unit/avi/test_files.h"

namespace {

using namespace vemtra;

size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// A tiny 16:9 frame keeps the hour fast; the ring is as long as for any
// frame this small.
constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 18;

struct SimConfig {
    uint32_t recordMs;        // from "録画！" to the stop
    bool silent;              // recording without sound
    uint32_t pauseAtMs;       // 0: no pause
    uint32_t pauseMs;
    int32_t ring;             // 0: the ring of the frame size
    double deviceRate;        // the device's clock against the tick's (1.0005: 0.05 % fast)
    int32_t chunkMs;          // 0: each run delivers in chunks of 10 to 500 ms, drawn per run
    int32_t startLatencyMs;   // 0: each run delivers nothing for 0.2 to 1 s, drawn per run
    int32_t frameCostMs;      // the writer's usual cost of a frame (2: light load, 12: heavy)
    uint32_t splitEveryMs;    // 0: only the 30-minute split; otherwise a split by hand this often
    uint32_t seed;
    int32_t lossEveryMs;      // 0: no loss; otherwise the device loses 250 ms of sound this often
    uint32_t slideEveryMs;    // 0: the varying screen; otherwise a still screen that changes this often
    int64_t splitBytes;       // 0: the split at about 1.8 GB; otherwise at this many bytes of video
};

// The screen: a picture whose content changes at a rate that varies over
// every minute (60 Hz animation, 30 Hz video, a still desktop with a clock,
// a 10 Hz slideshow).
class Screen {
 public:
    explicit Screen(uint32_t slideEveryMs) : pixels_(size_t(kWidth) * kHeight * 4), slideEveryMs_(slideEveryMs) {}

    uint32_t VersionAt(uint32_t ms) const
    {
        if (slideEveryMs_ != 0) return ms / slideEveryMs_;
        const uint32_t inMinute = ms % 60000;
        if (inMinute < 40000) return ms / 16;
        if (inMinute < 50000) return 1000000 + ms / 33;
        if (inMinute < 55000) return 2000000 + ms / 1000;
        return 3000000 + ms / 100;
    }

    const uint8_t* PictureAt(uint32_t ms)
    {
        const uint32_t v = VersionAt(ms);
        if (v != version_ || !drawn_) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* p = &pixels_[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
                    const bool bar = (x + int(v % kWidth)) % kWidth < 4;
                    p[0] = bar ? 0xFF : uint8_t(x * 3 + v);
                    p[1] = uint8_t(y * 5 + (v >> 3));
                    p[2] = bar ? 0x20 : uint8_t(0x80 + (v & 7));
                    p[3] = 0;
                }
            }
            version_ = v;
            drawn_ = true;
        }
        return pixels_.data();
    }

 private:
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 0;
    bool drawn_ = false;
    uint32_t slideEveryMs_;
};

// A wave-in device: from the moment it is started it samples the sound on
// a clock of its own (slightly off the tick's); it delivers nothing for a
// start latency (0.2 to 1 s), then the sound in chunks of 10 to 500 ms, each
// counted a little after it was completed (jitter up to 15 ms). A reset
// delivers everything sampled so far. It may lose 250 ms of sound every
// `lossEveryMs` of a run (an overrun on a busy machine).
class SoundDevice {
 public:
    static constexpr int32_t kLossMs = 250;

    SoundDevice(uint32_t seed, double rate, int32_t chunkMs, int32_t startLatencyMs, int32_t lossEveryMs)
        : rng_(seed), rate_(rate), chunkMs_(chunkMs), startLatencyMs_(startLatencyMs), lossEveryMs_(lossEveryMs)
    {
    }

    void Open(uint32_t nowMs)
    {
        open_ = true;
        openMs_ = nowMs;
        reported_ = 0;
        chunk_ = chunkMs_ ? chunkMs_ : std::uniform_int_distribution<int>(10, 500)(rng_);
        latency_ = startLatencyMs_ ? startLatencyMs_ : std::uniform_int_distribution<int>(200, 1000)(rng_);
    }
    void Close(uint32_t nowMs)
    {
        if (open_) reported_ = std::max(reported_, uint32_t(Frames(double(nowMs) - openMs_) * 4));
        open_ = false;
    }

    // Of the `ms` since the start, the time whose sound was kept.
    double Kept(double ms) const
    {
        double lost = 0;
        for (double at = lossEveryMs_; lossEveryMs_ > 0 && at < ms; at += lossEveryMs_) {
            lost += std::min<double>(kLossMs, ms - at);
        }
        return ms - lost;
    }
    // Sample frames of the sound sampled in `ms` since the start.
    int64_t Frames(double ms) const { return ms <= 0 ? 0 : int64_t(Kept(ms) * 44.1 * rate_); }
    // Where the run's sound stands at `ms`, in bytes (fractional: the truth).
    double PositionAt(double ms) const { return ms <= openMs_ ? 0.0 : Kept(ms - openMs_) * 44.1 * rate_ * 4; }
    // Whether the sound of `ms` was lost, or lost no more than a second before.
    bool JustLost(double ms) const
    {
        const double since = ms - openMs_;
        return open_ && lossEveryMs_ > 0 && since >= lossEveryMs_ &&
               std::fmod(since, lossEveryMs_) < kLossMs + 1000;
    }

    uint32_t BytesRecorded(uint32_t nowMs)
    {
        if (!open_) return reported_;
        const int64_t since = int64_t(nowMs) - openMs_;
        if (since < latency_) return reported_;
        const int64_t lag = std::uniform_int_distribution<int>(1, 15)(rng_);
        const int64_t chunks = (since - lag) / chunk_;
        if (chunks > 0) reported_ = std::max<uint32_t>(reported_, uint32_t(Frames(double(chunks * chunk_)) * 4));
        return reported_;
    }
    int32_t Chunk() const { return chunk_; }
    int32_t Latency() const { return latency_; }

 private:
    std::mt19937 rng_;
    double rate_;
    int32_t chunkMs_, startLatencyMs_, lossEveryMs_;
    bool open_ = false;
    uint32_t openMs_ = 0;
    uint32_t reported_ = 0;
    int32_t chunk_ = 10, latency_ = 0;
};

// The first minute of every run of the sound is judged apart from the rest.
constexpr double kStartSpanMs = 60000.0;
// ... and must not stand apart from the rest on average by more than this
// (a start-up transient of a frame for half a minute shifts it by 15 ms).
constexpr double kStartShiftMs = 3.0;

struct FileResult {
    std::string path;
    int32_t written = 0;
    uint32_t waveBytes = 0;
    // Lip sync: the largest distance between an output frame's moment of the
    // sound and the grab of the picture it shows, unless that picture was
    // the one on screen at that moment (the latest grabbed before it, as in
    // a stall); the frame where it is and the signed offset there.
    double worstOffMs = 0;
    int32_t worstFrame = -1;
    double worstOffsetMs = 0;
    double firstSecondWorstMs = 0;
    // The same, apart for the first minute of each run of the sound (the
    // file's start and each resume: the clock starts afresh there) and for
    // the rest, with the mean signed offset of each.
    double startWorstMs = 0, restWorstMs = 0;
    double startMeanMs = 0, restMeanMs = 0;
    int32_t startFrames = 0, restFrames = 0;
    // How far the device's delivered count lagged the sound at the grabs.
    double deliveredLagMs = 0;
};

class RecordingSim {
 public:
    RecordingSim(const SimConfig& config, const std::string& folder)  // folder ends with a slash
        : config_(config),
          folder_(folder),
          t_(CaptureTimingCal(44100, 2)),
          layout_(FrameLayoutMake(kWidth, kHeight, kWidth, kHeight, 0, 0)),
          ring_(config.ring ? config.ring : BmpSuuCal(kWidth, kHeight)),
          slots_(ring_, std::vector<uint8_t>(layout_.imageBytes)),
          slotWaveBytes_(kRingSlotMax),
          slotMs_(kRingSlotMax),
          slotChange_(kRingSlotMax),
          table_(kBlendTableBytes),
          screen_(config.slideEveryMs),
          device_(config.seed, config.deviceRate, config.chunkMs, config.startLatencyMs, config.lossEveryMs),
          rng_(config.seed + 777)
    {
        BlendTableFill(table_.data());
        // Room for a file of 30 minutes, so that the checks do not make the
        // heap grow within a file.
        grabMs_.reserve(150000);
        shownMs_.reserve(60000);
        grabLost_.reserve(150000);
        shownLost_.reserve(60000);
        clock_ = SoundClockMake(config.silent, 44100, 2);
    }

    // Runs the whole recording; the results of every file.
    void Run()
    {
        OpenFile(1, 0);
        uint32_t nextTick = 0;
        uint32_t writerNext = 0;
        bool paused = false;
        uint32_t tickCount = 0;
        while (true) {
            const uint32_t now = std::min(nextTick, writerNext);
            if (now >= config_.recordMs) break;
            if (config_.pauseAtMs && !paused && now >= config_.pauseAtMs &&
                now < config_.pauseAtMs + config_.pauseMs) {
                Pause(now);
                paused = true;
            }
            if (paused && now >= config_.pauseAtMs + config_.pauseMs) {
                Resume(now);
                paused = false;
            }
            if (nextTick <= writerNext) {
                const uint32_t busyUntil = Tick(nextTick, paused);
                // The timer thread runs one callback at a time: a long tick
                // delays the next; otherwise 16 ms, now and then late, and
                // every 10 seconds a stall of the whole system.
                ++tickCount;
                uint32_t period = uint32_t(t_.tickMs) + (std::uniform_int_distribution<int>(0, 9)(rng_) == 0 ? 5 : 0);
                if (tickCount % 625 == 0) period += 120;
                nextTick = std::max(nextTick + period, busyUntil);
            } else {
                writerNext = WriterStep(writerNext, paused, false);
            }
            if (config_.splitEveryMs && now >= fileStartMs_ + config_.splitEveryMs) splitDue_ = true;
            if (splitDue_) {
                Split(now);
                nextTick = std::max(nextTick, now + 100);  // the split's own waits
                writerNext = nextTick;
            }
        }
        CloseFile(config_.recordMs);
    }

    const std::vector<FileResult>& Files() const { return files_; }
    int32_t Lapped() const { return lapped_; }
    int32_t SkippedCopies() const { return skipped_; }
    double MaxBatchDriftFrames() const { return maxDrift_; }
    int32_t MaxBusy() const { return maxBusy_; }
    const std::vector<size_t>& HeapAtFileEnd() const { return heapAtFileEnd_; }
    const std::vector<size_t>& HeapInFile() const { return heapInFile_; }
    int32_t Ring() const { return ring_; }
    int64_t Grabs() const { return grabs_; }
    uint32_t MaxIdleWaitMs() const { return maxIdleWaitMs_; }

 private:
    uint32_t RunBytes(uint32_t now) { return SoundClockRunBytes(clock_, device_.BytesRecorded(now), now); }

    void StartSound(uint32_t now)
    {
        if (!config_.silent) device_.Open(now);
        SoundClockRunStart(&clock_, now, 328104000u - fileWaveBytes_);
        // As the tick: each run at the rate the device's previous run measured.
        WavePosRestart(&pos_, now, t_.bytesPerMs, 4);
        runStartsInFileMs_.push_back(fileWaveBytes_ / t_.bytesPerMs);
        runStartMs_ = now;
        runCapacity_ = 328104000u - fileWaveBytes_;
    }
    void StopSound(uint32_t now)
    {
        device_.Close(now);  // the reset delivers everything sampled
        fileWaveBytes_ += RunBytes(now);
        SoundClockRunStart(&clock_, now, 0);
    }

    // Where the instant `ms` truly lies in the file's sound, in ms.
    double TruthMs(uint32_t ms) const
    {
        const double run = config_.silent ? double(WaveSilentRunBytes(ms - runStartMs_, 44100, 4, runCapacity_))
                                          : device_.PositionAt(ms);
        return (fileWaveBytes_ + run) / t_.bytesPerMs;
    }
    // What the tick stamps a picture grabbed at `ms` with.
    uint32_t StampAt(uint32_t ms)
    {
        return fileWaveBytes_ + (config_.silent ? RunBytes(ms) : WavePosStamp(&pos_, ms));
    }

    // Lip sync of the file just completed: output frame i stands for the
    // moment i × one frame of the file's sound and must show a picture
    // grabbed within one frame of it, or the picture that was on screen then.
    void LipSyncCheck(FileResult* r)
    {
        for (size_t i = 0; i < shownMs_.size(); ++i) {
            const double target = double(i) * t_.frameMs;
            auto it = std::upper_bound(grabMs_.begin(), grabMs_.end(), target);
            // Within a second after a loss of sound the stamps may still be
            // ahead: frames of pictures grabbed then, or standing for such a
            // moment, are not judged.
            if (shownLost_[i] || (it != grabMs_.begin() && grabLost_[size_t(it - grabMs_.begin()) - 1])) continue;
            const bool onScreen = it != grabMs_.begin() && *(it - 1) == shownMs_[i];
            const double off = onScreen ? 0.0 : std::fabs(shownMs_[i] - target);
            if (off > r->worstOffMs || r->worstFrame < 0) {
                r->worstOffMs = off;
                r->worstFrame = int32_t(i);
                r->worstOffsetMs = shownMs_[i] - target;
            }
            if (i < size_t(t_.fps)) r->firstSecondWorstMs = std::max(r->firstSecondWorstMs, off);
            const bool start = std::any_of(runStartsInFileMs_.begin(), runStartsInFileMs_.end(), [&](double from) {
                return target >= from && target < from + kStartSpanMs;
            });
            const double offset = onScreen ? 0.0 : shownMs_[i] - target;
            (start ? r->startWorstMs : r->restWorstMs) = std::max(start ? r->startWorstMs : r->restWorstMs, off);
            (start ? r->startMeanMs : r->restMeanMs) += offset;
            ++(start ? r->startFrames : r->restFrames);
        }
        if (r->startFrames > 0) r->startMeanMs /= r->startFrames;
        if (r->restFrames > 0) r->restMeanMs /= r->restFrames;
    }

    void OpenFile(int32_t n, uint32_t now)
    {
        fileNum_ = n;
        FileResult r;
        r.path = folder_ + "Video" + std::to_string(n) + ".avi";
        files_.push_back(r);
        avi_ = avi::AviWriter::Create(r.path);
        ASSERT_TRUE(avi_);
        const int s = avi_->CreateStream(avi::CompressedStreamInfo(codec::zmbv::kFourCC, kWidth, kHeight,
                                                                   avi::RecorderStreamRate(t_.fps)));
        stream_ = std::make_unique<codec::CompressedVideoStream>(*avi_, s, std::make_unique<codec::ZmbvEncoder>(), 0);
        // BITMAPINFOHEADER of the written frames.
        std::vector<uint8_t> header;
        avi::ByteWriter w(header);
        w.U32(40);
        w.U32(kWidth);
        w.U32(kHeight);
        w.U16(1);
        w.U16(32);
        w.U32(0);
        w.U32(layout_.imageBytes);
        w.Zeros(16);
        ASSERT_TRUE(stream_->SetFormat(header.data(), header.size()));
        // The engine's reset for a new file.
        capSlot_ = 0;
        batchStart_ = 0;
        capFrames_ = pending_ = written_ = batchLeft_ = 0;
        keyCount_ = 0;
        fileBytes_ = 0;
        splitRequest_ = splitDue_ = false;
        fileWaveBytes_ = 0;
        noChangeRun_ = retryCount_ = 0;
        std::fill(slotWaveBytes_.begin(), slotWaveBytes_.end(), 0);
        std::fill(slotMs_.begin(), slotMs_.end(), 0);
        grabMs_.clear();
        shownMs_.clear();
        grabLost_.clear();
        shownLost_.clear();
        runStartsInFileMs_.clear();
        deliveredLagMs_ = 0;
        threshold_ = TamattaJoukenCal(ring_, t_, false);
        capSleepMs_ = 0;
        busyFace_ = 0;
        outputting_ = false;
        heapSampled_ = false;
        fileStartMs_ = now;
        batchMs_ = resumeMs_ = idleSinceMs_ = now;
        StartSound(now);
    }

    // Stops the file's sound, writes every picture still pending (the
    // closing flush) and completes the AVI file.
    void CloseFile(uint32_t now)
    {
        StopSound(now);
        uint32_t w = now;
        while (outputting_ || pending_ > 0) w = WriterStep(w, false, true);
        files_.back().written = written_;
        files_.back().waveBytes = fileWaveBytes_;
        files_.back().deliveredLagMs = deliveredLagMs_;
        LipSyncCheck(&files_.back());
        stream_.reset();
        ASSERT_TRUE(avi_->Close());
        avi_.reset();
        heapAtFileEnd_.push_back(HeapInUse());
    }

    void Split(uint32_t now)
    {
        splitDue_ = false;
        CloseFile(now);
        OpenFile(fileNum_ + 1, now + 100);
    }

    void Pause(uint32_t now)
    {
        StopSound(now);  // the sound part of the pause: the run's bytes join the file's
    }
    void Resume(uint32_t now)
    {
        resumeMs_ = now;
        StartSound(now);
    }

    // One capture tick at `now`; returns when the tick's thread is free again.
    uint32_t Tick(uint32_t now, bool paused)
    {
        if (paused) {
            lastFrameTime_ = now;
            return now;
        }
        const uint32_t tickTime = now;
        if (!config_.silent) WavePosObserve(&pos_, now, device_.BytesRecorded(now));
        if (!FrameDue(tickTime, lastFrameTime_, capFrames_ == 0, t_)) return now;
        uint32_t grab = now + uint32_t(capSleepMs_);
        while (true) {
            // Grab straight into the slot being filled.
            ++grabs_;
            if (pending_ + batchLeft_ >= ring_) ++lapped_;
            std::memcpy(slots_[capSlot_].data(), screen_.PictureAt(grab), layout_.imageBytes);
            const int32_t prev = RingSlotAdd(capSlot_, -1, ring_);
            const int32_t change = ChangeMeasure(slots_[prev].data(), slots_[capSlot_].data(), layout_, false);
            slotChange_[capSlot_] = change;
            const GrabVerdict v = GrabJudge(change, capFrames_, false, &noChangeRun_, &retryCount_);
            if (v == GrabVerdict::kAccept) {
                const uint32_t bytes = StampAt(grab);
                slotWaveBytes_[capSlot_] = bytes;
                slotGrabMs_[capSlot_] = grab;
                slotMs_[prev] = SlotMsCal(bytes, slotWaveBytes_[prev], t_.bytesPerMs);
                const double truth = TruthMs(grab);
                const uint32_t delivered = fileWaveBytes_ + RunBytes(grab);
                slotTruthMs_[capSlot_] = truth;
                slotLost_[capSlot_] = device_.JustLost(grab);
                grabMs_.push_back(truth);
                grabLost_.push_back(slotLost_[capSlot_]);
                deliveredLagMs_ = std::max(deliveredLagMs_, truth - delivered / t_.bytesPerMs);
                capSlot_ = RingSlotAdd(capSlot_, 1, ring_);
                ++capFrames_;
                ++pending_;
                if (SoundSplitDue(SoundMsCal(delivered, t_.bytesPerMs))) splitDue_ = true;
                lastFrameTime_ = tickTime;
                break;
            }
            // The first frames of a file wait for a change; a stall of a
            // whole second ends the tick so that a stop or pause is seen.
            if (grab - now > 1000) break;
            grab += kRetryWaitMs;
        }
        if (!heapSampled_ && now - fileStartMs_ >= 600000) {
            heapInFile_.push_back(HeapInUse());
            heapSampled_ = true;
        }
        return grab;
    }

    // Cost of compressing and writing one frame: usually 2 ms (light load)
    // or 12 ms (heavy), for 20 s of
    // every 10 minutes 25 ms (a heavy moment of the machine), so the writer
    // falls behind and the pacing has to work.
    uint32_t FrameCostMs(uint32_t now) const { return now % 600000 < 20000 ? 25 : uint32_t(config_.frameCostMs); }

    // One step of the writer at `now`: plans a batch or outputs one copy.
    // Returns the time of its next step.
    uint32_t WriterStep(uint32_t now, bool paused, bool flush)
    {
        if (!outputting_) {
            if (paused && !flush) return now + 10;
            if (!flush && pending_ >= 2) {
                // The writer idles only so long while a picture whose time
                // on screen is known (the next one was grabbed) waits.
                const uint32_t known =
                    std::max({slotGrabMs_[RingSlotAdd(batchStart_, 1, ring_)], resumeMs_, idleSinceMs_});
                if (now > known) maxIdleWaitMs_ = std::max(maxIdleWaitMs_, now - known);
            }
            if (flush ? pending_ <= 0 : !BatchDue(pending_, threshold_, now - batchMs_)) return now + 5;
            batchMs_ = now;
            const BatchSize bs = BatchSizeCal(pending_, flush, t_.fps, ring_);
            const int32_t e = RingSlotAdd(batchStart_, bs.size, ring_);
            if (flush) FlushEndSet(e, ring_, fileWaveBytes_, t_.bytesPerMs, slotWaveBytes_, slotMs_);
            BatchInput in = BatchGather(batchStart_, bs, ring_, slotWaveBytes_, slotMs_, slotChange_);
            in.flush = flush ? 1 : 0;
            plan_ = BatchPlanMake(in, written_, t_, false);
            // Where the video stands against the sound once the batch is out.
            const double soundFrames = double(in.endWaveBytes) / t_.bytesPerMs / t_.frameMs;
            maxDrift_ = std::max(maxDrift_, std::fabs(written_ + plan_.sum - soundFrames));
            batchStart_ = e;
            batchLeft_ += bs.size;
            pending_ -= bs.size;
            if (pending_ > ring_) pending_ = 0;
            outputting_ = true;
            outIndex_ = 0;
            copyIndex_ = 0;
            m_ = 0;
            return now;
        }
        const int32_t i = outIndex_;
        const int32_t slot = RingSlotAdd(plan_.start, i, ring_);
        uint32_t next = now;
        if (plan_.copies[i] > 0) {
            if (RingOverflowing(pending_, ring_)) {
                ++skipped_;
            } else {
                if (SmoothBlendDue(true, true, busyFace_, copyIndex_, plan_.copies[i], i == plan_.size - 1)) {
                    BlendSparse(slots_[slot].data(), slots_[RingSlotAdd(slot, 1, ring_)].data(), layout_,
                                table_.data());
                }
                shownMs_.push_back(slotTruthMs_[slot]);
                shownLost_.push_back(slotLost_[slot]);
                int64_t bytes = 0;
                const int64_t splitBytes = config_.splitBytes ? config_.splitBytes : kSplitFileBytes;
                if (FrameWriteOpen(splitRequest_, fileBytes_, splitBytes)) {
                    const bool ok = stream_->Write(written_, slots_[slot].data(),
                                                   KeyFrameDue(keyCount_) ? avi::kAviIfKeyFrame : 0, &bytes);
                    EXPECT_TRUE(ok);
                    fileBytes_ += bytes;
                    // The file past its size asks for the split, which the
                    // next loop of Run makes.
                    if (fileBytes_ >= splitBytes) splitDue_ = splitRequest_ = true;
                    keyCount_ = KeyCountNext(keyCount_);
                    ++written_;
                } else {
                    shownMs_.pop_back();
                    shownLost_.pop_back();
                }
            }
            const int32_t busy = BusyLevelCal(pending_, plan_.beyond, ring_);
            m_ = std::max(m_, busy);
            maxBusy_ = std::max(maxBusy_, busy);
            next += FrameCostMs(now) + (busy <= 3 && !flush ? 2 : 0);
            if (++copyIndex_ < plan_.copies[i]) return next;
        }
        // The slot is done.
        batchLeft_ = std::max(0, batchLeft_ - 1);
        busyFace_ = m_;
        threshold_ = TamattaJoukenAdapt(threshold_, m_, batchLeft_, true, ring_, t_);
        capSleepMs_ = CapSleepMsCal(m_);
        copyIndex_ = 0;
        if (++outIndex_ == plan_.size) {
            outputting_ = false;
            idleSinceMs_ = next;
        }
        return next;
    }

    SimConfig config_;
    std::string folder_;
    CaptureTiming t_;
    FrameLayout layout_;
    int32_t ring_;
    std::vector<std::vector<uint8_t>> slots_;
    std::vector<uint32_t> slotWaveBytes_, slotMs_;
    std::vector<int32_t> slotChange_;
    std::vector<uint8_t> table_;
    Screen screen_;
    SoundDevice device_;
    SoundClock clock_{};
    WavePosClock pos_{};
    uint32_t runStartMs_ = 0, runCapacity_ = 0;
    std::mt19937 rng_;
    // The truth: where each slot's picture was grabbed in the file's sound,
    // every accepted grab of the file and the picture of every output frame.
    double slotTruthMs_[kRingSlotMax] = {};
    uint32_t slotGrabMs_[kRingSlotMax] = {};
    bool slotLost_[kRingSlotMax] = {};
    std::vector<double> grabMs_, shownMs_;
    std::vector<bool> grabLost_, shownLost_;
    std::vector<double> runStartsInFileMs_;  // where in the file's sound each run of the device started
    double deliveredLagMs_ = 0;

    // Tick state.
    int32_t capSlot_ = 0;
    uint32_t lastFrameTime_ = 0;
    int32_t noChangeRun_ = 0, retryCount_ = 0;
    bool splitDue_ = false;
    bool splitRequest_ = false;  // the writer asked for a split (glSplitRequest)

    // File state.
    int32_t fileNum_ = 0;
    int32_t capFrames_ = 0, pending_ = 0, written_ = 0, batchLeft_ = 0;
    int32_t keyCount_ = 0;
    int64_t fileBytes_ = 0;
    uint32_t fileWaveBytes_ = 0;
    uint32_t fileStartMs_ = 0;
    std::unique_ptr<avi::AviWriter> avi_;
    std::unique_ptr<codec::CompressedVideoStream> stream_;

    // Writer state.
    int32_t threshold_ = 0, capSleepMs_ = 0, busyFace_ = 0;
    int32_t batchStart_ = 0;
    uint32_t batchMs_ = 0, resumeMs_ = 0, idleSinceMs_ = 0;
    BatchPlan plan_{};
    bool outputting_ = false;
    int32_t outIndex_ = 0, copyIndex_ = 0, m_ = 0;

    // What the test checks.
    std::vector<FileResult> files_;
    int32_t lapped_ = 0, skipped_ = 0, maxBusy_ = 0;
    int64_t grabs_ = 0;
    double maxDrift_ = 0;
    uint32_t maxIdleWaitMs_ = 0;
    std::vector<size_t> heapAtFileEnd_, heapInFile_;
    bool heapSampled_ = false;
};

void PrintFigures(const RecordingSim& sim)
{
    const CaptureTiming t = CaptureTimingCal(44100, 2);
    for (const FileResult& f : sim.Files()) {
        std::printf("%s: %d frames = %.3f s of video, %.3f s of sound; lip sync: at worst frame %d shows a picture "
                    "grabbed %+.1f ms from its moment (first second: %.1f ms); the device's delivered count lagged "
                    "the sound by up to %.0f ms\n",
                    f.path.c_str(), f.written, f.written * t.frameMs / 1000.0, f.waveBytes / t.bytesPerMs / 1000.0,
                    f.worstFrame, f.worstOffsetMs, f.firstSecondWorstMs, f.deliveredLagMs);
    }
    std::printf("ring %d slots, %lld grabs, highest busy level %d, largest gap after a batch %.2f frames, "
                "longest idle wait of the writer with a picture it could write %u ms\n",
                sim.Ring(), static_cast<long long>(sim.Grabs()), sim.MaxBusy(), sim.MaxBatchDriftFrames(),
                sim.MaxIdleWaitMs());
    for (size_t i = 0; i < sim.HeapAtFileEnd().size(); ++i) {
        std::printf("heap in use after file %zu: %zu bytes\n", i + 1, sim.HeapAtFileEnd()[i]);
    }
    for (size_t i = 0; i < sim.HeapInFile().size(); ++i) {
        std::printf("heap in use 10 minutes into file %zu: %zu bytes\n", i + 1, sim.HeapInFile()[i]);
    }
}

// Every file read back: as many frames as its sound lasts (within one
// frame), a key frame every tenth frame from the first; and every output
// frame, from the first on, shows a picture grabbed within one frame of its
// moment of the sound (or the one on screen then), unless `lipSync` is off.
void CheckFiles(const RecordingSim& sim, size_t expectedFiles, bool lipSync = true)
{
    const CaptureTiming t = CaptureTimingCal(44100, 2);
    ASSERT_EQ(sim.Files().size(), expectedFiles);
    for (const FileResult& f : sim.Files()) {
        SCOPED_TRACE(f.path);
        auto file = avi::AviFile::Open(f.path);
        ASSERT_TRUE(file);
        auto video = file->GetStream(avi::kStreamTypeVideo, 0);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->Length(), f.written);
        const double soundMs = double(f.waveBytes) / t.bytesPerMs;
        const double videoMs = double(video->Length()) * t.frameMs;
        EXPECT_GT(soundMs, 0.0);
        EXPECT_LE(std::fabs(videoMs - soundMs), t.frameMs) << videoMs << " ms of video, " << soundMs << " ms of sound";
        int32_t missingKeys = 0;
        for (int64_t n = 0; n < video->Length(); n += kKeyEvery) missingKeys += !video->IsKeyFrame(n);
        EXPECT_EQ(missingKeys, 0);
        if (lipSync) {
            EXPECT_LE(f.worstOffMs, t.frameMs)
                << "frame " << f.worstFrame << " shows a picture " << f.worstOffsetMs << " ms off its moment";
        }
    }
}

// The modelled devices: the extremes of start latency, chunk size and clock
// rate (0: chunks and latency drawn per run), under light and heavy writer
// load.
struct DeviceCase {
    double rate;
    int32_t chunkMs, latencyMs, costMs;
};
constexpr DeviceCase kModelledDevices[] = {
    {1.0005, 10, 200, 2},  {0.9995, 500, 1000, 2}, {1.0005, 500, 200, 12},
    {0.9995, 10, 1000, 12}, {1.0, 120, 600, 12},   {1.00025, 0, 0, 2},
};

// A recording of `recordMs` with device `k`, paused for 3 s at `pauseAtMs`
// and split by hand every `splitEveryMs`; seeded by the device.
SimConfig DeviceRun(const DeviceCase& k, uint32_t recordMs, uint32_t pauseAtMs, uint32_t splitEveryMs)
{
    return {recordMs, false, pauseAtMs, 3000u, 0, k.rate, k.chunkMs, k.latencyMs, k.costMs, splitEveryMs,
            uint32_t(k.chunkMs * 7 + k.costMs), 0};
}

std::string DeviceText(const DeviceCase& k)
{
    char text[128];
    std::snprintf(text, sizeof text, "rate %.5f, chunks %d ms, start latency %d ms, %d ms per frame", k.rate, k.chunkMs,
                  k.latencyMs, k.costMs);
    return text;
}

TEST(RecordingSimulation, AnHourWithSoundSplitsAtThirtyMinutesAndKeepsVideoWithSound)
{
    vemtra::testing::TempDir dir;
    // An hour and two minutes: two full files of 30 minutes and the start
    // of a third; a pause of 10 s in the second. The device runs 0.05 %
    // fast and every run draws its start latency and chunk size.
    RecordingSim sim({62 * 60000u, false, 45 * 60000u, 10000u, 0, 1.0005, 0, 0, 2, 0, 12345}, dir.File(""));
    sim.Run();
    PrintFigures(sim);
    EXPECT_EQ(sim.Ring(), 199);
    CheckFiles(sim, 3);
    // Each full file holds 30 minutes of sound.
    for (int i = 0; i < 2; ++i) {
        const double minutes = sim.Files()[i].written / 30.0 / 60.0;
        EXPECT_NEAR(minutes, 30.0, 0.01) << i;
    }
    EXPECT_EQ(sim.Lapped(), 0);
    EXPECT_EQ(sim.SkippedCopies(), 0);
    // After every batch the video stands within a frame of the sound.
    EXPECT_LE(sim.MaxBatchDriftFrames(), 1.0);
    // The still desktop (a change a second) reaches the file as it goes: the
    // writer never idles for more than about 1.5 s while a picture whose
    // time on screen is known waits.
    EXPECT_LE(sim.MaxIdleWaitMs(), 2000u);
    // The heavy moments made the writer busy, and it caught up.
    EXPECT_GE(sim.MaxBusy(), 3);
    // Memory: the same at the end of every file and at the same point within
    // each file (the AVI index of the open file is the only growth).
    const auto& ends = sim.HeapAtFileEnd();
    ASSERT_EQ(ends.size(), 3u);
    for (size_t i = 1; i < ends.size(); ++i) EXPECT_LE(ends[i], ends[0] + 64 * 1024) << i;
    const auto& inFile = sim.HeapInFile();
    ASSERT_GE(inFile.size(), 2u);
    EXPECT_LE(inFile[1], inFile[0] + 64 * 1024);
}

TEST(RecordingSimulation, EveryDeviceKeepsLipSyncFromTheFirstFrameOfEveryFile)
{
    // Short recordings split by hand every 20 s (the standby turned into
    // file 1, then files 2, 3, ...), one paused: the extremes of start
    // latency, chunk size and clock rate, under light and heavy writer load.
    for (const DeviceCase& k : kModelledDevices) {
        SCOPED_TRACE(DeviceText(k));
        vemtra::testing::TempDir dir;
        RecordingSim sim(DeviceRun(k, 70000u, 45000u, 20000u), dir.File(""));
        sim.Run();
        PrintFigures(sim);
        CheckFiles(sim, 4);
        EXPECT_EQ(sim.Lapped(), 0);
        EXPECT_EQ(sim.SkippedCopies(), 0);
    }
}

TEST(RecordingSimulation, EveryDeviceIsAsCloseInTheFirstMinuteOfEachFileAsLater)
{
    // Eight minutes split by hand every three (the standby turned into file
    // 1, then files 2 and 3), paused for 3 s 50 s into file 2: the clock
    // starts afresh at each file and at the resume, and measures the
    // device's rate over its first half minute. The output frames of the
    // first minute of each run must lie as close to their moments as the
    // rest of the files keep them (the steady saw-tooth of the frames),
    // for the extremes of start latency, chunk size and clock rate.
    std::vector<DeviceCase> cases(std::begin(kModelledDevices), std::end(kModelledDevices));
    cases.push_back({1.0005, 40, 500, 2});
    cases.push_back({0.9995, 40, 500, 2});
    const CaptureTiming t = CaptureTimingCal(44100, 2);
    for (const DeviceCase& k : cases) {
        SCOPED_TRACE(DeviceText(k));
        vemtra::testing::TempDir dir;
        RecordingSim sim(DeviceRun(k, 480000u, 230000u, 180000u), dir.File(""));
        sim.Run();
        CheckFiles(sim, 3);
        double startWorst = 0, restWorst = 0;
        for (const FileResult& f : sim.Files()) {
            std::printf("%s, %s: worst offset %.1f ms in the first minute of its runs (mean %+.1f ms over %d "
                        "frames), %.1f ms later (mean %+.1f ms over %d frames)\n",
                        DeviceText(k).c_str(), f.path.substr(f.path.rfind('/') + 1).c_str(),
                        f.startWorstMs, f.startMeanMs, f.startFrames, f.restWorstMs, f.restMeanMs, f.restFrames);
            EXPECT_GT(f.startFrames, 0);
            EXPECT_GT(f.restFrames, 0);
            startWorst = std::max(startWorst, f.startWorstMs);
            restWorst = std::max(restWorst, f.restWorstMs);
        }
        // The steady state's bound holds from the first frame of every run:
        // every frame within one frame of its moment (CheckFiles holds the
        // whole file to it), and no start-up shift: the first minute of
        // each file stands on average where the rest of it does.
        std::printf("  all files: first minutes %.1f ms at worst, later %.1f ms\n", startWorst, restWorst);
        EXPECT_LE(startWorst, t.frameMs);
        for (const FileResult& f : sim.Files()) {
            EXPECT_NEAR(f.startMeanMs, f.restMeanMs, kStartShiftMs) << f.path;
        }
    }
}

TEST(RecordingSimulation, ADeviceThatLosesSoundKeepsLipSyncASecondAfterEachLoss)
{
    // 250 ms lost every 7 s (Wine's device on a busy machine), in chunks of
    // 10 and of 120 ms, split by hand every 20 s and paused once.
    for (int32_t chunk : {10, 120}) {
        SCOPED_TRACE(::testing::Message() << "chunks " << chunk << " ms");
        vemtra::testing::TempDir dir;
        RecordingSim sim({70000u, false, 45000u, 3000u, 0, 1.0, chunk, 500, 2, 20000u, uint32_t(chunk), 7000},
                         dir.File(""));
        sim.Run();
        PrintFigures(sim);
        CheckFiles(sim, 4);
        EXPECT_EQ(sim.Lapped(), 0);
    }
}

TEST(RecordingSimulation, WithoutSoundTheTickTimeKeepsTheLength)
{
    vemtra::testing::TempDir dir;
    // Four minutes with a pause of 20 s: 3 min 40 s of video.
    RecordingSim sim({4 * 60000u, true, 90000u, 20000u, 0, 1.0, 0, 0, 2, 0, 1}, dir.File(""));
    sim.Run();
    PrintFigures(sim);
    CheckFiles(sim, 1);
    EXPECT_NEAR(sim.Files()[0].written / 30.0, 220.0, 0.2);
    EXPECT_EQ(sim.Lapped(), 0);
    EXPECT_LE(sim.MaxBatchDriftFrames(), 1.0);
}

TEST(RecordingSimulation, TheShortRingOfLargeFramesKeepsVideoWithSound)
{
    vemtra::testing::TempDir dir;
    // The ring and threshold of a 1296 × 728 frame (50 slots, 15): batches
    // are often shorter than a second, and the writer's heavy moment fills
    // the ring quickly; the device runs 0.05 % slow in chunks of 500 ms.
    RecordingSim sim({5 * 60000u, false, 0, 0, BmpSuuCal(1296, 728), 0.9995, 500, 1000, 2, 0, 99}, dir.File(""));
    sim.Run();
    PrintFigures(sim);
    EXPECT_EQ(sim.Ring(), 50);
    CheckFiles(sim, 1);
    EXPECT_EQ(sim.Lapped(), 0);
    EXPECT_EQ(sim.SkippedCopies(), 0);
    EXPECT_LE(sim.MaxBatchDriftFrames(), 1.0);
}

TEST(RecordingSimulation, AStillScreenReachesTheFileAsItGoes)
{
    // A slide that changes every 3 s (a document, a presentation): a few
    // pictures a minute never gather to the writer's threshold. What is
    // checked here is that they reach the file as they go, and that the
    // file is as long as its sound; the lip sync of such pictures is not.
    vemtra::testing::TempDir dir;
    RecordingSim sim({60000u, false, 0, 0, 0, 1.0, 0, 0, 2, 0, 8, 0, 3000u}, dir.File(""));
    sim.Run();
    PrintFigures(sim);
    CheckFiles(sim, 1, false);
    EXPECT_LE(sim.MaxIdleWaitMs(), 2000u);
    EXPECT_LE(sim.MaxBatchDriftFrames(), 1.0);
}

TEST(RecordingSimulation, TheSplitBySizeKeepsThePicturesThatWait)
{
    // The split at about 1.8 GB, lowered to 100 kB of video (some 18 s of
    // this small frame): the pictures that wait for the writer when the file
    // reaches its size belong to its sound and are written into it; each
    // file's video is as long as its sound.
    vemtra::testing::TempDir dir;
    RecordingSim sim({60000u, false, 0, 0, 0, 1.0, 0, 0, 2, 0, 11, 0, 0, 100000}, dir.File(""));
    sim.Run();
    PrintFigures(sim);
    ASSERT_GE(sim.Files().size(), 3u);
    CheckFiles(sim, sim.Files().size());
    EXPECT_EQ(sim.Lapped(), 0);
}

}  // namespace
