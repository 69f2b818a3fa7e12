// The sound position of a moment: where, in the sound a wave-in run
// records, lies the instant a picture was grabbed.
//
// The device's count of recorded bytes is no such clock: a device delivers
// nothing for a while after it starts (up to a second) and then in chunks
// (10 to 500 ms), so the count lags the sound it stands for by a varying
// amount. Pictures stamped with it land too early against their sound.
//
// The sound itself runs on the device's clock from the moment the run was
// started, and every delivered byte was recorded before it was counted.
// The position is therefore estimated as a line over the tick's time:
// - until something is delivered, position 0 is the moment the run started
//   and the bytes grow at the nominal rate;
// - afterwards the line follows the upper envelope of the (time, delivered
//   bytes) pairs, kept per eighth of a second over the last eight seconds:
//   the points just after a chunk arrived, which lag the sound least. A
//   delivery above the line lifts it at once (sound cannot be behind what
//   was delivered);
// - deliveries always lag a little, so an envelope up to 10 ms below the
//   line leaves it where it is. When the envelope of the last quarter
//   second or so (stretched back until three eighths hold deliveries, for
//   devices with large chunks; a pause in delivery therefore never pulls
//   the line down) lies further below, the device lost sound (an overrun
//   on a busy machine) or its sound started later than its start: the line
//   comes down at once to 10 ms above that envelope. Stamps never go back,
//   so the position holds while the sound catches up;
// - the rate follows the device's own clock (which may differ from the
//   tick's by a fraction of a per mille) from the slope of the envelope
//   over at least twenty seconds; after a loss (the line came down more
//   than 30 ms at once) it is measured afresh from after it. Until it is
//   measured, a run goes at the rate the device's previous run measured
//   (the device's clock does not change from one run to the next), or at
//   the nominal rate when none did.
#pragma once

#include <cstdint>

constexpr int32_t kWavePosBucketMs = 125;     // envelope kept per eighth of a second ...
constexpr int32_t kWavePosBuckets = 64;       // ... over the last eight seconds
constexpr int32_t kWavePosRateSpanMs = 20000; // the rate from at least 20 s of envelope
constexpr int32_t kWavePosDownBuckets = 3;    // the line comes down by the last three eighths ...
constexpr int32_t kWavePosDownHeld = 3;       // ... stretched back until this many hold deliveries
constexpr double kWavePosBandMs = 10.0;       // deliveries lagging this much leave the line alone
constexpr double kWavePosLossMs = 30.0;       // coming down this far, the device lost sound
constexpr double kWavePosRateLimit = 0.01;    // the rate within 1 % of the nominal one

struct WavePosPoint {
    int32_t ms;      // since the run started
    uint32_t bytes;  // delivered by then
    uint8_t used;
};

struct WavePosClock {
    uint32_t startMs;     // tick time at which the run was started
    uint32_t blockAlign;  // bytes of one sample frame
    double nominal;       // bytes per ms of the format
    double rate;          // bytes per ms of the device's clock, as far as known
    double lead;          // the position line minus rate × (ms since start)
    int32_t lastMs;       // last observation
    uint32_t lastBytes;
    uint8_t delivering;   // something was delivered in this run
    int32_t bucketNo;     // number of the newest envelope bucket
    WavePosPoint bucket[kWavePosBuckets];
    WavePosPoint ref;     // an envelope point early in the run, for the rate
    int32_t refFromMs;    // the rate's reference is taken from a window after this
    uint32_t lastStamp;   // stamps never go back
    int32_t downs;        // how often the line came down (sound lost)
    uint8_t measured;     // the rate was measured (in this run or an earlier one)
};

// A run of `bytesPerMs` × 1000 bytes per second in sample frames of
// `blockAlign` bytes started at tick time `startMs`.
void WavePosStart(WavePosClock* clock, uint32_t startMs, float bytesPerMs, int32_t blockAlign);

// A new run of the same device (a resume, or the next file) started at
// tick time `startMs`: as WavePosStart, but the rate starts as the one the
// clock had measured, in proportion to the new nominal rate.
void WavePosRestart(WavePosClock* clock, uint32_t startMs, float bytesPerMs, int32_t blockAlign);

// The device had delivered `deliveredBytes` of the run at tick time `nowMs`.
// Called by the capture tick every period, whether it grabs or not.
void WavePosObserve(WavePosClock* clock, uint32_t nowMs, uint32_t deliveredBytes);

// Position in the run, in bytes of whole sample frames, of the instant
// `ms` (a grab): never less than the previous stamp.
uint32_t WavePosStamp(WavePosClock* clock, uint32_t ms);

// The position line at `ms` as it stands, in bytes (for tests and traces).
double WavePosAt(const WavePosClock& clock, uint32_t ms);
