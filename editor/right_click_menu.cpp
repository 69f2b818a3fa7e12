/*
 * Builds and shows the main window's right-click menu. RightClickMenu first asks whether editing
 * is allowed while a render runs, and stops there when it is refused. It then copies each item
 * from RightClickItems into the file-level list through PopUpItemAdd. PopUpMenu turns that list
 * into a Win32 popup menu at the cursor and empties the list, so each right-click starts from an
 * empty list.
 */
#include "editor/right_click_menu.h"

#include <cstring>
#include <vector>

#include "editor/core/popup_items.h"
#include "editor/editor_globals.h"
#include "editor/render_thread.h"

namespace {

// The menu being built: emptied after each showing.
std::vector<PopupItem> glPopUpItems;

void PopUpItemAdd(const PopupItem& item)
{
    PopupItem it = item;
    if (it.text.size() > 259) {
        it.text.resize(259);
    }
    glPopUpItems.push_back(it);
}

// Shows the items at the cursor; the choice arrives as WM_COMMAND.
void PopUpMenu(HWND owner)
{
    // With nothing added, a box is shown instead of an empty menu.
    if (glPopUpItems.empty()) {
        MessageBoxA(owner, "メニューアイテムがありません。", "PopUpMenu", MB_OK);
        return;
    }
    HMENU menu = CreatePopupMenu();
    UINT pos = 0;
    for (const PopupItem& it : glPopUpItems) {
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        if (PopupIsSeparator(it.text)) {
            mii.fMask = MIIM_TYPE;
            mii.fType = MFT_SEPARATOR;
        } else {
            mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_STATE;
            mii.fType = MFT_STRING;
            mii.wID = static_cast<UINT>(it.id);
            mii.fState = (it.checked ? MFS_CHECKED : 0u) | (it.grayed ? MFS_GRAYED : 0u);
            mii.dwTypeData = const_cast<char*>(it.text.c_str());
            mii.cch = static_cast<UINT>(it.text.size());
        }
        InsertMenuItemA(menu, pos++, TRUE, &mii);
    }
    // The items are already copied into the HMENU, so the list is emptied here and the next
    // right-click builds from nothing.
    glPopUpItems.clear();
    POINT pt;
    GetCursorPos(&pt);
    // Making the owner the foreground window and posting WM_NULL after tracking is the usual Win32
    // pattern so the menu closes when the user clicks outside it. Without TPM_RETURNCMD the choice
    // reaches the owner as WM_COMMAND, and the menu can be destroyed once tracking returns.
    SetForegroundWindow(owner);
    TrackPopupMenu(menu, TPM_VCENTERALIGN, pt.x, pt.y, 0, owner, nullptr);
    PostMessageA(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
}

}  // namespace

void RightClickMenu(HWND hwnd, int, int)
{
    // The mosaic regions' own menu comes with the mosaic mode.
    if (!SairokuActionAllowed(SairokuAction::kEdit)) {
        return;
    }
    for (const PopupItem& it : RightClickItems()) {
        PopUpItemAdd(it);
    }
    PopUpMenu(hwnd);
}
