// The menu commands of cross-fades ("半透明連結(&H)") and sound ("音(&S)"),
// and the audio shift of the right-click menu.
#pragma once

// A menu command of those two menus; false for any other id.
bool FadeCommand(int id);
// Whether `id` is one of those commands.
bool FadeCommandId(int id);
// "音のスライダの位置が動画のスライダの位置と合うようにずらす(&S)".
void OtoZurashiCommand();
