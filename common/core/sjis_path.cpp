/*
 * Splits Shift-JIS paths into folder and file name by walking them forwards, so that a trail byte
 * equal to '\' is skipped together with its lead byte.
 */
#include "common/core/sjis_path.h"

bool ShiftJisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::size_t PathLastSeparator(const std::string& path, bool colonToo)
{
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte in the last position has no trail byte, so it is checked as a character of
        // its own.
        if (ShiftJisLeadByte(c) && i + 1 < path.size()) {
            ++i; // the trail byte is never a separator
            continue;
        }
        if (c == '\\' || c == '/' || (colonToo && c == ':')) {
            last = i;
        }
    }
    return last;
}

std::string PathFileNamePart(const std::string& path, bool colonToo)
{
    const std::size_t k = PathLastSeparator(path, colonToo);
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string PathFolderPart(const std::string& path)
{
    const std::size_t k = PathLastSeparator(path);
    return k == std::string::npos ? std::string() : path.substr(0, k);
}
