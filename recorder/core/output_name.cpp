/*
 * Builds output file names: a time-stamped base inside the folder, typed names whose characters
 * Windows forbids are replaced by full-width look-alikes, names made unique by adding zeros, the
 * sound byte count that matches a number of frames, and how far a path runs over 250 characters.
 */
#include "recorder/core/output_name.h"

#include <cstdint>
#include <cstdio>

#include "common/core/sjis_path.h"

namespace {

const char* FullWidthFor(char c)
{
    switch (c) {
    case '"': return "”";
    case '<': return "＜";
    case '>': return "＞";
    case '|': return "｜";
    case ':': return "：";
    case '*': return "＊";
    case '?': return "？";
    case '\\': return "￥";
    case '/': return "／";
    default: return nullptr;
    }
}

}  // namespace

std::string OutBaseNameByTime(const std::string& folder, const LocalTime& t)
{
    char name[64];
    // Month 3, day 5, 14:07:09 and 45 ms give "\03m05d 14h07m09s45"; milliseconds above 99 take
    // three digits.
    std::snprintf(name, sizeof name, "\\%02dm%02dd %02dh%02dm%02ds%02d", t.month, t.day, t.hour, t.minute, t.second,
                  t.milliseconds);
    return folder + name;
}

std::string FileNameClean(const std::string& typed)
{
    std::string clean;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        // A Shift JIS trail byte may equal '\\' or '|', so it is copied with its lead byte and not
        // replaced; a lead byte as the last byte is handled alone.
        if (ShiftJisLeadByte(static_cast<unsigned char>(c)) && i + 1 < typed.size()) {
            clean += c;
            clean += typed[++i];
        } else if (const char* wide = FullWidthFor(c)) {
            clean += wide;
        } else {
            clean += c;
        }
    }
    return clean;
}

std::string UniqueOutputName(const std::string& base, const std::string& ext,
                             const std::function<bool(const std::string&)>& exists)
{
    std::string name = base + ext;
    // Bounded: a folder cannot hold more names of this family than there
    // are path characters to add zeros.
    for (int tries = 0; tries < 260 && exists(name); ++tries) {
        // Each try puts one more "0" before the extension, "a.avi" then "a0.avi"; after 260 tries
        // the name is returned even if it exists.
        name = name.substr(0, name.size() - ext.size()) + "0" + ext;
    }
    return name;
}

uint32_t SoundBytesForFrames(int frames, float frameMs, int sampleRate, int channels)
{
    // The video's length as the engine counts it, in single precision.
    const float videoMs = static_cast<float>(frames) * frameMs;
    const double ms = static_cast<double>(static_cast<int64_t>(videoMs));
    const double bytes = ms * (sampleRate * 16.0 / 8000.0) * channels;
    const uint32_t block = static_cast<uint32_t>(channels) * 2;
    const uint32_t whole = static_cast<uint32_t>(bytes);
    // Rounded down to whole 16-bit samples of all channels.
    return whole - whole % block;
}

int OutputPathExcess(const std::string& folder, const std::string& name)
{
    // The 1 is the separator; a 240-character folder and a 20-character name give 261, an excess
    // of 11.
    const int length = static_cast<int>(folder.size() + 1 + name.size());
    return length > 250 ? length - 250 : 0;
}
