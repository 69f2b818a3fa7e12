// The name typed into "保存ファイル名(拡張子なし)", checked before a save
// starts: Windows refuses some characters in a file name, and a render of
// an hour must not find that out at its very end.
#pragma once

#include <string>

// The characters of `name` (Shift-JIS) that a Windows file name cannot
// hold, each once, in the order they first appear: \ / : * ? " < > | and
// control characters (shown as "^"). The second byte of a double-byte
// character is no character of its own ("表" ends in the code of '\').
std::string SaveNameForbidden(const std::string& name);

// The box's text for a name with forbidden characters `chars`.
std::string SaveNameForbiddenText(const std::string& chars);
