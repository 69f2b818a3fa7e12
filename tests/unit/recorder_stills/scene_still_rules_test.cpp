/*
 * Checks the scene-still text rules: the elapsed-time text and file name, the failure message, the
 * quality bytes passed to Lumask, and the helper that polls until a file reaches a state.
 */
#include "recorder/core/scene_still_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneStillName, TimeTextAndName)
{
    struct Case {
        uint32_t ms;
        const char* time;
    };
    // Milliseconds split into hours, minutes and seconds with the remainder dropped: 3723500 is
    // 3723 s, so 01：02：03.
    const Case cases[] = {
        {0, "00：00：00"},
        {999, "00：00：00"},        // seconds truncated
        {59999, "00：00：59"},
        {60000, "00：01：00"},
        {3723500, "01：02：03"},    // 1 h 2 min 3.5 s
        {18000000, "05：00：00"},   // the recording limit
        {360000000, "100：00：00"}, // at least two digits, more when needed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneTimeText(c.ms), c.time) << c.ms;
    }
    // The prefix is followed directly by the label, index and time in parentheses, with no
    // separator added.
    EXPECT_EQ(SceneStillName("C:\\out\\12m09d 10h15m20s31", 1, 3723500),
              "C:\\out\\12m09d 10h15m20s31シーン画像1(01：02：03).jpg");
    EXPECT_EQ(SceneStillName("D:\\a", 10, 0), "D:\\aシーン画像10(00：00：00).jpg");
}

TEST(StillsFailedText, CountAndReason)
{
    struct Case {
        int failed, count;
        StillFailure reason;
        const char* text;
    };
    for (const Case& c : {Case{2, 2, StillFailure::kNoLumask,
                                "静止画2枚のうち2枚を保存できませんでした。\r\n静止画をJPEGにするLumask.exeがVemtraフォルダにありません。"},
                           Case{1, 10, StillFailure::kCannotWrite,
                                "静止画10枚のうち1枚を保存できませんでした。\r\nファイルを書き込めませんでした（ドライブの空きがないか、ファイル名が長すぎます）。"},
                           Case{3, 3, StillFailure::kLumaskSilent,
                                "静止画3枚のうち3枚を保存できませんでした。\r\nLumask.exeがJPEGを作りませんでした。"}}) {
        EXPECT_EQ(StillsFailedText(c.failed, c.count, c.reason), c.text);
    }
}

TEST(LumaskQualityBytes, ThreeBytesNulAfterTwoDigits)
{
    // Decimal digits fill exactly three bytes, with NUL padding after one or two digits.
    EXPECT_EQ(std::string(LumaskQualityBytes(70).data(), 3), std::string("70\0", 3));
    EXPECT_EQ(std::string(LumaskQualityBytes(100).data(), 3), "100");
    EXPECT_EQ(std::string(LumaskQualityBytes(5).data(), 3), std::string("5\0\0", 3));
}

TEST(WaitForFileState, FirstTestAtOnceAndNineHundredTestsForNinetySeconds)
{
    int tests = 0;
    int paused = 0;
    auto pause = [&](int ms) { paused += ms; };
    // The probe runs until it returns the wanted state, ten tests per second allowed, with 100 ms
    // pauses between tests but not after the last: 90 s gives 900 tests and 899 pauses.
    EXPECT_FALSE(WaitForFileState([&] { ++tests; return false; }, true, 90, pause));
    EXPECT_EQ(tests, 900);
    EXPECT_EQ(paused, 899 * 100);

    tests = paused = 0;
    EXPECT_TRUE(WaitForFileState([&] { ++tests; return false; }, false, 90, pause)) << "gone at once";
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(paused, 0);

    tests = paused = 0;
    EXPECT_TRUE(WaitForFileState([&] { return ++tests == 5; }, true, 90, pause)) << "ready at the fifth test";
    EXPECT_EQ(paused, 400);
}

}  // namespace
