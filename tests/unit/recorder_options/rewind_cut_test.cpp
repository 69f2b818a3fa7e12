#include "recorder/core/rewind_cut.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kFrameMs = 1000.0f / 30.0f;

// A paused ring of 100 slots: the newest picture is in capSlot - 1, the
// slider's maximum shows the one before it, `pending` pictures wait for
// the writer, each stood 33 ms on screen.
struct PausedRing {
    int32_t capSlot;
    int32_t pending;
    std::vector<uint32_t> slotMs = std::vector<uint32_t>(100, 33);

    int32_t prevSlot() const { return RewindRingAdd(capSlot, -2, 100); }
    int32_t trackMax() const { return pending - 1; }
    RewindCutInput At(int32_t pos) const {
        RewindCutInput in = {};
        in.capSlot = capSlot;
        in.prevSlot = prevSlot();
        in.trackMax = trackMax();
        in.trackPos = pos;
        in.editSlot = RewindSlotFor(prevSlot(), trackMax(), pos, 100);
        in.pending = pending;
        in.bmpSuu = 100;
        in.frameMs = kFrameMs;
        in.sampleRate = 44100;
        in.channels = 2;
        in.slotMs = slotMs.data();
        return in;
    }
};

uint32_t SoundOf(uint32_t ms)
{
    const uint32_t b = static_cast<uint32_t>(static_cast<float>(ms) * 176.4f);
    return (b + 31) / 32 * 32;
}

TEST(RewindCut, DecideWithoutMovingTheSliderChangesNothing)
{
    const PausedRing ring{50, 30};
    const RewindCut c = RewindCutCal(ring.At(ring.trackMax()));
    EXPECT_FALSE(c.cut);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.waveBytes, 0u);
}

TEST(RewindCut, CutsFromTheShownPictureToTheNewestAndTheirSound)
{
    struct Case {
        const char* name;
        int32_t capSlot, pending, pos;
        int32_t count, cutStart, cutEnd;
    };
    const Case cases[] = {
        // One step back: the shown picture and the newest two ((max - pos) + 2).
        {"one back", 50, 30, 28, 3, 47, 49},
        // The slider's second position: glEditTrackBarMax + 1 = every pending picture.
        {"all pending", 50, 30, 1, 30, 20, 49},
        // Across the end of the ring.
        {"wrapped", 5, 40, 10, 31, 74, 4},
        // The first position shows the picture before the oldest pending
        // one: (max - 0) + 2 would reach into the file, so the cut keeps it
        // and takes the pending pictures after it.
        {"start", 50, 30, 0, 30, 20, 49},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const PausedRing ring{k.capSlot, k.pending};
        const RewindCut c = RewindCutCal(ring.At(k.pos));
        ASSERT_TRUE(c.cut);
        EXPECT_EQ(c.count, k.count);
        EXPECT_EQ(c.cutStart, k.cutStart);
        EXPECT_EQ(c.cutEnd, k.cutEnd);
        EXPECT_EQ(c.capSlot, k.cutStart) << "the next grab fills the first cut slot";
        EXPECT_EQ(c.prevSlot, RewindRingAdd(k.cutStart, -1, 100));
        EXPECT_EQ(c.cutMs, 33u * static_cast<uint32_t>(k.count));
        EXPECT_EQ(c.waveBytes, SoundOf(c.cutMs));
        EXPECT_EQ(c.waveBytes % 32, 0u);
        EXPECT_FALSE(c.timeTooLong);
        EXPECT_EQ(c.lastSlotMs, 16u);
    }
}

TEST(RewindCut, TheSoundTimeCountsTheSlotsFromTheOneBeforeTheCut)
{
    PausedRing ring{50, 30};
    ring.slotMs[46] = 40;  // before the cut: counted
    ring.slotMs[49] = 90;  // the newest's stale value: not counted
    const RewindCut c = RewindCutCal(ring.At(28));
    EXPECT_EQ(c.cutMs, 40u + 33u + 33u);
    EXPECT_EQ(c.waveBytes, SoundOf(106));
}

TEST(RewindCut, ImplausibleTimesBecomeFramePeriods)
{
    PausedRing ring{50, 30};
    ring.slotMs[47] = 0xFFFFFF00u;  // a clock that went back
    const RewindCut c = RewindCutCal(ring.At(27));
    EXPECT_TRUE(c.timeTooLong);
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.cutMs, 133u);
    EXPECT_EQ(c.waveBytes, SoundOf(133));
}

TEST(RewindCut, PreviewSoundStartsAtTheFramesTime)
{
    // Frame 100 + 20 at 30 per second: 4000 ms of stereo sound, 705,600 bytes.
    EXPECT_EQ(RewindPreviewOffset(100, 20, kFrameMs, 44100, 2, 10000000, 40000), 705600u);
    EXPECT_EQ(RewindPreviewOffset(0, 1, kFrameMs, 44100, 1, 10000000, 40000) % 32, 0u);
    // Never past the end of the buffer.
    EXPECT_EQ(RewindPreviewOffset(100, 20, kFrameMs, 44100, 2, 700000, 40000), 660000u - 660000u % 32);
    EXPECT_EQ(RewindPreviewWidth(864, 486), 355);
    EXPECT_EQ(RewindPreviewWidth(1280, 720), 355);
}

}  // namespace
