/*
 * Finds the characters a Windows file name refuses in a Shift-JIS save name and builds the message
 * box that lists them. Both functions work on single bytes. The scan steps over each double-byte
 * character whole, so a trail byte that equals a forbidden code is never reported.
 */
#include "editor/core/save_name.h"

#include "common/core/sjis_path.h"

namespace {

bool Forbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string SaveNameForbidden(const std::string& name) {
  std::string found;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A lead byte in the last position has no trail byte, so it is checked as a lone byte.
    if (ShiftJisLeadByte(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (!Forbidden(c)) continue;
    const char shown = c < 0x20 || c == 0x7F ? '^' : static_cast<char>(c);
    // Duplicates are dropped by the shown character, so several different control bytes give a
    // single '^'.
    if (found.find(shown) == std::string::npos) found += shown;
  }
  return found;
}

std::string SaveNameForbiddenText(const std::string& chars) {
  std::string spaced;
  for (const char c : chars) {
    if (!spaced.empty()) spaced += ' ';
    spaced += c;
  }
  return "（；‘ v‘）/　保存ファイル名に、ファイル名には使えない文字があります。\r\n\r\n　　" + spaced +
         "\r\n\r\n使えない文字は　\\ / : * ? \" < > |　です。名前を直してから、もう一度保存してください。";
}
