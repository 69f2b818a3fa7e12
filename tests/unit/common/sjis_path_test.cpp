#include "common/core/sjis_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift-JIS bytes: "表" 95 5C, "ソ" 83 5C, "能" 94 5C (trail byte 0x5C, the
// code of '\'), "あ" 82 A0, half-width "ｱ" B1 (a single byte).
#define HYOU "\x95\x5c"
#define SO "\x83\x5c"
#define NOU "\x94\x5c"
#define A "\x82\xa0"

struct PathCase {
    const char* path;
    std::size_t separator;  // PathLastSeparator without ':'
    const char* name;       // PathFileNamePart without ':'
    const char* folder;     // PathFolderPart
};

TEST(SjisPath, SecondBytesOf0x5CAreNoSeparators)
{
    const std::size_t none = std::string::npos;
    const PathCase cases[] = {
        {"C:\\Users\\" HYOU ".avi", 8, HYOU ".avi", "C:\\Users"},
        {HYOU ".avi", none, HYOU ".avi", ""},
        {"C:\\" SO "\\" NOU ".avi", 5, NOU ".avi", "C:\\" SO},
        {"C:\\" SO NOU, 2, SO NOU, "C:"},
        {"C:/" A "/x.avi", 5, "x.avi", "C:/" A},
        {"d\\\xb1\\y", 3, "y", "d\\\xb1"},          // a half-width kana is one byte
        {"C:\\dir\\", 6, "", "C:\\dir"},
        {"\\", 0, "", ""},
        {"", none, "", ""},
        {"x\x95", none, "x\x95", ""},                  // a lead byte at the end stands alone
        {"x\x95\\", none, "x\x95\\", ""},             // ...but not before a byte
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        EXPECT_EQ(PathLastSeparator(path), c.separator);
        EXPECT_EQ(PathFileNamePart(path), c.name);
        EXPECT_EQ(PathFolderPart(path), c.folder);
    }
}

TEST(SjisPath, AColonEndsTheFolderWhenAsked)
{
    EXPECT_EQ(PathFileNamePart("C:" HYOU ".avi", true), HYOU ".avi");
    EXPECT_EQ(PathFileNamePart("C:" HYOU ".avi"), "C:" HYOU ".avi");
    EXPECT_EQ(PathLastSeparator("C:\\a:b", true), 4u);
    EXPECT_EQ(PathFileNamePart("C:\\" SO ":" NOU, true), NOU);
}

TEST(SjisPath, LeadBytesAreThoseOfCodePage932)
{
    for (const unsigned char c : {0x81, 0x95, 0x9F, 0xE0, 0xEA, 0xFC}) {
        EXPECT_TRUE(ShiftJisLeadByte(c)) << int(c);
    }
    for (const unsigned char c : {0x00, 0x5C, 0x7F, 0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFF}) {
        EXPECT_FALSE(ShiftJisLeadByte(c)) << int(c);
    }
}

}  // namespace
