// Module resources: the bitmaps, icons, dialog templates, strings and type library a
// module carries, looked up by id through its instance handle. On Windows the module's own
// resources serve (the tables below are then only the source its bitmaps are written from).
#pragma once
#include <string>

#include "platform/wintypes.h"

// Pictures are rows of '#' (dark) and '.' (light) pixels, top row first.
struct BitmapResource {
    UINT Id;
    int Width;
    int Height;
    const char* const* Rows;
};

struct DialogItemResource {
    const char* Kind;  // "ICON", "STATIC" or "BUTTON"
    UINT Id;           // for ICON the icon's resource id
    const char* Text;
    int X, Y, Width, Height;  // dialog units
};

struct DialogResource {
    UINT Id;
    int Width, Height;  // dialog units
    const char* Caption;  // null: no caption
    bool Child;           // a child dialog (a property page) rather than a pop-up
    const DialogItemResource* Items;
    size_t ItemCount;
};

struct StringResource {
    UINT Id;
    const char* Text;
};

struct TypeLibDescriptor;

struct ResourceTable {
    const BitmapResource* Bitmaps;
    size_t BitmapCount;
    const BitmapResource* Icons;
    size_t IconCount;
    const DialogResource* Dialogs;
    size_t DialogCount;
    const StringResource* Strings;
    size_t StringCount;
    const TypeLibDescriptor* TypeLib;  // resource TYPELIB 1
};

#ifndef _WIN32
struct ModuleInstance {
    const ResourceTable* Resources;
};
typedef const ModuleInstance* HINSTANCE;

const BitmapResource* FindBitmapResource(HINSTANCE hInstance, UINT id);
const BitmapResource* FindIconResource(HINSTANCE hInstance, UINT id);
const DialogResource* FindDialogResource(HINSTANCE hInstance, UINT id);
// The string with the id, or null.
const char* FindStringResource(HINSTANCE hInstance, UINT id);
#endif

// The string with the id in the 8-bit code page; false when the module has none.
bool LoadResourceString(HINSTANCE hInstance, UINT id, std::string* text);
