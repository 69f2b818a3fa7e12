// Paths in the ANSI code page (932, Shift-JIS) taken apart at their
// separators. The second byte of a double-byte character may be 0x5C, the
// code of '\' ("表", "ソ", "能" end in it), so a path is walked forwards
// character by character: searching it backwards byte by byte would cut
// "C:\表.avi" after its first byte.
#pragma once

#include <cstddef>
#include <string>

// Lead byte of a Shift-JIS double-byte character.
bool ShiftJisLeadByte(unsigned char c);

// Index of the last separator of `path` ('\' or '/', and ':' when
// `colonToo`) that is a character of its own; std::string::npos when none.
std::size_t PathLastSeparator(const std::string& path, bool colonToo = false);

// The file-name part: everything after the last separator (the whole path
// when it has none).
std::string PathFileNamePart(const std::string& path, bool colonToo = false);

// The folder part: everything before the last '\' or '/' (empty when the
// path has none).
std::string PathFolderPart(const std::string& path);
