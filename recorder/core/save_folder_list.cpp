/*
 * Keeps the output-folder list behind the combo box: it is built from the settings lines at start,
 * grown by dropped folders, searched with a case-insensitive match that leaves double-byte
 * characters exact, and written back as text. SaveFolderFromLines fills the list and current
 * folder, SaveFolderListDrop and SaveFolderListFind work on that list while the program runs, and
 * SaveFolderFileText turns both back into the file's lines.
 */
#include "recorder/core/save_folder_list.h"

#include <cstddef>

std::string FolderOfDroppedPath(const std::string& path)
{
    return PathFolderPart(path);
}

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(a[i]);
        // Lead bytes are tested on `a` only; the sizes are equal, so `b` has the same index. A
        // lead byte at the very end has no partner and falls through to the ASCII test.
        if (ShiftJisLeadByte(c) && i + 1 < a.size()) {
            // Both bytes of a double-byte character compare exactly.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
            continue;
        }
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int SaveFolderListFind(const std::vector<std::string>& list, const std::string& folder)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (SameFolder(list[i], folder)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SaveFolderListDrop(std::vector<std::string>& list, const std::string& folder)
{
    if (SaveFolderListFind(list, folder) >= 0) {
        return;
    }
    // With four or more entries only entry 2 goes, so the list still grows by one.
    if (list.size() >= 3) {
        list.erase(list.begin() + 2);
    }
    list.push_back(folder);
}

SaveFolderChoice SaveFolderFromLines(const std::vector<std::string>& lines, const std::string& desktop,
                                     const std::function<bool(const std::string&)>& writable)
{
    SaveFolderChoice choice;
    // Lines past the third are never read, so the list starts with at most three entries.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
        if (lines[i].size() >= 2 && writable(lines[i])) {
            choice.list.push_back(lines[i]);
            if (choice.current.empty()) {
                choice.current = lines[i];
            }
        }
    }
    if (choice.list.empty()) {
        choice.list.push_back(desktop);
        choice.current = desktop;
    }
    return choice;
}

std::string SaveFolderFileText(const std::string& current, const std::vector<std::string>& list)
{
    std::string text = current + "\r\n";
    for (std::size_t i = 0; i < list.size() && i < 3; ++i) {
        // Compared byte for byte, so the current folder is written once as the first line.
        if (list[i] != current) {
            text += list[i] + "\r\n";
        }
    }
    return text;
}
