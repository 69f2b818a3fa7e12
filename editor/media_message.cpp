/*
 * Shows a message box for the media loaders, owned by the main window unless `owned` is false.
 */
#include "editor/media_message.h"

#include "common/win/program.h"

int MediaMessage(const char* text, const char* title, UINT style, bool owned)
{
    return MessageBoxA(owned ? glhMainWnd : nullptr, text, title, style);
}
