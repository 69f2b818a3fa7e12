#include "recorder/core/wave_position.h"

#include <cmath>

namespace {

double Residual(const WavePosClock& c, const WavePosPoint& p)
{
    return static_cast<double>(p.bytes) - c.rate * p.ms;
}

// Moves the window on to the bucket of `ms`, forgetting buckets older than
// eight seconds.
void BucketsAdvance(WavePosClock* c, int32_t ms)
{
    const int32_t no = ms / kWavePosBucketMs;
    if (no <= c->bucketNo) {
        return;
    }
    const int32_t from = no - c->bucketNo > kWavePosBuckets ? no - kWavePosBuckets + 1 : c->bucketNo + 1;
    for (int32_t b = from; b <= no; ++b) {
        c->bucket[b % kWavePosBuckets].used = 0;
    }
    c->bucketNo = no;
}

// The envelope point: the one of the whole window highest above the rate
// line; null when nothing was delivered in that time.
const WavePosPoint* EnvelopeTop(const WavePosClock& c)
{
    const WavePosPoint* top = nullptr;
    for (const WavePosPoint& p : c.bucket) {
        if (p.used && (top == nullptr || Residual(c, p) > Residual(c, *top))) {
            top = &p;
        }
    }
    return top;
}

// The recent envelope point: the highest of the newest buckets, at least
// `kWavePosDownBuckets` of them and as many more as it takes until
// `kWavePosDownHeld` hold deliveries; null when the window holds fewer.
const WavePosPoint* RecentTop(const WavePosClock& c)
{
    const WavePosPoint* top = nullptr;
    int32_t held = 0;
    for (int32_t k = 0; k < kWavePosBuckets && c.bucketNo - k >= 0; ++k) {
        const WavePosPoint& p = c.bucket[(c.bucketNo - k) % kWavePosBuckets];
        if (p.used) {
            ++held;
            if (top == nullptr || Residual(c, p) > Residual(c, *top)) {
                top = &p;
            }
        }
        if (held >= kWavePosDownHeld && k + 1 >= kWavePosDownBuckets) {
            return top;
        }
    }
    return nullptr;
}

void RateFollow(WavePosClock* c, const WavePosPoint& top, int32_t now)
{
    if (!c->ref.used) {
        // Delivery has run for a whole window since the start or the last
        // loss: the envelope is steady.
        if (now - c->refFromMs >= kWavePosBuckets * kWavePosBucketMs) {
            c->ref = top;
        }
        return;
    }
    const int32_t span = top.ms - c->ref.ms;
    if (span < kWavePosRateSpanMs) {
        return;
    }
    double rate = (static_cast<double>(top.bytes) - c->ref.bytes) / span;
    const double lo = c->nominal * (1.0 - kWavePosRateLimit), hi = c->nominal * (1.0 + kWavePosRateLimit);
    rate = rate < lo ? lo : (rate > hi ? hi : rate);
    // The line keeps its place now; only its slope changes.
    c->lead += (c->rate - rate) * now;
    c->rate = rate;
    c->measured = 1;
}

}  // namespace

void WavePosStart(WavePosClock* clock, uint32_t startMs, float bytesPerMs, int32_t blockAlign)
{
    *clock = WavePosClock{};
    clock->startMs = startMs;
    clock->blockAlign = blockAlign > 0 ? static_cast<uint32_t>(blockAlign) : 1;
    clock->nominal = bytesPerMs > 0.0f ? bytesPerMs : 1.0;
    clock->rate = clock->nominal;
}

void WavePosRestart(WavePosClock* clock, uint32_t startMs, float bytesPerMs, int32_t blockAlign)
{
    const bool measured = clock->measured && clock->nominal > 0.0;
    const double ratio = measured ? clock->rate / clock->nominal : 1.0;
    WavePosStart(clock, startMs, bytesPerMs, blockAlign);
    if (measured) {
        clock->rate = clock->nominal * ratio;
        clock->measured = 1;
    }
}

void WavePosObserve(WavePosClock* clock, uint32_t nowMs, uint32_t deliveredBytes)
{
    WavePosClock* c = clock;
    int32_t now = static_cast<int32_t>(nowMs - c->startMs);
    if (now < c->lastMs) {
        now = c->lastMs;  // an observation from before the last one: no time went by
    }
    c->lastMs = now;
    BucketsAdvance(c, now);
    if (deliveredBytes > c->lastBytes) {
        if (!c->delivering) {
            c->delivering = 1;
            c->refFromMs = now;
        }
        WavePosPoint& slot = c->bucket[(now / kWavePosBucketMs) % kWavePosBuckets];
        const WavePosPoint p{now, deliveredBytes, 1};
        if (!slot.used || Residual(*c, p) > Residual(*c, slot)) {
            slot = p;
        }
        c->lastBytes = deliveredBytes;
        // Sound cannot be behind what was delivered: a new delivery above
        // the line lifts it at once.
        if (Residual(*c, p) > c->lead) {
            c->lead = Residual(*c, p);
        }
    }
    const WavePosPoint* top = EnvelopeTop(*c);
    if (top == nullptr) {
        return;  // nothing new for eight seconds: the line runs on as it is
    }
    // Down by the recent envelope alone: a device that lost sound delivers
    // less from then on, and the stamps must follow within a few tenths of
    // a second. A pause in delivery leaves the window stretched back to
    // deliveries from before it, so late sound does not count as lost.
    const WavePosPoint* recent = RecentTop(*c);
    if (recent != nullptr) {
        const double low = Residual(*c, *recent);
        const double band = kWavePosBandMs * c->nominal;
        if (low + band < c->lead) {
            // Down to the band's edge: deliveries lag a little and by
            // varying amounts, and a line brought right down to the few
            // that lagged most would stay behind the sound.
            const bool lost = low + kWavePosLossMs * c->nominal < c->lead;
            c->lead = low + band;
            ++c->downs;
            if (lost) {
                // The envelope before the loss stands higher: the rate is
                // measured afresh from after it. (A device slower than the
                // tick only drifts below the line by a few ms at a time.)
                c->ref.used = 0;
                c->refFromMs = now;
                return;
            }
        }
    }
    RateFollow(c, *top, now);
}

double WavePosAt(const WavePosClock& clock, uint32_t ms)
{
    int32_t t = static_cast<int32_t>(ms - clock.startMs);
    if (t < 0) {
        t = 0;
    }
    return clock.rate * t + clock.lead;
}

uint32_t WavePosStamp(WavePosClock* clock, uint32_t ms)
{
    const double at = WavePosAt(*clock, ms);
    uint32_t bytes = 0;
    if (at > 0.0) {
        const double frames = std::floor(at / clock->blockAlign) * clock->blockAlign;
        bytes = frames >= 4294967295.0 ? 0xFFFFFFFFu - 0xFFFFFFFFu % clock->blockAlign : static_cast<uint32_t>(frames);
    }
    if (bytes < clock->lastStamp) {
        bytes = clock->lastStamp;
    }
    clock->lastStamp = bytes;
    return bytes;
}
