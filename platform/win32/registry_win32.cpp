// The registry over the Win32 registry functions.
#include "platform/registry.h"

namespace {

struct Root {
    const char* Name;
    HKEY Key;
};

// Only these full names are known to Split; a short form such as HKCU is refused.
const Root kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
};

// Splits a key path into its root and the path under it; false for an unknown root.
bool Split(const std::string& key, HKEY* root, std::string* sub) {
    const size_t slash = key.find('\\');
    // Without a backslash, slash is npos and head is the whole key. "HKEY_CURRENT_USER\Software\X"
    // gives the root HKEY_CURRENT_USER and the sub "Software\X".
    const std::string head = key.substr(0, slash);
    for (const Root& r : kRoots) {
        // The comparison ignores case, as the registry does for key names.
        if (lstrcmpiA(head.c_str(), r.Name) != 0) continue;
        *root = r.Key;
        *sub = slash == std::string::npos ? std::string() : key.substr(slash + 1);
        return true;
    }
    return false;
}

// Opens an existing key; the caller closes it.
LONG Open(const std::string& key, REGSAM access, HKEY* handle) {
    HKEY root;
    std::string sub;
    if (!Split(key, &root, &sub)) return ERROR_INVALID_PARAMETER;
    // An empty sub is allowed here and opens the root itself, unlike in Create and DeleteTree.
    return RegOpenKeyExA(root, sub.c_str(), 0, access, handle);
}

// Opens the key, creating it and its missing parents; the caller closes it.
LONG Create(const std::string& key, REGSAM access, HKEY* handle) {
    HKEY root;
    std::string sub;
    if (!Split(key, &root, &sub) || sub.empty()) return ERROR_INVALID_PARAMETER;
    return RegCreateKeyExA(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, handle, nullptr);
}

}  // namespace

LONG CRegistry::CreateKey(const std::string& key) {
    HKEY h;
    // A key that exists already is simply opened, so this succeeds for it too and keeps its
    // contents.
    const LONG r = Create(key, KEY_WRITE, &h);
    if (r == ERROR_SUCCESS) RegCloseKey(h);
    return r;
}

LONG CRegistry::SetValue(const std::string& key, const std::string& name, const std::string& data) {
    // Checked before Create, so oversized data leaves no new key behind. It also keeps size() + 1
    // within a DWORD.
    if (data.size() >= 0x7FFFFFFF) return ERROR_INVALID_PARAMETER;
    HKEY h;
    LONG r = Create(key, KEY_SET_VALUE, &h);
    if (r != ERROR_SUCCESS) return r;
    // An empty name means the key's default value. The size counts the terminator, as REG_SZ data
    // should: "abc" is stored as 4 bytes.
    r = RegSetValueExA(h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
    RegCloseKey(h);
    return r;
}

LONG CRegistry::QueryValue(const std::string& key, const std::string& name, std::string* data) const {
    HKEY h;
    LONG r = Open(key, KEY_QUERY_VALUE, &h);
    if (r != ERROR_SUCCESS) return r;
    const char* valueName = name.empty() ? nullptr : name.c_str();
    DWORD type = 0, bytes = 0;
    // The first call passes no buffer and only learns the type and size; the second fetches the
    // data.
    r = RegQueryValueExA(h, valueName, nullptr, &type, nullptr, &bytes);
    std::string text;
    // Only string types are accepted. REG_EXPAND_SZ text is returned with its %variables%
    // unexpanded.
    if (r == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) r = ERROR_INVALID_DATATYPE;
    if (r == ERROR_SUCCESS && bytes > 0) {
        text.resize(bytes);
        r = RegQueryValueExA(h, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&text[0]), &bytes);
        // Stored strings may end in no terminator, one or several, so bytes is trimmed to the
        // text: 4 bytes of "abc" and its 0 become 3. If the value grew since the first call, the
        // second fails and its error is returned.
        text.resize(r == ERROR_SUCCESS ? bytes : 0);
        while (!text.empty() && text.back() == '\0') text.pop_back();
    }
    RegCloseKey(h);
    // *data changes only on success. A null data just tests that a readable string value is there.
    if (r == ERROR_SUCCESS && data) *data = text;
    return r;
}

LONG CRegistry::DeleteTree(const std::string& key) {
    HKEY root;
    std::string sub;
    // A bare root is refused, so a key without a backslash can't aim the deletion at a whole root.
    if (!Split(key, &root, &sub) || sub.empty()) return ERROR_INVALID_PARAMETER;
    return RegDeleteTreeA(root, sub.c_str());
}

bool CRegistry::KeyExists(const std::string& key) const {
    HKEY h;
    // Any failure to open counts as absent, including denied access or an unknown root.
    if (Open(key, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

bool CRegistry::KeyExistsInOtherView(const std::string& key) const {
    HKEY h;
    // A 64-bit process looks in the 32-bit view and a 32-bit one in the 64-bit view.
    if (Open(key, KEY_READ | (sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY), &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

std::vector<std::string> CRegistry::SubKeys(const std::string& key) const {
    std::vector<std::string> names;
    HKEY h;
    if (Open(key, KEY_ENUMERATE_SUB_KEYS, &h) != ERROR_SUCCESS) return names;
    char name[256];  // the longest key name the registry allows, and its 0
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites length with the name's length, so the full buffer size must be
        // set again on each pass.
        DWORD length = sizeof name;
        // The end of the list and any error both stop the loop; the names gathered so far are
        // returned.
        if (RegEnumKeyExA(h, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(h);
    return names;
}
