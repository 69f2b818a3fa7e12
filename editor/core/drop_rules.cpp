/*
 * Decides how a drop of files is handled before any file is opened. The paths are sorted and
 * capped, the row comes from the drop point's y, each file's loader comes from its lowercased
 * extension and the row, and each segment's insertion index is chosen and applied to the track's
 * current segment and slider. Name comparison and extension parsing step over Shift JIS
 * double-byte characters, so a second byte is never folded or taken as a dot.
 */
#include "editor/core/drop_rules.h"

#include <algorithm>

#include "common/core/sjis_path.h"
#include "editor/core/document.h"
#include "editor/core/timebar_geometry.h"

uint8_t glDropTrack = 1;
int32_t glDropIndex = 0;
int32_t glDropFileSuu = 0;
int32_t glPictureSeconds = 5;
uint8_t glPictureSameTimeFlag = 0;
int32_t glDropInsertKukan = -1, glDropInsertWaveKukan = -1;

namespace {

bool LeadByte(unsigned char c) { return ShiftJisLeadByte(c); }

// Only ASCII A to Z are lowered; bytes of 0x80 and above pass unchanged.
unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Example: "D:\Clips\Take.AVI" gives ".avi". A name with no dot gives "", even if a folder name
// has one.
std::string Extension(const std::string& path) {
  // The part after the last dot of the file name (not of a folder).
  const size_t separator = PathLastSeparator(path, true);
  const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  std::string ext;
  size_t dot = std::string::npos;
  for (size_t i = nameStart; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (LeadByte(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '.') dot = i;
  }
  if (dot == std::string::npos) return ext;
  for (size_t i = dot; i < path.size(); ++i) ext += static_cast<char>(Fold(static_cast<unsigned char>(path[i])));
  return ext;
}

}  // namespace

// When one name is a prefix of the other, the shorter comes first: with "ab" and "abc", i ends at
// 2, and 0 < 1 gives true. A lead byte facing a single-byte character is compared as one folded
// byte.
bool DropPathLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size()) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    const unsigned char cb = static_cast<unsigned char>(b[i]);
    if (LeadByte(ca) && LeadByte(cb) && i + 1 < a.size() && i + 1 < b.size()) {
      // A double-byte character: both bytes as they are.
      const unsigned wa = ca << 8 | static_cast<unsigned char>(a[i + 1]);
      const unsigned wb = cb << 8 | static_cast<unsigned char>(b[i + 1]);
      if (wa != wb) return wa < wb;
      i += 2;
      continue;
    }
    const unsigned char fa = Fold(ca), fb = Fold(cb);
    if (fa != fb) return fa < fb;
    ++i;
  }
  return a.size() - i < b.size() - i;
}

// The stable sort keeps paths that compare equal in their drop order; the cap of kDropFileMax
// applies after sorting, so the first ones in sorted order are kept.
std::vector<std::string> DropOrder(std::vector<std::string> paths) {
  std::stable_sort(paths.begin(), paths.end(), DropPathLess);
  if (paths.size() > static_cast<size_t>(kDropFileMax)) paths.resize(kDropFileMax);
  return paths;
}

// A y exactly on the threshold already gives the audio row.
uint8_t DropTrackFromY(int32_t y) { return y >= glTimeBarTop + kWaveBarOffset + 5 ? 2 : 1; }

// The order of the tests matters: ".wav" and ".avi" on row 2 are caught before ".avi" alone, so an
// AVI dropped on the audio row loads as sound. ".vep" wins on either row.
DropAction DropActionChoose(const std::string& path, uint8_t dropTrack) {
  const std::string ext = Extension(path);
  if (ext == ".vep") return DropAction::kProject;
  if (ext == ".bmp") return DropAction::kPicture;
  if (ext == ".jpg" || ext == ".gif" || ext == ".png") return DropAction::kPictureConvert;
  if ((ext == ".wav" || ext == ".avi") && dropTrack == 2) return DropAction::kWave;
  if (ext == ".avi") return DropAction::kAvi;
  if (ext == ".wav") return DropAction::kWaveFromVideoRow;
  return DropAction::kWrong;
}

// Example: a box from left 100 to right 200 has its middle at 150, so x = 150 inserts before
// segment i and x = 151 inserts after it.
int32_t DropInsertIndex(const RgnBox* boxes, int32_t count, int32_t x, int32_t y, int32_t dropIndex,
                        int32_t previous) {
  if (count <= 0) return 0;
  if (dropIndex > 0) return std::min(previous + 1, count);
  for (int32_t i = 0; i < count; ++i) {
    const RgnBox& b = boxes[i];
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) {
      const int32_t middle = b.left + (b.right - b.left) / 2;
      return x > middle ? i + 1 : i;
    }
  }
  return count;
}

// k is capped at the track's segment count, so k equal to that count puts the slider at the
// position stored at that index.
void DropInsertPointSet(uint8_t track, int32_t k) {
  if (track == 2) {
    if (k > glWaveKukanSuu) k = glWaveKukanSuu;
    glDropInsertWaveKukan = k;
    glWaveNowKukanNum = k;
    glWaveNowIndex = glWaveKukanPos[k];
    glWaveSliderX = PosToX(glWaveNowIndex);
  } else {
    if (k > glKukanSuu) k = glKukanSuu;
    glDropInsertKukan = k;
    glNowKukanNum = k;
    glNowIndex = glKukanPos[k];
    glSliderX = PosToX(glNowIndex);
  }
}
