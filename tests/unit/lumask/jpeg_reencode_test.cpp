// The still's way through Lumask: the recorder's 24-bit BMP read back and
// encoded as JPEG, checked by decoding with ImageMagick and ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/core/bmp_file.h"
#include "common/core/le_bytes.h"
#include "lumask/core/bmp_picture_read.h"
#include "lumask/core/jpeg_encode.h"
#include "tests/unit/avi/test_files.h"

namespace {

using vemtra::testing::ReadFileBytes;
// A shell command (the fixture's own Run hides the helper's name).
int Sh(const std::string& command, std::string* out = nullptr)
{
    // Returns what Run returns; the tests treat 0 as success and pass out only when they need the
    // command's printed text.
    return vemtra::testing::Run(command, out);
}
using vemtra::testing::TempDir;
using vemtra::testing::WriteFileBytes;

// A 32-bit DIB like a still picture: soft gradients with a red block in the
// top-left corner and a blue bar along the bottom, so that a turned or
// flipped result differs clearly.
std::vector<uint8_t> StillDib(int w, int h)
{
    // Four bytes per pixel, zeroed here and then filled by the loop for every pixel.
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = DibPixel(px.data(), w, h, x, y);
            // Integer division keeps r in 40..189 and g in 60..179; for w = 320, x = 160 gives r =
            // 40 + 150*160/320 = 115.
            int r = 40 + 150 * x / w, g = 60 + 120 * y / h, b = 90;
            // For w = 100, h = 7 this takes x < 25 and only y = 0, since h/4 is 1.
            if (x < w / 4 && y < h / 4) {
                r = 230, g = 20, b = 20;
            }
            // The last h/6 rows: for h = 200, rows 167..199; for h = 7, just row 6.
            if (y >= h - h / 6) {
                r = 20, g = 40, b = 220;
            }
            // Stored blue, green, red, then 0xEE, a fourth byte that DibAsRgb never reads, so it
            // cannot affect any comparison.
            p[0] = static_cast<uint8_t>(b);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(r);
            p[3] = 0xEE;
        }
    }
    return px;
}

// Red, green, blue bytes, top row first, as a decoder gives them.
std::vector<uint8_t> DibAsRgb(const std::vector<uint8_t>& px, int w, int h)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // DibPixel takes a non-const pointer, so const is cast away; the bytes are only read
            // here.
            const uint8_t* p = DibPixel(const_cast<uint8_t*>(px.data()), w, h, x, y);
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    }
    return rgb;
}

double MeanAbsDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Mismatched or empty buffers give 1e9, so any tolerance check fails instead of passing on
    // nothing compared.
    if (a.size() != b.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The bytes are promoted to int before subtracting, so the difference may be negative and
        // abs sees the true value.
        sum += std::abs(a[i] - b[i]);
    }
    return sum / a.size();
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& bmp, int quality)
{
    RgbPicture picture;
    // A failed read is recorded but does not stop the test; JpegEncode still gets whatever picture
    // holds.
    EXPECT_TRUE(BmpPictureRead(bmp.data(), bmp.size(), &picture));
    return JpegEncode(picture, quality);
}

TEST(BmpPictureRead, ReadsTheStillBmpUprightWithItsPadding)
{
    // At three bytes a pixel these rows are 300, 303, 306 and 309 bytes, padded to 300, 304, 308
    // and 312, so each padding of 0 to 3 bytes is exercised.
    for (int w : {100, 101, 102, 103}) {
        const int h = 7;
        const std::vector<uint8_t> px = StillDib(w, h);
        const std::vector<uint8_t> bmp = BmpFileImage(px.data(), w, h);
        RgbPicture picture;
        ASSERT_TRUE(BmpPictureRead(bmp.data(), bmp.size(), &picture)) << w;
        EXPECT_EQ(picture.width, w);
        EXPECT_EQ(picture.height, h);
        EXPECT_EQ(picture.rgb, DibAsRgb(px, w, h)) << w;
        // One byte short of the last row: refused, not read past the end.
        EXPECT_FALSE(BmpPictureRead(bmp.data(), bmp.size() - 1, &picture)) << w;
    }
}

TEST(BmpPictureRead, TopDownAnd32BitAreReadToo)
{
    const int w = 5, h = 3;
    const std::vector<uint8_t> px = StillDib(w, h);
    // 32 bits, top-down: rows of the DIB reversed, height negative.
    std::vector<uint8_t> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(&file[10], 54);
    PutLe32(&file[14], 40);
    PutLe32(&file[18], w);
    // A negative height marks top-down rows; the cast stores its two's complement.
    PutLe32(&file[22], static_cast<uint32_t>(-h));
    PutLe16(&file[26], 1);
    PutLe16(&file[28], 32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = DibPixel(const_cast<uint8_t*>(px.data()), w, h, 0, y);
        file.insert(file.end(), row, row + w * 4);
    }
    RgbPicture picture;
    ASSERT_TRUE(BmpPictureRead(file.data(), file.size(), &picture));
    EXPECT_EQ(picture.rgb, DibAsRgb(px, w, h));

    PutLe32(&file[30], 1); // run-length compressed: not ours
    EXPECT_FALSE(BmpPictureRead(file.data(), file.size(), &picture));
    PutLe32(&file[30], 0);
    // 8 bits per pixel is refused as well, with compression back at 0 so only the bit count
    // differs.
    PutLe16(&file[28], 8);
    EXPECT_FALSE(BmpPictureRead(file.data(), file.size(), &picture));
    EXPECT_FALSE(BmpPictureRead(file.data(), 40, &picture)) << "shorter than a header";
}

TEST(JpegEncode, QualityTenIsClearlySmallerAndBothDecodeUprightWithinTolerance)
{
    // Skipped rather than failed where either tool is missing; command -v exits 0 only when the
    // tool is found.
    if (Sh("command -v convert >/dev/null && command -v ffmpeg >/dev/null") != 0) {
        GTEST_SKIP() << "ImageMagick or ffmpeg not installed";
    }
    TempDir dir;
    const int w = 320, h = 200;
    const std::vector<uint8_t> px = StillDib(w, h);
    const std::vector<uint8_t> expected = DibAsRgb(px, w, h);
    const std::vector<uint8_t> bmp = BmpFileImage(px.data(), w, h);

    struct QualityCase {
        int quality;
        double tolerance; // mean difference per byte
    };
    std::size_t sizes[2] = {};
    int n = 0;
    for (const QualityCase& c : {QualityCase{10, 12.0}, QualityCase{90, 3.0}}) {
        const std::vector<uint8_t> jpeg = Encode(bmp, c.quality);
        ASSERT_GT(jpeg.size(), 2u);
        // 0xFF 0xD8 is the JPEG start-of-image marker.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        sizes[n++] = jpeg.size();
        const std::string path = dir.File("q" + std::to_string(c.quality) + ".jpg");
        WriteFileBytes(path, jpeg);

        std::string facts;
        ASSERT_EQ(Sh("identify -format '%w %h %[colorspace] %[jpeg:sampling-factor]' '" + path + "'", &facts), 0);
        // find(' ', 4) finds the space after the height, so for "320 200 sRGB ..." the substring
        // is "320 200".
        EXPECT_EQ(facts.substr(0, facts.find(' ', 4)), "320 200") << facts;
        EXPECT_NE(facts.find("sRGB"), std::string::npos) << "colour, not grey: " << facts;

        const std::string magickRgb = dir.File("magick.rgb"), ffmpegRgb = dir.File("ffmpeg.rgb");
        ASSERT_EQ(Sh("convert '" + path + "' -depth 8 rgb:'" + magickRgb + "'"), 0);
        ASSERT_EQ(Sh("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt rgb24 '" + ffmpegRgb + "'"), 0);
        // Both decoders write raw RGB, top row first, the same layout as expected.
        EXPECT_LT(MeanAbsDiff(ReadFileBytes(magickRgb), expected), c.tolerance) << "ImageMagick, q" << c.quality;
        EXPECT_LT(MeanAbsDiff(ReadFileBytes(ffmpegRgb), expected), c.tolerance) << "ffmpeg, q" << c.quality;
    }
    // The quality 10 file must be less than half the size of the quality 90 file.
    EXPECT_LT(sizes[0] * 2, sizes[1]) << "quality 10: " << sizes[0] << " bytes, 90: " << sizes[1];
}

TEST(JpegEncode, QualityHundredAndZeroAreEncoded)
{
    // 33 by 17 is a multiple of neither 8 nor 16, so the edge blocks are only partly covered by
    // pixels.
    const int w = 33, h = 17; // not a multiple of the blocks
    const std::vector<uint8_t> px = StillDib(w, h);
    const std::vector<uint8_t> bmp = BmpFileImage(px.data(), w, h);
    const std::vector<uint8_t> best = Encode(bmp, 100);
    const std::vector<uint8_t> worst = Encode(bmp, 0);
    ASSERT_FALSE(best.empty());
    ASSERT_FALSE(worst.empty());
    EXPECT_GT(best.size(), worst.size());
    EXPECT_TRUE(JpegEncode(RgbPicture{}, 70).empty()) << "an empty picture gives no file";
}

}  // namespace
