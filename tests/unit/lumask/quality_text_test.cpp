/*
 * Checks that QualityTextRead takes a number from a byte buffer of given length: leading blanks
 * and a sign are accepted, and reading stops at the first non-digit or at the length. No digits
 * returns false and leaves the quality as it was, and an overflowing number is held at the largest
 * int. QualityForEncoder holds a value to 1..100.
 */
#include "lumask/core/quality_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QualityTextRead, ReadsTheNumberAsPercentDDoes)
{
    struct Case {
        std::string bytes;
        bool read;
        int quality;
    };
    const Case cases[] = {
        {std::string("90\0", 3), true, 90},  // what the recorder writes for two digits
        {std::string("70\0", 3), true, 70},
        {"100", true, 100},                  // three digits, no NUL
        {std::string("0\0\0", 3), true, 0},
        {" \t\r\n45\r\n", true, 45},         // blanks before, a line break after
        {"+7", true, 7},
        {"-5", true, -5},
        {"12abc", true, 12},
        {"abc", false, 33},                  // no number: the quality stays
        {"", false, 33},
        {"-", false, 33},
        {"99999999999999", true, 2147483647},
    };
    for (const Case& c : cases) {
        // 33 marks an untouched value: a failed read must leave it as it was.
        int quality = 33;
        // bytes.size() counts embedded NULs, so "90\0" is passed as three bytes.
        EXPECT_EQ(QualityTextRead(c.bytes.data(), c.bytes.size(), &quality), c.read) << c.bytes;
        EXPECT_EQ(quality, c.quality) << c.bytes;
    }
}

TEST(QualityTextRead, StopsAtTheEndOfTheBytesGiven)
{
    const char text[] = "123";
    int quality = 0;
    // Length 2 stops before the '3' still in the array, giving 12.
    ASSERT_TRUE(QualityTextRead(text, 2, &quality));
    EXPECT_EQ(quality, 12);
}

TEST(QualityForEncoder, HoldsTheQualityToOneToHundred)
{
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {70, 70}, {100, 100}, {101, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(QualityForEncoder(c[0]), c[1]) << c[0];
    }
}

}  // namespace
