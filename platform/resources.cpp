/*
 * Finds bitmaps, icons, dialogs and strings by id in the table a module's instance handle points
 * to. Each finder goes from handle to table to a linear scan and gives null when the handle,
 * table, list or id is missing. The returned pointers refer to the module's own data, so the
 * caller does not free them.
 */
#include "platform/resources.h"

namespace {

// With duplicate ids the first entry wins.
template <class R> const R* FindById(const R* list, size_t count, UINT id) {
    if (!list) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (list[i].Id == id) return &list[i];
    return nullptr;
}

const ResourceTable* TableOf(HINSTANCE hInstance) { return hInstance ? hInstance->Resources : nullptr; }

}  // namespace

const BitmapResource* FindBitmapResource(HINSTANCE hInstance, UINT id) {
    const ResourceTable* t = TableOf(hInstance);
    return t ? FindById(t->Bitmaps, t->BitmapCount, id) : nullptr;
}

const BitmapResource* FindIconResource(HINSTANCE hInstance, UINT id) {
    const ResourceTable* t = TableOf(hInstance);
    return t ? FindById(t->Icons, t->IconCount, id) : nullptr;
}

const DialogResource* FindDialogResource(HINSTANCE hInstance, UINT id) {
    const ResourceTable* t = TableOf(hInstance);
    return t ? FindById(t->Dialogs, t->DialogCount, id) : nullptr;
}

const char* FindStringResource(HINSTANCE hInstance, UINT id) {
    const ResourceTable* t = TableOf(hInstance);
    const StringResource* s = t ? FindById(t->Strings, t->StringCount, id) : nullptr;
    return s ? s->Text : nullptr;
}

// On failure *text keeps its old content.
bool LoadResourceString(HINSTANCE hInstance, UINT id, std::string* text) {
    const char* s = FindStringResource(hInstance, id);
    if (!s) return false;
    *text = s;
    return true;
}
