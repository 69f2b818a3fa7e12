#include "editor/main_menu.h"

#include <cstring>
#include <initializer_list>

#include "editor/editor_globals.h"

namespace {

struct Item {
    const char* text;
    UINT id;
};

// A bar entry: a popup with its items, or (count 0) a command of its own.
struct BarEntry {
    const char* text;
    UINT id;
    const Item* items;
    int count;
};

// On-screen order, left to right and top to bottom.
const Item kNameraka[] = {{"なめらか(&A)", kMenuNameraka}};
const Item kIroai[] = {{"色合い(&C)", kMenuIroai}, {"彩度(&S)", kMenuSaido}};
const Item kAkarusa[] = {{"明るさ(&L)", kMenuAkarusa}, {"コントラスト(&C)", kMenuContrast}};
const Item kRenketsu[] = {
    {"前の区間と連結(&M)", kMenuMaeRenketsu},
    {"前後を連結(&Z)", kMenuZengoRenketsu},
    {"全ての境目を半透明連結に指定(&A)", kMenuZenRenketsu},
    {"前の連結を解除(&X)", kMenuMaeKaijo},
    {"前後を解除(&J)", kMenuZengoKaijo},
    {"全ての境目の半透明連結を解除(&K)", kMenuZenKaijo},
    {"重ねる秒数を変える(&B)", kMenuKasaneByou},
};
const Item kOto[] = {
    {"音量(&V)", kMenuOnryou},
    {"音を動画の選択範囲に混ぜる(&M)", kMenuOtoMaze},
    {"音ずれ補正(&Z)", kMenuOtozure},
};
const Item kIchi[] = {
    {"位置、大きさ(&I)", kMenuIchiOokisa},
    {"範囲限定(&G)", kMenuGentei},
    {"反転(&H)", kMenuHanten},
    {"自動で動かす(&A)", kMenuJidou},
};
const Item kSaisei[] = {{"効果をつけて全てを再生　(&A)", kMenuKoukaSaisei}, {"再生する長さ(&L)", kMenuSaiseiNagasa}};
// The steps back and forward (Ctrl+Z, Ctrl+Y): at the right end of the bar,
// beside the save, so every older item keeps its place.
const Item kHenshuu[] = {{"元に戻す(&U)\tCtrl+Z", kMenuUndo},
                         {"やり直す(&R)\tCtrl+Y", kMenuRedo},
                         {"プロジェクトとして保存(&J)", kMenuProjectSave}};
const Item kSoroe[] = {{"動画区間の最後にそろえる(&D)", kMenuSoroeDouga}, {"音区間の最後にそろえる(&O)", kMenuSoroeOto}};

const BarEntry kBar[] = {
    {"なめらか(&N)", 0, kNameraka, 1},
    {"モザイクの大きさ(&Z)", kMenuMozaicSize, nullptr, 0},
    {"ぼかし(&B)", kMenuBokashi, nullptr, 0},
    {"色合い(&I)", 0, kIroai, 2},
    {"明るさ(&A)", 0, kAkarusa, 2},
    {"半透明連結(&H)", 0, kRenketsu, 7},
    {"音(&S)", 0, kOto, 3},
    {"表示位置,大きさ(&W)", 0, kIchi, 4},
    {"再生(&P)", 0, kSaisei, 2},
    {"最後をそろえる(&L)", 0, kSoroe, 2},
    {"圧縮設定(&C)", kMenuCompress, nullptr, 0},
    {"編集した動画を保存(&V)", kMenuHozon, nullptr, 0},
    {"編集(&E)", 0, kHenshuu, 3},
};

// Every item goes in at position 0, so a menu shows its items in the
// reverse of the insertion order: insert from the last on-screen item.
void InsertFront(HMENU menu, const char* text, UINT id, HMENU subMenu)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_ID | (subMenu ? MIIM_SUBMENU : 0);
    mii.fType = MFT_STRING;
    mii.wID = id;
    mii.hSubMenu = subMenu;
    mii.dwTypeData = const_cast<char*>(text);
    mii.cch = static_cast<UINT>(std::strlen(text));
    InsertMenuItemA(menu, 0, TRUE, &mii);
}

}  // namespace

void MenuBarCreate()
{
    glhMainMenu = CreateMenu();
    const int barSuu = static_cast<int>(sizeof kBar / sizeof kBar[0]);
    for (int b = barSuu - 1; b >= 0; --b) {
        const BarEntry& e = kBar[b];
        HMENU popup = nullptr;
        if (e.count > 0) {
            popup = CreatePopupMenu();
            for (int i = e.count - 1; i >= 0; --i) {
                InsertFront(popup, e.items[i].text, e.items[i].id, nullptr);
            }
        }
        InsertFront(glhMainMenu, e.text, e.id, popup);
    }
}

void MenuBarDestroy()
{
    // The bar was detached from the window before this; its popups go with it.
    if (glhMainMenu != nullptr && IsMenu(glhMainMenu)) {
        DestroyMenu(glhMainMenu);
    }
    glhMainMenu = nullptr;
}

void MenuEnableSet(int flag)
{
    const UINT how = MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED);
    for (UINT id : {kMenuBokashi, kMenuIroai, kMenuContrast, kMenuSaido, kMenuAkarusa, kMenuMaeRenketsu, kMenuHozon}) {
        EnableMenuItem(glhMainMenu, id, how);
    }
    DrawMenuBar(glhMainWnd);
}

void MenuItemSet(const char* text, HMENU menu, UINT id, int state)
{
    // Only the check mark changes here; the grey state keeps what it was
    // unless state 0 or 1 asks otherwise below.
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE;
    GetMenuItemInfoA(menu, id, FALSE, &mii);
    mii.fState = (mii.fState & ~MFS_CHECKED) | (state == 2 ? MFS_CHECKED : MFS_UNCHECKED);
    if (text != nullptr && text[0] != '\0') {
        mii.fMask |= MIIM_TYPE;
        mii.fType = MFT_STRING;
        mii.dwTypeData = const_cast<char*>(text);
        mii.cch = static_cast<UINT>(std::strlen(text));
    }
    SetMenuItemInfoA(menu, id, FALSE, &mii);
    if (state == 0) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    } else if (state == 1) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
    }
}
