/*
 * Builds the main menu bar and the help menu bar from static item tables, and sets the state of
 * single items. Every item is inserted at position 0, so each table is walked from its last entry
 * to its first and the menus come out in table order. MenuBarsCreate must run before the main
 * window's WM_CREATE, which attaches glhMainMenu. MenuStatesForRecording greys or restores items
 * around a recording, and MenuBarsDestroy frees the bars that are no longer attached.
 */
#include "recorder/main_menu.h"

#include <cstring>
#include <initializer_list>

#include "recorder/recorder_globals.h"

namespace {

struct Item {
    const char* text;
    UINT id;
};

// count is written by hand and must equal the length of items, because PopupCreate reads exactly
// that many.
struct Popup {
    const char* title;
    const Item* items;
    int count;
};

// On-screen order, left to right and top to bottom.
const Item kSetsumei[] = {{"録音の説明(&R)", kMenuRecGuide}, {"圧縮設定の説明(&A)", kMenuCodecAdvice}, {"使い方(&T)", kMenuUsage}};
const Item kSettei[] = {{"保存先指定(&H)", kMenuSaveFolderHelp}, {"動画が停止したら停止(&A)", kMenuDougaTeishiStop}};
const Item kHoka[] = {{"なめらかモード", kMenuSmoothing},
                      {"音ズレなめらかモード", kMenuOtozureSmooth},
                      {"横切れ防止", kMenuYokogire},
                      {"マウスポインタを録画", kMenuPointerRokuga},
                      {"クリックを丸で表示", kMenuClickMaru}};
const Item kOto[] = {{"モノラル", kMenuMono}, {"ステレオ", kMenuStereo}, {"音を入れない", kMenuOtoNashi}, {"音声ファイルいらない", kMenuOnseiIranai}};
const Item kSousa[] = {{"次のファイルへ!(分割)(&N)", kMenuSplit},
                       {"保存先フォルダを開く(&O)", kMenuOpenFolder},
                       {"録画と同時に動画をクリック(&C)", kMenuRecDoujiClick},
                       {"録画をキャンセル（結合処理しない停止）", kMenuRecCancel}};
const Item kKifu[] = {{"寄付について(&I)", kMenuKifu}, {"寄付して下さった方へ(&T)", kMenuKifuThanks}};

const Popup kMainPopups[] = {
    {"説明(&I)", kSetsumei, 3}, {"設定(&S)", kSettei, 2}, {"他の設定(&H)", kHoka, 5},
    {"音(&O)", kOto, 4},       {"操作(&C)", kSousa, 4},  {"寄付(&K)", kKifu, 2},
};

const Item kHelpItems[] = {{"使い方(&U)", kMenuHelpUsage}, {"音(&O)", kMenuHelpSound}, {"カクカク(&K)", kMenuHelpKakukaku},
                           {"テク(&T)", kMenuHelpTech}, {"その他", kMenuHelpOther}};

// Every item goes in at position 0, so a menu shows its items in the
// reverse of the insertion order: insert from the last on-screen item.
void InsertFront(HMENU menu, const char* text, UINT id, HMENU subMenu)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_STATE | (subMenu ? MIIM_SUBMENU : 0);
    mii.fType = MFT_STRING;
    mii.fState = MFS_ENABLED;
    mii.wID = id;
    mii.hSubMenu = subMenu;
    mii.dwTypeData = const_cast<char*>(text);
    mii.cch = static_cast<UINT>(std::strlen(text));
    // TRUE makes 0 a position, not an id. Popups carry id 0 and their submenu handle.
    InsertMenuItemA(menu, 0, TRUE, &mii);
}

HMENU PopupCreate(const Item* items, int count)
{
    HMENU popup = CreatePopupMenu();
    for (int i = count - 1; i >= 0; --i) {
        InsertFront(popup, items[i].text, items[i].id, nullptr);
    }
    return popup;
}

}  // namespace

void MenuBarsCreate()
{
    glhMainMenu = CreateMenu();
    const int popupSuu = static_cast<int>(sizeof kMainPopups / sizeof kMainPopups[0]);
    // Walking kMainPopups backwards leaves its first entry leftmost on the bar.
    for (int i = popupSuu - 1; i >= 0; --i) {
        InsertFront(glhMainMenu, kMainPopups[i].title, 0, PopupCreate(kMainPopups[i].items, kMainPopups[i].count));
    }

    glhHelpMenu = CreateMenu();
    // The close item goes in last, so it ends up before the menu popup: the help bar reads close,
    // then menu.
    InsertFront(glhHelpMenu, "メニュー(&M)", 0, PopupCreate(kHelpItems, 5));
    InsertFront(glhHelpMenu, "閉じる", kMenuHelpClose, nullptr);
}

void MenuBarsDestroy()
{
    // A menu still attached to a window goes with that window; these are
    // the ones left over.
    if (glhMainMenu && IsMenu(glhMainMenu)) {
        DestroyMenu(glhMainMenu);
    }
    if (glhHelpMenu && IsMenu(glhHelpMenu)) {
        DestroyMenu(glhHelpMenu);
    }
    glhMainMenu = nullptr;
    glhHelpMenu = nullptr;
}

void MenuStateSet(const char* text, HMENU menu, UINT id, int state)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE | MIIM_ID;
    mii.wID = id;
    // State 0 greys and unchecks, 1 enables and unchecks, and any other value enables and checks.
    mii.fState = state == 0 ? (MFS_GRAYED | MFS_UNCHECKED) : state == 1 ? (MFS_ENABLED | MFS_UNCHECKED) : (MFS_ENABLED | MFS_CHECKED);
    // A null or empty text keeps the item's current label; every call shown here passes empty
    // text.
    if (text != nullptr && text[0] != '\0') {
        mii.fMask |= MIIM_TYPE;
        mii.fType = MFT_STRING;
        mii.dwTypeData = const_cast<char*>(text);
        mii.cch = static_cast<UINT>(std::strlen(text));
    }
    SetMenuItemInfoA(menu, id, FALSE, &mii);
    // States 0 and 1 are applied a second time through EnableMenuItem, while state 2 relies on
    // fState alone.
    if (state == 0) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    } else if (state == 1) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
    }
}

void MenuStatesForRecording(int recording)
{
    // While recording, the sound, folder, donation and guide items are greyed and only the split
    // item is enabled. Afterwards the sound items take their checks from the current flags, the
    // others are enabled again and split is greyed.
    if (recording) {
        for (UINT id : {kMenuMono, kMenuStereo, kMenuOtoNashi, kMenuOnseiIranai, kMenuSaveFolderHelp, kMenuOpenFolder,
                        kMenuKifu, kMenuKifuThanks, kMenuRecGuide}) {
            MenuStateSet("", glhMainMenu, id, 0);
        }
        MenuStateSet("", glhMainMenu, kMenuSplit, 1);
        return;
    }
    MenuToggleShow(kMenuMono, glChannels == 1);
    MenuToggleShow(kMenuStereo, glChannels == 2);
    MenuToggleShow(kMenuOtoNashi, glOtoNashiFlag);
    MenuToggleShow(kMenuOnseiIranai, glOnseiFileIranaiFlag);
    for (UINT id : {kMenuSaveFolderHelp, kMenuOpenFolder, kMenuKifu, kMenuKifuThanks, kMenuRecGuide}) {
        MenuStateSet("", glhMainMenu, id, 1);
    }
    MenuStateSet("", glhMainMenu, kMenuSplit, 0);
}

void MenuToggleShow(UINT id, int flag)
{
    // A non-zero flag checks the item and zero unchecks it; either way the item stays enabled.
    MenuStateSet("", glhMainMenu, id, flag ? 2 : 1);
}
