#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
