#pragma once

#include "tab_type.h"

#include <QString>

// What the tabs, the tab bars and the start page know of each page kind: the title key of its
// tab, the picture of its white-skin tab, and the bit of the user's rights that lets the user
// open it. The start page needs no right.
struct PageKindInfo
{
    tab_type kind;
    const char* titleKey;
    // Under the skin folder.
    const char* tabPicture;
    int rightsBit;
};

// Null for a value that names no page.
const PageKindInfo* FindPageKind(int kind);
// The translated title of a kind's tab, without the live-view slot number; empty for no page.
QString PageTitle(int kind);
// The translated title of live-view page `slot` (0-3): the live-view title, a blank, slot + 1.
QString LiveViewTitle(int slot);
// Whether rights `userRights` let the user open the page of a kind; the start page always.
bool MayOpenPage(int kind, int userRights);

// The live-view page exists once per slot.
constexpr int kLiveViewSlots = 4;
