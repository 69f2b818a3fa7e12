#include "common/core/hanyou_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Found by argument lookup, so beside HanyouRect.
static bool operator==(const HanyouRect& a, const HanyouRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static void PrintTo(const HanyouRect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

namespace {

struct Row {
    int32_t kind;
    int32_t width;
    int32_t bytes;
};

HanyouLayout Lay(int32_t titleWidth, const std::vector<Row>& rows, int32_t picW = 0, int32_t picH = 0)
{
    HanyouLayoutInput in = {};
    in.titleWidth = titleWidth;
    in.rowSuu = static_cast<int32_t>(rows.size());
    for (std::size_t i = 0; i < rows.size() && i < kHanyouRowMax; ++i) {
        in.rows[i] = {rows[i].kind, rows[i].width, rows[i].bytes};
    }
    in.pictureWidth = picW;
    in.pictureHeight = picH;
    return HanyouLayoutCal(in);
}

constexpr int32_t C = kHanyouKindCheck;
constexpr int32_t R = kHanyouKindRadio;
constexpr int32_t N = kHanyouKindNumber;

TEST(HanyouLayout, WidthGrowsRowByRowToTheWiderRowPlusTwenty)
{
    struct Case {
        const char* what;
        int32_t title;
        std::vector<Row> rows;
        int32_t width;
    };
    const Case cases[] = {
        // 14-pixel caption: 30 + 14 + 200 + 100 + 20 = 364.
        {"one number row, short title", 20, {{N, 14, 2}}, 384},
        // The title row is title + 10: 400 + 10 + 20.
        {"long title", 400, {{N, 14, 2}}, 430},
        // Check row 20 + 8 + 50 = 78 -> 98, then the minimum.
        {"tiny check row", 10, {{C, 8, 1}}, 120},
        {"tiny radio row", 0, {{R, 30, 4}}, 120},
        // Title 300 -> 330; check row 20 + 320 + 50 = 390 -> 410.
        {"check row past the title", 300, {{C, 320, 40}}, 410},
        // 350 from the title; a radio row of 355 widens to 375; a later row
        // of 370 is not wider than 375 and leaves it, though 370 + 20 > 375.
        {"a row narrower than the window leaves it", 320, {{R, 285, 30}, {C, 300, 30}}, 375},
        // The widest caption of a kind sets every row of that kind.
        {"widest number caption", 0, {{N, 10, 2}, {N, 60, 8}, {C, 5, 1}}, 30 + 60 + 320 + 20},
    };
    for (const Case& c : cases) {
        const HanyouLayout lay = Lay(c.title, c.rows);
        EXPECT_EQ(lay.width, c.width) << c.what;
        EXPECT_GE(lay.width, 120) << c.what;
    }
}

TEST(HanyouLayout, HeightIsTenPlusTwentyFivePerRowPlusEighty)
{
    for (int32_t n : {1, 2, 4, 13}) {
        const HanyouLayout lay = Lay(10, std::vector<Row>(static_cast<std::size_t>(n), Row{N, 20, 2}));
        EXPECT_EQ(lay.height, 10 + n * 25 + 40 + 40) << n;
    }
    EXPECT_EQ(Lay(10, std::vector<Row>(1, Row{N, 20, 2})).height, 115);
    EXPECT_EQ(Lay(10, std::vector<Row>(13, Row{N, 20, 2})).height, 415);

    // Row counts outside 1..13 are held to it.
    HanyouLayoutInput in = {};
    in.rowSuu = 40;
    EXPECT_EQ(HanyouLayoutCal(in).height, 415);
    in.rowSuu = 0;
    EXPECT_EQ(HanyouLayoutCal(in).height, 115);
}

TEST(HanyouLayout, EveryControlOfEveryRowKindIsPlacedFromItsKindsWidestCaption)
{
    // wC = 70 (check), wR = 90 (radio), wT = 40 (number). Captions are 8
    // pixels a byte wide, or as wide as measured when that is wider (rows 1, 4).
    const std::vector<Row> rows = {{N, 40, 4}, {R, 90, 12}, {C, 70, 9}, {N, 25, 3}, {R, 30, 5}};
    const int32_t captionWidths[] = {40, 96, 72, 25, 40};
    const HanyouLayout lay = Lay(50, rows);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int32_t y = 10 + 25 * i;
        const HanyouRowPlace& p = lay.rows[i];
        EXPECT_EQ(p.caption, (HanyouRect{10, y + 2, captionWidths[i], 26}));
        EXPECT_EQ(p.check, (HanyouRect{20 + 70, y, 50, 26}));
        EXPECT_EQ(p.radio, (HanyouRect{20 + 90, y, 50, 26}));
        EXPECT_EQ(p.trackbar, (HanyouRect{20 + 40, y, 200, 25}));
        EXPECT_EQ(p.number, (HanyouRect{220 + 40, y, 100, 26}));
        EXPECT_EQ(p.arrows, (HanyouRect{320 + 40, y - 2, 20, 30}));
        const int32_t kind = rows[static_cast<std::size_t>(i)].kind;
        EXPECT_EQ(p.showCheck, kind == C);
        EXPECT_EQ(p.showRadio, kind == R);
        EXPECT_EQ(p.showNumber, kind == N);
    }
}

TEST(HanyouLayout, ButtonsShareTheWidthBelowTheRows)
{
    struct Case {
        int32_t width;       // forced through a title of width - 30
        int32_t buttonWidth; // (W - 10) / 2 - 5, truncated
    };
    for (const Case& c : {Case{120, 50}, Case{385, 182}, Case{430, 205}, Case{431, 205}}) {
        const HanyouLayout lay = Lay(c.width - 30, {{C, 1, 1}, {C, 1, 1}});
        ASSERT_EQ(lay.width, c.width);
        EXPECT_EQ(lay.buttonWidth, c.buttonWidth) << c.width;
        EXPECT_EQ(lay.ok, (HanyouRect{9, lay.height - 80, c.buttonWidth, 40}));
        EXPECT_EQ(lay.cancel, (HanyouRect{c.width / 2, lay.height - 80, c.buttonWidth, 40}));
    }
}

TEST(HanyouLayout, APictureWidensTheDialogAndSitsBelowItsNote)
{
    // 13 rows: 415 high already, more than 100 + 130.
    std::vector<Row> rows(13, Row{N, 60, 8});
    HanyouLayout lay = Lay(100, rows, 100, 75);
    EXPECT_TRUE(lay.showPicture);
    const int32_t w = 30 + 60 + 320 + 20;
    EXPECT_EQ(lay.width, w + 100);
    EXPECT_EQ(lay.height, 415);
    EXPECT_EQ(lay.note, (HanyouRect{w - 10, 2, 100, 30}));
    EXPECT_EQ(lay.picture, (HanyouRect{w - 10, 32, 100, 75}));
    // The buttons keep the width without the picture.
    EXPECT_EQ(lay.cancel.x, w / 2);

    // Two rows are 140 high: a 100-high picture makes it 230.
    lay = Lay(100, {{N, 60, 8}, {C, 60, 8}}, 75, 100);
    EXPECT_EQ(lay.height, 230);
    EXPECT_EQ(lay.ok.y, 140 - 80);

    EXPECT_FALSE(Lay(100, rows).showPicture);
}

TEST(HanyouNumberRead, ReadsBlanksSignDigitsAndFraction)
{
    struct Case {
        const char* text;
        double value;
        bool plain;
    };
    const Case cases[] = {
        {"12", 12, true},        {"  -3.5 ", -3.5, true}, {"+7", 7, true},      {".5", 0.5, true},
        {"5.", 5, true},         {"\t42\r\n", 42, true},   {"-0", 0, true},     {"", 0, false},
        {"abc", 0, false},       {"-", 0, false},          {".", 0, false},     {"12abc", 12, false},
        {"1e5", 1, false},       {"0x10", 0, false},       {"1 2", 1, false},   {"\x82\x50", 0, false},
    };
    for (const Case& c : cases) {
        const HanyouNumber n = HanyouNumberRead(c.text);
        EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(n.plain, c.plain) << '"' << c.text << '"';
    }
    EXPECT_EQ(HanyouNumberRead(nullptr).value, 0.0);
    // The same bits as the runtime's reader.
    EXPECT_EQ(HanyouNumberRead("0.3").value, std::strtod("0.3", nullptr));
    EXPECT_EQ(HanyouNumberRead(" -123.456").value, std::atof("-123.456"));
}

TEST(HanyouValueClamp, ANumberOutsideTheBoundsIsHeldToThemAndNeverWrapsInAByte)
{
    struct Case {
        const char* typed;
        float lower;
        float upper;
        const char* handed;
    };
    const Case cases[] = {
        // Inside the bounds the text is handed back as typed.
        {"127", -128, 127, "127"},
        {" -5", -128, 127, " -5"},
        {"2.5", 0, 60, "2.5"},
        {"0", 0, 100, "0"},
        // Outside: the nearest bound.
        {"300", -128, 127, "127"},
        {"-300", -128, 127, "-128"},
        {"128", -128, 127, "127"},
        {"60.5", 0, 60, "60"},
        {"99999999999999999999", 0, 4, "4"},
        // Not a plain number: what it reads as, held to the bounds.
        {"abc", -128, 127, "0"},
        {"abc", 1, 100, "1"},
        {"", 1, 100, "1"},
        {"1e5", 0, 100, "1"},
        {"12abc", 0, 100, "12"},
        // Bounds given the wrong way round, and bounds with a fraction.
        {"9", 5, -5, "5"},
        {"3", 0, 2.5f, "2.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HanyouValueClamp(c.typed, c.lower, c.upper), c.handed)
            << '"' << c.typed << "\" in " << c.lower << ".." << c.upper;
    }
    // What a caller storing a signed byte sees: 300 typed into -128..127 was
    // 44 after the store; held to the bound it stays 127.
    const int8_t stored = static_cast<int8_t>(std::atoi(HanyouValueClamp("300", -128, 127).c_str()));
    EXPECT_EQ(stored, 127);
    const uint8_t volume = static_cast<uint8_t>(std::atof(HanyouValueClamp("-1", 0, 100).c_str()));
    EXPECT_EQ(volume, 0);
}

TEST(HanyouWhole, TruncatesTowardZeroWithinSixteenBits)
{
    EXPECT_EQ(HanyouWhole(3.9), 3);
    EXPECT_EQ(HanyouWhole(-3.9), -3);
    EXPECT_EQ(HanyouWhole(-128.0f), -128);
    EXPECT_EQ(HanyouWhole(40000), 32767);
    EXPECT_EQ(HanyouWhole(-40000), -32768);
}

TEST(HanyouPlaceOnScreen, AStoredPlaceOffTheScreenComesInAsLittleAsItTakes)
{
    const HanyouRect work{0, 0, 1920, 1040};
    struct Case {
        int32_t left, top, w, h, x, y;
    };
    for (const Case& c : {Case{100, 200, 400, 300, 100, 200},      // inside: where it was
                          Case{2500, 300, 400, 300, 1520, 300},    // a right monitor removed
                          Case{-1800, -50, 400, 300, 0, 0},        // a left one above
                          Case{1700, 900, 400, 300, 1520, 740},    // half off the corner
                          Case{50, 100, 2400, 1200, 0, 0}}) {      // larger than the area
        const HanyouPoint p = HanyouPlaceOnScreen(c.left, c.top, c.w, c.h, work);
        EXPECT_EQ(p.x, c.x) << c.left << "," << c.top;
        EXPECT_EQ(p.y, c.y) << c.left << "," << c.top;
    }
    // A work area that does not start at 0 (a monitor left of the main one).
    const HanyouPoint p = HanyouPlaceOnScreen(5000, 5000, 300, 200, HanyouRect{-1280, 0, 1280, 984});
    EXPECT_EQ(p.x, -300);
    EXPECT_EQ(p.y, 784);
}

TEST(HanyouValueChecked, OnlyTheTextOneChecks)
{
    EXPECT_TRUE(HanyouValueChecked("1"));
    for (const char* t : {"01", "0", "1 ", " 1", "", "2", "1.0"}) {
        EXPECT_FALSE(HanyouValueChecked(t)) << '"' << t << '"';
    }
    EXPECT_FALSE(HanyouValueChecked(nullptr));
}

}  // namespace
