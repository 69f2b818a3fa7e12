/*
 * Checks the rules that turn values read from settings files into recorder settings, and the texts
 * written back to those files. Each test feeds typical and out-of-range inputs and expects either
 * the value kept or a fixed fallback. Text-based rules also get the empty text, which has its own
 * result per setting. Frame-rate cases check both directions of the fps and milliseconds-per-frame
 * conversion.
 */
#include "recorder/core/settings_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One integer input and the output the rule under test must give for it.
struct ValueCase {
    int32_t in;
    int32_t out;
};

TEST(SettingsRules, ZeroOneFlagsFallBackToZero)
{
    // Only 0 and 1 pass through; 2, -1 and 10 all give 0.
    for (const ValueCase& c : {ValueCase{0, 0}, ValueCase{1, 1}, ValueCase{2, 0}, ValueCase{-1, 0}, ValueCase{10, 0}}) {
        EXPECT_EQ(FlagOrZero(c.in), c.out) << c.in;
    }
}

struct TextCase {
    const char* text;
    uint8_t out;
};

TEST(SettingsRules, SmoothModeStaysOnWithoutAFileAndFallsBackToOff)
{
    // The empty text keeps smoothing on (1), while "2" and "-1" give 0.
    for (const TextCase& c : {TextCase{"", 1}, TextCase{"0", 0}, TextCase{"1", 1}, TextCase{"2", 0}, TextCase{"-1", 0}}) {
        EXPECT_EQ(SmoothingFromText(c.text), c.out) << '"' << c.text << '"';
    }
}

TEST(SettingsRules, EasyModeKeepsOneWhenEmptyAndFallsBackToOne)
{
    // Only "0" turns this mode off; every other text, including the empty one, gives 1.
    for (const TextCase& c : {TextCase{"", 1}, TextCase{"0", 0}, TextCase{"1", 1}, TextCase{"2", 1}, TextCase{"-3", 1}}) {
        EXPECT_EQ(KantanSousaModeFromText(c.text), c.out) << '"' << c.text << '"';
    }
}

TEST(SettingsRules, ThePointerIsRecordedUnlessTurnedOff)
{
    for (const TextCase& c : {TextCase{"", 1}, TextCase{"0", 0}, TextCase{"1", 1}, TextCase{"-1", 1}, TextCase{"7", 1}}) {
        EXPECT_EQ(PointerRokugaFromText(c.text), c.out) << '"' << c.text << '"';
    }
}

TEST(SettingsRules, ClickAtStartKeepsZeroWhenEmptyAndFallsBackToOne)
{
    // The empty text gives 0, but any other non-zero number, even -1, gives 1.
    for (const TextCase& c : {TextCase{"", 0}, TextCase{"0", 0}, TextCase{"1", 1}, TextCase{"5", 1}, TextCase{"-1", 1}}) {
        EXPECT_EQ(RecDoujiClickFromText(c.text), c.out) << '"' << c.text << '"';
    }
}

TEST(SettingsRules, OnlyOneMeansMono)
{
    // Everything other than 1 (0, 3, -1) becomes 2.
    for (const ValueCase& c : {ValueCase{1, 1}, ValueCase{2, 2}, ValueCase{0, 2}, ValueCase{3, 2}, ValueCase{-1, 2}}) {
        EXPECT_EQ(ChannelsFromValue(c.in), c.out) << c.in;
    }
}

TEST(SettingsRules, SlideshowSecondsNotAboveZeroBecomeTen)
{
    // Values at or below zero become 10, and values above 60 are capped at 60.
    for (const ValueCase& c : {ValueCase{0, 10}, ValueCase{-5, 10}, ValueCase{25, 25}, ValueCase{1, 1}, ValueCase{60, 60}, ValueCase{61, 60}}) {
        EXPECT_EQ(SSByouFromValue(c.in), c.out) << c.in;
    }
}

TEST(SettingsRules, RecordTimerNotAboveZeroBecomesZero)
{
    for (const ValueCase& c : {ValueCase{0, 0}, ValueCase{-7, 0}, ValueCase{12, 12}}) {
        EXPECT_EQ(RecTimerFromValue(c.in), c.out) << c.in;
    }
}

TEST(SettingsRules, FrameRateFileGivesMillisecondsPerFrameWithinOneToNinetyNine)
{
    const float standard = 1000.0f / 30.0f;
    EXPECT_FLOAT_EQ(DefaultFrameMs(), standard);
    EXPECT_FLOAT_EQ(FrameMsFromFps(false, 15), standard); // no file: the value is not looked at
    // Zero, negative and 100 fall back to 1000 / 30, about 33.33 ms.
    EXPECT_FLOAT_EQ(FrameMsFromFps(true, 0), standard);   // an empty file must not divide by zero
    EXPECT_FLOAT_EQ(FrameMsFromFps(true, -4), standard);
    EXPECT_FLOAT_EQ(FrameMsFromFps(true, 100), standard);
    EXPECT_FLOAT_EQ(FrameMsFromFps(true, 1), 1000.0f);
    EXPECT_FLOAT_EQ(FrameMsFromFps(true, 99), 1000.0f / 99.0f);
}

TEST(SettingsRules, EveryAcceptedFrameRateSurvivesTheRoundTrip)
{
    // Each fps from 1 to 99 must come back exact, e.g. 99 gives about 10.10 ms and then 99 again.
    for (int32_t fps = 1; fps <= 99; ++fps) {
        EXPECT_EQ(FpsFromFrameMs(FrameMsFromFps(true, fps)), fps);
    }
    EXPECT_EQ(FpsFromFrameMs(DefaultFrameMs()), 30);
}

TEST(SettingsRules, MissingWindowRectangleBecomesTheFullWidthAtTheOrigin)
{
    // A right and bottom of zero count as missing: left and top become 0 and right becomes 1100.
    const WndRect fixed = MainWndRectFix(WndRect{300, 200, 0, 0});
    EXPECT_EQ(fixed.left, 0);
    EXPECT_EQ(fixed.top, 0);
    EXPECT_EQ(fixed.right, 1100);
    const WndRect kept = MainWndRectFix(WndRect{-8, 40, 367, 146});
    EXPECT_EQ(kept.left, -8);
    EXPECT_EQ(kept.top, 40);
    EXPECT_EQ(kept.right, 367);
    EXPECT_EQ(kept.bottom, 146);
}

TEST(SettingsRules, FileTexts)
{
    EXPECT_EQ(SettingValueText(1, false), "1");
    EXPECT_EQ(SettingValueText(-5, false), "-5");
    // The second argument appends "\r\n"; a rectangle is written as four such lines in the order
    // left, top, right, bottom.
    EXPECT_EQ(SettingValueText(30, true), "30\r\n");
    EXPECT_EQ(RectFileText(WndRect{-8, 3, 1100, 109}), "-8\r\n3\r\n1100\r\n109\r\n");
}

}  // namespace
