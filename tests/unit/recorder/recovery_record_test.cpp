// The record that lets a recording cut off by a crash be finalised at the
// next start, and how much of each file is delivered then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "recorder/core/recovery_record.h"

namespace {

RecoveryRecord TwoFiles()
{
    RecoveryRecord r;
    r.start = LocalTime{12, 3, 9, 5, 7, 42};
    r.folder = "C:\\Users\\me\\Desktop";
    r.typed = "";
    r.outBase = "C:\\Users\\me\\Desktop\\12m03d 09h05m07s42";
    r.withSound = 1;
    r.wavWanted = 0;
    r.channels = 1;
    r.sampleRate = 44100;
    RecoveryFile a;
    a.number = 1;
    a.frames = 54000;
    a.soundBytes = 317520000;
    a.delivered = 1;
    RecoveryFile b;
    b.number = 2;
    b.frames = 590;
    b.soundBytes = 1749888;
    b.aviTarget = "C:\\Users\\me\\Desktop\\12m03d 09h05m07s420.avi";
    r.files = {a, b};
    r.ring.file = 2;
    r.ring.framesBefore = 560;
    r.ring.width = 544;
    r.ring.height = 306;
    r.ring.slots = {157, 158, 0, 1};
    r.ring.stamps = {1700000, 1702822, 1705644, 1708466};
    r.ring.copies = {1, 2};
    return r;
}

void ExpectSame(const RecoveryRecord& a, const RecoveryRecord& b)
{
    EXPECT_EQ(a.start.month, b.start.month);
    EXPECT_EQ(a.start.milliseconds, b.start.milliseconds);
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.typed, b.typed);
    EXPECT_EQ(a.outBase, b.outBase);
    EXPECT_EQ(a.withSound, b.withSound);
    EXPECT_EQ(a.wavWanted, b.wavWanted);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.sampleRate, b.sampleRate);
    EXPECT_FLOAT_EQ(a.frameMs, b.frameMs);
    ASSERT_EQ(a.files.size(), b.files.size());
    for (size_t i = 0; i < a.files.size(); ++i) {
        EXPECT_EQ(a.files[i].number, b.files[i].number);
        EXPECT_EQ(a.files[i].frames, b.files[i].frames);
        EXPECT_EQ(a.files[i].soundBytes, b.files[i].soundBytes);
        EXPECT_EQ(a.files[i].delivered, b.files[i].delivered);
        EXPECT_EQ(a.files[i].aviTarget, b.files[i].aviTarget);
        EXPECT_EQ(a.files[i].wavTarget, b.files[i].wavTarget);
    }
    EXPECT_EQ(a.ring.file, b.ring.file);
    EXPECT_EQ(a.ring.framesBefore, b.ring.framesBefore);
    EXPECT_EQ(a.ring.width, b.ring.width);
    EXPECT_EQ(a.ring.height, b.ring.height);
    EXPECT_EQ(a.ring.slots, b.ring.slots);
    EXPECT_EQ(a.ring.stamps, b.ring.stamps);
    EXPECT_EQ(a.ring.copies, b.ring.copies);
}

TEST(RecoveryRecord, TextRoundTripsAndIgnoresWhatFollowsItsEnd)
{
    const RecoveryRecord r = TwoFiles();
    RecoveryRecord back;
    ASSERT_TRUE(RecoveryRecordParse(RecoveryRecordText(r), &back));
    ExpectSame(r, back);
    RecoveryRecord padded;
    ASSERT_TRUE(RecoveryRecordParse(RecoveryRecordText(r) + "      stale tail\r\n2 3 4", &padded));
    ExpectSame(r, padded);
    // A typed name with spaces and Shift-JIS bytes stays as it was.
    RecoveryRecord named = r;
    named.typed = "my take \x83\x5c 2";
    ASSERT_TRUE(RecoveryRecordParse(RecoveryRecordText(named), &back));
    EXPECT_EQ(back.typed, named.typed);
}

TEST(RecoveryRecord, EveryCutOffOrDamagedTextIsRefused)
{
    const std::string text = RecoveryRecordText(TwoFiles());
    const size_t endLine = text.rfind("end");
    for (size_t n = 0; n < endLine + 3; ++n) {
        RecoveryRecord r;
        EXPECT_FALSE(RecoveryRecordParse(text.substr(0, n), &r)) << "cut at " << n;
    }
    struct Damage {
        const char* what;
        std::string from, to;
    };
    const Damage damages[] = {
        {"another first line", "Vemtra recording 1", "Vemtra recording 2"},
        {"month 13", "12 3 9 5 7 42", "13 3 9 5 7 42"},
        {"a word among the numbers", "1 0 1 44100", "1 x 1 44100"},
        {"three channels", "1 0 1 44100", "1 0 3 44100"},
        {"files out of order", "2 590 1749888 0", "1 590 1749888 0"},
        {"file number 50", "2 590 1749888 0", "50 590 1749888 0"},
        {"negative frames", "2 590 1749888 0", "2 -590 1749888 0"},
        {"a ring slot past the largest ring", "157 158 0 1", "157 158 0 250"},
        {"fewer stamps than pictures", "1700000 1702822 1705644 1708466", "1700000 1702822 1705644"},
        {"more planned pictures than pictures", "2 560 544 306 4 2", "2 560 544 306 4 5"},
    };
    for (const Damage& d : damages) {
        std::string damaged = text;
        const size_t at = damaged.find(d.from);
        ASSERT_NE(at, std::string::npos) << d.what;
        damaged.replace(at, d.from.size(), d.to);
        RecoveryRecord r;
        EXPECT_FALSE(RecoveryRecordParse(damaged, &r)) << d.what;
    }
}

// The trimming rule: a file's video as far as its sound was recorded
// (within one frame), its sound exactly as long as that video.
// A picture planned for more frames than 280 (the video far behind the
// sound) is part of a record like any other.
TEST(RecoveryRecord, ARecordWithManyCopiesOfOnePictureIsRead)
{
    for (int32_t copies : {281, 5000, kRecoveryBatchFramesMax}) {
        RecoveryRecord r = TwoFiles();
        r.ring.copies = {copies, 0};
        RecoveryRecord back;
        ASSERT_TRUE(RecoveryRecordParse(RecoveryRecordText(r), &back)) << copies;
        ExpectSame(back, r);
    }
    // A batch beyond an hour of frames is no record the writer makes.
    RecoveryRecord r = TwoFiles();
    r.ring.copies = {kRecoveryBatchFramesMax, 1};
    RecoveryRecord back;
    EXPECT_FALSE(RecoveryRecordParse(RecoveryRecordText(r), &back));
}

// A record torn by a power cut (cut off, or with a stretch of it zeros or
// old bytes): what lies before the damage is read back as written, and no
// file the record does not hold is invented.
TEST(RecoveryRecord, ATornRecordGivesBackWhatLiesBeforeTheDamage)
{
    RecoveryRecord whole = TwoFiles();
    whole.typed = "slides";
    const std::string text = RecoveryRecordText(whole);
    const std::string fileLine[2] = {"1 54000 317520000 1", "2 590 1749888 0"};
    // The end of each file's last line ("\r\n" after its WAV target).
    size_t fileEnd[2];
    for (int k = 0; k < 2; ++k) {
        const size_t at = text.find(fileLine[k]);
        ASSERT_NE(at, std::string::npos);
        const size_t avi = text.find("\r\n", at) + 2;
        const size_t wav = text.find("\r\n", avi) + 2;
        fileEnd[k] = text.find("\r\n", wav) + 2;
    }
    const size_t headerEnd = text.find(fileLine[0]);
    std::mt19937 rng(2424);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string torn = text;
        const size_t from = rng() % text.size();
        const int kind = trial % 3;
        if (kind == 0) {
            torn.resize(from);  // cut off
        } else {
            const size_t length = 1 + rng() % 64;
            for (size_t i = from; i < std::min(text.size(), from + length); ++i) {
                torn[i] = kind == 1 ? '\0' : static_cast<char>('0' + rng() % 10);
            }
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", damage at " << from);
        const RecoveryRecord r = RecoveryRecordSalvage(torn);
        // Every file read back is one of the record's (digits written over
        // it may make other numbers), with its values when whole.
        for (const RecoveryFile& f : r.files) {
            if (kind != 2) ASSERT_TRUE(f.number == 1 || f.number == 2) << f.number;
            if (f.number < 1 || f.number > 2) continue;
            const RecoveryFile& w = whole.files[f.number - 1];
            if (fileEnd[f.number - 1] <= from) {
                EXPECT_EQ(f.frames, w.frames);
                EXPECT_EQ(f.soundBytes, w.soundBytes);
                EXPECT_EQ(f.delivered, w.delivered);
                EXPECT_EQ(f.aviTarget, w.aviTarget);
            }
        }
        // Undamaged lines before the damage are all there.
        if (from >= headerEnd) {
            EXPECT_EQ(r.folder, whole.folder);
            EXPECT_EQ(r.typed, whole.typed);
            EXPECT_EQ(r.outBase, whole.outBase);
            EXPECT_EQ(r.sampleRate, whole.sampleRate);
            EXPECT_EQ(r.channels, whole.channels);
        }
        for (int k = 0; k < 2; ++k) {
            if (fileEnd[k] <= from) {
                EXPECT_GE(r.files.size(), size_t(k + 1));
            }
        }
        // The ring only whole, and then as written (unless digits were
        // written over it).
        if (r.ring.file != 0 && kind != 2) {
            EXPECT_EQ(r.ring.slots, whole.ring.slots);
            EXPECT_EQ(r.ring.copies, whole.ring.copies);
        }
    }
    // The whole text gives the whole record.
    ExpectSame(RecoveryRecordSalvage(text), whole);
}

// Found by the fuzz target: a damaged record with 4 samples a second and
// 300 MB of sound asked the tail for 20 million frames, and the start
// planned them for minutes. The tail is an hour of frames at the most.
TEST(RecoveryRecord, ATailClaimingEndlessSoundIsBounded)
{
    RecoveryRecord r = TwoFiles();
    r.sampleRate = 4;
    r.frameMs = 1000.0f;
    const std::vector<int32_t> tail =
        RecoveryTailSlots(r.ring, r.ring.framesBefore, 317520000u, CaptureTimingCal(r.sampleRate, r.channels));
    EXPECT_FALSE(tail.empty());
    EXPECT_LE(tail.size(), size_t(3 + kRecoveryBatchFramesMax + 1));
}

// A record written before the quality and the stills were noted (five
// numbers on the sound line) is still read, with neither.
TEST(RecoveryRecord, ARecordWithoutQualityAndStillsIsRead)
{
    RecoveryRecord r = TwoFiles();
    r.quality = 7500;
    r.stills = 3;
    std::string text = RecoveryRecordText(r);
    const std::string line = "1 0 1 44100 30 7500 3";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    for (const char* older : {"1 0 1 44100 30", "1 0 1 44100 30 7500"}) {
        std::string old = text;
        old.replace(at, line.size(), older);
        RecoveryRecord back;
        ASSERT_TRUE(RecoveryRecordParse(old, &back)) << older;
        EXPECT_EQ(back.quality, std::string(older).size() > 15 ? 7500 : 0) << older;
        EXPECT_EQ(back.stills, 0) << older;
        EXPECT_EQ(back.files.size(), 2u);
    }
    RecoveryRecord back;
    ASSERT_TRUE(RecoveryRecordParse(text, &back));
    EXPECT_EQ(back.quality, 7500);
    EXPECT_EQ(back.stills, 3);
}

TEST(RecoveryRecord, RecoveredLengthFollowsTheRecordedSound)
{
    const float frameMs = 1000.0f / 30;
    const uint32_t buffer = 328104000;
    struct Case {
        const char* what;
        int32_t found;
        uint32_t recorded;
        int channels;
        int32_t frames;
    };
    const Case cases[] = {
        {"video behind the sound (20 s of stereo sound)", 570, 3528000, 2, 570},
        {"video and sound even", 600, 3528000, 2, 600},
        {"one frame more than the sound: its sound is silence", 601, 3528000, 2, 601},
        {"frames beyond the sound are dropped", 700, 3528000, 2, 601},
        {"mono", 300, 882000, 1, 300},
        {"no frame", 0, 3528000, 2, 0},
        {"no sound recorded yet", 40, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RecoveredLength len = RecoveredLengthCal(c.found, c.recorded, buffer, frameMs, 44100, c.channels);
        EXPECT_EQ(len.frames, c.frames);
        EXPECT_EQ(len.soundBytes, SoundBytesForFrames(c.frames, frameMs, 44100, c.channels))
            << "video and sound last equally long";
        EXPECT_EQ(len.recordedBytes, std::min(len.soundBytes, c.recorded)) << "nothing past the recorded sound";
    }
    // A full buffer bounds the sound.
    const RecoveredLength full = RecoveredLengthCal(60000, UINT32_MAX, buffer, frameMs, 44100, 2);
    EXPECT_LE(full.soundBytes, buffer);
    EXPECT_GT(SoundBytesForFrames(full.frames + 1, frameMs, 44100, 2), buffer);
}

// The pictures left in the ring: the rest of the batch as planned, then the
// pictures after it placed by time, so that the video ends where the
// recorded sound ends.
TEST(RecoveryRecord, TheRingTailContinuesTheBatchAndEndsWithTheSound)
{
    const CaptureTiming t = CaptureTimingCal(44100, 2);
    auto bytesAt = [&](double ms) { return static_cast<uint32_t>(ms * t.bytesPerMs) & ~3u; };
    RecoveryRing ring;
    ring.file = 1;
    ring.framesBefore = 100;  // 3333 ms of video
    // The batch: three pictures, planned 1, 0 and 2 frames; after it five
    // pictures grabbed every 16 ms.
    ring.copies = {1, 0, 2};
    for (int i = 0; i < 8; ++i) {
        ring.slots.push_back((155 + i) % 159);
        ring.stamps.push_back(bytesAt(3333.0 + 16.7 * i));
    }
    const uint32_t sound = bytesAt(3600.0);
    const std::vector<int32_t> whole = RecoveryTailSlots(ring, 100, sound, t);
    ASSERT_GE(whole.size(), 3u);
    EXPECT_EQ(whole[0], 155);
    EXPECT_EQ(whole[1], 157);
    EXPECT_EQ(whole[2], 157);
    for (size_t k = 3; k < whole.size(); ++k) {
        EXPECT_GE((whole[k] - 155 + 159) % 159, (whole[k - 1] - 155 + 159) % 159) << "pictures never go back";
    }
    EXPECT_EQ(whole.back(), ring.slots.back());
    const double videoMs = (100 + whole.size()) * t.frameMs;
    EXPECT_NEAR(videoMs, 3600.0, t.frameMs + 0.01) << "the video ends with the sound, within a frame";
    // Frames of the batch already in the file are not written again.
    const std::vector<int32_t> after2 = RecoveryTailSlots(ring, 102, sound, t);
    ASSERT_EQ(after2.size() + 2, whole.size());
    EXPECT_TRUE(std::equal(after2.begin(), after2.end(), whole.begin() + 2));
    // A file with fewer frames than the record counted, or more than it
    // planned, gets no tail; a record without a ring neither.
    EXPECT_TRUE(RecoveryTailSlots(ring, 99, sound, t).empty());
    EXPECT_TRUE(RecoveryTailSlots(ring, 104, sound, t).empty());
    EXPECT_TRUE(RecoveryTailSlots(RecoveryRing{}, 100, sound, t).empty());
}

std::string FileText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Rewritten in place: the file always holds one whole record, never an
// empty one, and reads back whatever was written last.
TEST(RecoveryRecord, FileIsRewrittenInPlace)
{
    char dir[] = "/tmp/vemtra-record-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/record.txt";
    RecoveryRecord r = TwoFiles();
    {
        RecoveryRecordFile file;
        ASSERT_TRUE(file.Create(path));
        ASSERT_TRUE(file.Write(r));
        RecoveryRecord back;
        ASSERT_TRUE(RecoveryRecordParse(FileText(path), &back)) << "readable while open, without a flush";
        r.files.pop_back();
        ASSERT_TRUE(file.Write(r));
        ASSERT_TRUE(RecoveryRecordParse(FileText(path), &back));
        ExpectSame(r, back);
    }
    {
        RecoveryRecordFile file;
        ASSERT_TRUE(file.Open(path));
        r.files[0].delivered = 0;
        ASSERT_TRUE(file.Write(r));
    }
    RecoveryRecord back;
    ASSERT_TRUE(RecoveryRecordParse(FileText(path), &back));
    ExpectSame(r, back);
    RecoveryRecordFile missing;
    EXPECT_FALSE(missing.Open(std::string(dir) + "/none.txt"));
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
