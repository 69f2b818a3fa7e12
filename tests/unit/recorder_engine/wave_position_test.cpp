#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "recorder/core/batch_plan.h"
#include "recorder/core/capture_timing.h"
#include "recorder/core/wave_position.h"

namespace {

// A device that samples from its start at `rate` × 44.1 stereo frames per
// ms, delivers nothing for `latencyMs`, then in chunks of `chunkMs`, each
// counted `lagMs` after it was completed; its sound may start only
// `contentDelayMs` after the start. It may lose 250 ms of sound (an
// overrun) at `lossAtMs` and from then on every `lossEveryMs`, and it may
// deliver nothing for 400 ms from `lateAtMs` and then all it holds.
struct Device {
    double rate;
    int32_t latencyMs, chunkMs, lagMs, contentDelayMs, lossAtMs, lossEveryMs, lateAtMs;
    // Sound lost before the moment `ms`.
    double Lost(double ms) const
    {
        double lost = 0;
        for (int32_t at = lossAtMs; at > 0 && at < ms; at += lossEveryMs > 0 ? lossEveryMs : 1 << 30) {
            lost += std::min(250.0, ms - at);
        }
        return lost;
    }
    // Where the sound of the moment `ms` lies in the run, in bytes.
    double Truth(double ms) const
    {
        return ms <= contentDelayMs ? 0.0 : (ms - contentDelayMs - Lost(ms)) * 176.4 * rate;
    }
    uint32_t Delivered(int32_t ms) const
    {
        if (ms < latencyMs) return 0;
        if (lateAtMs > 0 && ms >= lateAtMs && ms < lateAtMs + 400) ms = lateAtMs;
        const int32_t chunks = (ms - lagMs - contentDelayMs) / chunkMs;
        return chunks <= 0 ? 0 : uint32_t(std::floor(Truth(contentDelayMs + double(chunks) * chunkMs) / 4) * 4);
    }
    // Within a second after a loss the stamps may still be ahead.
    bool JustLost(int32_t ms) const
    {
        for (int32_t at = lossAtMs; at > 0 && at <= ms; at += lossEveryMs > 0 ? lossEveryMs : 1 << 30) {
            if (ms < at + 1000) return true;
        }
        return false;
    }
};

TEST(WavePosition, StampsFollowTheSoundNotTheDeliveredCount)
{
    // Two minutes observed every 16 ms from a tick time near the 32-bit wrap.
    struct Case {
        Device d;
        double worstMs;      // allowed error of a stamp against the truth, after `fromMs`
        int32_t fromMs;
        int32_t downs;       // times the line must come down by a loss (-1: any)
    } const cases[] = {
        {{1.0, 500, 10, 3, 0, 0, 0, 0}, 10.0, 0, 0},     // Wine's pulse device: content from the start
        // Late, big chunks, 0.05 % fast; every chunk counted 15 ms late, which
        // no clock can tell from sound: the stamps lag by about that much.
        {{1.0005, 1000, 500, 15, 0, 0, 0, 0}, 20.0, 0, -1},
        {{0.9995, 200, 120, 5, 0, 0, 0, 0}, 12.0, 0, -1},    // 0.05 % slow
        // Sound that starts 300 ms after the start: the line comes down once
        // three eighths of a second hold deliveries, and the stamps hold
        // for those 300 ms.
        {{1.0, 800, 40, 5, 300, 0, 0, 0}, 12.0, 1500, 1},
        // 250 ms lost: the line follows within a second (the old clock
        // stayed 250 ms ahead for seconds).
        {{1.0, 500, 10, 3, 0, 60000, 0, 0}, 12.0, 0, 1},
        {{1.0005, 500, 40, 5, 0, 60000, 0, 0}, 12.0, 0, 1},
        // 250 ms lost every 7 s: the rate is measured between the losses.
        {{1.0, 500, 10, 3, 0, 7000, 7000, 0}, 12.0, 0, -1},
        {{0.9995, 500, 120, 5, 0, 7000, 7000, 0}, 14.0, 0, -1},
        // 400 ms without delivery, then all at once: late, not lost; the
        // line stays where it is.
        {{1.0, 500, 10, 3, 0, 0, 0, 30000}, 10.0, 0, 0},
        {{1.0, 500, 120, 5, 0, 0, 0, 30000}, 10.0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << k.d.rate << ", latency " << k.d.latencyMs << ", chunks "
                                          << k.d.chunkMs << ", sound from " << k.d.contentDelayMs << ", loss at "
                                          << k.d.lossAtMs << " every " << k.d.lossEveryMs << ", late at "
                                          << k.d.lateAtMs);
        const uint32_t start = 0xFFFFF000u;
        WavePosClock c{};
        WavePosStart(&c, start, 176.4f, 4);
        uint32_t last = 0;
        double worst = 0, worstAt = 0;
        int32_t losses = 0;
        for (int32_t ms = 0; ms < 120000; ms += 16) {
            const double lead = c.lead;
            WavePosObserve(&c, start + uint32_t(ms), k.d.Delivered(ms));
            losses += c.lead < lead - 30 * 176.4;
            const uint32_t grab = start + uint32_t(ms + 5);
            const uint32_t stamp = WavePosStamp(&c, grab);
            EXPECT_GE(stamp, last) << ms;
            EXPECT_EQ(stamp % 4, 0u);
            last = stamp;
            const double off = std::fabs(stamp - k.d.Truth(ms + 5)) / 176.4;
            if (ms >= k.fromMs && !k.d.JustLost(ms + 5) && off > worst) {
                worst = off;
                worstAt = ms;
            }
        }
        EXPECT_LE(worst, k.worstMs) << "at " << worstAt << " ms";
        if (k.downs >= 0) {
            EXPECT_EQ(losses, k.downs);
        }
        std::printf("worst stamp error %.1f ms at %.0f ms, %d losses followed\n", worst, worstAt, losses);
    }
}

TEST(WavePosition, ARunAfterAnotherStartsAtTheRateTheDeviceShowed)
{
    // Two runs of one device (a file, then the next file or a resume): the
    // second starts at the rate the first measured, so its first half
    // minute, before it has measured the rate again, keeps as close to
    // the sound as its later part; a fresh clock at the nominal rate
    // drifts with the device there until its envelope brings it back.
    // Observations every 16 ms with 5 ms late now and then, deliveries
    // counted 1 to 15 ms after their chunk; seeded.
    struct Case {
        double rate;
        int32_t chunkMs;
        uint32_t seed;
    } const cases[] = {{0.9995, 10, 1}, {1.0005, 10, 2}, {0.9995, 40, 3}, {1.0005, 120, 4}, {1.0, 10, 5}};
    // The line starts on the sound and settles onto the deliveries, which
    // lag by a millisecond or so.
    constexpr double kWithinMs = 1.5;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << k.rate << ", chunks " << k.chunkMs << " ms, seed " << k.seed);
        std::mt19937 rng(k.seed);
        // One run of `lengthMs` from `start`: the worst stamp errors (stamp
        // less the truth, in ms) in its first 30 s and later.
        struct Errors {
            double firstLo = 1e9, firstHi = -1e9, laterLo = 1e9, laterHi = -1e9;
        };
        auto run = [&](WavePosClock* c, uint32_t start, int32_t lengthMs) {
            Errors e;
            uint32_t delivered = 0;
            for (int32_t ms = 0; ms < lengthMs; ms += 16 + (rng() % 10 == 0 ? 5 : 0)) {
                const int32_t lag = 1 + int32_t(rng() % 15);
                const int32_t chunks = ms > 300 + lag ? (ms - lag) / k.chunkMs : 0;
                delivered = std::max(delivered, uint32_t(std::floor(chunks * k.chunkMs * 44.1 * k.rate)) * 4);
                WavePosObserve(c, start + uint32_t(ms), delivered);
                const double error = WavePosStamp(c, start + uint32_t(ms + 5)) / 176.4 - (ms + 5) * k.rate;
                if (ms < 1000) continue;  // the first deliveries are still on their way
                double& lo = ms < 30000 ? e.firstLo : e.laterLo;
                double& hi = ms < 30000 ? e.firstHi : e.laterHi;
                lo = std::min(lo, error);
                hi = std::max(hi, error);
            }
            return e;
        };
        WavePosClock c{};
        WavePosRestart(&c, 5000, 176.4f, 4);  // the first run of all: nothing measured yet
        const Errors first = run(&c, 5000, 90000);
        WavePosRestart(&c, 100000, 176.4f, 4);
        EXPECT_NEAR(c.rate / c.nominal, k.rate, 0.0001);
        const Errors second = run(&c, 100000, 90000);
        std::printf("rate %.5f, chunks %d ms: first run %+.1f to %+.1f ms in its first 30 s, %+.1f to %+.1f later; "
                    "second run %+.1f to %+.1f ms in its first 30 s, %+.1f to %+.1f later\n",
                    k.rate, k.chunkMs, first.firstLo, first.firstHi, first.laterLo, first.laterHi, second.firstLo,
                    second.firstHi, second.laterLo, second.laterHi);
        EXPECT_GE(second.firstLo, second.laterLo - kWithinMs);
        EXPECT_LE(second.firstHi, second.laterHi + kWithinMs);
    }
    // A new format (mono after stereo) keeps the device's rate in proportion.
    WavePosClock c{};
    WavePosStart(&c, 0, 176.4f, 4);
    c.rate = 176.4 * 1.0004;
    c.measured = 1;
    WavePosRestart(&c, 1000, 88.2f, 2);
    EXPECT_NEAR(c.rate, 88.2 * 1.0004, 1e-6);
    EXPECT_EQ(c.lead, 0.0);
}

TEST(BatchPlace, EachFrameShowsThePictureGrabbedNearestItsMoment)
{
    const CaptureTiming t = CaptureTimingCal(44100, 2);
    // Pictures every 16 ms with one stall of 120 ms; each frame's moment
    // must be within half a frame of its picture's grab, or show the
    // picture on screen during the stall.
    BatchInput in{};
    in.size = 30;
    double ms = 1000.0;
    for (int32_t s = 0; s < in.size; ++s) {
        in.waveBytes[s] = uint32_t(ms * t.bytesPerMs);
        in.change[s] = 10 + s % 3;
        in.slotMs[s] = s == 12 ? 120 : 16;
        ms += in.slotMs[s];
    }
    in.endWaveBytes = uint32_t(ms * t.bytesPerMs);
    const int32_t written = 30;  // the video stands at 1000 ms
    const BatchPlan plan = BatchPlanMake(in, written, t, false);
    int32_t frame = 0;
    for (int32_t s = 0; s < in.size; ++s) {
        for (int32_t c = 0; c < plan.copies[s]; ++c, ++frame) {
            const double moment = (written + frame) * t.frameMs;
            const double grab = in.waveBytes[s] / t.bytesPerMs;
            const bool stall = s == 12 && moment < grab + 120.0;
            EXPECT_TRUE(std::fabs(grab - moment) <= t.frameMs / 2 + 0.01 || stall) << s << " " << frame;
        }
    }
    EXPECT_EQ(frame, plan.sum);
    // The video ends within half a frame of the picture after the batch.
    EXPECT_NEAR((written + plan.sum) * t.frameMs, ms, t.frameMs / 2 + 0.01);
}

}  // namespace
