// The save name's check against the characters Windows refuses, on random
// names built of characters whose kind the test knows: single bytes, some
// of them refused, and Shift-JIS double-byte characters whose second byte
// may carry the code of a refused one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/core/save_name.h"

namespace {

const std::string kRefused = "\\/:*?\"<>|";

struct Char {
  std::string bytes;
  char refusedAs = 0;  // the character the check reports, 0 when allowed
};

Char RandomChar(std::mt19937& rng) {
  const int kind = static_cast<int>(rng() % 4);
  if (kind == 0) {
    const char c = kRefused[rng() % kRefused.size()];
    return {std::string(1, c), c};
  }
  if (kind == 1) {
    // A control character is shown as '^'.
    return {std::string(1, static_cast<char>(1 + rng() % 31)), '^'};
  }
  if (kind == 2) {
    const std::string plain = "abcXYZ019 ._-()[]&!#";
    return {std::string(1, plain[rng() % plain.size()]), 0};
  }
  // Lead byte 0x81-0x9F or 0xE0-0xFC; trail byte 0x40-0xFC, often 0x5C or 0x7C.
  const unsigned lead = rng() % 2 ? 0x81 + rng() % 31 : 0xE0 + rng() % 29;
  const unsigned trail = rng() % 3 == 0 ? (rng() % 2 ? 0x5C : 0x7C) : 0x40 + rng() % 0xBD;
  return {std::string{static_cast<char>(lead), static_cast<char>(trail)}, 0};
}

TEST(SaveName, RefusedCharactersAreReportedOnceInOrderAndDoubleByteCharactersNever) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    std::string name, expected;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      const Char c = RandomChar(rng);
      name += c.bytes;
      if (c.refusedAs != 0 && expected.find(c.refusedAs) == std::string::npos) expected += c.refusedAs;
    }
    EXPECT_EQ(SaveNameForbidden(name), expected) << "seed " << seed;
  }
}

TEST(SaveName, NamesFromTheField) {
  struct Case {
    const char* name;
    const char* refused;
  } cases[] = {
      {"2024/05/01", "/"},
      {"a:b", ":"},
      {"what?", "?"},
      {"\x95\x5C", ""},          // "表": its second byte is the code of '\'
      {"\x83\x5C\x3F", "?"},     // "ソ?"
      {"plain name", ""},
      {"", ""},
      {"<a|b>\"c\"*", "<|>\"*"},
      {"\x95", ""},               // a lone lead byte at the end is no refused character
  };
  for (const Case& c : cases) EXPECT_EQ(SaveNameForbidden(c.name), c.refused) << c.name;
}

TEST(SaveName, TheBoxNamesEachRefusedCharacter) {
  const std::string text = SaveNameForbiddenText("/?");
  EXPECT_NE(text.find("/ ?"), std::string::npos);
}

}  // namespace
