#include "recorder/core/rewind_cut.h"

int32_t RewindRingAdd(int32_t from, int32_t delta, int32_t bmpSuu)
{
    if (bmpSuu <= 0) {
        return 0;
    }
    int64_t s = (static_cast<int64_t>(from) + delta) % bmpSuu;
    if (s < 0) {
        s += bmpSuu;
    }
    return static_cast<int32_t>(s);
}

int32_t RewindSlotFor(int32_t prevSlot, int32_t trackMax, int32_t pos, int32_t bmpSuu)
{
    return RewindRingAdd(prevSlot, -(trackMax - pos), bmpSuu);
}

uint32_t RewindPreviewOffset(int32_t written, int32_t pos, float frameMs, int32_t sampleRate, int32_t channels,
                             uint32_t bufBytes, uint32_t previewBytes)
{
    const int64_t p = static_cast<int64_t>(written) + pos;
    const float perMs = static_cast<float>(sampleRate) * 16.0f / 8000.0f;
    double o = static_cast<double>(static_cast<float>(p) * frameMs * perMs) * channels;
    if (o < 0) {
        o = 0;
    }
    uint64_t bytes = static_cast<uint64_t>(o);
    bytes = (bytes + 31) / 32 * 32;
    // The preview must come from inside the file's buffer.
    const uint64_t last = bufBytes > previewBytes ? (bufBytes - previewBytes) / 32 * 32 : 0;
    if (bytes > last) {
        bytes = last;
    }
    return static_cast<uint32_t>(bytes);
}

int32_t RewindPreviewWidth(int32_t writeWidth, int32_t writeHeight)
{
    if (writeWidth <= 0 || writeHeight <= 0) {
        return 200;
    }
    return static_cast<int32_t>(200.0f / (static_cast<float>(writeHeight) / static_cast<float>(writeWidth)));
}

RewindCut RewindCutCal(const RewindCutInput& in)
{
    RewindCut c = {};
    c.capSlot = in.capSlot;
    c.prevSlot = RewindRingAdd(in.capSlot, -1, in.bmpSuu);
    if (in.editSlot == in.prevSlot || in.bmpSuu <= 0 || in.pending <= 0) {
        return c;
    }
    c.cut = true;
    c.cutEnd = c.prevSlot;  // the newest picture
    c.cutStart = in.editSlot;
    // From the chosen slot to the newest: (trackMax - trackPos) + 2, as the
    // slider's maximum shows the picture before the newest one; counted on
    // the ring, so that it also holds when a pause came between a grab and
    // its acceptance.
    c.count = RewindRingAdd(c.cutEnd, -in.editSlot, in.bmpSuu) + 1;
    if (c.count > in.pending) {
        // The slider's first position shows the picture before the oldest
        // pending one, which the writer has taken already: the cut starts
        // after it.
        c.count = in.pending;
        c.cutStart = RewindRingAdd(c.cutEnd, -(in.pending - 1), in.bmpSuu);
    }
    c.capSlot = c.cutStart;
    c.prevSlot = RewindRingAdd(c.capSlot, -1, in.bmpSuu);

    // The time the cut pictures stood on screen, by the sound clock.
    uint64_t t = 0;
    for (int32_t i = 0; i < c.count; ++i) {
        t += in.slotMs[RewindRingAdd(c.cutStart, i - 1, in.bmpSuu)];
    }
    const float fps = 1000.0f / in.frameMs;
    if (t / static_cast<uint64_t>(c.count) > static_cast<uint64_t>(2.0f * 1000.0f / fps)) {
        t = static_cast<uint64_t>(1000.0f / fps * static_cast<float>(c.count));
        c.timeTooLong = true;
    }
    c.cutMs = static_cast<uint32_t>(t);
    const float perMs = static_cast<float>(in.sampleRate) / 500.0f * static_cast<float>(in.channels);
    uint64_t b = static_cast<uint64_t>(static_cast<float>(t) * perMs);
    b = (b + 31) / 32 * 32;
    c.waveBytes = static_cast<uint32_t>(b);
    c.lastSlotMs = static_cast<uint32_t>(in.frameMs / 2.0f);
    return c;
}
