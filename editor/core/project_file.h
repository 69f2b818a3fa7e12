// The saved edit and the project files: the document as a small versioned
// text (docs/editor-project.md). Writing reads the tables; reading fills a
// document image and never touches the tables, so a damaged file leaves
// the document as it was and the window decides what to show.
#pragma once

#include <cstdint>
#include <string>

#include "editor/core/document_image.h"
#include "editor/core/edit_messages.h"

constexpr int32_t kProjectVersion = 1;
// The first line, followed by a space and the version.
extern const char* const kProjectMagic;

// The whole document as text. `projectPath` is where the file will be
// written (its folder makes the relative paths; "" writes none).
std::string ProjectText(const char* projectPath);

enum class ProjectReadResult { kOk, kDamaged, kNewer };

struct ProjectRead {
  ProjectReadResult result = ProjectReadResult::kDamaged;
  DocImage image;  // kOk: the document; element file fields hold the kind
                   // (kElPictureMark for a picture, kElFileMark for a file)
  // kOk: where each element's file is: the stored full path, and the one
  // made from the relative path and the folder of the file read.
  std::string elPath[kElMax], elPathNear[kElMax];
  std::string wavePath[kElMax], wavePathNear[kElMax];
};
// The value of an element's file field in a read image: a file to open.
constexpr uintptr_t kElFileMark = 2;

ProjectRead ProjectParse(const std::string& text, const char* projectPath);

// The box for a result other than kOk (the file's name in the text).
EditBox ProjectReadBox(ProjectReadResult result, const char* fileName);

// The relative path from folder `base` (ending without a separator) to
// `path`, both absolute with "\" separators, "" when they share no drive;
// and the reverse.
std::string PathRelative(const std::string& base, const std::string& path);
std::string PathJoin(const std::string& base, const std::string& relative);
// The folder part of a path (without the last separator).
std::string PathFolder(const std::string& path);
