// The registry that self-registration writes: keys are paths such as
// "HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32", compared without regard to case, each
// holding named string values ("" names the key's default value). On Windows CRegistry is
// the system registry; in the stand-in it keeps the keys in memory, and CFileRegistry also
// keeps them in a sorted text file.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/hresult.h"

#ifdef _WIN32
// The system registry, seen through the view of the calling process's bitness; the key
// paths start with HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER. Results are
// the Win32 error codes.
class CRegistry {
public:
    LONG CreateKey(const std::string& key);
    LONG SetValue(const std::string& key, const std::string& name, const std::string& data);
    LONG QueryValue(const std::string& key, const std::string& name, std::string* data) const;
    LONG DeleteTree(const std::string& key);
    bool KeyExists(const std::string& key) const;
    std::vector<std::string> SubKeys(const std::string& key) const;
    // The key exists in the view of the other bitness (64-bit Windows keeps the classes of
    // 32-bit and of 64-bit programs apart; on 32-bit Windows there is one view).
    bool KeyExistsInOtherView(const std::string& key) const;
};
#else
class CRegistry {
public:
    // A new registry holds the keys every system registry has: HKEY_CLASSES_ROOT with its
    // CLSID, Interface and TypeLib keys.
    CRegistry();
    CRegistry(const CRegistry&) = default;
    CRegistry& operator=(const CRegistry&) = default;
    virtual ~CRegistry() = default;

    // Creates the key and any missing parent keys.
    LONG CreateKey(const std::string& key);
    // Creates the key as needed and sets one value.
    LONG SetValue(const std::string& key, const std::string& name, const std::string& data);
    LONG QueryValue(const std::string& key, const std::string& name, std::string* data) const;
    // Deletes the key with all its subkeys; ERROR_FILE_NOT_FOUND when it does not exist.
    LONG DeleteTree(const std::string& key);
    bool KeyExists(const std::string& key) const;
    // The names of the key's direct subkeys.
    std::vector<std::string> SubKeys(const std::string& key) const;
    // This registry has one view for every bitness.
    bool KeyExistsInOtherView(const std::string&) const { return false; }

    // Makes every change at or under the key fail with ERROR_ACCESS_DENIED, as a protected
    // part of a real registry does.
    void DenyWritesUnder(const std::string& key) { m_denied.push_back(key); }

    // Same keys and values (the denied parts aside).
    bool SameContents(const CRegistry& other) const;

    // The text form: one line per key in sorted order, each followed by its values as
    // "KEY<TAB>NAME<TAB>DATA" lines; the default value is named "@"; a backslash, tab,
    // carriage return or line feed in a name or a value is written \\, \t, \r or \n.
    std::string ToText() const;
    // Replaces the contents with the text form; false (contents unchanged) when it is not one.
    bool FromText(const std::string& text);

protected:
    // Runs after each change; a failure is returned by the change.
    virtual LONG Commit() { return ERROR_SUCCESS; }

private:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, std::string, NoCaseLess>;

    bool Denied(const std::string& key) const;
    static bool ValidKey(const std::string& key);

    std::map<std::string, Values, NoCaseLess> m_keys;
    std::vector<std::string> m_denied;
};

class CFileRegistry : public CRegistry {
public:
    explicit CFileRegistry(std::string path) : m_path(std::move(path)) {}
    // Reads the file; a missing file is an empty registry. ERROR_BADDB when the file is not
    // in the text form.
    LONG Load();

protected:
    // Writes the whole text form to a temporary file and renames it over the file.
    LONG Commit() override;

private:
    std::string m_path;
};
#endif
